#include "report/disk_labels.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_notices.h"
#include "catalog/selection_list.h"
#include "common/text.h"
#include "config/format_number.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "indexing/directory_walk.h"
#include "output/date_parts.h"
#include "output/output.h"
#include "platform/memory.h"
#include "report/disk_summary.h"
#include "report/paged_report.h"
#include "report/printer_definition.h"
#include "select/disk_selection.h"
#include "select/sorting.h"

namespace report {

using config::format_number;
using config::thousands_separator_char;
using output::ask_abort;
using output::choose_output;
using output::DEST_PRINTER;
using output::DEST_SCREEN;
using output::finish_output;
using output::listing_date;
using output::month_name_style;
using output::output_failed;

namespace {

using catalog::FileRecord;
using config::settings;
using selection::FILE_NUMBER_MASK;

// One row of labels side by side: `lines` printable lines of the row's full width, blank
// until labels are written into their cells.
class LabelRow {
  public:
    explicit LabelRow(const PrinterDefinition& def)
        : columns_(std::max<int>(def.label_columns, 1)),  // a row holds at least one label
          width_(def.label_width),
          separation_(def.label_separation),
          lines_(def.label_printable_length),
          length_(def.label_length),
          usable_(lines_ - (def.label_id.empty() ? 0 : 2)),
          id_(def.label_id) {}

    std::size_t bytes() const {
        return static_cast<std::size_t>(lines_) * static_cast<std::size_t>(row_width());
    }
    void allocate() { text_.assign(static_cast<std::size_t>(lines_), blank_line()); }
    // As many labels side by side as `width` columns hold (one at the least, cut to them).
    void fit_width(int width) {
        while (columns_ > 1 && row_width() > width) --columns_;
        width_ = std::min(width_, std::max(width, 1));
        allocate();
    }
    // The lines the row takes, its gap to the next row included.
    int height() const { return std::max(lines_, length_); }
    // Drops what was written into the row.
    void clear() {
        for (std::string& text : text_) text = blank_line();
        filled_ = 0;
    }

    bool empty() const { return filled_ == 0; }
    bool full() const { return filled_ == columns_; }

    void fill_sample();
    void fill(catalog::DiskNumber disk, std::span<const selection::Entry> entries);

    // Writes the row (each line after the left margin, without trailing blanks), then the
    // gap down to the next row, and empties it. False after an output error.
    bool print(int dest);

  private:
    int row_width() const { return width_ * columns_ + separation_ * (columns_ - 1); }
    std::string blank_line() const { return std::string(static_cast<std::size_t>(row_width()), ' '); }

    // Text into line `line` of the next label, cut to the label's width.
    void put(int line, std::string_view text) {
        if (line < 0 || line >= lines_) return;
        const std::size_t start = static_cast<std::size_t>(filled_ * (width_ + separation_));
        text_[static_cast<std::size_t>(line)].replace(
            start, std::min<std::size_t>(text.size(), width_), text.substr(0, width_));
    }
    // The label id after the content: a blank line when room is left for both, then the id.
    void put_id(int line) {
        if (id_.empty()) return;
        if (lines_ - line > 1) ++line;
        put(line, id_);
    }

