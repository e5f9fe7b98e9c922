#include "indexing/directory_walk.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "catalog/catalog.h"
#include "catalog/catalog_notices.h"
#include "common/memory_limits.h"
#include "common/program_state.h"
#include "config/program.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "extract/extractor.h"
#include "extract/member_long_names.h"
#include "indexing/descriptions.h"
#include "indexing/disk_access.h"
#include "platform/critical_error.h"
#include "platform/drives.h"
#include "platform/memory.h"

namespace indexing {

WalkState walk;
const common::StateReset reset_walk{[] { walk = WalkState{}; }};

namespace {

using catalog::catalog;
using config::settings;
using platform::DOS_ATTR_ARCHIVE;
using platform::DOS_ATTR_DIRECTORY;
using platform::DOS_ATTR_HIDDEN;
using platform::DOS_ATTR_READ_ONLY;
using platform::DOS_ATTR_SYSTEM;

// A subdirectory path as the catalog keeps it (no drive) holds at most this many characters.
// The limit also bounds the depth of the walk on a disk whose directories loop.
constexpr std::size_t MAX_SUBDIR_PATH = 254;

bool stopped() {
    return console::indexing_stopped != 0 || console::user_break != 0;
}

// One line of the on-screen listing; a full page waits at "--More--", where Esc or Ctrl-C
// stops the listing as they do between entries.
void list_line(std::string_view text) {
    console::put_glyphs(text, console::DEST_SCREEN);
    console::new_line(console::DEST_SCREEN);
    // Nobody reads the screen of a run from the command line: it never waits at a page.
    if (config::program.unattended) return;
    // Below a menu only the rows under it scroll: the first page is that much shorter, so
    // that its first lines are still there at the pause. After the pause the screen is clear.
    const int top = console::direct_method() ? console::screen.scroll_top : 0;
    const int page = std::max(1, console::screen.screen_height - 1 - top);
    if (++walk.listed_lines < page) return;
    const uint16_t key = console::more_prompt();
    walk.listed_lines = 0;
    if (key == console::KEY_ESC || key == console::KEY_CTRL_C) {
        console::user_break = 1;
        console::indexing_stopped = 1;
    }
}

// A name as DOS gave it, before it is stored: a carriage return or line feed ends it and the
// byte 0xFF, which DOS shows as a blank, becomes one. Made in `name`, whose room a search
// keeps from entry to entry.
void clean_name(std::string_view raw, std::string& name) {
    name.resize(raw.size());
    std::size_t size = 0;
    for (char c : raw) {
        if (c == '\r' || c == '\n') break;
        name[size++] = c == '\xFF' ? ' ' : c;
    }
    name.resize(size);
}

template <std::size_t N>
void copy_field(char (&field)[N], std::string_view text) {
    text = text.substr(0, std::min(text.size(), N - 1));
    std::memset(field, 0, N);
    std::copy(text.begin(), text.end(), field);
}

std::optional<DirList> label_search(std::string_view spec, int mode) {
    walk.label_date = walk.label_time = 0;
    walk.label_comment.reset();
    walk.long_name_comments.clear();
    const char letter = spec.empty() ? platform::CURRENT_DRIVE : spec[0];
    platform::VolumeLabelInfo info;
    const int status = platform::trap_critical(platform::drive_read_label(letter, info));
    const bool found = status == platform::DOS_OK && info.present;
    std::string label;
    if (found) {
        // NUL bytes too would cut the name short wherever it is shown.
        label = info.name.substr(0, catalog::VOLUME_LENGTH);
        for (char& c : label)
            if (c == '\xFF' || c == '\0') c = ' ';
        label.resize(catalog::VOLUME_LENGTH, ' ');
    }
    if (mode == MODE_LIST) {
        list_line(found ? "Volume label is " + label : std::string("Volume is not labeled"));
        return std::nullopt;
    }
    if (!found) return std::nullopt;
    walk.label_date = info.date;
    walk.label_time = info.time;
    walk.label_comment = std::move(info.comment);
    DirList out;
    out.label = std::move(label);
    return out;
}

// Runs the extractor the extension names and, for a program, the self-extracting readers in
// turn until one knows it. The file's own record is the last one committed.
void offer_to_extractors(std::string_view spec, std::string_view name, std::string_view ext) {
    if (const extract::ExtractorEntry* entry = extract::find_extractor(ext))
        if (entry->extractor) entry->extractor(spec, name, *entry->enabled);
    if (ext != "EXE") return;
    for (const extract::ExtractorEntry& entry : extract::sfx_table) {
        if (*entry.enabled == 0 || !entry.extractor) continue;
        if (entry.extractor(spec, name, *entry.enabled) != extract::EXTRACT_NOT_MINE) break;
    }
}

void out_of_memory_in(const char* routine) {
    console::hit_any_key(std::string("Out of memory in ") + routine, 0);
    console::indexing_stopped = 1;
}

// A name the volume holds beyond what the record shows, as a comment; false without memory.
bool comment_of_name(catalog::RecordText& comment, const std::string& name) {
    std::string text = name.substr(0, settings.longest_comment);
    if (text.empty()) return true;
    if (!platform::memory_for(text.size() + 1)) return false;
    comment = std::move(text);
    return true;
}

// Whether the files of the disk in the drive of `spec` take their long names as comments.
bool long_names_as_comments(std::string_view spec) {
    const uint16_t setting = settings.reserved_numbers[config::LONG_NAMES_NUMBER];
    if (setting == config::LONG_NAMES_ALWAYS) return true;
    if (setting == config::LONG_NAMES_NEVER) return false;
    return !platform::drive_dos_names(platform::drive_of(spec));
}

// The whole names of the members just recorded whose 8.3 names lose them, as comments of those
// without one, as files take theirs; false without memory.
bool comment_long_member_names(std::string_view spec) {
    const std::vector<extract::MemberLongName> names = extract::take_member_long_names();
    if (names.empty() || !long_names_as_comments(spec)) return true;
    for (const extract::MemberLongName& m : names) {
        catalog::FileRecord& member = catalog.files[m.file];
        if (member.comment) continue;  // the archive's own comment for it
        if (!comment_of_name(member.comment, m.name)) {
            out_of_memory_in("filedirx");
            return false;
        }
        if (member.comment)
            walk.long_name_comments.emplace_back(m.file,
                                                 std::hash<std::string_view>{}(*member.comment));
    }
    return true;
}

// A new FileRecord at the file count for one directory entry; false when the search is to
// end (a limit, low memory, no memory for the category).
bool record_file(const platform::DosDirEntry& entry, const std::string& full_name,
                 std::string_view spec) {
    catalog::Catalog& c = catalog;
    if (c.nf >= c.files.size()) {  // no arrays: nothing can be recorded
        console::indexing_stopped = 1;
        return false;
    }
    const std::size_t dot = full_name.find('.');
    const std::string_view name = std::string_view(full_name).substr(0, dot);
    const std::string_view ext =
        dot == std::string::npos ? std::string_view() : std::string_view(full_name).substr(dot + 1);
    catalog::FileRecord& file = c.files[c.nf];
    file = catalog::FileRecord{};
    copy_field(file.name, name);
    copy_field(file.ext, ext);
    file.date = entry.date;
    file.time = entry.time;
    file.size = entry.size;
    file.disk = c.nv;
    file.parent = walk.current_subdir;
    if (settings.auto_category && !settings.auto_category_string.empty()) {
        if (!platform::memory_for(settings.auto_category_string.size() + 1)) {
            out_of_memory_in("filedirx");
            return false;
        }
        file.category = settings.auto_category_string;
    }
    if (entry.long_name && long_names_as_comments(spec)) {
        if (!comment_of_name(file.comment, *entry.long_name)) {
            out_of_memory_in("filedirx");
            return false;
        }
        if (file.comment)
            walk.long_name_comments.emplace_back(c.nf,
                                                 std::hash<std::string_view>{}(*file.comment));
    }
    if (catalog::count_file() != 0) {
        catalog::limit_reached(catalog::Limit::FILES);
        return false;
    }
    if (platform::free_memory() < common::ALMOST_OUT_OF_MEMORY_BYTES) {
        console::hit_any_key("Almost out of memory, directory partially processed", 0);
        console::indexing_stopped = 1;
        return false;
    }
    if (file.size > 0) {
        extract::take_member_long_names();  // any left by a reader run elsewhere are not this
                                            // file's
        offer_to_extractors(spec, full_name, file.ext);
        if (!comment_long_member_names(spec)) return false;
    }
    return true;
}

}  // namespace

void reset_listed_lines() {
    walk.listed_lines = 0;
}

std::optional<DirList> filedirx(std::string_view spec, uint8_t attributes, int mode) {
    if (attributes == SEARCH_LABEL) return label_search(spec, mode);

    const bool hidden_too = settings.index_hidden_files != 0;
    const uint8_t search =
        static_cast<uint8_t>(attributes | (hidden_too ? DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM : 0));
    // Bits that do not decide whether an entry qualifies.
    const uint8_t loose =
        static_cast<uint8_t>(DOS_ATTR_READ_ONLY | DOS_ATTR_ARCHIVE |
                             (hidden_too ? DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM : 0));
    const bool name_list = attributes == SEARCH_SUBDIRS || mode == MODE_NAMES;
    const bool listing = !name_list && mode == MODE_LIST;

    DirList out;
    if (listing) list_line(spec);
    platform::SharedListing entries;
    platform::trap_critical(platform::drive_search(spec, search, entries));
    // The list's bytes as DOS held them: each name with its NUL, and the closing NUL.
    std::size_t list_bytes = 1;
    std::string name;
    for (const platform::DosDirEntry* found : entries.entries) {
        const platform::DosDirEntry& entry = *found;
        if (platform::critical_error != 0) break;
        // The picker reads one directory and then reads keys itself: a poll here would take
        // the keys typed ahead for it (an Esc among them would cut its list short and be
        // lost), and a flag left by an earlier stopped walk would empty its list. A run from
        // the command line has no keyboard to look at (Ctrl-C ends it).
        if (mode != MODE_NAMES) {
            if (!config::program.unattended) console::check_user_break();
            if (stopped()) break;
        }
        if (!entry.name.empty() && entry.name[0] == '.' &&
            !(mode == MODE_NAMES && entry.name == ".."))
            continue;
        if ((entry.attributes | loose) != (search | loose)) continue;
        clean_name(entry.name, name);
        if (name_list) {
            list_bytes += name.size() + 1;
            if (!platform::memory_for(list_bytes)) {
                out_of_memory_in("filedirx");
                return std::nullopt;
            }
            out.names.push_back(std::move(name));
            continue;
        }
        if (settings.ignore_backed_up_files && !(entry.attributes & DOS_ATTR_ARCHIVE)) continue;
        out.file_found = true;
        if (listing) {
            list_line("  " + name);
            continue;
        }
        if (entry.attributes & DOS_ATTR_DIRECTORY) continue;
        if (!record_file(entry, name, spec)) break;
    }
    return out;
}

bool comment_is_long_name(catalog::FileNumber file) {
    const auto& made = walk.long_name_comments;
    const auto it =
        std::lower_bound(made.begin(), made.end(), file,
                         [](const auto& m, catalog::FileNumber n) { return m.first < n; });
    const catalog::RecordText& comment = catalog::catalog.files[file].comment;
    return it != made.end() && it->first == file && comment &&
           it->second == std::hash<std::string_view>{}(*comment);
}

void make_id_entry(IdKind kind) {
    catalog::Catalog& c = catalog;
    if (c.nf >= c.files.size()) return;
    catalog::FileRecord& id = c.files[c.nf];
    id = catalog::FileRecord{};
    copy_field(id.ext, "ID");
    id.disk = c.nv;
    id.parent = walk.current_subdir;
    if (kind == ID_LABEL) {
        id.date = walk.label_date;
        id.time = walk.label_time;
        if (walk.label_comment) comment_of_name(id.comment, *walk.label_comment);
    }
}

void dklifl(std::string_view path, int mode, bool dummy) {
    if (console::indexing_stopped) return;
    // Each directory is listed once for its searches, each host directory once for the walk.
    const platform::DriveListingScope listings;
    catalog::Catalog& c = catalog;
    const std::string spec = std::string(path) + "*.*";

    if (!dummy) {
        const catalog::FileNumber first = c.nf;
        std::optional<DirList> files = filedirx(spec, SEARCH_FILES, mode);
        if (!files) {
            out_of_memory_in("routine dklifl");
            return;
        }
        if (console::indexing_stopped || platform::critical_error != 0) return;
        if (!files->file_found) {
            list_line("No files match " + spec);
        } else if (c.nf > first && apply_descriptions(path, first, "") != 0) {
            out_of_memory_in("routine dklifl");
            return;
        }
    }

    std::optional<DirList> subdirs = filedirx(spec, SEARCH_SUBDIRS, mode);
    if (!subdirs) {
        out_of_memory_in("routine dklifl");
        return;
    }
    for (const std::string& name : subdirs->names) {
        if (console::indexing_stopped || platform::critical_error != 0) return;
        std::string sub = std::string(path) + name;
        const std::string_view stored =
            std::string_view(sub).substr(std::min<std::size_t>(2, sub.size()));
        if (stored.size() > MAX_SUBDIR_PATH) {
            const std::string message = "Path too long, subdirectory skipped: " + sub;
            list_line(message);
            console::tell_message_sink(message);
            continue;
        }
        if (mode != MODE_LIST) {
            if (c.ns >= c.subdirs.size()) {
                console::indexing_stopped = 1;
                return;
            }
            if (!platform::memory_for(stored.size() + 1)) {
                out_of_memory_in("routine dklifl");
                return;
            }
            c.subdirs[c.ns] = catalog::SubdirRecord{c.nv, std::string(stored)};
        }
        sub += '\\';
        if (mode != MODE_LIST) {
            walk.current_subdir = c.ns;
            if (catalog::count_subdir() != 0) {
                catalog::limit_reached(catalog::Limit::SUBDIRS);
                return;
            }
            if (settings.make_id_entries) {
                if (c.nf >= c.files.size()) {
                    console::indexing_stopped = 1;
                    return;
                }
                make_id_entry(ID_SUBDIR);
                if (apply_descriptions(path, c.nf, name) != 0) {
                    out_of_memory_in("routine dklifl");
                    return;
                }
                // A record holds no empty text: an empty auto-category string gives none.
                if (settings.auto_category && !settings.auto_category_string.empty())
                    c.files[c.nf].category = settings.auto_category_string;
                if (catalog::count_file() != 0) {
                    catalog::limit_reached(catalog::Limit::FILES);
                    return;
                }
            }
        }
        if (mode == MODE_LIST && console::user_break) return;
        dklifl(sub, mode, dummy);
    }
}

}  // namespace indexing
