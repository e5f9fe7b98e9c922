/*
 * Prints catalogue entries in side-by-side columns, as a listing, a filtered listing or framed
 * disk covers. The run asks for the column count and destination, measures the page, has the
 * entries selected and sorted, then hands the selection list to ColumnPages. That class collects a
 * page in memory and prints it row by row once it is full, the entries end or, on covers, the disk
 * changes. Output state, settings and sort keys are shared globals, so the order of these steps
 * matters: the destination comes before the measuring, and sorting before the group gaps.
 */
#include "report/column_listing.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_notices.h"
#include "catalog/selection_list.h"
#include "common/program_state.h"
#include "common/text.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "indexing/directory_walk.h"
#include "output/output.h"
#include "output/postscript.h"
#include "platform/memory.h"
#include "report/disk_summary.h"
#include "report/file_entry.h"
#include "report/file_listing.h"
#include "report/listing_filters.h"
#include "report/paged_report.h"
#include "report/printer_definition.h"
#include "report/wrap_field.h"
#include "select/disk_selection.h"
#include "select/file_match.h"
#include "select/sorting.h"

namespace report {

using output::abandon_output;
using output::after_column_headers;
using output::ask_abort;
using output::choose_output;
using output::DEST_PRINTER;
using output::DEST_SCREEN;
using output::encode_char;
using output::finish_output;
using output::header_line;
using output::output_failed;
using output::start_sheet;
using output::write_box_string;
using output::write_raw;

namespace {

using catalog::FileRecord;
using config::settings;
using selection::FILE_NUMBER_MASK;

// A line of 80 takes five columns of exactly 14; six would leave 11 each and are refused.
constexpr int NARROWEST_COLUMN = 14;

// Remembered from one use to the next.
int column_count = 2;
const common::StateReset reset_column_count{[] { column_count = 2; }};

bool via_dos() {
    return settings.dos_calls_for_prompts != 0;
}

std::string_view question_name(int kind) {
    switch (kind) {
        case COLUMNS_COVERS: return "disk covers";
        case COLUMNS_UNBACKED: return "files not backed up";
        case COLUMNS_DUPLICATES: return "duplicate files";
        case COLUMNS_UNIQUE: return "unique files";
        default: return "multi-column listing";
    }
}

std::string title_of(int kind) {
    switch (kind) {
        case COLUMNS_UNBACKED:
            return " Files on " + checked_disk_name() + " without current backups";
        case COLUMNS_DUPLICATES: return " Duplicate Files";
        case COLUMNS_UNIQUE: return " Unique Files";
        default: return " File Listing";
    }
}

// An entry carries flag bits such as the page mark beside its file number, so it has to be masked
// before it serves as an index.
const FileRecord& file_at(selection::Entry entry) {
    return catalog::catalog.files[entry & FILE_NUMBER_MASK];
}

catalog::DiskNumber disk_of(selection::Entry entry) {
    return file_at(entry).disk;
}

// Blank-padded (or cut) to `width`.
std::string fitted(std::string text, int width) {
    // A negative width gives an empty string; cast as it stands it would become an enormous size.
    text.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
    return text;
}

// The pages of one run of the command.
class ColumnPages {
  public:
    // The members are set in the order of their declaration, so covers_ and screen_ are ready for
    // those that use them. The destination is read here once, which is why it must be chosen
    // before the object is made.
    ColumnPages(int kind, int count, ColumnGeometry geometry)
        : kind_(kind),
          covers_(kind == COLUMNS_COVERS),
          count_(count),
          width_(geometry.width),
          total_(geometry.total),
          screen_(output::state.destination == DEST_SCREEN),
          dest_(screen_ ? console::DEST_SCREEN : console::DEST_REPORT),
          columns_(static_cast<std::size_t>(count)),
          own_entries_(covers_ ? disk_id_entries()
                               : std::vector<std::optional<catalog::FileNumber>>{}) {}

    // Places the entries of the selection list and prints the last page; on the screen each
    // page waits at the pager, which may move back to an earlier one (the entry that starts a
    // page is marked). False when the user stopped or the output failed.
    bool print(std::span<selection::Entry> entries, int blank_lines);

