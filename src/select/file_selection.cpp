/*
 * Reads a line of numbered selection options, asks the question belonging to each, and rebuilds
 * the list of selected files from the answers. select_files drives it: read_option_list parses the
 * line, check_and_ask validates the options and fills the global criteria, and run_selection
 * writes the numbers of the passing files into the global selection. Esc is reported through
 * console::edit_escaped, which must be read before the next input call. discard_run_criteria runs
 * before the questions and after a run or cancel, so that one run's answers do not leak into the
 * next.
 */
#include "select/file_selection.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "common/text.h"
#include "config/settings.h"
#include "console/line_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "console/spec_list_editor.h"
#include "select/file_match.h"
#include "catalog/selection_list.h"
#include "select/text_search.h"
#include "common/file_spec.h"

namespace selection {

using common::FileSpecList;
using common::split_file_spec;

namespace {

using config::settings;

constexpr int OPTION_LINE_WIDTH = 79;
// These two bounds also size the table of used options in check_and_ask. They are uneven because
// options 1 to 10 alone have a negative, rejecting form.
constexpr int LOWEST_OPTION = -10;
constexpr int HIGHEST_OPTION = 19;
constexpr int OPTION_SELECT_FROM_SUBSET = 18;
constexpr int OPTION_ADD_TO_SUBSET = 19;

// The last entry has no line break: print_option_menu either continues that row with option 18 or
// ends it.
constexpr std::string_view OPTION_MENU[] = {
    "Available selection options (-1 through -10 are rejection options):\n",
    "   (-)1 - file names and extensions  (-)10 - category\n",
    "   (-)2 - subdirectory name             11 - date range\n",
    "   (-)3 - disk name                     12 - size range\n",
    "   (-)4 - files starting from           13 - exclude configured exceptions\n",
    "   (-)5 - extensions starting from      14 - exclude archive file members\n",
    "   (-)6 - subdirs starting from         15 - only archive files and members\n",
    "   (-)7 - disks starting from           16 - archives/members by archive name\n",
    "   (-)8 - disks numerically from        17 - name, comment or category\n",
    "   (-)9 - comment",
};
// The column of the second half of the menu, where the subset options continue it.
constexpr std::size_t SECOND_COLUMN = 40;

// REFUSED brings the menu back at the prompt, while CANCELLED ends the selection. For a stored
// list both end it.
enum class Outcome { OK, REFUSED, CANCELLED };

bool via_dos() {
    return settings.dos_calls_for_prompts != 0;
}

void say(std::string_view text) {
    console::put_strings(via_dos(), {text});
}

// Refusals are shown without waiting: the menu (or the caller's message) follows at once.
void refuse(const std::string& message) {
    console::hit_any_key(message, console::HIT_NO_WAIT);
}

void print_option_menu() {
    for (std::string_view line : OPTION_MENU) say(line);
    if (selection.subset_valid) {
        // The last entry is 17 characters long, so 40 - 17 = 23 spaces bring "18" under the
        // numbers above it. The entry must stay no longer than SECOND_COLUMN, since the unsigned
        // subtraction would wrap.
        const std::size_t last = OPTION_MENU[std::size(OPTION_MENU) - 1].size();
        say(std::string(SECOND_COLUMN - last, ' ') + "18 - select from previous subset\n" +
            std::string(SECOND_COLUMN, ' ') + "19 - add to previous subset");
    }
    console::put_strings(
        via_dos(), {"\nEnter/edit list of desired options (none for all files) or ", "ESC", ":\n"});
}

Outcome read_option_list(std::vector<int>& options) {
    print_option_menu();
    const std::optional<std::string> line =
        console::getname(OPTION_LINE_WIDTH, false, settings.selection_list);
    // Esc has to be tested before the text, because a missing line is a valid answer: it parses to
    // option 0, which selects all files.
    if (console::edit_escaped) return Outcome::CANCELLED;
    const std::string refusal = parse_option_list(line.value_or(""), options);
    if (refusal.empty()) return Outcome::OK;
    refuse(refusal);
    return Outcome::REFUSED;
}

// The per-run criteria go; the kept select and reject lists, the option list and the flags
// the listings set stay.
void discard_run_criteria() {
    // Starting from a fresh object means that a field added to SelectionCriteria is reset unless
    // it is carried over here. The moved-from members are replaced by the final assignment.
    SelectionCriteria fresh;
    fresh.options = std::move(criteria.options);
    fresh.file_specs[SIDE_SELECT] = std::move(criteria.file_specs[SIDE_SELECT]);
    fresh.file_specs[SIDE_REJECT] = std::move(criteria.file_specs[SIDE_REJECT]);
    fresh.exclude_id_entries = criteria.exclude_id_entries;
    fresh.backup_check_active = criteria.backup_check_active;
    fresh.backup_check_disk = criteria.backup_check_disk;
    criteria = std::move(fresh);
}

// A typed text, upper case; `escaped` tells Esc from an empty answer.
struct Answer {
    bool escaped = false;
    std::optional<std::string> text;
};

Answer ask_text(std::string_view question, int length) {
    say(question);
    Answer a;
    a.text = console::getname(length, true, "");
    // The flag is copied with the text, so ask_option can store the answer first and report the
    // cancel at its end.
    a.escaped = console::edit_escaped;
    return a;
}

bool ask_spec_list(int side) {
    // This is the list inside criteria itself, which discard_run_criteria keeps, so the editor is
    // given the specs left from an earlier run.
    FileSpecList& list = criteria.file_specs[side];
    for (;;) {  // asked again while empty; only the user keeps it going
        say(side == SIDE_SELECT ? "Enter file selection specs (one per line):\n"
                                : "Enter file rejection specs (one per line):\n");
        const int status = console::edit_spec_list(list, false);
        if (console::edit_escaped || status != 0) return false;
        if (console::count_specs(list) > 0) return true;
    }
}

bool ask_disk_number(int side) {
    say(side == SIDE_SELECT ? "Enter initial disk number: "
                            : "Enter initial disk number to reject: ");
    // An answer that is not a number cancels, so "nothing typed" needs a value no one types.
    const long value = console::get_number(LONG_MIN, 11);
    if (console::edit_escaped || value == LONG_MIN) return false;
    criteria.initial_disk_number[side] = static_cast<uint32_t>(value);
    return true;
}

bool ask_size_range() {
    // The default is printed as part of the question and the cursor moved back onto it: 1 place
    // for "0", 8 places for "10000000" below. The printed digits, the move and the default passed
    // to get_number must be changed together.
    say("Enter minimum file size: 0");
    console::move_by(-1, console::DEST_SCREEN);
    const long low = console::get_number(0, 10);
    if (console::edit_escaped) return false;
    say("Enter maximum file size: 10000000");
    console::move_by(-8, console::DEST_SCREEN);
    const long high = console::get_number(10000000, 10);
    if (console::edit_escaped) return false;
    // Both limits are stored after the second answer, so Esc at either question leaves the
    // criteria as they were.
    criteria.min_size = static_cast<uint32_t>(low);
    criteria.max_size = static_cast<uint32_t>(high);
    return true;
}

bool ask_search_strings() {
    for (;;) {  // asked again while empty
        say("Enter universal search strings (one per line, no * needed):\n");
        std::optional<std::vector<std::string>> strings = get_zip();
        // Esc also ends the input without strings to use, so it is tested first; otherwise it
        // would just bring the question back.
        if (console::edit_escaped) return false;
        if (strings) {
            criteria.search_strings = std::move(*strings);
            return true;
        }
    }
}

// The question of one option; false when the user cancelled the selection.
bool ask_option(int option) {
    // The sign picks the side and the absolute value picks the question: -3 asks for a disk
    // rejection name and fills disk_pattern[SIDE_REJECT]. Options from 11 up arrive positive, as
    // check_and_ask refuses anything below -10.
    const int side = option < 0 ? SIDE_REJECT : SIDE_SELECT;
    const bool select = side == SIDE_SELECT;
    Answer a;
    switch (option < 0 ? -option : option) {
        case 1:
            return ask_spec_list(side);
        case 2:
            if (select && criteria.backup_check_active)
                say("Subdirectory selection will only be applied to disk being checked for "
                    "backups\n");
            a = ask_text(select ? "Enter subdirectory name (with leading \\): "
                                : "Enter subdirectory rejection name (with leading \\): ",
                         60);
            criteria.subdir_pattern[side] = a.text;
            break;
        case 3:
            a = ask_text(select ? "Enter disk name: " : "Enter disk rejection name: ", 11);
            // Without a text the pattern stays unset, as discard_run_criteria left it.
            if (a.text) criteria.disk_pattern[side] = volume_pattern(*a.text);
            break;
        case 4:
            a = ask_text(
                select ? "Enter initial file name: " : "Enter initial file name to reject: ", 8);
            criteria.initial_name[side] = a.text.value_or("");
            break;
        case 5:
            a = ask_text(select ? "Enter initial file extension: "
                                : "Enter initial file extension to reject: ",
                         3);
            criteria.initial_ext[side] = a.text.value_or("");
            break;
        case 6:
            a = ask_text(
                select ? "Enter initial subdirectory: " : "Enter initial subdirectory to reject: ",
                60);
            criteria.initial_subdir[side] = a.text.value_or("");
            break;
        case 7:
            a = ask_text(
                select ? "Enter initial disk name: " : "Enter initial disk name to reject: ", 11);
            if (a.text) criteria.initial_disk[side] = volume_pattern(*a.text);
            break;
        case 8:
            return ask_disk_number(side);
        case 9:
            a = ask_text(select ? "Enter comment (* matches any, return matches none): "
                                : "Enter comment to reject (* matches any, return matches none): ",
                         79);
            // The optional is stored as it is, because no text has a meaning of its own here: it
            // stands for files without a comment, the "return matches none" of the question.
            // Turning it into an empty string would lose that.
            criteria.comment_pattern[side] = a.text;
            break;
        case 10:
            a = ask_text(select ? "Enter category (* matches any, return matches none): "
                                : "Enter category to reject (* matches any, return matches none): ",
                         79);
            criteria.category_pattern[side] = a.text;
            break;
        case 11:
            // The dates are written straight into criteria. After Esc a half-entered range does no
            // harm, since the cancelled selection discards it.
            console::get_date_range(criteria.earliest_date, criteria.latest_date);
            return !console::edit_escaped;
        case 12:
            return ask_size_range();
        case 13:
            // There is no answer to store for this option or for 14, 15, 18 and 19: their presence
            // in criteria.options is the whole criterion.
            say("Configured exceptions will be excluded\n");
            break;
        case 14:
            say("Members of archive files will be excluded\n");
            break;
        case 15:
            say("Only archive files and members will be included\n");
            break;
        case 16:
            a = ask_text("Enter archive name: ", 12);
            if (!a.text) return false;  // an empty answer cancels too
            criteria.archive_spec = split_file_spec(*a.text);
            break;
        case 17:
            return ask_search_strings();
        case 18:
            say("Selection starting from previous subset\n");
            break;
        case 19:
            say("Selection will add to previous subset\n");
            break;
        default:  // 0: no criterion
            break;
    }
    // Options that asked nothing leave `a` in its initial state, so they count as answered.
    return !a.escaped;
}

// Checks each option in order and asks its question. The list is stored first, since
// file_passes reads it from there; a refused list is never run.
Outcome check_and_ask(const std::vector<int>& options) {
    // One flag per option, indexed by option + 10: -10 uses slot 0, 0 uses slot 10 and 19 uses
    // slot 29. An option and its rejection have separate slots, so 1 and -1 may be used together.
    bool used[HIGHEST_OPTION - LOWEST_OPTION + 1] = {};
    discard_run_criteria();
    criteria.options.assign(options.begin(), options.end());
    for (int option : options) {
        const bool subset_option =
            option == OPTION_SELECT_FROM_SUBSET || option == OPTION_ADD_TO_SUBSET;
        // The range test must come before the table is indexed, or an option such as 25 would
        // reach past its end. Questions are asked as the loop goes, so "1,25" is refused after
        // option 1 has been answered.
        if (option > HIGHEST_OPTION || option < LOWEST_OPTION ||
            (subset_option && !selection.subset_valid)) {
            refuse("Illegal selection option " + std::to_string(option) + "\n");
            return Outcome::REFUSED;
        }
        bool& seen = used[option - LOWEST_OPTION];
        if (seen) {
            refuse("Duplicate selection option " + std::to_string(option) + "\n");
            return Outcome::REFUSED;
        }
        seen = true;
        if (!ask_option(option)) return Outcome::CANCELLED;
    }
    // Tested after the loop because the two options may come in either order.
    if (used[OPTION_SELECT_FROM_SUBSET - LOWEST_OPTION] &&
        used[OPTION_ADD_TO_SUBSET - LOWEST_OPTION]) {
        refuse("Can't both add to and select from previous subset\n");
        return Outcome::REFUSED;
    }
    return Outcome::OK;
}

// Looks at the stored list, not at a parameter, so it also works for select_by_specs, which sets
// that list directly.
bool option_listed(int option) {
    for (int16_t o : criteria.options)
        if (o == option) return true;
    return false;
}

int run_selection() {
    say("Selecting...");
    console::sync_cursor(1);
    catalog::Catalog& cat = catalog::catalog;
    selection::make_room(cat.nf);
    // Read after make_room, which may change the size of the list.
    const std::size_t capacity = selection.entries.size();
    // The smaller of the two counts keeps the file indexes below inside cat.files. The old
    // subset's count is limited to the list in the same way.
    const catalog::FileNumber files =
        static_cast<catalog::FileNumber>(std::min<std::size_t>(cat.nf, cat.files.size()));
    const catalog::FileNumber previous =
        static_cast<catalog::FileNumber>(std::min<std::size_t>(selection.count, capacity));
    // The old subset is saved as flags on its files before collect_passing overwrites the list
    // from the start. The result is in file order: adding file 4 to a subset of 7 and 2 gives 2,
    // 4, 7.
    if (option_listed(OPTION_ADD_TO_SUBSET)) {
        for (catalog::FileNumber f = 0; f < files; ++f) cat.files[f].flags = 0;
        for (catalog::FileNumber i = 0; i < previous; ++i) {
            // The mask leaves the bare file number. Entries that point past the catalogue are
            // skipped.
            const catalog::FileNumber f = selection.entries[i] & FILE_NUMBER_MASK;
            if (f < files) cat.files[f].flags = 1;
        }
    }
    catalog::FileNumber kept = 0;
    if (option_listed(OPTION_SELECT_FROM_SUBSET)) {
        // In place: an entry is only ever written at or before the place it was read from.
        for (catalog::FileNumber i = 0; i < previous; ++i) {
            // The previous order survives, as survivors just move up: from 9, 4, 6 with 4 failing,
            // 6 is read at place 2 and written at place 1, giving 9, 6.
            const catalog::FileNumber f = selection.entries[i] & FILE_NUMBER_MASK;
            if (f < files && file_passes(f)) selection.entries[kept++] = f;
        }
    } else {
        kept = collect_passing(files, selection.entries.data(), capacity);
    }
    selection.count = kept;
    // Must follow the filtering, which needs the criteria. The option list survives this, which is
    // what lets SELECT_STORED ask its questions again.
    discard_run_criteria();
    console::new_line(console::DEST_SCREEN);
    if (kept > 0) {
        say(std::to_string(kept) + " files match selection criteria\n");
        selection.subset_valid = true;
        return 0;
    }
    // Clearing the flag takes options 18 and 19 off the menu and makes check_and_ask refuse them
    // until a run finds files.
    selection.subset_valid = false;
    console::hit_any_key("\nNo files match selection criteria", 0);
    return 1;
}

}  // namespace

// Returns an empty string on success, else the message to show; `options` then holds the numbers
// read before the bad one. For "1,x" that is {1} and a message naming x. Ranges and duplicates are
// left to check_and_ask.
std::string parse_option_list(std::string_view line, std::vector<int>& options) {
    options.clear();
    for (const std::string& token : common::split_list(line)) {
        // Tested before adding, so a list of exactly MAX_SELECTION_OPTIONS numbers is accepted and
        // one more is refused.
        if (options.size() == MAX_SELECTION_OPTIONS) return "Too many selection options\n";
        int value = 0;
        if (!common::parse_int(token, value)) return "Error, bad selection option " + token + "\n";
        options.push_back(value);
    }
    // Option 0 asks nothing and sets no criterion, so an empty line selects all files.
    if (options.empty()) options.push_back(0);
    return {};
}

// Replaces the stored option list and the selection specs, both of which outlive the run. Other
// criteria are not reset here; that relies on earlier selections having discarded theirs at their
// end.
int select_by_specs(const FileSpecList& specs) {
    criteria.options = {1};
    criteria.file_specs[SIDE_SELECT] = specs;
    return run_selection();
}

int select_files(int mode) {
    if (mode == SELECT_STORED) {
        if (criteria.options.empty()) {
            console::what_prompt(0);
            return 1;
        }
        // A copy is needed because check_and_ask assigns to criteria.options while it works
        // through the list it was given.
        const std::vector<int> options(criteria.options.begin(), criteria.options.end());
        // A refusal ends the call too, since there is no menu here to return to.
        if (check_and_ask(options) != Outcome::OK) {
            discard_run_criteria();
            return 1;
        }
        return run_selection();
    }
    // Cleared once, outside the loop, so that a refusal message is still on the screen when the
    // menu is printed again.
    console::clear_screen(console::DEST_SCREEN);
    for (;;) {  // every pass waits for the user's answer
        std::vector<int> options;
        Outcome outcome = read_option_list(options);
        if (outcome == Outcome::OK) outcome = check_and_ask(options);
        if (outcome == Outcome::CANCELLED) {
            discard_run_criteria();
            return 1;
        }
        // A refused list falls through to the next pass. Its leftover answers are dropped by the
        // next check_and_ask, or by the cancel branch above.
        if (outcome == Outcome::OK) return run_selection();
    }
}

}  // namespace selection
