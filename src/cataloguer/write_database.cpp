#include "cataloguer/write_database.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/catalog.h"
#include "config/program.h"
#include "common/file_names.h"
#include "common/text.h"
#include "config/settings.h"
#include "console/line_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "cataloguer/record_codec.h"
#include "dbfile/database_codec.h"
#include "platform/host_path.h"
#include "platform/safe_replace.h"

namespace cataloguer {

namespace {

using catalog::catalog;

bool via_dos() {
    return config::settings.dos_calls_for_prompts != 0;
}

bool file_exists(const std::string& host) {
    std::FILE* f = std::fopen(host.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

void report(std::string_view message) {
    console::hit_any_key(message, 0);
}

}  // namespace

int write_catalog(std::FILE* stream) {
    using dbfile::Variant;
    // The counts in the header are the numbers of records that follow.
    const uint16_t nv = std::min<uint16_t>(catalog.nv, catalog.disks.size());
    const uint16_t ns = std::min<uint16_t>(catalog.ns, catalog.subdirs.size());
    const uint16_t nf = std::min<uint16_t>(catalog.nf, catalog.files.size());

    dbfile::Header header;
    header.version = config::VERSION_TEXT;
    header.disks = nv;
    header.subdirs = ns;
    header.files = nf;
    if (dbfile::write_header(stream, header)) return 1;
    for (uint16_t d = 0; d < nv; ++d)
        if (dbfile::write_disk(stream, Variant::STANDARD, disk_entry(catalog.disks[d]))) return 1;
    for (uint16_t j = 0; j < ns; ++j) {
        const catalog::SubdirRecord& subdir = catalog.subdirs[j];
        if (dbfile::write_subdir(stream, Variant::STANDARD, subdir.disk, subdir.path.value_or("")))
            return 1;
    }
    for (uint16_t i = 0; i < nf; ++i) {
        const catalog::FileRecord& file = catalog.files[i];
        if (dbfile::write_file_fixed(stream, Variant::STANDARD, file_fixed(file)) ||
            dbfile::write_marked_text(stream, file.comment, dbfile::COMMENT_LENGTH) ||
            dbfile::write_marked_text(stream, file.category, dbfile::CATEGORY_LENGTH)) {
            return 1;
        }
    }
    return 0;
}

void write_database() {
    if (catalog::no_disks()) return;
    std::string& name = config::program.database_name;
    if (!config::program.unattended) {
        console::ask_database_file_name(1, name);
        if (console::edit_escaped) return;
    }
    if (console::reject_blank_in_name(name)) return;

    const bool backups = config::settings.create_bak_files != 0;
    const std::string backup_name = common::merge_file_name(".BAK", name);
    const std::string host = platform::host_path(name);
    const std::string backup_host = platform::host_path(backup_name);
    // DOS names are the same whatever their case; here "x.bak" and "X.BAK" may also be one
    // host file, and renaming the database over itself would lose it.
    if (backups && (common::same_ignoring_case(backup_name, name) || backup_host == host)) {
        report("You don't really want to use .BAK as the file extension do you?");
        return;
    }
    // The readiness check of the file's drive goes here once drive letters map to sources.

    if (!backups && !config::program.unattended && file_exists(host)) {
        console::put_strings(via_dos(), {name, " already exists, OK to overwrite it (Y/N)? "});
        if (!console::ask_yes_no(2)) {
            console::hit_any_key("Database not saved", console::HIT_NO_BEEP);
            return;
        }
    }

    // Mend: the file is written to a temporary beside the target, flushed, and only then put
    // in place, after the old file has become the .BAK file when backups are on. A failed
    // write leaves the database and its .BAK file exactly as they were; with backups off the
    // old file is no longer emptied before the new one is complete. The critical-error
    // handler ("Can't write, check disk for write protection") goes around the creation once
    // drive letters map to sources.
    platform::ReplacementFile out;
    if (platform::begin_replacement(out, host) != 0) {
        report("Unable to open file " + name + " for output");
        return;
    }
    console::put_strings(via_dos(), {"\nSaving to file ", name, "..."});
    console::sync_cursor(1);

    if (write_catalog(out.stream) != 0) {
        platform::abandon_replacement(out);
        report("Error writing file");
        return;
    }
    if (platform::finish_replacement(out) != 0) {
        report("Error closing file");
        return;
    }

    bool renamed = false;
    if (backups && file_exists(host)) {
        console::new_line(console::DEST_SCREEN);
        if (file_exists(backup_host)) {
            if (std::remove(backup_host.c_str()) != 0) {
                report("Unable to erase old .BAK file, new file not saved");
                return;
            }
            console::put_strings(via_dos(), {"Erasing old .BAK file\n"});
        }
        if (std::rename(host.c_str(), backup_host.c_str()) != 0) {
            report("Unable to rename " + name + " as " + backup_name + ", new file not saved");
            return;
        }
        renamed = true;
        console::put_strings(via_dos(), {"Old file renamed ", backup_name, "\n"});
    }
    if (platform::commit_replacement(out) != 0) {
        // The new file could not be put in place: the old one goes back to its own name.
        if (renamed) std::rename(backup_host.c_str(), host.c_str());
        report("Error closing file");
        return;
    }
    console::put_strings(via_dos(), {"\nReady\n"});
    catalog.modified = false;
}

}  // namespace cataloguer