  private:
    // The page in hand; false when the user stopped or the output failed.
    bool print_page();
    // The page in hand, then on the screen the pager; `next` is the entry the next page starts
    // with, which the pager may move. False when the user stopped or the output failed.
    bool turn_page(std::size_t& next, std::span<selection::Entry> entries, bool at_end);
    // Clears the page in hand and prints its heading at once; the entries follow only when the
    // page is printed. It leaves head_lines_ counting the heading rows, on which room() depends.
    void start_page(catalog::DiskNumber disk);
    void frame(std::string_view box_string) {
        if (screen_)
            write_byte_string(box_string, dest_);
        else
            write_box_string(box_string);
    }
    void frame_rule(std::string_view left, std::string_view right);
    void framed_line(std::string text);
    void cover_advance();
    // On a cover the first key, the disk name, is the same throughout, so the second key has to be
    // compared as well; without a second key a cover has no groups.
    bool groups_differ(selection::Entry a, selection::Entry b) const {
        const int keys = covers_ ? 2 : 1;
        if (covers_ && selection::sort_keys.count < 2) return false;
        return selection::compare_first_keys(a, b, keys) != 0;
    }
    // Rows left for entries under the heading. It can differ from page to page: of 60 lines, a
    // cover with a disk comment leaves 55 and one without leaves 57.
    int room() const { return output::state.lines_per_page - head_lines_; }
    bool line_done();

