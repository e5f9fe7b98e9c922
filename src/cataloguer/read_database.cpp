#include "cataloguer/read_database.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_notices.h"
#include "catalog/selection_list.h"
#include "cataloguer/init_settings.h"
#include "cataloguer/record_codec.h"
#include "common/text.h"
#include "config/program.h"
#include "config/settings.h"
#include "console/drive_ready.h"
#include "console/line_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "dbfile/block_reader.h"
#include "dbfile/database_codec.h"
#include "dbfile/record_bytes.h"
#include "platform/drive_files.h"
#include "platform/host_path.h"
#include "platform/memory.h"
#include "report/volume_listing.h"

namespace cataloguer {

namespace {

using catalog::catalog;

// The file's header is read through a buffer of this size, the records after it in large
// blocks; the free-memory figure is charged this size, as the DOS heap held it.
constexpr std::size_t INPUT_BUFFER_BYTES = 2048;
// What the stream really buffers: every refill of it is one read of the host, and refills of
// 2048 bytes made the load of a large file thousands of system calls.
constexpr std::size_t STREAM_BUFFER_BYTES = 64 * 1024;

bool via_dos() {
    return config::settings.dos_calls_for_prompts != 0;
}

enum Outcome { LOADED, EARLY_EXIT, READ_FAILED, OUT_OF_MEMORY, NEEDS_WHOLE };

// A record number of the file moved past the catalog's own records, or the largest number when
// that is past 32 bits (a damaged one), so that it is repaired and never wraps round onto a
// record that exists.
uint32_t shifted(uint32_t number, int64_t by) {
    return static_cast<uint32_t>(std::min<int64_t>(number + by, UINT32_MAX));
}

// One load. The records go straight into their slots of the arrays; the counts are set only
// once the whole file has been read, so a failure part-way leaves the catalog's counts as
// they were and only the slots beyond them to clean. Counts and numbers are 64-bit here, so
// that the 32-bit ones of an extended file and their sums never wrap.
struct Load {
    std::FILE* stream;
    const std::string& name;
    bool merging;
    dbfile::Variant variant = dbfile::Variant::STANDARD;
    // Bases (the catalog's counts before a merge, else 0) and totals after the file.
    int64_t nv0 = 0, ns0 = 0, nf0 = 0;
    int64_t nv1 = 0, ns1 = 0, nf1 = 0;
    bool release1 = false;  // no category markers
    // Progress, reported on a read failure.
    int64_t last_disk = -1, last_subdir = -1, last_file = -1;
    // The last slots made: when memory runs out, the one being read may not exist.
    int64_t disk_made = -1, file_made = -1;
    int64_t current_disk = 0;
    int64_t reported_disk = 0;
    bool subdir_check_on = true;
    bool member_message_shown = false;
    bool comment_truncated = false;
    bool root_read = false;  // entry 0 came from the file
    // The records after the header, read in large blocks.
    std::optional<dbfile::BlockReader> records;
    // The free-memory figure stands in for what the heap has left: this load's buffer and
    // string copies are charged against it. An extended catalogue lives in the machine's
    // memory instead, where running out is a failed allocation.
    long memory_left = 0;
    bool charged = true;
    // A load keeping only some files: the test, what the checks of later records need of
    // every record read (the disk of an ordinary file, NOT_AN_ARCHIVE for a member), and
    // where the kept ones are.
    const FileKeep* keep = nullptr;
    static constexpr uint32_t NOT_AN_ARCHIVE = UINT32_MAX;  // above every disk number
    std::vector<uint32_t> archive_disk;
    int64_t kept = 0;  // slots nf0 .. nf0 + kept - 1 hold the kept files
    // The last ordinary file read (-1: none yet) and its slot. When it was not kept it stays,
    // parked, in one of the two slots after the kept ones, for a kept member to claim as its
    // archive, and the next record is read into the other.
    int64_t last_ordinary = -1, last_ordinary_slot = -1;
    bool parked = false;
    int64_t next_slot() const {
        const int64_t next = nf0 + kept;
        return parked && last_ordinary_slot == next ? next + 1 : next;
    }

