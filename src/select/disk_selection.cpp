/*
 * Asks which disks are wanted and fills the selection list with the files on them. The answers are
 * collected in the global disk_criteria, first the option numbers and then one question per
 * option. After that each catalog file is kept or skipped by testing its disk against those
 * criteria. The old selection stays untouched until the questions have been answered, so Esc or a
 * refused answer leaves it as it was.
 */
#include "select/disk_selection.h"

#include <algorithm>
#include <string_view>

#include "catalog/catalog.h"
#include "common/program_state.h"
#include "common/text.h"
#include "config/settings.h"
#include "console/line_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "select/file_match.h"
#include "catalog/selection_list.h"
#include "common/wildcard.h"

namespace selection {

using common::match_pattern;

DiskCriteria disk_criteria;
const common::StateReset reset_disk_criteria{[] { disk_criteria = DiskCriteria{}; }};

namespace {

constexpr int OPTION_LINE_LENGTH = 19;

bool via_dos() {
    return config::settings.dos_calls_for_prompts != 0;
}

void say(std::string_view text) {
    console::put_strings(via_dos(), {text});
}

// Refusals here end the command, so they wait for a key.
int refuse(const std::string& message) {
    console::hit_any_key(message, 0);
    return 1;
}

// FAILED covers Esc as well as a refused line. The user has been answered by then, so select_disks
// returns without a message of its own.
enum class Read { OK, FAILED };

// Checks only that the tokens are numbers and not too many. A number with no meaning, as the 4 in
// "1,4", is stored here and refused by ask_criteria when its turn comes, after the disk name has
// been asked.
Read read_options() {
    say("\nAvailable selection options (* and ? wildcards allowed in names):\n   1 - disk name\n"
        "   2 - date indexed\n   3 - disk size\n");
    console::put_strings(
        via_dos(),
        {"Enter list of selection options, 0 or RETURN for all disks, or ", "ESC", ":\n"});
    const std::optional<std::string> line = console::getname(OPTION_LINE_LENGTH, true, "");
    // Must come before the test of `line`: a missing line means all disks, and an Esc must not be
    // taken for that.
    if (console::edit_escaped) return Read::FAILED;
    disk_criteria.options.clear();
    if (!line) {
        // disk_passes has no test for option 0, so with it alone each disk in the catalog's range
        // passes.
        disk_criteria.options.push_back(0);
        return Read::OK;
    }
    for (const std::string& token : common::split_list(*line)) {
        // Tested before the token is stored, so four options are accepted and a fifth token is
        // refused. Repeated numbers count too.
        if (disk_criteria.options.size() == MAX_DISK_OPTIONS) {
            refuse("Too many selection options");
            return Read::FAILED;
        }
        int value = 0;
        if (!common::parse_int(token, value)) {
            refuse("Error, bad selection option " + token);
            return Read::FAILED;
        }
        disk_criteria.options.push_back(value);
    }
    // A line of separators only, such as ",,", yields no tokens. It is not the same as a bare
    // RETURN.
    if (disk_criteria.options.empty()) {
        console::what_prompt(0);
        return Read::FAILED;
    }
    return Read::OK;
}

bool ask_size_class() {
    say("\f3\t.5\", \f5\t.25\" or \fO\tther (3, 5, O): ");
    const uint16_t key = console::ask_char(console::NO_DEFAULT);
    switch (key) {
        case '3':
            disk_criteria.size_class = SIZE_3_5;
            return true;
        case '5':
            disk_criteria.size_class = SIZE_5_25;
            return true;
        case 'O':
            disk_criteria.size_class = SIZE_OTHER;
            return true;
        // Esc ends the command without the message and the wait for a key that an unknown answer
        // gets.
        case 27:
            return false;
        default:
            refuse("Don't recognize that size");
            return false;
    }
}

// The question of each option in order; false ends the command.
bool ask_criteria() {
    // An option given twice is asked twice and the later answer replaces the earlier one, as there
    // is one set of criteria.
    for (int option : disk_criteria.options) {
        switch (option) {
            case 0:
                break;
            case 1: {
                say("Enter disk name: ");
                const std::optional<std::string> name =
                    console::getname(static_cast<int>(catalog::VOLUME_LENGTH), true, "");
                if (console::edit_escaped) return false;
                // Without '*' the name is padded with blanks, so "HD" finds a disk of exactly that
                // name and not HD525.
                if (name) disk_criteria.name_pattern = volume_pattern(*name);
                break;
            }
            case 2:
                console::get_date_range(disk_criteria.earliest_date, disk_criteria.latest_date);
                if (console::edit_escaped) return false;
                break;
            case 3:
                if (!ask_size_class()) return false;
                break;
            default:
                refuse("Illegal selection option " + std::to_string(option));
                return false;
        }
    }
    return true;
}

bool option_listed(int option) {
    for (int o : disk_criteria.options)
        if (o == option) return true;
    return false;
}

}  // namespace

// The limits are tested in rising order and each is exclusive. 1213952 bytes pass the first three
// and stop at 1300000, giving SIZE_5_25; an unrecorded capacity of 0 stops at the first and gives
// the same class.
int size_class_of(uint32_t total_bytes) {
    if (total_bytes < 700000) return SIZE_5_25;
    if (total_bytes < 740000) return SIZE_3_5;
    if (total_bytes < 1100000) return SIZE_OTHER;
    if (total_bytes < 1300000) return SIZE_5_25;
    if (total_bytes < 3000000) return SIZE_3_5;
    return SIZE_OTHER;
}

// The listed criteria must all hold, and one that is not listed is not looked at. A disk number
// beyond either the count or the records fails whatever the options.
bool disk_passes(catalog::DiskNumber disk) {
    const catalog::Catalog& cat = catalog::catalog;
    if (disk >= cat.nv || disk >= cat.disks.size()) return false;
    const catalog::DiskRecord& d = cat.disks[disk];
    if (option_listed(1) && !match_pattern(disk_criteria.name_pattern, catalog::volume_of(d)))
        return false;
    // Both ends of the range belong to it.
    if (option_listed(2) && (d.date_indexed < disk_criteria.earliest_date ||
                             d.date_indexed > disk_criteria.latest_date))
        return false;
    if (option_listed(3) && size_class_of(d.total_bytes) != disk_criteria.size_class) return false;
    return true;
}

int select_disks(bool id_entries_only) {
    // Clears what an earlier run stored, so that its options or date range cannot narrow this one.
    disk_criteria = DiskCriteria{};
    // The && keeps the questions from being asked when the option line was not accepted.
    const bool ready = read_options() == Read::OK && ask_criteria();
    if (!ready) {
        disk_criteria.name_pattern.reset();
        return 1;
    }
    say("Selecting...");
    console::sync_cursor(1);
    selection.subset_valid = false;
    const catalog::Catalog& cat = catalog::catalog;
    // Bounded by the stored count and by the records present, whichever is smaller, so the index
    // below stays inside the vector.
    const std::size_t files = std::min<std::size_t>(cat.nf, cat.files.size());
    selection::make_room(files);
    catalog::FileNumber kept = 0;
    for (std::size_t f = 0; f < files && kept < selection.entries.size(); ++f) {
        const catalog::FileRecord& file = cat.files[f];
        // An ".ID" entry is known by its empty name.
        if (id_entries_only && file.name[0] != '\0') continue;
        if (disk_passes(file.disk)) selection.entries[kept++] = static_cast<selection::Entry>(f);
    }
    // Set even when nothing was kept, so a search without a match empties the list.
    selection.count = kept;
    // Only after the loop, since disk_passes reads the pattern for each file.
    disk_criteria.name_pattern.reset();
    console::new_line(console::DEST_SCREEN);
    if (kept == 0) {
        console::hit_any_key("No disks match selection criteria", console::HIT_NO_BEEP);
        return 1;
    }
    return 0;
}

}  // namespace selection