    const int kind_;
    const bool covers_;
    const int count_, width_, total_;
    const bool screen_;
    const int dest_;
    // The page in hand, as finished lines for each column; current_ is the column being filled.
    std::vector<std::vector<std::string>> columns_;
    std::size_t current_ = 0;
    int head_lines_ = 0;
    // Raised as soon as a page starts, so while entries are being placed it is already the number
    // of the next page.
    int page_ = 1;
    // A page has its heading but is not printed yet. print_page clears it, which makes the next
    // entry start a new page.
    bool started_ = false;
    // Keeps the top of a page free of a group gap, and a cover without entries from being turned.
    bool has_entries_ = false;
    catalog::DiskNumber cover_disk_ = 0;
    // Covers: each disk's own entry, whose comment heads the disk's covers.
    const std::vector<std::optional<catalog::FileNumber>> own_entries_;
};

// The rule is total_ + 2 wide because the lines between the sides carry one blank before and after
// their text.
void ColumnPages::frame_rule(std::string_view left, std::string_view right) {
    const PrinterDefinition& def = printer_definition;
    console::move_by(output::state.left_margin, dest_);
    frame(left);
    for (int i = 0; i < total_ + 2; ++i) frame(def.box_top);
    frame(right);
    console::new_line(dest_);
}

void ColumnPages::framed_line(std::string text) {
    console::move_by(output::state.left_margin, dest_);
    frame(printer_definition.box_side);
    console::put_glyphs(" " + fitted(std::move(text), total_ + 1), dest_);
    frame(printer_definition.box_side);
    console::new_line(dest_);
}

// The definition has two special values: a single NUL byte means that nothing is sent, while an
// empty string makes start_page ready the printer before each cover.
void ColumnPages::cover_advance() {
    const std::string& advance = printer_definition.cover_page_advance;
    if (screen_ || advance == std::string_view("\0", 1)) return;
    if (!output::state.postscript) {
        write_raw(advance);
        return;
    }
    // In PostScript the output stands inside an open string, so that string is closed and shown
    // first, the advance goes between, and a new string is opened for the text that follows.
    std::string text = ") L\n";
    for (char c : advance) encode_char(static_cast<uint8_t>(c), text);
    write_raw(text + "\n(");
}

void ColumnPages::start_page(catalog::DiskNumber disk) {
    const PrinterDefinition& def = printer_definition;
    if (screen_) console::clear_screen(console::DEST_SCREEN);
    if (covers_) {
        if (output::state.destination == DEST_PRINTER && def.cover_page_advance.empty())
            console::ready_printer();
        frame_rule(def.box_upper_left, def.box_upper_right);
    } else if (!screen_) {
        // Every page is printed full height, so the bottom margin finishes the sheet before.
        start_sheet(page_, settings.bottom_margin);
    }
    for (auto& column : columns_) column.clear();
    current_ = 0;
    head_lines_ = 0;
    started_ = true;
    has_entries_ = false;
    // Entries of another disk end this cover, so the disk is kept from the entry that started it.
    cover_disk_ = disk;
    if (output::state.headers) {
        if (covers_) {
            const catalog::DiskRecord& d = catalog::catalog.disks[disk];
            framed_line(disk_size_line(d, "  "));
            framed_line(disk_date_line(d));
            framed_line("");
            head_lines_ = 3;
            // The table may be shorter than the disk number, and a disk may have no entry of its
            // own; both simply leave the comment out.
            const std::optional<catalog::FileNumber> id =
                disk < own_entries_.size() ? own_entries_[disk] : std::nullopt;
            const FileRecord* own = id ? &catalog::catalog.files[*id] : nullptr;
            if (own && own->comment && !own->comment->empty()) {
                framed_line(std::string(own->comment->substr(0, static_cast<std::size_t>(total_))));
                framed_line("");
                head_lines_ += 2;
            }
        } else {
            console::move_by(output::state.left_margin, dest_);
            console::put_glyphs(header_line(title_of(kind_), page_, total_), dest_);
            console::new_line(dest_);
            head_lines_ = 1;
            for (int i = 0; i < settings.blank_lines_between_headers; ++i, ++head_lines_)
                console::new_line(dest_);
        }
    }
    // Counted after the title has used the number, and also when headers are off, since the sheet
    // and the pager need it too.
    ++page_;
    if (output::state.headers && !covers_) {
        const std::string header = fitted(column_headers_text(), width_);
        std::string line = header;
        // The same two blanks part the headings as part the columns below, so each heading stands
        // over its column.
        for (int i = 1; i < count_; ++i) line += "  " + header;
        common::trim_blanks(line);
        console::move_by(output::state.left_margin, dest_);
        console::put_text(line, dest_);
        console::new_line(dest_);
        after_column_headers(head_lines_, screen_);
    }
}

// After each printed line: false after an output error or when the user stops.
bool ColumnPages::line_done() {
    if (output_failed()) {
        console::hit_any_key("Output error (full disk?)", 0);
        return false;
    }
    console::check_user_break();
    return !ask_abort();
}

bool ColumnPages::print_page() {
    const PrinterDefinition& def = printer_definition;
    started_ = false;
    // Prints every row of the page, the empty ones included, so that the lower frame or the bottom
    // margin falls at the same place however few entries there are.
    for (int row = 0; row < room(); ++row) {
        std::string line;
        for (const auto& column : columns_) {
            const std::size_t r = static_cast<std::size_t>(row);
            // A column that has run out still gives its full width and gap, or the columns to its
            // right would slip to the left.
            line += fitted(r < column.size() ? column[r] : std::string(), width_ + 2);
        }
        common::trim_blanks(line);
        console::move_by(output::state.left_margin, dest_);
        if (covers_) {
            frame(def.box_side);
            console::put_glyphs(" " + fitted(std::move(line), total_ + 1), dest_);
            frame(def.box_side);
        } else {
            console::put_glyphs(line, dest_);
        }
        console::new_line(dest_);
        // Checked line by line, so a full disk or a user break ends the page at once.
        if (!line_done()) return false;
    }
    if (covers_) {
        frame_rule(def.box_lower_left, def.box_lower_right);
        cover_advance();
        if (!line_done()) return false;
    }
    return true;
}

// Away from the screen next stays as it is. On the screen the caller must read it again, as the
// pager may have sent it back to an earlier page.
bool ColumnPages::turn_page(std::size_t& next, std::span<selection::Entry> entries, bool at_end) {
    if (!print_page()) return false;
    if (!screen_) return true;
    int position = static_cast<int>(next);
    if (output::screen_pager(position, page_, at_end, entries) != 0) return false;
    next = static_cast<std::size_t>(std::max(position, 0));
    return true;
}

bool ColumnPages::print(std::span<selection::Entry> entries, int blank_lines) {
    std::optional<catalog::FileNumber> previous;
    // An entry that does not fit is tried again in the next column. Without this its gap would be
    // added a second time, and the new column would start with blank lines.
    std::optional<std::size_t> gap_given;  // the entry whose group gap is in place
    // After a page turn, the entry before the next one is what the group gap compares with.
    auto moved_to = [&](std::size_t at) {
        previous.reset();
        if (at > 0 && at <= entries.size()) previous = entries[at - 1] & FILE_NUMBER_MASK;
        gap_given.reset();
    };
    // Has no end condition of its own, because at the last page the pager may still move i back;
    // the loop is left from inside.
    for (std::size_t i = 0;;) {
        if (i >= entries.size()) {
            // No page is open: there was nothing to print, or the last page is already out.
            if (!started_) {
                if (screen_) console::wait_for_menu();
                return true;
            }
            if (!screen_) return print_page();
            if (!turn_page(i, entries, true)) return false;
            moved_to(i);
            continue;
        }
        const catalog::FileNumber file = entries[i] & FILE_NUMBER_MASK;
        const FileRecord& f = file_at(file);
        // The disk's own entry: its comment heads the cover.
        if (covers_ && catalog::is_id_entry(f) && f.parent == 0) {
            ++i;
            continue;
        }
        if (!started_) {
            // The span is the selection list itself, so the marks outlast this call until the run
            // clears them.
            entries[i] |= selection::ENTRY_MARK;
            start_page(disk_of(file));
        }
        std::vector<std::string>* column = &columns_[current_];
        if (has_entries_ && previous) {
            // The page is turned before the entry is placed, and i is not advanced, so the same
            // entry then starts the cover of its own disk.
            if (covers_ && disk_of(file) != cover_disk_) {
                if (!turn_page(i, entries, false)) return false;
                moved_to(i);
                continue;  // the same entry heads the next cover (or the pager's)
            }
            if (gap_given != i && groups_differ(*previous, file)) {
                // The gap is cut off at the foot of the column instead of running on into the
                // next.
                for (int n = 0; n < blank_lines && static_cast<int>(column->size()) < room(); ++n)
                    column->emplace_back();
                gap_given = i;
            }
        }
        std::string text;
        format_entry(text, file, previous, width_);
        // The text comes as one string with marks where it wraps; each piece after the first
        // becomes a line of its own, set in by the wrap indent.
        std::vector<std::string> lines(1);
        for (char c : text) {
            if (c == WRAP_MARK)
                lines.emplace_back(settings.wrap_indent, ' ');
            else
                lines.back() += c;
        }
        const int used = static_cast<int>(column->size());
        // With room for 55 lines and 54 used, an entry of two lines would need 56 and moves on
        // whole.
        if (used + static_cast<int>(lines.size()) > room()) {
            if (used > 0) {
                // The entry moves whole to the next column, or to the next page.
                if (++current_ == columns_.size()) {
                    if (!turn_page(i, entries, false)) return false;
                    moved_to(i);
                    current_ = 0;
                }
                continue;
            }
            // Taller than a whole column: what fits is shown rather than none of it.
            lines.resize(static_cast<std::size_t>(std::max(room(), 0)));
        }
        // With no room at all nothing is inserted here, yet the entry counts as placed, so the
        // loop still comes to an end.
        column->insert(column->end(), lines.begin(), lines.end());
        previous = file;
        has_entries_ = true;
        ++i;
    }
    return true;
}

// Selection and order; false when nothing is to be printed.
bool select_entries(int kind) {
    if (kind != COLUMNS_COVERS) {
        const bool ready = select_listing(kind);
        // Cleared whether or not the selection succeeded, so that the backup check does not carry
        // over into a later selection.
        selection::criteria.backup_check_active = false;
        return ready;
    }
    if (selection::select_disks(false) != 0) return false;
    // The disk name comes first so that the entries of a disk stay together; otherwise each change
    // of disk would start a further cover for the same one.
    selection::set_sort_keys({selection::KEY_DISK_NAME});
    return selection::sort_files(2) == 0 && selection::selection.count > 0;
}

// The key that sets groups apart: the first, or for covers the first one added to the disk.
uint8_t group_key(int kind) {
    const selection::SortKeys& keys = selection::sort_keys;
    const int at = kind == COLUMNS_COVERS ? 1 : 0;
    return keys.count > at ? keys.key[at] : static_cast<uint8_t>(selection::KEY_NONE);
}

void run(int kind) {
    console::put_strings(via_dos(), {"How many columns for ", question_name(kind), ": "});
    const std::string shown = std::to_string(column_count);
    console::put_strings(via_dos(), {shown});
    // Puts the cursor back on the first digit of the default shown, so that the user types over
    // it.
    console::move_by(-static_cast<int>(shown.size()), console::DEST_SCREEN);
    const long count = console::get_number(column_count, 2);
    if (console::edit_escaped) return;
    console::new_line(console::DEST_SCREEN);
    if (choose_output(false, true, false) != 0) return;

    const PrinterDefinition& def = printer_definition;
    const bool screen = output::state.destination == DEST_SCREEN;
    if (kind == COLUMNS_COVERS && screen) {
        // The frame takes a row above and below, and two columns each side.
        output::state.lines_per_page -= 2;
        output::state.line_width -= 4;
    } else if (kind == COLUMNS_COVERS) {
        // Two rows go to the frame here as well. A cover 80 wide with a margin of 5 leaves 71 for
        // text, after a side and a blank on the left and on the right.
        output::state.lines_per_page = def.cover_length - 2;
        output::state.left_margin = def.cover_margin;
        output::state.line_width = def.cover_width - def.cover_margin - 4;
    }
    const ColumnGeometry geometry = column_geometry(output::state.line_width, static_cast<int>(count));
    if (count < 1 || geometry.width < NARROWEST_COLUMN) {
        // An output has been chosen by now, so each refusal from here on has to give it up before
        // it returns.
        abandon_output();
        console::hit_any_key("Columns too narrow", 0);
        return;
    }
    // Kept only once it has proved to fit, so a refused count is not offered as the next default.
    column_count = static_cast<int>(count);
    // An estimate for the page held in memory. Two columns of 39 on 60 lines come to (2 * 42 - 2)
    // * 60 + 2 * 512 = 5944 bytes. It is tested before the selection, so that the user does not
    // choose disks in vain.
    const std::size_t page_bytes =
        static_cast<std::size_t>(count * (geometry.width + 3) - 2) *
            static_cast<std::size_t>(std::max(output::state.lines_per_page, 0)) +
        static_cast<std::size_t>(count) * 512;
    if (!platform::memory_for(page_bytes)) {
        abandon_output();
        console::hit_any_key("Not enough memory to format page", 0);
        return;
    }
    if (!select_entries(kind)) {
        abandon_output();
        return;
    }
    // Needs the sort keys, which are settled by the selection above.
    const int blank_lines = group_blank_lines(group_key(kind), kind != COLUMNS_UNBACKED);

    ColumnPages pages(kind, static_cast<int>(count), geometry);
    if (output::state.destination == DEST_PRINTER) console::ready_printer();
    if (output::state.headers && !screen)
        write_byte_string(kind == COLUMNS_COVERS ? def.cover_init : def.columns_init,
                          console::DEST_REPORT);
    selection::SelectionList& list = selection::selection;
    // Marks left by an earlier listing would look like page starts to the pager, so they are
    // cleared before the run as well as after it.
    clear_page_marks();
    const bool going = pages.print({list.entries.data(), list.count}, blank_lines);
    clear_page_marks();
    if (screen) return;  // the pager has waited at the end
    // The closing string is sent only after a complete run, but the output is finished even when
    // the user stopped.
    if (going && output::state.headers) write_byte_string(def.deinit, console::DEST_REPORT);
    finish_output(false);
}

}  // namespace

// Each column takes its width and a gap of two, the last one no gap. A line of 80 with three
// columns gives 82 / 3 - 2 = 25 for each and 79 in all.
ColumnGeometry column_geometry(int line_width, int count) {
    if (count < 1) return {0, 0};
    const int w = (line_width + 2) / count - 2;
    return {w, (w + 2) * count - 2};
}

void print_columns(int kind) {
    if (catalog::no_files() != 0) return;
    if (read_printer_definition(false) != 0) return;
    // Covers show the disk in their head, so their entries leave the volume column out.
    const uint16_t show_volume = settings.show_volume;
    if (kind == COLUMNS_COVERS) settings.show_volume = 0;
    run(kind);
    // Every return of the run comes back through here, so the user's setting is restored after a
    // cancelled cover too.
    settings.show_volume = show_volume;
    // Drops the further sort keys, so that the next command does not start with them.
    selection::sort_keys.count = 1;
}

// An answer other than D, U or B goes back without printing.
void print_filtered_columns() {
    console::put_strings(via_dos(), {"\fD\tuplicate, \fU\tnique or not \fB\tacked up: "});
    switch (console::ask_char(console::NO_DEFAULT)) {
        case 'D': print_columns(COLUMNS_DUPLICATES); break;
        case 'U': print_columns(COLUMNS_UNIQUE); break;
        case 'B': print_columns(COLUMNS_UNBACKED); break;
        default: break;
    }
}

}  // namespace report
