#include "cataloguer/init_settings.h"

#include <cstdlib>

#include "catalog/catalog.h"
#include "catalog/catalog_notices.h"
#include "cataloguer/read_database.h"
#include "common/file_names.h"
#include "config/program.h"
#include "config/settings.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "platform/memory.h"
#include "setup/config_file.h"
#include "setup/program_start.h"

namespace cataloguer {

using config::settings;

using catalog::catalog;

int allocate_or_give_up() {
    if (catalog.max_files > 0) catalog::free_catalog();
    if (catalog::allocate_catalog() == 0) return 0;
    console::hit_any_key("Not enough memory.  Do you want to give up and return to DOS? ",
                         console::HIT_NO_WAIT);
    if (console::ask_yes_no(0) == 1) {
        console::restore_screen();
        std::exit(1);
    }
    return 1;
}

int init_settings(int mode) {
    bool reallocate = false;
    if (mode == 0) {
        reallocate = true;
        if (setup::read_settings() != 0) config::program.no_prompt = false;
    } else if (mode == 3) {
        setup::getconf(1);
    }
    if (settings.max_files_setting != catalog.max_files ||
        settings.max_subdirs_setting != catalog.max_subdirs ||
        settings.max_disks_setting != catalog.max_disks)
        reallocate = true;
    // Mend: also for a configuration file read with its database, which used to discard the
    // catalog without asking, after the user had asked to merge into it.
    if (reallocate && catalog.nv > 0) {
        console::hit_any_key(
            "Size limits cannot be changed with a database in memory.\n"
            "Do you want to erase data in memory? ",
            console::HIT_NO_BEEP | console::HIT_NO_WAIT);
        if (!console::ask_yes_no(0)) {
            settings.max_files_setting = catalog.max_files;
            settings.max_subdirs_setting = catalog.max_subdirs;
            settings.max_disks_setting = catalog.max_disks;
            reallocate = false;
        }
    }
    if (reallocate && allocate_or_give_up() != 0) return 1;
    if (mode == 6) catalog::show_statistics();
    if (mode == 0) cataloguer::read_database(0);  // the default database; asked unless no_prompt
    if (mode == 3) {
        // The database that goes with the configuration file just read, under its name
        // without asking.
        config::program.database_name = common::merge_file_name(".DIR", config::program.config_name);
        // The unsaved-data question has been answered; it is not asked again. Mend: when no
        // file is read after all (not found), the catalog is still the unsaved one.
        const bool unsaved = catalog.modified;
        catalog.modified = false;
        config::program.no_prompt = true;
        if (cataloguer::read_database(0) != 0) catalog.modified = unsaved;
        config::program.no_prompt = false;
    }
    return 0;
}

}  // namespace cataloguer
