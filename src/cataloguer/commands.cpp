/*
 * Turns a command number into the call that carries it out, through one switch with no state of
 * its own. Handlers that take an argument mostly receive it unchanged; the two volume listings
 * pass a fixed mode instead. A case that returns hands its handler's result to the caller, while a
 * case that breaks ends in the common 0, so the caller learns nothing there about how the command
 * went. A new command needs its own case, and a return instead of a break if its result matters.
 */
#include "cataloguer/commands.h"

#include "catalog/catalog.h"
#include "catalog/catalog_notices.h"
#include "cataloguer/init_settings.h"
#include "cataloguer/maintenance.h"
#include "cataloguer/read_database.h"
#include "cataloguer/startup.h"
#include "cataloguer/write_database.h"
#include "comments/addcom.h"
#include "comments/dkimport.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "indexing/disk_access.h"
#include "indexing/index_disk.h"
#include "indexing/list_directory.h"
#include "report/column_listing.h"
#include "report/disk_labels.h"
#include "report/file_listing.h"
#include "report/printer_definition.h"
#include "report/purge_dups.h"
#include "report/volume_listing.h"
#include "setup/colour_selection.h"
#include "setup/config_file.h"
#include "setup/config_menus.h"

namespace cataloguer {

using namespace catalog;  // the model this application is built on
using catalog::catalog;
using namespace console;  // command numbers

// The caller can't tell a command that ran from an accepted number without a case, since both give
// 0. Number 0, negative numbers and those from 32 up give 1 unless a case above names them.
int do_command(int command, int argument) {
    switch (command) {
        case CMD_ABOUT: show_banner(); break;
        case CMD_COMMENT_EDITOR: comments::addcom(argument); break;
        // Returned, not dropped, so that the menu that sent the command can act on the result.
        case CMD_APPLY_SETTINGS: return cataloguer::init_settings(argument);
        case CMD_INDEX_DISK: indexing::diskadd(argument); break;
        case CMD_SCREEN_METHOD: console::select_screen_method(argument); break;
        case CMD_DOS_SHELL: push_to_dos(); break;
        case CMD_QUIT: quit(argument); break;
        case CMD_READ_CONFIG: return setup::getconf(argument);
        case CMD_READ_DATABASE: cataloguer::read_database(argument); break;
        case CMD_KEYBOARD_MACROS: console::keyboard_macros(argument); break;
        case CMD_SAVE_CONFIG: setup::save_config(); break;
        case CMD_WRITE_DATABASE: cataloguer::write_database(); break;
        case CMD_LABEL_DISK: indexing::label_disk(); break;
        case CMD_LIST_DIRECTORY: indexing::list_directory(); break;
        case CMD_REMOVE_ALL_DISKS: clear_database(); break;
        case CMD_REMOVE_DISKS: remove_disks(); break;
        case CMD_RENAME_DISK: rename_disk(argument); break;
        case CMD_STATISTICS: show_statistics(); break;
        case CMD_COLOUR_SELECTION: setup::colour_selection(); break;
        case CMD_DATE_ORDER: config::set_date_order(); break;
        case CMD_TOGGLE_ALL: setup::toggle_all(argument); break;
        case CMD_FIND_AND_LIST: report::list_files(argument); break;
        // This command and the quick list share one function and differ only in the mode passed;
        // the argument is ignored.
        case CMD_LIST_VOLUMES: report::vollist(report::VOLUMES_ASKED); break;
        case CMD_QUICK_VOLUME_LIST: report::vollist(report::VOLUMES_QUICK); break;
        case CMD_PURGE_DUPLICATES: report::purge_dups(); break;
        // The handler takes a yes or no, so any argument other than 0 counts as yes.
        case CMD_READ_PRINTER_DEFINITION: return report::read_printer_definition(argument != 0);
        case CMD_DISK_LABELS: report::print_labels(); break;
        case CMD_MULTI_COLUMN: report::print_columns(argument); break;
        case CMD_MULTI_COLUMN_SPECIAL: report::print_filtered_columns(); break;
        case CMD_SELECTION_STATISTICS: show_selection_statistics(); break;
        case CMD_IMPORT_COMMENTS: comments::dkimport(); break;
        default:
            // The remaining numbers belong to commands that are not built yet: they are
            // accepted and do nothing.
            return command >= 1 && command <= 31 ? 0 : 1;
    }
    return 0;
}

}  // namespace cataloguer
