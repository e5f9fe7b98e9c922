#include "report/file_listing.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "config/settings.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "report/export_record.h"
#include "report/file_entry.h"
#include "report/listing_filters.h"
#include "report/output.h"
#include "select/file_match.h"
#include "select/file_selection.h"
#include "select/selection_list.h"
#include "select/sorting.h"

namespace report {

namespace {

using selection::ENTRY_MARK;
using selection::FILE_NUMBER_MASK;

bool via_dos() {
    return config::settings.dos_calls_for_prompts != 0;
}

int select_for(int kind) {
    switch (kind) {
        case LIST_QUICK_FIND:
        case LIST_TEXT_SEARCH:
            return selection::select_files(selection::SELECT_STORED);
        case LIST_UNBACKED:
            if (ask_backup_disk() != 0) return 1;
            if (selection::select_files(selection::SELECT_PROMPT) != 0) return 1;
            return filter_unbacked();
        case LIST_DUPLICATES:
        case LIST_UNIQUE:
            if (selection::select_files(selection::SELECT_PROMPT) != 0) return 1;
            return filter_duplicates(kind);
        default:
            return selection::select_files(selection::SELECT_PROMPT);
    }
}

uint8_t first_sort_key() {
    return selection::sort_keys.count > 0 ? selection::sort_keys.key[0] : selection::KEY_NONE;
}

// Groups are set apart by default where the first key is a place or a grouping text.
int default_group_blank_lines() {
    switch (first_sort_key()) {
        case selection::KEY_EXT:
        case selection::KEY_DISK_NAME:
        case selection::KEY_DISK_NUMBER:
        case selection::KEY_SUBDIR:
        case selection::KEY_CATEGORY:
            return 1;
        default:
            return 0;
    }
}

int ask_group_blank_lines(int kind) {
    int blank = output.export_file ? 0 : default_group_blank_lines();
    if (first_sort_key() != selection::KEY_NONE && output.destination != DEST_SCREEN &&
        !output.export_file && kind < LIST_UNBACKED) {
        const std::string shown = std::to_string(blank);
        console::put_strings(via_dos(),
                             {"How many blank lines do you want when first sort key changes? ",
                              shown});
        console::move_by(-static_cast<int>(shown.size()), console::DEST_SCREEN);
        blank = static_cast<int>(std::clamp(console::get_number(blank, 2), 0L, 99L));
    }
    return blank;
}

void clear_page_marks() {
    for (uint16_t i = 0; i < selection::selection.count; ++i)
        selection::selection.entries[i] &= FILE_NUMBER_MASK;
}

void strip_trailing_blanks(std::string& s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
}

std::string title_of(int kind) {
    switch (kind) {
        case LIST_UNBACKED: return unbacked_title();
        case LIST_DUPLICATES: return " Duplicate File Listing";
        case LIST_UNIQUE: return " Unique File Listing";
        default: return " File Listing";
    }
}

// One listing from the open destination on: headers, entries, page breaks, the end.
struct ListingRun {
    std::string title;
    int blank_lines = 0;
    bool screen = false;
    int dest = console::DEST_REPORT;
    std::span<uint16_t> entries;
    int lines_used = 0;
    int page = 1;
    std::optional<uint16_t> previous;
    bool after_header = true;

    void headers() {
        page_header(lines_used, page, title, screen);
        if (output.headers) {
            console::put_text(column_headers_text(), dest);
            console::new_line(dest);
            after_column_headers(lines_used, screen);
        }
        after_header = true;
    }

    // The entry to go on with after a jump of the pager; the entry before it is the one the
    // duplicate flag compares with.
    std::size_t resume_at(int position) {
        const std::size_t at = static_cast<std::size_t>(std::max(position, 0));
        previous.reset();
        if (at > 0 && at <= entries.size()) previous = entries[at - 1] & FILE_NUMBER_MASK;
        return at;
    }

    void group_gap(uint16_t file) {
        if (after_header || !previous || selection::compare_first_key(*previous, file) == 0)
            return;
        for (int i = 0; i < blank_lines && lines_used < output.lines_per_page; ++i) {
            console::new_line(dest);
            ++lines_used;
        }
    }

    // False when the listing must stop (quit in the pager, abort, output error).
    bool run() {
        headers();
        if (output_failed()) return stream_error();
        std::size_t i = 0;
        for (;;) {
            if (i >= entries.size()) {
                if (!screen) return true;
                int position = static_cast<int>(entries.size());
                if (screen_pager(position, page, true, entries) != 0) return true;
                i = resume_at(position);
                headers();
                continue;
            }
            const uint16_t file = entries[i] & FILE_NUMBER_MASK;
            group_gap(file);
            if (ask_abort()) return false;
            std::string line;
            if (output.export_file) {
                append_export_record(line, file, previous);
                console::put_text(line, dest);
            } else {
                const int needed = format_entry(line, file, previous, output.line_width);
                if (lines_used + needed > output.lines_per_page && !after_header) {
                    entries[i] |= ENTRY_MARK;
                    if (screen) {
                        int position = static_cast<int>(i);
                        if (screen_pager(position, page, false, entries) != 0) return true;
                        i = resume_at(position);
                        headers();
                        continue;
                    }
                    headers();
                }
                strip_trailing_blanks(line);
                console::move_by(output.left_margin, dest);
                console::put_text(line, dest);
                lines_used += needed;
            }
            console::new_line(dest);
            previous = file;
            after_header = false;
            console::check_user_break();
            if (output_failed()) return stream_error();
            ++i;
        }
    }

    bool stream_error() {
        console::hit_any_key("Output error (full disk?)", 0);
        return false;
    }
};

}  // namespace

void list_files(int kind) {
    using selection::criteria;
    criteria.options = {static_cast<int16_t>(kind == LIST_TEXT_SEARCH ? 17 : 1)};
    selection::sort_keys.key[0] = selection::KEY_NONE;
    selection::sort_keys.count = std::max<uint16_t>(selection::sort_keys.count, 1);
    criteria.backup_check_active = false;
    criteria.exclude_id_entries = kind >= LIST_UNBACKED;

    const bool selected = select_for(kind) == 0 && selection::selection.count > 0;
    criteria.exclude_id_entries = false;
    if (!selected || (kind == LIST_SORTED && selection::sort_files(0) != 0)) {
        criteria.backup_check_active = false;
        return;
    }
    if (choose_output(kind <= LIST_TEXT_SEARCH, true, true) == 0) {
        ListingRun run;
        run.title = title_of(kind);
        run.blank_lines = ask_group_blank_lines(kind);
        run.screen = output.destination == DEST_SCREEN;
        run.dest = run.screen ? console::DEST_SCREEN : console::DEST_REPORT;
        run.entries = std::span<uint16_t>(selection::selection.entries.data(),
                                          selection::selection.count);
        clear_page_marks();
        run.run();
        // Also after an abort or an output error: the stream goes back to the console.
        if (!run.screen) finish_output();
        clear_page_marks();
    }
    criteria.backup_check_active = false;
    selection::sort_keys.count = 1;
}

}  // namespace report