    Load(std::FILE* s, const std::string& n) : stream(s), name(n), merging(catalog.merging) {}

    Outcome run();
    Outcome read_header();
    Outcome read_disks();
    Outcome read_subdirs();
    Outcome read_files();
    Outcome read_file(int64_t i);
    Outcome place(int64_t i, int64_t slot);

    bool read_line(std::string_view& out, std::size_t longest) {
        return records->line(out, longest) == 0;
    }
    // A marker byte; false at the end of the file or at the damage mark.
    bool read_marker(int& marker) {
        marker = records->byte();
        return marker >= 0 && marker != dbfile::DAMAGED_MARKER;
    }
    // A heap copy of a text, or false when the memory is used up.
    bool charge(std::string_view text) {
        if (!charged) return true;
        const long cost = static_cast<long>(text.size()) + 1;
        if (memory_left < cost) return false;
        memory_left -= cost;
        return true;
    }

    // A disk number of this file's disks.
    bool valid_disk(int64_t disk) const { return disk >= nv0 && disk < nv1; }
    // Whether the earlier record `n` is an ordinary file on the current disk: an archive its
    // members may follow.
    bool archive_on_current_disk(int64_t n) const {
        if (keep) return archive_disk[n - nf0] == current_disk;
        const catalog::FileRecord& archive = catalog.files[n];
        return !archive.member && archive.disk == static_cast<catalog::DiskNumber>(current_disk);
    }
    std::string_view volume(int64_t disk) const {
        return valid_disk(disk) ? catalog::volume_of(catalog.disks[disk]) : std::string_view();
    }
    void flag_for_reindexing();
    void check_subdirectory(const catalog::FileRecord& file);

