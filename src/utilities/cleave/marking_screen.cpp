/*
 * Lets the user, or a scripted run's list of names, choose which disks are marked, and tells the
 * caller whether to write or abort. Sorting rearranges list.order alone, while marks are indexed
 * by disk number, so a mark stays with its disk through a re-sort. marking_screen resets both
 * vectors, then either matches patterns or sorts by name and loops over keys. Page keeps the
 * cursor as one index running down the columns, from which drawing and key handling work out
 * column and row; draw_page has to run after first changes, because it recounts the names.
 */
#include "utilities/cleave/marking_screen.h"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "common/text.h"
#include "common/wildcard.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "utilities/cleave/disk_order.h"
#include "utilities/scripted_run.h"
#include "utilities/utility_run.h"

namespace utilities {

namespace {

using namespace console;

// Where the cursor is: the first entry of the page shown and the place on that page, counted
// down each column.
struct Page {
    // An index into list.order, not a disk number. It moves by whole pages, so it stays a multiple
    // of size.
    std::size_t first = 0;
    int at = 0;
    // Must be at least 1, since column() and row() divide by it.
    int rows = 1;
    int size = 1;   // columns x rows
    int count = 0;  // names on this page

    int column() const { return at / rows; }
    int row() const { return at % rows; }
    // Names in a column of this page.
    int in_column(int c) const { return std::clamp(count - c * rows, 0, rows); }
    // Rounds up so a part-filled column counts: 30 names in 24 rows give (30 + 23) / 24 = 2.
    int columns_used() const { return (count + rows - 1) / rows; }
    // The last column that has a name at `r`.
    int last_column_with(int r) const {
        // With 30 names in 24 rows, column 1 holds 6, so row 10 steps back to column 0. An empty
        // page would give -1, which is why callers rule that out first.
        int c = columns_used() - 1;
        while (c > 0 && in_column(c) <= r) --c;
        return c;
    }
    // Does no bounds check; the caller must pass a cell that holds a name.
    void go(int c, int r) { at = c * rows + r; }
};

void show_sorting() {
    put_strings(via_dos(), {"Sorting..."});
}

// A nonzero result from sort_disks is only reported; control returns and the screen carries on
// with the order as it then stands.
void sort_list(DiskMarks& list, DiskSortKey key) {
    show_sorting();
    if (sort_disks(list.order, *list.disks, key)) hit_any_key("qsort failure", 0);
}

void draw_name(const DiskMarks& list, const Page& page, int at) {
    const uint32_t disk = list.order[page.first + at];
    // In 24 rows, place 30 is column 1, row 6, so the name starts at screen column 13.
    go_to((at / page.rows) * NAME_COLUMN_WIDTH, at % page.rows, DEST_SCREEN);
    const std::string_view name((*list.disks)[disk].volume, dbfile::VOLUME_BYTES);
    if (list.marks[disk])
        put_field_highlighted(dbfile::VOLUME_BYTES, name);
    else
        put_field(dbfile::VOLUME_BYTES, name, DEST_SCREEN);
}

void draw_page(const DiskMarks& list, Page& page) {
    const std::size_t total = list.order.size();
    // The inner min keeps the unsigned subtraction from wrapping if first lies past the end. With
    // 200 names and a page of 144, the second page counts 56.
    page.count =
        static_cast<int>(std::min<std::size_t>(page.size, total - std::min(total, page.first)));
    clear_screen(DEST_SCREEN);
    for (int at = 0; at < page.count; ++at) draw_name(list, page, at);
    hit_any_key("space - toggle mark, arrows or PgUp/PgDn - move, S - sort, W - write, A - abort",
                HIT_LAST_LINE | HIT_NO_BEEP | HIT_NO_WAIT);
}

// The sort option, asked until it is one of the four.
DiskSortKey ask_sort_key() {
    for (;;) {
        clear_screen(DEST_SCREEN);
        put_strings(via_dos(), {"\nEnter sort option, 0 = volume name\n"
                                "                   1 = decreasing free space\n"
                                "                   2 = date indexed, most recent first\n"
                                "                   3 = numeric volume name: 0"});
        move_by(-1, DEST_SCREEN);  // the 0 shown is the answer Enter gives
        const long key = get_number(0, 2);
        new_line(DEST_SCREEN);
        // The range is checked before the cast, so an out-of-range number asks again and never
        // becomes a sort key.
        if (key >= 0 && key <= HIGHEST_SORT_KEY) return static_cast<DiskSortKey>(key);
    }
}

// A scripted run marks the disks its command line names; a name that matches no disk ends
// the run, since the split would not be the one asked for.
MarkingEnd mark_named_disks(DiskMarks& list) {
    // With no patterns nothing is marked and the answer is still WRITE.
    for (const std::string& pattern : second_disks) {
        bool found = false;
        // The scan goes on after a match, so one pattern can mark several disks. Marks are set,
        // not toggled, so overlapping patterns do no harm.
        for (std::size_t d = 0; d < list.disks->size(); ++d) {
            const std::string_view volume((*list.disks)[d].volume, dbfile::VOLUME_BYTES);
            if (!common::match_present(pattern, volume)) continue;
            list.marks[d] = 1;
            found = true;
        }
        if (!found) {
            // Trimmed in a copy, as the pattern itself is const.
            std::string name = pattern;
            common::trim_blanks(name);
            hit_any_key("No disk named " + name + " in the input", 0);
            return MarkingEnd::ABORT;
        }
    }
    return MarkingEnd::WRITE;
}

}  // namespace

MarkingEnd marking_screen(DiskMarks& list) {
    list.order.resize(list.disks->size());
    // Starts as 0, 1, 2 and so on, so each disk appears exactly once before sorting.
    std::iota(list.order.begin(), list.order.end(), uint32_t{0});
    list.marks.assign(list.disks->size(), 0);
    if (console::scripted_run.active) return mark_named_disks(list);
    sort_list(list, SORT_BY_NAME);

    Page page;
    // One screen line is left for the key help. A screen of 80 by 25 gives 24 rows and 80 / 13 = 6
    // columns, so 144 names a page.
    page.rows = std::max(1, screen.screen_height - 1);
    page.size = std::max(1, screen.screen_width / NAME_COLUMN_WIDTH) * page.rows;
    draw_page(list, page);
    for (;;) {
        if (page.count > 0) go_to(page.column() * NAME_COLUMN_WIDTH, page.row(), DEST_SCREEN);
        sync_cursor(1);
        const uint16_t key = get_key();
        // Taken before the key acts. The cases below that change the page use continue, so these
        // values are never used against a redrawn page.
        const int c = page.column();
        const int r = page.row();
        const int last = page.count - 1;
        switch (key) {
            case 'w':
            case 'W':
                return MarkingEnd::WRITE;
            case 'a':
            case 'A':
                return MarkingEnd::ABORT;
            case 's':
            case 'S':
                sort_list(list, ask_sort_key());
                page.first = 0;
                page.at = 0;
                draw_page(list, page);
                continue;
            case KEY_PGUP:
                if (page.first > 0) {
                    // Cannot go below zero, because first is a nonzero multiple of size here.
                    page.first -= page.size;
                    draw_page(list, page);
                }
                page.at = 0;
                continue;
            case KEY_PGDN:
                if (page.first + page.size < list.order.size()) {
                    page.first += page.size;
                    page.at = 0;
                    draw_page(list, page);
                } else {
                    // On the last page PgDn goes to the last name; max covers an empty list, where
                    // last is -1.
                    page.at = std::max(0, last);
                }
                continue;
            default:
                break;
        }
        if (page.count == 0) continue;  // nothing to move over or mark
        switch (key) {
            case ' ': {
                uint8_t& mark = list.marks[list.order[page.first + page.at]];
                mark = mark ? 0 : 1;
                draw_name(list, page, page.at);
                // Moves on after toggling, so repeated spaces mark a run of names; the last place
                // wraps to the first.
                page.at = page.at == last ? 0 : page.at + 1;
                break;
            }
            case KEY_DOWN:
                page.go(c, r + 1 < page.in_column(c) ? r + 1 : 0);
                break;
            case KEY_UP:
                page.go(c, r > 0 ? r - 1 : page.in_column(c) - 1);
                break;
            case KEY_RIGHT:
                // A shorter next column may have no name in this row; the cursor then wraps to
                // column 0.
                page.go(c + 1 < page.columns_used() && page.in_column(c + 1) > r ? c + 1 : 0, r);
                break;
            case KEY_LEFT:
                page.go(c > 0 ? c - 1 : page.last_column_with(r), r);
                break;
            case KEY_HOME:
                page.at = 0;
                break;
            case KEY_END:
                page.go(c, page.in_column(c) - 1);
                break;
            case KEY_CTRL_LEFT:
                page.go(0, r);
                break;
            case KEY_CTRL_RIGHT:
                page.go(page.last_column_with(r), r);
                break;
            case KEY_CTRL_END:
                page.at = last;
                break;
            default:
                break;  // other keys are ignored
        }
    }
}

}  // namespace utilities
