/*
 * Walks through the files of the selection list one at a time and lets the user type a comment and
 * a category for each on a full-screen form. addcom prepares the list, edit_list keeps the
 * position in it, and edit_file handles the keys of one file and returns an Outcome that tells
 * edit_list to redraw, step or stop. One Editor object is passed through them all and carries the
 * typed text, the copy buffer and the direction. Texts go straight into the catalog records, and
 * catalog.modified is set whenever one was stored or deleted.
 */
#include "comments/addcom.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_notices.h"
#include "catalog/selection_list.h"
#include "common/memory_limits.h"
#include "common/program_state.h"
#include "common/text.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "indexing/directory_walk.h"
#include "platform/memory.h"
#include "select/file_match.h"
#include "select/file_selection.h"
#include "select/sorting.h"
#include "select/view_file.h"

namespace comments {

namespace {

using config::settings;
using console::DEST_SCREEN;
using console::screen;

constexpr uint16_t KEY_SHIFT_F1 = 0x5400;
constexpr uint16_t KEY_ALT_F1 = 0x6800;

// Limits both typing in the category field and what append_macro adds to it.
constexpr std::size_t CATEGORY_CAPACITY = 64;
constexpr int FIELD_COLUMN = 13;
constexpr int COPY_ROW = 5;
constexpr int CURRENT_ROW = 8;
constexpr int NEW_ROW = 11;  // the category is on the row below each comment
constexpr int HELP_TOP = 14;
constexpr int HELP_SECOND_COLUMN = 40;

// The line breaks put the labels on the rows named above: "Copy buffer:" lands on row 5, "Current
// file:" on 8 and "New comment:" on 11. Change the text and the row constants together, or the
// values appear beside the wrong labels.
constexpr std::string_view FORM =
    "Add comments menu\n\nDisk id:             File name:\nSubdirectory:\n\nCopy buffer:\n\n\n"
    "Current file:\n\n\nNew comment:\n   category:";

// Each row: the key numbers and texts of its two entries.
struct HelpRow {
    const char* left_key;
    const char* left;
    const char* right_key;
    const char* right;
};
constexpr HelpRow FUNCTION_KEY_HELP[] = {
    {"F1", " - copy comment", "F6", " - delete comment"},
    {"F2", " - copy category", "F7", " - delete category"},
    {"F3", " - copy both", "F8", " - change search direction"},
    {"F4", " - skip to next", "F9", " - view file"},
    {"F5", " - add comment and advance", "F10", " - return to main menu"},
};
constexpr HelpRow KEY_HELP[] = {
    {"ENTER", "  - comment/category toggle", "INSERT", "  - insert/overtype toggle"},
    {"Alt-F1", " - toggle help", "Ctrl-END", " - delete to end"},
};

// Function keys (false) or keyboard macros (true); kept from one run to the next.
bool macro_help = false;
const common::StateReset reset_macro_help{[] { macro_help = false; }};

// Lives for a whole addcom run. edit_list empties the new fields for each file it moves to, while
// the copy buffer stays, so a text added to one file can be copied to later ones.
struct Editor {
    std::string comment;  // the new fields the user edits
    std::string category;
    std::string copy_comment;  // the last ones added with F5
    std::string copy_category;
    bool in_category = false;
    // Either 1 or -1; edit_list adds it to the position to reach the next file.
    int direction = 1;
};

// SKIP moves on as MOVE does and draws the whole screen, which the discard question may have
// scrolled.
enum class Outcome { REDRAW, MOVE, SKIP, QUIT, FAILED };

bool via_dos() {
    return settings.dos_calls_for_prompts != 0;
}

// On an 80-column screen this gives 64 columns, 13 to 76.
int field_width() {
    return screen.screen_width - 16;
}

int comment_capacity() {
    return settings.longest_comment;
}

// After a plain MOVE nothing is cleared first, so show_file relies on the fixed width to cover a
// longer text of the previous file.
void show_at(int col, int row, int width, std::string_view text) {
    console::go_to(col, row, DEST_SCREEN);
    console::put_field(width, text, DEST_SCREEN);
}

void show_help_row(int row, const HelpRow& h) {
    console::go_to(2, row, DEST_SCREEN);
    console::put_highlighted(h.left_key);
    console::put_text(h.left, DEST_SCREEN);
    console::go_to(HELP_SECOND_COLUMN, row, DEST_SCREEN);
    console::put_highlighted(h.right_key);
    console::put_text(h.right, DEST_SCREEN);
}

void show_help() {
    // The last row is left out because it holds the status line, which a help toggle does not
    // redraw.
    console::clear_rows(HELP_TOP, screen.screen_height - 2);
    if (macro_help) {
        console::keyboard_macros(2);
        return;
    }
    int row = HELP_TOP;
    for (const HelpRow& h : FUNCTION_KEY_HELP) show_help_row(row++, h);
    // Leaves one blank row: the function keys take rows 14 to 18, the other keys 20 and 21.
    ++row;
    for (const HelpRow& h : KEY_HELP) show_help_row(row++, h);
}

void show_status(const Editor& e) {
    console::go_to(screen.screen_width - 36, screen.screen_height - 1, DEST_SCREEN);
    console::set_role(console::ROLE_STATUS);
    // Both texts are 20 characters long, so after F8 the new one covers the old one completely.
    console::put_text(e.direction > 0 ? " Searching  forward " : " Searching backward ",
                      DEST_SCREEN);
    console::set_role(console::ROLE_NORMAL);
    console::show_insert_state(console::insert_mode, 0, 0);
}

// Draws the labels, help and status but no file data, so show_file has to follow.
void draw_screen(const Editor& e) {
    console::clear_screen(DEST_SCREEN);
    // Only the title starts at this column, 31 on an 80-column screen; the line breaks in FORM
    // take the later labels back to column 0.
    console::go_to(screen.screen_width / 2 - 9, 0, DEST_SCREEN);
    console::put_text(FORM, DEST_SCREEN);
    const long memory = platform::free_memory();
    if (memory < common::ALMOST_OUT_OF_MEMORY_BYTES) {
        console::go_to(20, 1, DEST_SCREEN);
        console::put_text(
            "Warning, only " + std::to_string(memory < 0 ? 0 : memory) + " bytes of memory left",
            DEST_SCREEN);
    }
    show_help();
    show_status(e);
}

std::string name_ext(const catalog::FileRecord& f) {
    return std::string(catalog::name_of(f)) + "." + std::string(catalog::ext_of(f));
}

void show_new_fields(const Editor& e) {
    show_at(FIELD_COLUMN, NEW_ROW, field_width(), e.comment);
    show_at(FIELD_COLUMN, NEW_ROW + 1, field_width(), e.category);
}

void show_file(catalog::FileNumber file, const Editor& e) {
    const catalog::FileRecord& f = catalog::catalog.files[file];
    // For a member of an archive this is the archive's record, for other files the file itself.
    const catalog::FileNumber place = selection::container_of(file);
    show_at(9, 2, static_cast<int>(catalog::VOLUME_LENGTH), selection::disk_name_of(file));
    std::string name = name_ext(f);
    // A member is shown with its archive, as in "INSIDE.TXT  [PACK.ZIP]".
    if (place != file) name += "  [" + name_ext(catalog::catalog.files[place]) + "]";
    show_at(34, 2, screen.screen_width - 35, name);
    // Asked of the container, since a member has no subdirectory of its own and is found where its
    // archive is.
    show_at(15, 3, screen.screen_width - 16, selection::subdir_path_of(place).value_or(""));
    show_at(FIELD_COLUMN, COPY_ROW, field_width(), e.copy_comment);
    show_at(FIELD_COLUMN, COPY_ROW + 1, field_width(), e.copy_category);
    show_at(FIELD_COLUMN, CURRENT_ROW, field_width(), f.comment.value_or(""));
    show_at(FIELD_COLUMN, CURRENT_ROW + 1, field_width(), f.category.value_or(""));
    show_new_fields(e);
}

void out_of_memory() {
    console::hit_any_key("Out of memory in addcom", console::HIT_LAST_LINE);
}

// The text typed into the new fields may go only when the user says so.
bool may_discard(const Editor& e) {
    // Tests the untrimmed text, so typed blanks also bring up the question, although F5 would
    // store nothing for them.
    if (e.comment.empty() && e.category.empty()) return true;
    console::hit_any_key("Discard text entered in new comment/category fields? ",
                         console::HIT_LAST_LINE | console::HIT_NO_BEEP | console::HIT_NO_WAIT);
    return console::ask_yes_no(-1) == 1;
}

// A new field's text without its trailing blanks into the record and the copy buffer.
// 0 when nothing was there to add, 1 when added, -1 when memory ran out.
int add_text(std::string typed, catalog::RecordText& stored, std::string& copy) {
    // Blanks alone count as nothing typed, so F5 on an empty field leaves the record's old text in
    // place; removing a text takes F6 or F7.
    common::trim_blanks(typed);
    if (typed.empty()) return 0;
    // Checked before either assignment, so a shortage leaves the record and the copy buffer as
    // they were.
    if (!platform::memory_for(typed.size() + 1)) return -1;
    // The record takes its copy first, because the next line moves the text out of typed.
    stored = typed;
    copy = std::move(typed);
    return 1;
}

Outcome add_and_advance(Editor& e, catalog::FileRecord& f) {
    const int comment = add_text(e.comment, f.comment, e.copy_comment);
    // The category is not tried once the comment has run out of memory.
    const int category = comment < 0 ? -1 : add_text(e.category, f.category, e.copy_category);
    // Comes before the failure check: a comment may already be stored when the category fails, and
    // the catalog must still be marked as changed.
    if (comment > 0 || category > 0) catalog::catalog.modified = true;
    if (comment < 0 || category < 0) {
        out_of_memory();
        return Outcome::FAILED;
    }
    return Outcome::MOVE;
}

void delete_text(catalog::RecordText& text, int row) {
    // With nothing to delete the catalog is not marked as changed.
    if (!text) return;
    text.reset();
    // Exists on the screen only; the next show_file shows an empty field. The copy buffer is not
    // touched, so F1 after F6 brings back the last added comment, not the deleted one.
    show_at(FIELD_COLUMN, row, field_width(), "(deleted)");
    catalog::catalog.modified = true;
}

// A keyboard macro after the category typed so far, set apart by ", ", within 64 characters.
void append_macro(Editor& e, int letter) {
    std::string& c = e.category;
    // The separator goes in only while two characters still fit.
    if (!c.empty() && c.size() <= CATEGORY_CAPACITY - 2) c += ", ";
    // The test also keeps the unsigned subtraction below from wrapping. With 53 characters typed,
    // the separator makes 55, and a macro of 22 characters is cut to the 9 that remain, giving 64.
    if (c.size() < CATEGORY_CAPACITY)
        c += console::macros[static_cast<std::size_t>(letter)].substr(0, CATEGORY_CAPACITY -
                                                                           c.size());
    // Editing goes on in the category even when the key was pressed in the comment field.
    e.in_category = true;
    show_new_fields(e);
}

// Edits the new fields of one file until a key moves on, quits or asks for a redraw.
Outcome edit_file(Editor& e, catalog::FileNumber file) {
    catalog::FileRecord& f = catalog::catalog.files[file];
    for (;;) {
        // Row, field and capacity are worked out anew for each key, so a change of in_category
        // takes effect at the next edit_line call.
        const int row = e.in_category ? NEW_ROW + 1 : NEW_ROW;
        // A reference, so edit_line changes the Editor's own text and nothing is lost when the
        // user switches fields.
        std::string& field = e.in_category ? e.category : e.comment;
        const int capacity =
            e.in_category ? static_cast<int>(CATEGORY_CAPACITY) : comment_capacity();
        const uint16_t key =
            console::edit_line(capacity, field_width(), FIELD_COLUMN, row, field, 0);
        switch (key) {
            case console::KEY_ENTER: e.in_category = !e.in_category; break;
            case console::KEY_CTRL_R: return Outcome::REDRAW;
            case console::KEY_F1:
            case console::KEY_F2:
            case console::KEY_F3:
                // F3 passes both tests and so copies both texts, while F1 and F2 each fail one.
                // The record's own text is preferred and the copy buffer serves when it has none;
                // either way the typed text is replaced.
                if (key != console::KEY_F2) e.comment = f.comment.value_or(e.copy_comment);
                if (key != console::KEY_F1) e.category = f.category.value_or(e.copy_category);
                // F2 continues in the category, F1 and F3 in the comment.
                e.in_category = key == console::KEY_F2;
                show_new_fields(e);
                break;
            case console::KEY_F4:
                // A refusal stays on the file with its text, but the question has disturbed the
                // screen, hence the redraw.
                return may_discard(e) ? Outcome::SKIP : Outcome::REDRAW;
            case console::KEY_F5: return add_and_advance(e, f);
            case console::KEY_F6: delete_text(f.comment, CURRENT_ROW); break;
            case console::KEY_F7: delete_text(f.category, CURRENT_ROW + 1); break;
            case console::KEY_F8:
                // Turns the direction without moving; the next F4 or F5 uses it.
                e.direction = -e.direction;
                show_status(e);
                break;
            case console::KEY_F9:
                selection::view_file(file);
                // The typed text is still in the Editor and comes back with the redraw.
                return Outcome::REDRAW;
            case console::KEY_F10: return may_discard(e) ? Outcome::QUIT : Outcome::REDRAW;
            case KEY_SHIFT_F1:
            case KEY_ALT_F1:
                macro_help = !macro_help;
                show_help();
                break;
            default:
                // A negative index means the key is no Alt letter, and the user hears a beep.
                if (const int letter = console::alt_letter_index(key); letter >= 0)
                    append_macro(e, letter);
                else
                    console::beep();
                break;
        }
    }
}

// Steps through the selection list from its start. True when the user quit or the editor
// failed, false when the position left the list.
bool edit_list(Editor& e) {
    const selection::SelectionList& list = selection::selection;
    // Signed, so that stepping back from the first file gives -1 and ends the loop; the cast to
    // the unsigned FileNumber is made only after the test for that.
    int position = 0;
    e.direction = 1;
    bool redraw = true;
    bool fresh = true;  // a file not edited yet: empty fields, comment first
    while (position >= 0 && static_cast<catalog::FileNumber>(position) < list.count) {
        // The mask keeps just the file number part of the entry.
        const catalog::FileNumber file =
            list.entries[static_cast<std::size_t>(position)] & selection::FILE_NUMBER_MASK;
        // An entry outside the catalog ends the editor as F10 does, without the end-of-list
        // message.
        if (file >= catalog::catalog.nf) return true;
        // REDRAW leaves this false, so the same file comes round again with its typed text and
        // current field kept.
        if (fresh) {
            e.comment.clear();
            e.category.clear();
            e.in_category = false;
            fresh = false;
        }
        if (redraw) draw_screen(e);
        // Stays off after F5, so moving on rewrites just the values and not the labels and help.
        redraw = false;
        show_file(file, e);
        switch (edit_file(e, file)) {
            case Outcome::REDRAW: redraw = true; break;
            case Outcome::SKIP:
                redraw = true;
                [[fallthrough]];
            case Outcome::MOVE:
                position += e.direction;
                fresh = true;
                break;
            case Outcome::QUIT:
            case Outcome::FAILED: return true;
        }
    }
    return false;
}

// From the menu a selection by file names alone asks for new names when the list is done.
bool names_only_selection() {
    const std::vector<int16_t>& options = selection::criteria.options;
    return options.size() == 1 && options[0] == 1;
}

}  // namespace

void addcom(int mode) {
    if (catalog::no_disks() != 0) return;
    // Both criteria are switched off before select_files runs, and in either mode.
    selection::criteria.backup_check_active = false;
    selection::criteria.exclude_id_entries = false;
    // Only the menu asks for a selection; in the other mode the list is edited as the caller left
    // it. A nonzero result from either prompt ends the command.
    if (mode == ADDCOM_MENU && (selection::select_files(selection::SELECT_PROMPT) != 0 ||
                                selection::sort_files(0) != 0))
        return;
    // The four buffers: the new fields and the copy buffer.
    if (!platform::memory_for(2 * (comment_capacity() + 1 + CATEGORY_CAPACITY + 1))) {
        out_of_memory();
        return;
    }
    // Declared outside the loop so that the copy buffer outlasts a change to a new set of names.
    Editor e;
    for (;;) {
        if (edit_list(e)) break;
        if (mode == ADDCOM_MENU && names_only_selection()) {
            console::clear_rows(HELP_TOP, screen.screen_height - 1);
            console::put_strings(via_dos(),
                                 {"No more matching files, enter new filespec or ", "ESC", "\n"});
            // When both calls return 0, edit_list begins again at the start of the new list.
            if (selection::select_files(selection::SELECT_STORED) == 0 &&
                selection::sort_files(1) == 0)
                continue;
            break;
        }
        console::hit_any_key("No more files match specification",
                             console::HIT_LAST_LINE | console::HIT_NO_BEEP);
        break;
    }
    console::set_role(console::ROLE_NORMAL);
    // The form was drawn over the menu, so the menu can no longer be taken as still on the screen.
    screen.menu_intact = false;
}

}  // namespace comments