    void clear_slots();
    void restore(bool keep_read_root);
};

Outcome Load::run() {
    if (Outcome o = read_header(); o != LOADED) return o;
    records.emplace(stream);
    if (Outcome o = read_disks(); o != LOADED) return o;
    if (Outcome o = read_subdirs(); o != LOADED) return o;
    return read_files();
}

Outcome Load::read_header() {
    dbfile::Header header;
    std::string magic;
    std::optional<dbfile::Variant> found;
    if (dbfile::read_magic(stream, magic, found)) return READ_FAILED;
    if (!found) {
        console::hit_any_key(name + " is not a DISKLORE database!", 0);
        return EARLY_EXIT;
    }
    variant = header.variant = *found;
    if (dbfile::read_version(stream, header.version)) return READ_FAILED;
    release1 = header.release1();
    if (dbfile::read_counts(stream, header)) return READ_FAILED;
    const int64_t disks = header.disks;
    const int64_t subdirs = header.subdirs;
    const int64_t files = header.files;
    // Every file holds its root entry; without it a merge would drop one of the catalog's
    // own subdirectories from the count.
    if (subdirs == 0) return READ_FAILED;
    nv1 = nv0 + disks;
    ns1 = ns0 + subdirs - (merging ? 1 : 0);
    nf1 = nf0 + files;

    // Equality is allowed: a loaded database may fill the arrays.
    const int64_t max_disks = std::min<int64_t>(catalog.max_disks, catalog.disks.size());
    const int64_t max_subdirs = std::min<int64_t>(catalog.max_subdirs, catalog.subdirs.size());
    const int64_t max_files = std::min<int64_t>(catalog.max_files, catalog.files.size());
    if (nv1 > max_disks || ns1 > max_subdirs || nf1 > max_files) {
        console::hit_any_key("Database too large, requires " + std::to_string(nf1) + " files, " +
                                 std::to_string(ns1) + " subdirectories, " + std::to_string(nv1) +
                                 " disks",
                             console::HIT_NO_WAIT);
        console::hit_any_key("Configuration info must be changed to read this database.",
                             console::HIT_NO_BEEP);
        return EARLY_EXIT;
    }
    return LOADED;
}

Outcome Load::read_disks() {
    for (int64_t d = nv0; d < nv1; ++d) {
        last_disk = d;
        const uint8_t* bytes = records->take(dbfile::disk_record_bytes(variant));
        if (!bytes) return READ_FAILED;
        dbfile::DiskEntry entry;
        dbfile::decode_disk(bytes, variant, entry);
        catalog::DiskRecord& disk = catalog.disks[d];
        disk_made = d;
        from_disk_entry(entry, disk);
    }
    return LOADED;
}

Outcome Load::read_subdirs() {
    uint32_t disk = 0;
    std::string_view path;
    const auto read_subdir = [&] {
        const uint8_t* bytes = records->take(dbfile::number_bytes(variant));
        if (!bytes) return false;
        disk = dbfile::decode_number(bytes, variant);
        return read_line(path, dbfile::PATH_LENGTH);
    };
    // A merge keeps the catalog's own root entry; the file's is read and dropped.
    if (merging && !read_subdir()) return READ_FAILED;
    for (int64_t j = ns0; j < ns1; ++j) {
        if (!read_subdir()) return READ_FAILED;
        catalog::SubdirRecord& subdir = catalog.subdirs[j];
        subdir.disk = shifted(disk, nv0);
        subdir.path.reset();
        if (!path.empty()) {
            if (!charge(path)) return OUT_OF_MEMORY;
            subdir.path = std::string(path);
        }
        last_subdir = j;
        if (j == 0) root_read = true;
    }
    return LOADED;
}

Outcome Load::read_files() {
    current_disk = nv0;
    reported_disk = nv1;
    for (int64_t i = nf0; i < nf1; ++i) {
        last_file = i;
        if (Outcome o = read_file(i); o != LOADED) return o;
    }
    if (keep) {
        // What is left past the kept files (the parked one, the last dropped) goes.
        for (int64_t slot = nf0 + kept; slot <= file_made; ++slot)
            catalog.files[slot] = catalog::FileRecord{};
        nf1 = nf0 + kept;
    }
    return LOADED;
}

// The record just read into `slot` (next_slot()) when only some files are kept: kept in the
// slot after the kept files, parked, or dropped for the next record to take its slot.
Outcome Load::place(int64_t i, int64_t slot) {
    catalog::FileRecord& file = catalog.files[slot];
    archive_disk.push_back(file.member ? NOT_AN_ARCHIVE : file.disk);
    const int64_t next = nf0 + kept;
    if (file.member) {
        if (!(*keep)(file)) return LOADED;
        // Members follow their archive; one that does not leaves its archive unknown here.
        if (static_cast<int64_t>(file.parent) != last_ordinary) return NEEDS_WHOLE;
        if (parked) {
            // The archive is kept too, the member after it.
            if (last_ordinary_slot != next)
                std::swap(catalog.files[next], catalog.files[last_ordinary_slot]);
            last_ordinary_slot = next;
            parked = false;
            ++kept;
        }
        catalog.files[nf0 + kept].parent = static_cast<catalog::FileNumber>(last_ordinary_slot);
        ++kept;
        return LOADED;
    }
    last_ordinary = i;
    parked = !(*keep)(file);
    if (parked) {
        last_ordinary_slot = slot;
        return LOADED;
    }
    if (slot != next) catalog.files[next] = std::move(file);
    last_ordinary_slot = next;
    ++kept;
    return LOADED;
}

// "Please reindex " once for each run of repaired records on one disk.
void Load::flag_for_reindexing() {
    if (current_disk == reported_disk) return;
    reported_disk = current_disk;
    console::put_strings(false, {"Please reindex ", console::glyphs(volume(current_disk))});
}

// The first record whose subdirectory is missing or on another disk is reported; loading goes
// on, for the user to recover what can be recovered.
void Load::check_subdirectory(const catalog::FileRecord& file) {
    if (!subdir_check_on || file.member || file.parent == 0) return;
    if (file.parent < static_cast<catalog::SubdirNumber>(ns1) &&
        catalog.subdirs[file.parent].disk == file.disk)
        return;
    subdir_check_on = false;
    // Named: the record's own disk; else the disk after the current one; else the current one
    // (the last disk the records were on), which is always one of this file's disks once
    // any disk was read.
    int64_t named = file.disk;
    if (!valid_disk(named)) named = current_disk + 1;
    if (!valid_disk(named)) named = current_disk;
    console::put_strings(via_dos(),
                         {"\nInconsistent subdirectory info found starting at disk ", volume(named),
                          "\nContact KORVAN for help with data recovery"});
    console::wait_for_menu();
    // The load goes on writing where the key prompt was.
    console::carriage_return();
    console::clear_eol(console::DEST_SCREEN);
}

Outcome Load::read_file(int64_t i) {
    const uint8_t* bytes = records->take(dbfile::file_fixed_bytes(variant));
    if (!bytes) return READ_FAILED;
    dbfile::FileFixed fixed;
    dbfile::decode_file_fixed(bytes, variant, fixed);
    const int64_t slot = keep ? next_slot() : i;
    catalog::FileRecord& file = catalog.files[slot];
    file_made = std::max(file_made, slot);
    // Every field but these comes from the file.
    file.flags = 0;
    file.comment.reset();
    file.category.reset();
    from_file_fixed(fixed, file);

    if (merging) {
        // The numbers move past the catalog's records; a damaged one lands outside the arrays
        // and is repaired below like any other.
        file.disk = shifted(file.disk, nv0);
        if (file.member)
            file.parent = shifted(file.parent, nf0);
        else if (file.parent != 0)
            file.parent = shifted(file.parent, ns0 - 1);
    }

    int marker = 0;
    if (!read_marker(marker)) return READ_FAILED;

    check_subdirectory(file);

    if (file.member) {
        // Members follow their archive, on the archive's disk. A member before any disk
        // belongs nowhere.
        if (!valid_disk(current_disk)) return READ_FAILED;
        if (file.disk != static_cast<catalog::DiskNumber>(current_disk)) {
            if (!member_message_shown) {
                member_message_shown = true;
                console::hit_any_key(
                    "Invalid volume number found for archive file member(s).  Attempting\n"
                    "repair, some disks may be flagged for reindexing",
                    0);
            }
            file.disk = static_cast<catalog::DiskNumber>(current_disk);
        }
        // Every member's archive is checked, not only those of moved members: a member whose
        // archive is not an earlier ordinary file of its disk has no archive at all.
        if (file.parent >= static_cast<catalog::FileNumber>(i) ||
            !archive_on_current_disk(file.parent)) {
            flag_for_reindexing();
            file.parent = 0;
            file.member = false;
            file.disk = static_cast<catalog::DiskNumber>(current_disk);
        }
    }
    if (valid_disk(file.disk)) current_disk = file.disk;
    if (!file.member) {
        // Every part of the program reaches disks and subdirectories by these numbers, so
        // none may point outside the arrays: a file on no disk of this file goes to the
        // current disk, and one in a subdirectory that does not exist to its disk's root,
        // both flagged for reindexing like repaired members.
        if (!valid_disk(file.disk)) {
            if (!valid_disk(current_disk)) return READ_FAILED;
            flag_for_reindexing();
            file.disk = static_cast<catalog::DiskNumber>(current_disk);
            file.parent = 0;
        } else if (file.parent >= static_cast<catalog::SubdirNumber>(ns1)) {
            flag_for_reindexing();
            file.parent = 0;
        }
    }

    std::string_view text;
    if (marker == dbfile::TEXT_MARKER) {
        if (!read_line(text, dbfile::COMMENT_LENGTH)) return READ_FAILED;
        if (text.size() > config::settings.longest_comment) {
            text = text.substr(0, config::settings.longest_comment);
            text = text.substr(0, text.find_last_not_of(' ') + 1);
            comment_truncated = true;
        }
        if (!text.empty()) {
            if (!charge(text)) return OUT_OF_MEMORY;
            file.comment = text;
        }
    }
    if (!release1) {
        if (!read_marker(marker)) return READ_FAILED;
        if (marker == dbfile::TEXT_MARKER) {
            if (!read_line(text, dbfile::CATEGORY_LENGTH)) return READ_FAILED;
            if (!text.empty()) {
                if (!charge(text)) return OUT_OF_MEMORY;
                file.category = text;
            }
        }
    }
    return keep ? place(i, slot) : LOADED;
}

// Empties the slots this load wrote beyond the catalog's counts, so that nothing of a failed
// load lingers in them.
void Load::clear_slots() {
    for (int64_t d = nv0; d <= disk_made; ++d) catalog.disks[d] = catalog::DiskRecord{};
    for (int64_t j = std::max<int64_t>(ns0, 1); j <= last_subdir; ++j)
        catalog.subdirs[j] = catalog::SubdirRecord{};
    // The record being read when the load stopped may already hold its comment.
    for (int64_t i = nf0; i <= file_made; ++i) catalog.files[i] = catalog::FileRecord{};
}

// The counts as they were before the load; after a plain load's start that is an empty
// catalog, whose root entry is the one read from the file when `keep_read_root` allows it.
void Load::restore(bool keep_read_root) {
    clear_slots();
    catalog.nv = static_cast<catalog::DiskNumber>(nv0);
    catalog.nf = static_cast<catalog::FileNumber>(nf0);
    if (merging) {
        catalog.ns = static_cast<catalog::SubdirNumber>(ns0);
    } else if (keep_read_root && root_read) {
        catalog.ns = 1;
    } else {
        catalog.ns = 0;
        catalog::init_root_subdir();  // nothing to make when there are no arrays
    }
}

}  // namespace

namespace {

int run_load(std::FILE* stream, const std::string& name, const FileKeep* keep) {
    // Until it loads, the file is one this run could not read: a save over it asks first.
    config::program.unread_database = platform::host_path(name);
    selection::selection.subset_valid = false;
    if (keep) catalog.merging = false;
    Load load(stream, name);
    load.keep = keep;
    if (load.merging) {
        load.nv0 = catalog.nv;
        load.ns0 = catalog.ns;
        load.nf0 = catalog.nf;
    } else {
        catalog::free_catalog();
    }

    std::unique_ptr<char[]> buffer;
    load.memory_left = platform::free_memory() - static_cast<long>(INPUT_BUFFER_BYTES);
    load.charged = std::max({catalog.max_files, catalog.max_subdirs, catalog.max_disks}) <=
                   catalog::STANDARD_LIMIT;
    if (load.memory_left >= 0) buffer.reset(new (std::nothrow) char[STREAM_BUFFER_BYTES]);
    Outcome outcome = OUT_OF_MEMORY;
    if (buffer) {
        std::setvbuf(stream, buffer.get(), _IOFBF, STREAM_BUFFER_BYTES);
        console::put_strings(via_dos(), {"\nLoading from ", name, "..."});
        console::sync_cursor(1);
        try {
            outcome = load.run();
        } catch (const std::bad_alloc&) {
            outcome = OUT_OF_MEMORY;
        }
    }

    switch (outcome) {
        case LOADED: {
            catalog.nv = static_cast<catalog::DiskNumber>(load.nv1);
            catalog.ns = static_cast<catalog::SubdirNumber>(load.ns1);
            catalog.nf = static_cast<catalog::FileNumber>(load.nf1);
            if (std::fclose(stream) != 0) {
                console::hit_any_key("\nError closing file", 0);
            } else {
                console::put_strings(via_dos(), {"\n\nDatabase load completed"});
            }
            if (load.comment_truncated)
                console::hit_any_key("Warning, long comment(s) were found and truncated", 0);
            catalog.modified = load.merging;
            config::program.unread_database.clear();
            if (load.variant == dbfile::Variant::EXTENDED)
                config::program.extended_save_accepted = true;
            if (load.reported_disk != load.nv1) console::wait_for_menu();
            if (load.merging) report::vollist(report::VOLUMES_DUPLICATE);
            break;
        }
        case EARLY_EXIT:
        case NEEDS_WHOLE:
            std::fclose(stream);
            load.restore(false);
            break;
        case READ_FAILED:
            console::hit_any_key(
                "Error reading database, nv, ns, nf = " + std::to_string(load.last_disk) + ", " +
                    std::to_string(load.last_subdir) + ", " + std::to_string(load.last_file) + ".",
                0);
            load.restore(true);
            std::fclose(stream);
            break;
        case OUT_OF_MEMORY:
            std::fclose(stream);
            // What the load took goes back first: when memory really ran out, the message
            // needs some of its own.
            load.restore(false);
            load.records.reset();
            catalog.files.trim(catalog.nf);
            catalog.subdirs.trim(catalog.ns);
            catalog.disks.trim(catalog.nv);
            console::hit_any_key("Out of memory in routine getdkl, quit and restart recommended",
                                 0);
            break;
    }
    catalog.merging = false;
    return outcome == LOADED ? 0 : outcome == NEEDS_WHOLE ? 2 : 1;
}

}  // namespace

int load_database(std::FILE* stream, const std::string& name) {
    return run_load(stream, name, nullptr);
}

int load_database_keeping(std::FILE* stream, const std::string& name, const FileKeep& keep) {
    return run_load(stream, name, &keep);
}

int read_database(int kind) {
    console::screen.work_area_used = true;
    if (catalog.nv > 0 && !catalog.merging) {
        console::hit_any_key("\nMerge with in-memory database? ",
                             console::HIT_NO_BEEP | console::HIT_NO_WAIT);
        if (console::ask_yes_no(2)) {
            catalog.merging = true;
        } else if (catalog.modified) {
            console::hit_any_key(
                "\nDatabase has not been saved, reading will destroy the in-memory data.\n"
                "Do you want to do this? ",
                console::HIT_NO_WAIT);
            if (!console::ask_yes_no(0)) {
                catalog.merging = false;
                return 1;
            }
        }
    }

    std::string& name = config::program.database_name;
    if (kind != 0) {
        console::ask_config_file_name(0, config::program.config_name);
        if (console::edit_escaped) {
            catalog.merging = false;
            return 1;
        }
        // Reads the configuration file and then, through read_database, the database of the
        // same name. When the catalog could not be allocated there is no read to end the
        // merge, so it ends here.
        if (cataloguer::init_settings(3) != 0) catalog.merging = false;
        return 0;
    }

    if (!config::program.no_prompt) {
        console::message_line();
        console::ask_database_file_name(0, name);
        if (console::edit_escaped) {
            catalog.merging = false;
            return 1;
        }
    }
    config::program.no_prompt = false;
    if (console::Readychk(name) != 0) {
        catalog.merging = false;
        return 1;
    }

    // A directory, device or FIFO under the name is not a database to load (and a FIFO would
    // hang the start-up): it is not found.
    std::FILE* stream = platform::open_named_file(name).release();
    if (!stream) {
        console::hit_any_key(
            "File " + name + " not found, any in-memory\ndata preserved, default name updated", 0);
        catalog.merging = false;
        return 1;
    }
    load_database(stream, name);
    return 0;
}

}  // namespace cataloguer