    int columns_, width_, separation_, lines_, length_, usable_;
    std::string id_;
    std::vector<std::string> text_;
    int filled_ = 0;
};

void LabelRow::fill_sample() {
    const bool month_style = month_name_style();
    for (filled_ = 0; filled_ < columns_; ++filled_) {
        put(0, "DISKLORESMP   360K, 123K free");
        put(1, month_style ? "01-Jan-80  222 files, 2 subdirs" : "01/01/80  222 files, 2 subdirs");
        int line = 3;
        if (usable_ >= 4) {
            put(3, "Comment about this disk");
            line = 5;
        }
        for (; line < usable_; ++line)
            put(line, month_style ? "Filename Ext   123456  01-Jan-80"
                                  : "Filename Ext   123456  01/01/80");
        if (!id_.empty()) put(lines_ - 1, id_);
    }
}

void LabelRow::fill(catalog::DiskNumber disk, std::span<const selection::Entry> entries) {
    const catalog::Catalog& c = catalog::catalog;
    put(0, disk_size_line(c.disks[disk], " "));
    put(1, disk_date_line(c.disks[disk]));
    int line = 3;
    bool commented = false;
    for (selection::Entry entry : entries) {
        const FileRecord& f = c.files[entry & FILE_NUMBER_MASK];
        if (!catalog::is_id_entry(f) || !f.comment || f.comment->empty()) continue;
        if (line >= usable_) break;
        put(line++, *f.comment);
        commented = true;
    }
    if (commented) ++line;
    const int size_width = thousands_separator_char() ? 10 : 8;
    for (selection::Entry entry : entries) {
        if (line >= usable_) break;
        const FileRecord& f = c.files[entry & FILE_NUMBER_MASK];
        if (catalog::name_of(f).empty()) continue;
        char name[16];
        std::snprintf(name, sizeof name, "%-9.8s%-3.3s ", f.name, f.ext);
        put(line++, name + format_number(f.size, size_width) + listing_date(f.date));
    }
    put_id(line);
    ++filled_;
}

bool LabelRow::print(int dest) {
    for (std::string& text : text_) {
        std::string line = text;
        common::trim_blanks(line);
        console::move_by(output::state.left_margin, dest);
        console::put_glyphs(line, dest);
        console::new_line(dest);
    }
    for (int i = lines_; i < length_; ++i) console::new_line(dest);
    clear();
    console::check_user_break();
    if (!output_failed()) return true;
    console::hit_any_key("Output error (full disk?)", 0);
    return false;
}

// The selected disks' label rows; false when the user stopped or the output failed. On the
// screen the rows are pages of the pager, each row whole on its page (the first entry of the
// row that starts a page is marked for the pager to go back to).
bool print_disks(LabelRow& row, int dest) {
    selection::SelectionList& list = selection::selection;
    const std::size_t n = std::min<std::size_t>(list.count, list.entries.size());
    const std::span<selection::Entry> entries(list.entries.data(), n);
    auto disk_at = [&](std::size_t i) {
        return catalog::catalog.files[entries[i] & FILE_NUMBER_MASK].disk;
    };
    const bool screen = dest == console::DEST_SCREEN;
    PagedReport pages("", "", entries);
    if (screen) {
        output::state.headers = false;  // a page of labels is labels alone
        pages.headers();
    }
    // Prints the row whose first entry is `first`; a page turn on the screen may move the
    // listing to another entry instead, into `i`.
    auto place = [&](std::size_t first, std::size_t& i) {
        if (!screen) return row.print(dest) ? PagedReport::Step::PRINT : PagedReport::Step::DONE;
        std::size_t at = first;
        const PagedReport::Step step = pages.make_room(at, row.height());
        if (step == PagedReport::Step::MOVED) {
            row.clear();
            i = at;
            return step;
        }
        if (step == PagedReport::Step::DONE || !row.print(dest)) return PagedReport::Step::DONE;
        pages.lines_used += row.height();
        pages.after_header = false;
        return step;
    };
    std::size_t row_first = 0;
    for (std::size_t i = 0;;) {
        if (i >= n) {
            if (!row.empty()) {
                const PagedReport::Step step = place(row_first, i);
                if (step == PagedReport::Step::DONE) return false;
                if (step == PagedReport::Step::MOVED) continue;
            }
            if (pages.at_end(i) != PagedReport::Step::MOVED) return true;
            row.clear();
            continue;
        }
        const catalog::DiskNumber disk = disk_at(i);
        std::size_t end = i + 1;
        while (end < n && disk_at(end) == disk) ++end;
        if (ask_abort()) return false;
        if (row.empty()) row_first = i;
        if (disk < catalog::catalog.nv) row.fill(disk, entries.subspan(i, end - i));
        i = end;
        if (row.full()) {
            const PagedReport::Step step = place(row_first, i);
            if (step == PagedReport::Step::DONE) return false;
        }
    }
}

// The output question with the label margin in the place of the left margin, so that the
// destination's rules (none on the screen, asked for a disk file) apply to it.
int choose_label_output(uint8_t label_margin) {
    const uint16_t left_margin = settings.left_margin;
    settings.left_margin = label_margin;
    const int result = choose_output(false, true, false);
    settings.left_margin = left_margin;
    return result;
}

}  // namespace

void print_labels() {
    if (catalog::no_files() != 0) return;
    if (read_printer_definition(false) != 0) return;
    const PrinterDefinition& def = printer_definition;
    LabelRow row(def);
    if (!platform::memory_for(row.bytes())) {
        console::hit_any_key("Not enough memory to print labels", console::HIT_NO_BEEP);
        return;
    }
    row.allocate();
    console::clear_screen(console::DEST_SCREEN);
    // A label of one line shows only the disk, so only the ".ID" entries are needed.
    if (selection::select_disks(def.label_printable_length == 1) != 0) return;
    if (choose_label_output(def.label_margin) != 0) return;
    selection::set_sort_keys({3, -6, 1, 2, 5});
    selection::sort_files(1);

    const bool screen = output::state.destination == DEST_SCREEN;
    const int dest = screen ? console::DEST_SCREEN : console::DEST_REPORT;
    if (screen) row.fit_width(output::state.line_width);
    if (output::state.destination == DEST_PRINTER) console::ready_printer();
    if (!screen) write_byte_string(def.label_init, console::DEST_REPORT);

    bool going = true;
    for (;;) {
        console::put_prompt("Do you want to print an alignment record? ");
        if (!console::ask_yes_no(1)) break;
        row.fill_sample();
        if (!row.print(dest)) {
            going = false;
            break;
        }
    }
    clear_page_marks();
    if (going) going = print_disks(row, dest);
    clear_page_marks();
    if (screen) return;  // the pager has waited at the end
    if (going) write_byte_string(def.deinit, console::DEST_REPORT);
    finish_output(false);
}

}  // namespace report
