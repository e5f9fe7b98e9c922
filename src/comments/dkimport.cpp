/*
 * Imports comments and categories from a text list into the catalog records whose name and
 * extension match. dkimport repeats run_pass while the user wants another pass; each pass asks for
 * the list, previews it over a ruler, asks for the columns, then reads it through line by line. To
 * find records quickly, the shared selection list is filled with the catalog's records sorted by
 * name and indexed by first byte. That index is built once and used by later passes, so the list
 * must keep its order in between; the selection and sort keys set earlier are replaced.
 */
#include "comments/dkimport.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/catalog.h"
#include "catalog/catalog_notices.h"
#include "catalog/selection_list.h"
#include "comments/import_line.h"
#include "common/program_state.h"
#include "config/settings.h"
#include "console/line_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "indexing/directory_walk.h"
#include "platform/drive_files.h"
#include "platform/memory.h"
#include "select/sorting.h"

namespace comments {

namespace {

using config::settings;

// Counts screen rows rather than lines of the file.
constexpr int PREVIEW_LINES = 15;
constexpr int COLUMN_DIGITS = 3;

// The import list's name, offered for editing at the next import.
std::string list_name;
const common::StateReset reset_list_name{[] { list_name.clear(); }};

bool via_dos() {
    return settings.dos_calls_for_prompts != 0;
}

void say(std::string_view text) {
    console::put_strings(via_dos(), {text});
}

// "....+....1....+....2" and so on, `width` columns of it.
std::string ruler(std::size_t width) {
    std::string r;
    // Each group is ten columns wide and ends in its tens digit, which starts again at 0 for
    // column 100.
    for (int group = 1; r.size() < width; ++group)
        r += "....+...." + std::to_string(group % 10);
    // Cuts off the surplus of the last group: width 12 builds 20 characters and keeps
    // "....+....1..".
    r.resize(width);
    return r;
}

void preview(std::FILE* stream, bool strip) {
    say("Beginning lines of comment file (and ruler):\n");
    std::size_t longest = 0;
    for (int rows = 0; rows < PREVIEW_LINES;) {
        std::optional<std::string> line = read_list_line(stream, strip);
        if (!line) break;
        std::replace(line->begin(), line->end(), '\xFF', ' ');
        // A field writes the bytes as glyphs, so no byte of the file acts on the screen.
        console::put_field(static_cast<int>(line->size()), *line, console::DEST_SCREEN);
        console::fresh_line();
        longest = std::max(longest, line->size());
        // A line that fills the screen width is counted as two rows, so on 80 columns eight lines
        // of 80 characters already end the preview.
        rows += line->size() >= console::screen.screen_width ? 2 : 1;
    }
    console::put_text(ruler(longest), console::DEST_SCREEN);
    // Without this the import would start after the previewed lines and miss them.
    std::rewind(stream);
}

// A number prompt showing its default; nothing after Esc.
std::optional<long> ask_column(std::string_view question, long default_value) {
    const std::string shown = std::to_string(default_value);
    console::put_strings(via_dos(), {question, shown});
    // Puts the cursor back on the first digit of the default, so that the answer is typed over it.
    console::move_by(-static_cast<int>(shown.size()), console::DEST_SCREEN);
    const long value = console::get_number(default_value, COLUMN_DIGITS);
    // Esc has to be told apart from a number here, because get_number returns a value in both
    // cases.
    if (console::edit_escaped) return std::nullopt;
    return value;
}

std::optional<ImportLayout> ask_layout() {
    say("\nIs input format fn.ext (Y/N): ");
    const bool fn_ext = console::ask_yes_no(-1) == 1;
    const std::optional<long> name = ask_column("Enter starting column for filename: ", 1);
    if (!name) return std::nullopt;
    // Room for an eight-character name and one column between: a name at column 1 puts the
    // extension at 10. In the fn.ext format this value is passed on without a question.
    long ext = *name + 9;
    if (!fn_ext) {
        const std::optional<long> typed = ask_column("Enter starting column for extension: ", ext);
        if (!typed) return std::nullopt;
        ext = *typed;
    }
    // The default lies one column past the extension. With the name at 1 it is 14 in either
    // format: 1 + 13, or 10 + 4 when the extension's default was kept.
    const std::optional<long> comment = ask_column(
        "Enter starting column for comments (0 if none): ", fn_ext ? *name + 13 : ext + 4);
    if (!comment) return std::nullopt;
    const std::optional<long> category =
        ask_column("Enter starting column for categories (or 0 if none): ", 0);
    if (!category) return std::nullopt;
    return make_layout(fn_ext, *name, ext, *comment, *category);
}

// For every byte, where the sorted records whose name starts with it begin and end.
struct LetterIndex {
    // The end is one past the last record. A byte that starts no name keeps 0 in both arrays, so
    // the loop in apply does not run for it.
    std::array<catalog::FileNumber, 256> first{};
    std::array<catalog::FileNumber, 256> end{};
};

// An empty name is filed under byte 0. The cast keeps bytes above 127 from becoming negative array
// positions.
uint8_t first_byte(std::string_view name) {
    return name.empty() ? 0 : static_cast<uint8_t>(name[0]);
}

// Every record sorted by name and extension, and the index over them.
LetterIndex sort_all_records() {
    selection::SelectionList& list = selection::selection;
    selection::make_room(catalog::catalog.nf);
    // Never more than the list has entries for, whatever room make_room could provide.
    const catalog::FileNumber n = static_cast<catalog::FileNumber>(
        std::min<std::size_t>(catalog::catalog.nf, list.entries.size()));
    for (catalog::FileNumber k = 0; k < n; ++k) list.entries[k] = k;
    list.count = n;
    // The list no longer holds the subset the user selected.
    list.subset_valid = false;
    // Clears leftover keys first. Name and then extension, both ascending, is the order apply
    // depends on when it stops early.
    selection::sort_keys = selection::SortKeys{};
    selection::sort_keys.key[0] = selection::KEY_NAME;
    selection::sort_keys.key[1] = selection::KEY_EXT;
    selection::sort_keys.direction[0] = selection::sort_keys.direction[1] = 1;
    selection::sort_keys.count = 2;
    say("Sorting...");
    selection::sort_files(1);

    LetterIndex index;
    // Goes backwards, so the first record met for a byte is its last one and sets the end, while
    // first is overwritten until the lowest position remains. For ALPHA, APPLE, BETA, the letter B
    // gets 2 to 3 and A gets 0 to 2. An end of 0 can mean "not set" because a real end is at least
    // 1.
    for (catalog::FileNumber i = n; i-- > 0;) {
        const uint8_t b = first_byte(catalog::name_of(catalog::catalog.files[list.entries[i]]));
        if (index.end[b] == 0) index.end[b] = static_cast<catalog::FileNumber>(i + 1);
        index.first[b] = i;
    }
    return index;
}

// Lines and named count lines of the list, comments and categories count records changed, so one
// line can raise the latter by several.
struct Counters {
    long lines = 0;
    long named = 0;
    long comments = 0;
    long categories = 0;
};

struct Pass {
    ImportLayout layout;
    std::optional<std::string> common_category;
    // One answer governs comments and categories alike.
    bool replace = false;
    bool strip = false;
    Counters counters;
};

// Must agree with the order sort_files produces, or apply would break off before reaching a
// matching record.
int compare(std::string_view a, std::string_view b) {
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// A copy of `text` into the record's field, when memory allows.
bool store(catalog::RecordText& field, const std::string& text) {
    // Checked before the assignment, so the old text survives a shortage.
    if (!platform::memory_for(text.size() + 1)) return false;
    field = text;
    catalog::catalog.modified = true;
    return true;
}

// Applies one line to the records of its name; false when memory ran out.
bool apply(const ImportLine& line, Pass& pass, const LetterIndex& index) {
    const selection::SelectionList& list = selection::selection;
    const uint8_t b = first_byte(line.name);
    // Only records sharing the first byte are looked at. A match does not end the loop, since the
    // same name may occur on several disks and each such record gets the text.
    for (catalog::FileNumber i = index.first[b]; i < index.end[b]; ++i) {
        catalog::FileRecord& f = catalog::catalog.files[list.entries[i]];
        int order = compare(catalog::name_of(f), line.name);
        if (order == 0) order = compare(catalog::ext_of(f), line.ext);
        // The records are sorted, so nothing after this one can match.
        if (order > 0) break;
        if (order < 0) continue;
        // Without replace, a record that already has a comment keeps it.
        if (!line.comment.empty() && (pass.replace || !f.comment)) {
            if (!store(f.comment, line.comment)) return false;
            ++pass.counters.comments;
            // The common category goes only to records that have just received a comment from this
            // line, and it is not included in the categories counter.
            if (pass.common_category && (pass.replace || !f.category) &&
                !store(f.category, *pass.common_category))
                return false;
        }
        if (!line.category.empty() && (pass.replace || !f.category)) {
            if (!store(f.category, line.category)) return false;
            ++pass.counters.categories;
        }
    }
    return true;
}

// Reads the list through; false when memory ran out.
bool process(std::FILE* stream, Pass& pass, const LetterIndex& index) {
    say("\nProcessing...");
    ImportLine parsed;
    while (const std::optional<std::string> line = read_list_line(stream, pass.strip)) {
        // Counted before parsing, so lines that are then passed over are included.
        ++pass.counters.lines;
        if (!parse_import_line(*line, pass.layout, settings.longest_comment,
                               settings.longest_category, parsed))
            continue;
        // A name without any text has nothing to import and is not counted as named.
        if (parsed.comment.empty() && parsed.category.empty()) continue;
        ++pass.counters.named;
        if (!apply(parsed, pass, index)) {
            console::hit_any_key("Out of memory in dkimport", console::HIT_NO_BEEP);
            // Texts stored by earlier lines stay in the catalog.
            return false;
        }
    }
    return true;
}

void show_counters(const Counters& c) {
    console::new_line(console::DEST_SCREEN);
    console::new_line(console::DEST_SCREEN);
    const std::string lines[] = {
        std::to_string(c.lines) + " input lines\n",
        std::to_string(c.named) + " appeared to have a filename and comment\n",
        std::to_string(c.comments) + " comments added to database\n",
        std::to_string(c.categories) + " categories added to database\n",
    };
    for (const std::string& line : lines) say(line);
}

// Asks for the list until one opens; null after Esc or an empty name.
platform::ReadStream ask_list() {
    for (;;) {
        say("\nEnter/edit name of file containing comments:\n");
        // Edits list_name in place, so a name that would not open is offered again for correction,
        // as is the last one used at the next pass.
        console::edit_line(console::FILE_NAME_CAPACITY, console::FILE_NAME_WIDTH, -1, 0,
                           list_name, console::EDIT_MACROS | console::EDIT_SWALLOW);
        if (console::edit_escaped || list_name.empty()) return nullptr;
        platform::ReadStream stream = platform::open_named_file(list_name);
        if (stream) return stream;
        console::hit_any_key("Can't open " + list_name, console::HIT_NO_BEEP);
    }
}

// One pass: the questions, then the list read through. False when the import ends.
bool run_pass(std::optional<LetterIndex>& index) {
    const platform::ReadStream stream = ask_list();
    if (!stream) return false;
    Pass pass;
    say("Strip high-bits from file? (Y/N): ");
    pass.strip = console::ask_yes_no(1) == 1;
    preview(stream.get(), pass.strip);
    const std::optional<ImportLayout> layout = ask_layout();
    if (!layout) return false;
    pass.layout = *layout;
    // Asked only when the list has no category column of its own.
    if (pass.layout.category_column == NO_COLUMN) {
        say("Enter common category for all files or return:\n");
        pass.common_category = console::getname(settings.longest_category, false, "");
        if (console::edit_escaped) return false;
    }
    say("Do you want to replace previously existing comments in database? (Y/N): ");
    pass.replace = console::ask_yes_no(-1) == 1;
    // Waits until the questions are answered, so leaving by Esc during the first pass does not
    // disturb the selection list. Later passes can reuse the index because an import changes
    // comments and categories but no names.
    if (!index) index = sort_all_records();
    if (!process(stream.get(), pass, *index)) return false;
    show_counters(pass.counters);
    say("\nDo you want to make another pass? (Y/N): ");
    return console::ask_yes_no(0) == 1;
}

}  // namespace

void dkimport() {
    if (catalog::no_files() != 0) return;
    console::clear_screen(console::DEST_SCREEN);
    console::screen.menu_intact = false;
    std::optional<LetterIndex> index;  // built on the first pass only
    // The body is empty because run_pass does the work and returns whether to go on.
    while (run_pass(index)) {
    }
}

}  // namespace comments
