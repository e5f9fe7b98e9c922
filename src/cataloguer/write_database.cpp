#include "cataloguer/write_database.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/catalog.h"
#include "catalog/catalog_notices.h"
#include "cataloguer/record_codec.h"
#include "common/file_names.h"
#include "common/text.h"
#include "config/program.h"
#include "config/settings.h"
#include "console/drive_ready.h"
#include "console/line_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "dbfile/block_writer.h"
#include "dbfile/database_codec.h"
#include "platform/host_path.h"
#include "platform/safe_replace.h"

namespace cataloguer {

namespace {

using catalog::catalog;

// A multiple of the replacement file's buffer, so that every write but the last reaches the
// file whole.
constexpr std::size_t SAVE_BLOCK_BYTES = 64 * 1024;

bool via_dos() {
    return config::settings.dos_calls_for_prompts != 0;
}

void report(std::string_view message) {
    console::hit_any_key(message, 0);
}

}  // namespace

bool needs_extended() {
    return std::max({catalog.nv, catalog.ns, catalog.nf}) >= catalog::STANDARD_LIMIT;
}

int write_catalog(std::FILE* stream) {
    using dbfile::Variant;
    const Variant variant = needs_extended() ? Variant::EXTENDED : Variant::STANDARD;
    // The counts in the header are the numbers of records that follow.
    const catalog::DiskNumber nv = std::min<catalog::DiskNumber>(
        catalog.nv, static_cast<catalog::DiskNumber>(catalog.disks.size()));
    const catalog::SubdirNumber ns = std::min<catalog::SubdirNumber>(
        catalog.ns, static_cast<catalog::SubdirNumber>(catalog.subdirs.size()));
    const catalog::FileNumber nf = std::min<catalog::FileNumber>(
        catalog.nf, static_cast<catalog::FileNumber>(catalog.files.size()));

    dbfile::Header header;
    header.variant = variant;
    header.version = config::VERSION_TEXT;
    header.disks = nv;
    header.subdirs = ns;
    header.files = nf;
    // Gathered in large blocks, each one write of the stream.
    const std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[SAVE_BLOCK_BYTES]);
    if (!block) return 1;
    dbfile::BlockWriter w(stream, block.get(), SAVE_BLOCK_BYTES);
    dbfile::put_header(w, header);
    for (catalog::DiskNumber d = 0; d < nv; ++d)
        dbfile::put_disk(w, variant, disk_entry(catalog.disks[d]));
    for (catalog::SubdirNumber j = 0; j < ns; ++j) {
        const catalog::SubdirRecord& subdir = catalog.subdirs[j];
        dbfile::put_subdir(w, variant, subdir.disk, subdir.path ? *subdir.path : "");
    }
    for (catalog::FileNumber i = 0; i < nf; ++i) {
        const catalog::FileRecord& file = catalog.files[i];
        dbfile::put_file(w, variant, {file_fixed(file), file.comment, file.category});
    }
    return w.finish();
}

void write_database() {
    if (catalog::no_disks()) return;
    std::string& name = config::program.database_name;
    if (!config::program.unattended) {
        console::ask_database_file_name(1, name);
        if (console::edit_escaped) return;
    }
    if (console::reject_blank_in_name(name)) return;
    // Older programs cannot read the extended variant: asked once a run, as dkmerge asks.
    if (needs_extended() && !config::program.unattended &&
        !config::program.extended_save_accepted) {
        console::hit_any_key(
            "Output database size will require Disklore/Extended, is this acceptable: ",
            console::HIT_NO_BEEP | console::HIT_NO_WAIT);
        if (!console::ask_yes_no(2)) {
            console::hit_any_key("Database not saved", console::HIT_NO_BEEP);
            return;
        }
        config::program.extended_save_accepted = true;
    }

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
    if (console::Readychk(name) != 0) return;

    // A directory, device or FIFO under the name is never replaced: refused before any
    // question.
    if (platform::is_special_file(host)) {
        report("Unable to open file " + name + " for output");
        return;
    }
    // Mend: a file this run could not load is not replaced without a question (two saves
    // would otherwise lose it: the second replaces the .BAK that holds it); with nobody to
    // ask, it is kept.
    if (host == config::program.unread_database && platform::file_exists(host)) {
        if (config::program.unattended) {
            report(name + " could not be read, database not saved");
            return;
        }
        console::put_strings(via_dos(),
                             {name, " could not be read, OK to replace it (Y/N)? "});
        if (!console::ask_yes_no(2)) {
            console::hit_any_key("Database not saved", console::HIT_NO_BEEP);
            return;
        }
    } else if (!backups && !config::program.unattended && platform::file_exists(host)) {
        console::put_strings(via_dos(), {name, " already exists, OK to overwrite it (Y/N)? "});
        if (!console::ask_yes_no(2)) {
            console::hit_any_key("Database not saved", console::HIT_NO_BEEP);
            return;
        }
    }

    // Mend: the file is written to a temporary beside the target and put in place only when
    // complete; the old file becomes the .BAK file only after that (it was given a second name
    // first), so the database name always holds the old or the new file, and a failed save
    // leaves the database and its .BAK file as they were. The critical-error handler ("Can't
    // write, check disk for write protection") goes around the creation once drive letters
    // map to sources; a file on an image drive meets a write-protected disk.
    platform::ReplacementFile out;
    const bool had_backup = backups && platform::file_exists(backup_host);
    switch (platform::begin_replacement(out, host, backups ? backup_host : std::string())) {
        case platform::REPLACED:
            break;
        case platform::REPLACE_BACKUP_FAILED:
            report("Unable to erase old .BAK file, new file not saved");
            return;
        case platform::REPLACE_WRITE_PROTECTED:
            report("Can't write, check disk for write protection");
            return;
        default:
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
    const bool had_old = platform::file_exists(host);
    const auto saved = [&] {
        catalog.modified = false;
        if (host == config::program.unread_database) config::program.unread_database.clear();
    };
    switch (platform::commit_replacement(out)) {
        case platform::REPLACED:
            break;
        case platform::REPLACE_CLOSE_FAILED:
            report("Error closing file");
            return;
        case platform::REPLACE_BACKUP_FAILED:
            report("Unable to rename " + name + " as " + backup_name + ", new file not saved");
            return;
        case platform::REPLACE_RENAME_FAILED:
            report("Unable to rename the new file as " + name + ", new file not saved");
            return;
        case platform::REPLACE_BACKUP_NOT_RENAMED:
            // The new file is saved; only the backup is the one before.
            saved();
            report("Database saved, but unable to rename old file as " + backup_name);
            return;
        default:
            report("Error writing file");
            return;
    }
    if (backups && had_old) {
        console::new_line(console::DEST_SCREEN);
        if (had_backup) console::put_strings(via_dos(), {"Erasing old .BAK file\n"});
        // Through a link the backup lies beside the file the link leads to: say where.
        const std::string& shown = out.target == host ? backup_name : out.backup;
        console::put_strings(via_dos(), {"Old file renamed ", shown, "\n"});
    }
    console::put_strings(via_dos(), {"\nReady\n"});
    saved();
}

}  // namespace cataloguer
