/*
 * Adds disks to the catalog: diskadd repeats index_one_disk until it answers END, while
 * index_drive_once makes a single unattended pass. A disk is built in the uncounted slot
 * catalog.disks[nv], and its file and subdirectory records are appended behind the existing ones
 * by the directory walk, which shares its position and label date through `walk`. Raising nv
 * commits the disk. If it replaces one of the same name, the old disk stays until then, so that
 * its comments and categories can be copied to matching new records before it is removed. Run
 * holds what passes from one disk to the next, such as which drive comes next.
 */
#include "indexing/index_disk.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "catalog/catalog.h"
#include "catalog/catalog_notices.h"
#include "catalog/selection_list.h"
#include "common/memory_limits.h"
#include "common/program_state.h"
#include "common/text.h"
#include "config/program.h"
#include "config/settings.h"
#include "console/drive_ready.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "extract/extractor.h"
#include "indexing/directory_walk.h"
#include "indexing/disk_access.h"
#include "platform/critical_error.h"
#include "platform/drives.h"
#include "platform/memory.h"
#include "platform/short_names.h"

namespace indexing {

// Called by auto_comment once the selection list holds the new records; while it is null, that
// step ends without editing.
void (*comment_editor)(int mode) = nullptr;
const common::StateReset reset_comment_editor{[] { comment_editor = nullptr; }};

namespace {

using catalog::catalog;
using catalog::FileRecord;
using config::settings;

// A control key arrives as its letter's place in the alphabet, so D gives 4 and E gives 5.
constexpr uint16_t KEY_CTRL_D = 4;
constexpr uint16_t KEY_CTRL_E = 5;
// "A:" and the starting subdirectory together, as a DOS path buffer holds them.
constexpr std::size_t START_PATH_LIMIT = 64;
constexpr const char* GARBAGED = "Out of memory in diskadd, in-memory data for this disk garbaged";

bool via_dos() {
    return settings.dos_calls_for_prompts != 0;
}

void prompt_on_message_line(std::string_view text) {
    console::message_line();
    ++console::screen.message_row;
    console::put_prompt(text);
}

// Saturates instead of wrapping: a plain cast would turn a disk of exactly 4 GiB into 0 bytes,
// whereas this gives 4294967295.
uint32_t clamp32(uint64_t bytes) {
    return bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
}

catalog::DiskNumber disk_of(const FileRecord& file) {
    return file.disk;
}

// An ".ID" entry as indexing writes it: besides the empty name, the extension says so.
bool is_id_record(const FileRecord& file) {
    return catalog::is_id_entry(file) && std::strcmp(file.ext, "ID") == 0;
}

// The first file record of a disk (the records are grouped by disk in ascending order), or nf.
catalog::FileNumber first_record_of(catalog::DiskNumber disk) {
    // A binary search for the lowest record whose disk number is not below `disk`. With records of
    // disks 0,0,1,1,3, disk 1 gives index 2. Disk 2 has no records and gives 4, which belongs to
    // disk 3, so a caller must check the disk number of the record it gets unless it asked for the
    // last disk.
    catalog::FileNumber low = 0;
    catalog::FileNumber high =
        static_cast<catalog::FileNumber>(std::min<std::size_t>(catalog.nf, catalog.files.size()));
    while (low < high) {
        const catalog::FileNumber middle = low + (high - low) / 2;
        if (disk_of(catalog.files[middle]) < disk)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// The archive a member hangs under; none for a record that is not a member or whose parent
// does not name an ordinary file.
const FileRecord* archive_of(const FileRecord& file) {
    // `parent` is read two ways: for a member it is a file number, for other records a
    // subdirectory number. Testing is_member first keeps a subdirectory number from being used as
    // an index into files.
    if (!is_member(file) || file.parent >= catalog.nf || file.parent >= catalog.files.size())
        return nullptr;
    const FileRecord& archive = catalog.files[file.parent];
    // An archive that is itself a member is refused, so nesting goes one level deep and nothing
    // here has to follow a chain.
    return is_member(archive) ? nullptr : &archive;
}

// The subdirectory path a record lies in; a member lies where its archive does.
std::string_view subdir_path_of(const FileRecord& file) {
    // The view returned points into the catalog's own string, so it holds only as long as that
    // subdirectory record is left alone. A parent that leads nowhere gives an empty path.
    catalog::SubdirNumber parent = file.parent;
    if (is_member(file)) {
        const FileRecord* archive = archive_of(file);
        if (!archive) return {};
        parent = archive->parent;
    }
    if (parent >= catalog.ns || parent >= catalog.subdirs.size()) return {};
    const std::optional<std::string>& path = catalog.subdirs[parent].path;
    return path ? std::string_view(*path) : std::string_view();
}

bool same_extension(const char* a, const char* b) {
    // With the setting on, two different extensions still match if both belong to archives an
    // extractor handles, so a file repacked in another format keeps its comment.
    if (std::strcmp(a, b) == 0) return true;
    return settings.ignore_archive_extension && extract::is_extractor_extension(a) &&
           extract::is_extractor_extension(b);
}

// Whether a new record stands for an old one of the disk it replaces.
bool same_file(const FileRecord& old_file, const FileRecord& new_file) {
    if (std::strcmp(old_file.name, new_file.name) != 0) return false;
    if (!same_extension(old_file.ext, new_file.ext)) return false;
    // A member counts as lying in its archive's directory, so a file unpacked next to its archive
    // passes this test: README.TXT inside \DOCS\A.ZIP and a loose \DOCS\README.TXT have the same
    // path.
    if (subdir_path_of(old_file) != subdir_path_of(new_file)) return false;
    const bool old_member = is_member(old_file), new_member = is_member(new_file);
    // Two members must also come from archives of the same name; otherwise equal names in two
    // archives of one directory would share comments.
    if (old_member && new_member) {
        const FileRecord* old_archive = archive_of(old_file);
        const FileRecord* new_archive = archive_of(new_file);
        if (!old_archive || !new_archive) return false;
        if (std::strcmp(old_archive->name, new_archive->name) != 0) return false;
        return settings.ignore_archive_extension ||
               std::strcmp(old_archive->ext, new_archive->ext) == 0;
    }
    // When one is packed and the other loose, name and directory are weak evidence, so size and
    // date must agree as well.
    if (old_member != new_member)
        return old_file.size == new_file.size && old_file.date == new_file.date;
    // For two ordinary files size and date are not compared, so a file edited since the last
    // indexing keeps its comment.
    return true;
}

// Copies the comments and categories of the old disk's records (from old_first on) to the
// new records from new_first to the file count. 1 when memory ran out.
int carry_comments_over(catalog::DiskNumber old_disk, catalog::FileNumber old_first,
                        catalog::FileNumber new_first) {
    // Records are grouped by disk, so the first record of another disk ends the scan. The old disk
    // may have no records at all, in which case the loop does not start.
    for (catalog::FileNumber o = old_first; o < catalog.nf && disk_of(catalog.files[o]) == old_disk;
         ++o) {
        const FileRecord& old_file = catalog.files[o];
        if (!old_file.comment && !old_file.category) continue;
        // The search does not stop at the first match: one old record may serve several new ones,
        // such as a loose file and a packed copy of it.
        for (catalog::FileNumber n = new_first; n < catalog.nf; ++n) {
            FileRecord& new_file = catalog.files[n];
            if (!same_file(old_file, new_file)) continue;
            // A comment already on the new record is kept, unless comment_is_long_name says it is
            // just the file's long name; then the old comment takes its place.
            if (old_file.comment && (!new_file.comment || comment_is_long_name(n))) {
                // Memory is checked before each copy. On failure the copies made so far remain and
                // the caller gives up before the old disk is removed.
                if (!platform::memory_for(old_file.comment->size() + 1)) return 1;
                new_file.comment = old_file.comment;
            }
            // Categories have no such guard: if several old records match, the last one decides.
            if (old_file.category) {
                if (!platform::memory_for(old_file.category->size() + 1)) return 1;
                new_file.category = old_file.category;
            }
        }
    }
    return 0;
}

// The question before a disk of the same name is replaced; 1 to go on.
int confirm_replacing(catalog::FileNumber old_first, catalog::DiskNumber old_disk) {
    // first_record_of may have landed on a later disk's record, so ownership is checked before the
    // date is used.
    const bool has_record = old_first < catalog.nf && disk_of(catalog.files[old_first]) == old_disk;
    const FileRecord* first = has_record ? &catalog.files[old_first] : nullptr;
    const char* question;
    // Dates can be compared only if the old disk begins with an entry of empty name that carries a
    // date, and the disk in the drive has a label date. Manual mode clears the label date, so it
    // ends up with this first question.
    if (!first || first->date == 0 || walk.label_date == 0 || is_member(*first) ||
        first->name[0] != '\0')
        question = "This volume is already in the database (date not available), replace it? ";
    else if (first->date == walk.label_date && first->time == walk.label_time)
        question = "This looks like a previously cataloged disk, re-index? ";
    else
        question =
            "This volume name is already in the database, but judging by the\n"
            "volume date, this appears to be a different disk, index anyway? ";
    console::hit_any_key(question, console::HIT_NO_BEEP | console::HIT_NO_WAIT);
    return console::ask_yes_no(1);
}

// The counts and the boot flag of a disk whose records run from new_first to the file count.
void fill_disk_counts(catalog::DiskRecord& disk, catalog::FileNumber new_first,
                      uint16_t new_subdirs, bool size_unknown) {
    uint32_t files = 0;
    uint32_t own_bytes = 0;
    bool bootable = false;
    for (catalog::FileNumber k = new_first; k < catalog.nf; ++k) {
        const FileRecord& file = catalog.files[k];
        // The ".ID" entries actually made are left out: the starting subdirectory has none,
        // and a limit may have refused one.
        if (is_id_record(file)) continue;
        ++files;
        // Members count as files, but their bytes are already inside the archive. An archive of
        // 5000 bytes with two members gives 3 files and 5000 bytes.
        if (is_member(file)) continue;
        own_bytes += file.size;
        // The directory is not looked at, so a COMMAND.COM in a subdirectory also marks the disk
        // as bootable.
        if (std::strcmp(file.name, "COMMAND") == 0 && std::strcmp(file.ext, "COM") == 0)
            bootable = true;
    }
    disk.file_count = files;
    disk.subdir_count = new_subdirs;
    disk.bootable = bootable ? 'Y' : 'N';
    // Where the drive gave no size, the sum of the files' sizes stands in for it; a known size is
    // left as it is.
    if (size_unknown) disk.total_bytes = own_bytes;
}

// Hands the new disk's records to the comment editor through the selection list.
void auto_comment(catalog::FileNumber new_first, bool dummy) {
    selection::SelectionList& list = selection::selection;
    // A dummy disk offers its last record alone. With new_first 100 and nf 104, an ordinary run
    // lists 100 to 103 and a dummy run just 103. The test on nf keeps an empty disk from picking
    // up the record before new_first.
    const catalog::FileNumber from = dummy && catalog.nf > new_first ? catalog.nf - 1 : new_first;
    list.count = 0;
    selection::make_room(catalog.nf - from);
    // make_room may not have provided all the space asked for, so the size of the list is tested
    // as well and surplus records are left out.
    for (catalog::FileNumber k = from; k < catalog.nf && list.count < list.entries.size(); ++k)
        list.entries[list.count++] = k;
    if (list.count == 0) {
        console::hit_any_key("No files for auto-commenting",
                             console::HIT_NO_BEEP | console::HIT_NO_WAIT);
        return;
    }
    if (!comment_editor) return;
    comment_editor(EDIT_NEW_DISK);
    console::clear_screen(console::DEST_SCREEN);
}

// DISK sends the caller round again for another disk; END finishes the run, whether after an
// error, a refusal or a normal close.
enum class Next { DISK, END };

struct Run {
    int mode = MODE_INDEX;
    bool upper_names = true;  // typed names are upper-cased (mode 4 may choose mixed case)
    std::string start;        // the starting subdirectory, "" for the root
    int drive = 0;            // 0: indexing drive number 1, 1: number 2
    // A batch run: the disk in the drive is read without asking, an unlabeled disk takes
    // this name as option E would, and `committed` tells whether the disk went in.
    bool batch = false;
    std::string unlabeled_name;
    bool committed = false;
};

char drive_letter(int drive) {
    const config::DriveStrings& d =
        drive == 0 ? settings.first_index_drive : settings.second_index_drive;
    return platform::drive_of(d.file_spec);
}

// Wipes the slot a disk was being built in. nv has not been raised at that point, so the catalog's
// disk count needs no correction.
void end_disk_slot() {
    if (catalog.nv < catalog.disks.size()) catalog.disks[catalog.nv] = catalog::DiskRecord{};
}

// Drops the uncommitted or just-counted records back to `files` / `subdirs`.
void drop_records(catalog::FileNumber files, catalog::SubdirNumber subdirs) {
    // The records are cleared while nf and ns still mark their end; lowering the counts first
    // would leave the loops nothing to do.
    for (catalog::FileNumber k = files; k < catalog.nf; ++k) catalog.files[k] = FileRecord{};
    for (catalog::SubdirNumber j = subdirs; j < catalog.ns; ++j)
        catalog.subdirs[j] = catalog::SubdirRecord{};
    catalog.nf = files;
    catalog.ns = subdirs;
}

// The name of the disk when it has none: from the option menu. Fills `name` and `typed_e`,
// or says what happens next: END, DISK (back to the prompt), or nothing and `relabelled`.
std::optional<Next> no_label_options(char letter, std::string& name, bool& typed_e,
                                     bool& relabelled) {
    const std::string letter_text(1, letter);
    console::put_strings(
        via_dos(),
        {"No volume name found, enter\n    \fL\t  - to write a label on the disk in drive ",
         letter_text,
         "\n    \fE\t  - to enter a name to use without writing on disk"
         "\n    \f^E\t - to enter a mixed-case name"
         "\n    \fD\t  - to list directory"
         "\n    \fENTER\t - to return to menu\n"
         "Enter option L,E,^E,D,ENTER: "});
    const uint16_t key = console::ask_char(console::NO_DEFAULT);
    if (key == 'L') {
        if (!write_label(letter)) return Next::END;
        // The caller answers this by reading the label again, so the name used comes from the disk
        // and not from what was typed.
        relabelled = true;
        return std::nullopt;
    }
    if (key == 'E' || key == KEY_CTRL_E) {
        console::put_prompt("Enter name for this disk: ");
        std::optional<std::string> typed =
            console::getname(static_cast<int>(catalog::VOLUME_LENGTH), key == 'E', "");
        // Escape and an empty entry are told apart: Escape ends the run, while an empty entry goes
        // back to the disk prompt. The flag has to be looked at first, since it takes precedence
        // over whatever `typed` holds.
        if (console::edit_escaped) return Next::END;
        if (!typed) return Next::DISK;
        name = *typed;
        typed_e = key == 'E';
        return std::nullopt;
    }
    if (key == 'D' || key == KEY_CTRL_D) {
        reset_listed_lines();
        std::string root{letter, ':', '\\'};
        dklifl(root, MODE_LIST, false);
        if (platform::critical_error != 0) {
            // No disk is under way yet, so a throwaway record is passed and nothing is added to
            // the catalog.
            catalog::DiskRecord none;
            report_disk_error(true, none);
            return Next::END;
        }
        return Next::DISK;
    }
    // ENTER and unlisted keys end up here and close the run.
    return Next::END;
}

// Takes one disk from prompt to committed record. Until nv is raised, a way out either leaves the
// catalog as it was, undoes what was added, or, after a critical error during the walk, keeps the
// partial disk through report_disk_error.
Next index_one_disk(Run& run) {
    catalog::Catalog& c = catalog;
    const int mode = run.mode;
    const char letter = drive_letter(run.drive);
    const std::string root{letter, ':', '\\'};
    const std::string walk_path = std::string{letter, ':'} + run.start + "\\";

    // Refuses while one slot is still free: with max_files at 1000, 998 records let another disk
    // start and 999 do not.
    if (c.nf + 1 >= c.max_files) {
        catalog::limit_reached(catalog::Limit::FILES);
        return Next::END;
    }
    if (catalog::check_disk_limit() != 0) {
        catalog::limit_reached(catalog::Limit::DISKS);
        return Next::END;
    }

    if (mode != MODE_LIST && !run.batch) {
        prompt_on_message_line(std::string("Hit space bar to read next disk from drive ") + letter +
                               ", any other key if done: ");
        if (console::ask_char(console::NO_DEFAULT) != ' ') return Next::END;
        // The user has put the next disk in: an image queue moves on (the drive layer keeps
        // the first disk for the first such answer).
        platform::drive_next_disk(letter);
    }

    if (console::Readychk(root) != 0) return Next::END;

    // Cleared for this disk, because the flag is read again after the commit and an old stop would
    // end the run there.
    console::indexing_stopped = 0;
    platform::CriticalErrorTrap trap;
    // Passed to report_disk_error for failures that come before the catalog slot is in use.
    catalog::DiskRecord scratch;
    platform::DriveSpace space;
    const int space_status = platform::trap_critical(platform::drive_space(letter, space));
    if (platform::critical_error != 0) {
        report_disk_error(true, scratch);
        return Next::END;
    }
    if (space_status == platform::DRIVE_ABSENT) {
        trap.end();
        console::hit_any_key(std::string("Invalid indexing drive mode letter ") + letter + ":", 0);
        return Next::END;
    }
    // The drive layer gives no size where DOS would answer 0xFFFF clusters, none free.
    const bool size_unknown = space_status != platform::DOS_OK || space.total_bytes == 0;
    console::new_line(console::DEST_SCREEN);

    std::string name;
    bool typed_e = false;
    for (;;) {
        // The loop comes round again after option L has written a label, which is then found like
        // one that was there from the start. The other cases leave it with a name or return.
        reset_listed_lines();
        std::optional<DirList> found = filedirx(root, SEARCH_LABEL, mode);
        if (platform::critical_error != 0) {
            report_disk_error(true, scratch);
            return Next::END;
        }
        std::optional<std::string> label;
        // A label made up of blanks counts as no label.
        if (found && found->label.find_first_not_of(' ') != std::string::npos) label = found->label;
        if (mode == MODE_LIST) break;
        if (mode == MODE_MANUAL) {
            // The name about to be typed may differ from the label, so the label's date, time and
            // comment are dropped and not carried along with it.
            walk.label_date = walk.label_time = 0;
            walk.label_comment.reset();
            if (label)
                console::put_strings(via_dos(), {"Volume label is ", console::glyphs(*label),
                                                 " enter name in database if different: "});
            else
                console::put_prompt("Disk is unlabeled, enter name to use in database: ");
            std::optional<std::string> typed =
                console::getname(static_cast<int>(catalog::VOLUME_LENGTH), run.upper_names, "");
            if (console::edit_escaped) return Next::END;
            // A typed name wins over the label; with neither there is nothing to call the disk,
            // and the run ends.
            if (typed)
                name = *typed;
            else if (label)
                name = *label;
            else
                return Next::END;
            break;
        }
        if (label) {
            name = *label;
            break;
        }
        if (run.batch) {
            // A host file name: UTF-8, shown in the code page as host names are.
            name = platform::long_name_upper(run.unlabeled_name);
            // Treated like a name from option E, though the closing notice about unwritten names
            // is held back for batch runs.
            typed_e = true;
            break;
        }
        bool relabelled = false;
        // Three outcomes: a value in `next` leaves at once, `relabelled` repeats the label query,
        // and otherwise `name` has been filled in.
        if (std::optional<Next> next = no_label_options(letter, name, typed_e, relabelled))
            return *next;
        if (!relabelled) break;
    }

    // What this disk adds lies from these two positions on. They bound the counting, the dropping
    // on failure and the search for matching records.
    const catalog::FileNumber start_files = c.nf;
    const catalog::SubdirNumber start_subdirs = c.ns;
    std::optional<catalog::DiskNumber> replaced;
    catalog::FileNumber old_first = 0;
    // This is the slot just past the counted disks; the disk limit check above has to come first
    // for it to exist.
    catalog::DiskRecord& disk = c.disks[c.nv];

    if (mode != MODE_LIST) {
        // Blanks are added before the resize, which would otherwise pad with NUL characters.
        // "BACKUP" gets five blanks to make 11 characters, the form the comparison with stored
        // volume names below relies on.
        common::append_bounded(name, catalog::VOLUME_LENGTH, {"           "});
        name.resize(catalog::VOLUME_LENGTH);
        console::put_strings(via_dos(), {"Volume name: ", console::glyphs(name), "\n"});
        for (catalog::DiskNumber d = 0; d < c.nv && !replaced; ++d)
            if (catalog::volume_of(c.disks[d]) == name) replaced = d;
        if (replaced) {
            old_first = first_record_of(*replaced);
            // Declining here costs nothing, as neither the slot nor any record has been touched
            // yet.
            if (settings.ask_before_replacing && confirm_replacing(old_first, *replaced) != 1)
                return Next::END;
        }
        disk = catalog::DiskRecord{};
        catalog::set_volume(disk, name);
        disk.date_indexed = config::today_packed();
        disk.total_bytes = clamp32(space.total_bytes);
        disk.free_bytes = clamp32(space.free_bytes);
        walk.current_subdir = 0;
        if (settings.make_id_entries) {
            make_id_entry(ID_LABEL);
            // make_id_entry prepares the record and count_file takes it into the count; a nonzero
            // answer means the file limit, and the slot is wiped before leaving.
            if (catalog::count_file() != 0) {
                catalog::limit_reached(catalog::Limit::FILES);
                end_disk_slot();
                return Next::END;
            }
        }
    }

    console::user_break = 0;

    if (mode == MODE_DUMMY) {
        // The files of a dummy disk are not read, so the count covers its one entry and the boot
        // flag is '?' instead of Y or N.
        disk.file_count = 1;
        disk.subdir_count = 0;
        disk.bootable = '?';
        if (settings.dummy_entries_subdir_tree) {
            dklifl(root, MODE_DUMMY, true);
            // Set before the error test, because report_disk_error keeps the record in the catalog
            // and its count should fit the subdirectories found so far.
            disk.subdir_count = static_cast<uint16_t>(c.ns - start_subdirs);
            if (platform::critical_error != 0) {
                report_disk_error(false, disk);
                return Next::END;
            }
        }
        trap.end();
    } else {
        if (mode != MODE_LIST) console::put_line("Indexing...", console::DEST_SCREEN);
        if (!run.start.empty()) {
            // The path has no trailing backslash, so the query looks for the directory itself and
            // not for what is in it.
            std::optional<DirList> there =
                filedirx(std::string{letter, ':'} + run.start, SEARCH_SUBDIRS, mode);
            // No result at all is taken as memory running out, unlike an empty list of names
            // further down, which means the directory does not exist.
            if (!there) {
                console::hit_any_key(GARBAGED, 0);
                drop_records(start_files, start_subdirs);
                end_disk_slot();
                trap.end();
                return Next::END;
            }
            if (platform::critical_error != 0) {
                // Counts are filled in before the report, since the report puts the disk in the
                // catalog. The walk has not begun, hence 0 subdirectories.
                if (mode != MODE_LIST) fill_disk_counts(disk, start_files, 0, size_unknown);
                report_disk_error(mode == MODE_LIST, disk);
                return Next::END;
            }
            if (there->names.empty()) {
                // This also takes back the ".ID" entry made above, so a mistyped starting
                // directory leaves no trace in the catalog.
                drop_records(start_files, start_subdirs);
                end_disk_slot();
                console::hit_any_key("Starting subdirectory not found", 0);
                trap.end();
                return Next::END;
            }
            if (mode != MODE_LIST) {
                c.subdirs[c.ns] = catalog::SubdirRecord{c.nv, run.start};
                // Taken before count_subdir, so that it names the record just filled and the files
                // found next are placed under it.
                walk.current_subdir = c.ns;
                if (catalog::count_subdir() != 0) catalog::limit_reached(catalog::Limit::SUBDIRS);
            }
        }
        // The walk starts at "A:\" for the root, or at a path like "A:\DOCS\" when a starting
        // directory is set.
        dklifl(walk_path, mode, false);
        if (platform::critical_error != 0) {
            if (mode != MODE_LIST)
                fill_disk_counts(disk, start_files, static_cast<uint16_t>(c.ns - start_subdirs),
                                 size_unknown);
            report_disk_error(mode == MODE_LIST, disk);
            return Next::END;
        }
        trap.end();
        // A listing stops short of the commit, so no disk is added.
        if (mode == MODE_LIST) return Next::END;
        fill_disk_counts(disk, start_files, static_cast<uint16_t>(c.ns - start_subdirs),
                         size_unknown);
    }

    // From here on the disk is part of the catalog; for a replacement, both the old and the new
    // one are counted until remove_disk below.
    ++c.nv;
    run.committed = true;
    c.modified = true;
    selection::selection.subset_valid = false;
    if (replaced) {
        // Must come before remove_disk, since it reads the old disk's records. If memory runs out
        // the old disk is left in place with its comments.
        if (carry_comments_over(*replaced, old_first, start_files) != 0) {
            console::hit_any_key(GARBAGED, 0);
            return Next::END;
        }
        if (catalog::remove_disk(name, 0) == 0)
            catalog::show_volume_removed(name, "replaced ");
        else
            console::hit_any_key("Internal error, unable to remove old disk from database", 0);
    }
    // start_files holds only if nothing was replaced. After a replacement the new disk is looked
    // up again as the last one in the catalog.
    const catalog::FileNumber new_first = replaced ? first_record_of(c.nv - 1) : start_files;
    // Flips between 0 and 1, so successive disks alternate between the two indexing drives. Disks
    // that fail before the commit do not switch drives.
    run.drive ^= 1;
    // A batch run names unlabelled disks after their sources, as its user asked; nobody typed.
    if ((typed_e || mode == MODE_MANUAL) && !run.batch)
        console::hit_any_key("Name used but not written to disk",
                             console::HIT_NO_BEEP | console::HIT_NO_WAIT);
    const long memory = platform::free_memory();
    if (memory < common::ALMOST_OUT_OF_MEMORY_BYTES)
        console::hit_any_key(
            "Warning, only " + std::to_string(std::max(0L, memory)) + " bytes of memory left",
            console::HIT_NO_BEEP | console::HIT_NO_WAIT);
    // A stopped disk stays in the catalog with what was read; the stop skips auto-commenting and
    // ends the run.
    if (console::indexing_stopped) return Next::END;
    // An unattended run has no one to type the comments.
    if (settings.auto_comment && !run.batch) auto_comment(new_first, mode == MODE_DUMMY);
    return Next::DISK;
}

// "Indexing sTarts from" in place: trailing blanks dropped, a leading and no trailing
// backslash, upper case. Returns the directory part, "" for the root.
std::string normalise_start_directory() {
    std::string& setting = settings.index_start_path;
    // The first two characters are kept apart as the drive, and what follows is the directory.
    // "A:docs/old/" becomes "A:\DOCS\OLD" in the setting, and "\DOCS\OLD" is returned.
    const std::size_t drive_part = std::min<std::size_t>(2, setting.size());
    std::string dir = setting.substr(drive_part);
    common::trim_blanks(dir);
    if (!dir.empty()) {
        // Typed names separate directories with either slash; the catalog keeps backslashes.
        std::replace(dir.begin(), dir.end(), '/', '\\');
        if (dir.front() != '\\') {
            dir.insert(dir.begin(), '\\');
            // The inserted backslash can push a full-length path past the limit; after the two
            // drive characters, 62 remain for the directory.
            if (drive_part + dir.size() > START_PATH_LIMIT)
                dir.resize(START_PATH_LIMIT - drive_part);
            console::screen.menu_intact = false;
        }
        // Runs after the leading backslash is in place, so a lone "\" shrinks to the empty string
        // that stands for the root.
        if (dir.back() == '\\') {
            dir.pop_back();
            console::screen.menu_intact = false;
        }
        for (char& ch : dir) ch = common::dos_upper(ch);
    }
    setting = setting.substr(0, drive_part) + dir;
    return dir;
}

}  // namespace

// Runs an indexing session in the given mode and returns 0 however it ends; problems are reported
// on screen as they come up.
int diskadd(int mode) {
    console::screen.menu_intact = false;
    Run run;
    run.mode = mode;
    if (mode == MODE_DUMMY) {
        // A dummy disk consists of its ".ID" entries, so with those switched off there would be
        // nothing to record.
        if (!settings.make_id_entries) {
            console::hit_any_key("Must enable .ID entries to make dummy entries",
                                 console::HIT_NO_BEEP | console::HIT_NO_WAIT);
            return 0;
        }
        console::hit_any_key("Making dummy entries into database (file names not entered)",
                             console::HIT_NO_BEEP | console::HIT_NO_WAIT);
    }
    if (mode == MODE_MANUAL) {
        console::hit_any_key("Indexing with manual name override.  Do you want mixed-case labels? ",
                             console::HIT_NO_BEEP | console::HIT_NO_WAIT);
        run.upper_names = console::ask_yes_no(0) != 1;
    }
    run.start = normalise_start_directory();
    // The work is in the condition: each pass handles one disk, and `run` carries the drive switch
    // into the next.
    while (index_one_disk(run) == Next::DISK) {
    }
    return 0;
}

// Reads the first indexing drive once, without the disk prompt, and returns 0 if the disk was
// committed, otherwise 1. The Next value is ignored because END can also follow a successful
// commit, for instance when indexing was stopped.
int index_drive_once(const std::string& unlabeled_name) {
    Run run;
    run.batch = true;
    run.unlabeled_name = unlabeled_name;
    run.start = normalise_start_directory();
    index_one_disk(run);
    return run.committed ? 0 : 1;
}

}  // namespace indexing
