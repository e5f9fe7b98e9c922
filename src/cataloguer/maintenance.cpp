/*
 * Renames disks, removes them and clears the whole database, working on the in-memory catalog.
 * Each command first returns if no_disks() says so, then prompts, and changes nothing when the
 * user backs out. Typed names are padded to the full volume field before they are compared or
 * stored, since lookups compare whole fields.
 */
#include "cataloguer/maintenance.h"

#include <optional>
#include <string>
#include <string_view>

#include "catalog/catalog.h"
#include "catalog/catalog_notices.h"
#include "common/text.h"
#include "config/settings.h"
#include "console/drive_ready.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "indexing/disk_access.h"
#include "platform/critical_error.h"
#include "platform/drives.h"

namespace cataloguer {

using namespace catalog;  // the model this application is built on
using catalog::catalog;
namespace {

// Ctrl with a letter gives its place in the alphabet, and E is the fifth letter.
constexpr uint16_t KEY_CTRL_E = 5;

bool via_dos() {
    return config::settings.dos_calls_for_prompts != 0;
}

// A typed name, blank-padded to the full volume field, or nothing.
std::optional<std::string> ask_volume(bool upper_case) {
    // An empty optional means that the user gave up, and callers drop the command on it.
    std::optional<std::string> typed =
        console::getname(static_cast<int>(VOLUME_LENGTH), upper_case, "");
    if (!typed) return std::nullopt;
    std::string name = *typed;
    // The literal must hold enough blanks to fill the field even when nothing was typed; the bound
    // cuts off the surplus.
    common::append_bounded(name, VOLUME_LENGTH, {"           "});
    return name;
}

// The first disk named `name`, or nv when there is none.
catalog::DiskNumber find_disk(std::string_view name) {
    // A linear scan that stops at the first match. With three disks and no match it returns 3,
    // which is not a valid index, so callers compare with catalog.nv before using it.
    catalog::DiskNumber d = 0;
    while (d < catalog.nv && volume_of(catalog.disks[d]) != name) ++d;
    return d;
}

void remove_named(std::string_view name) {
    if (remove_disk(name, 0) == 0)
        show_volume_removed(name, "deleted");
    else
        console::put_strings(via_dos(), {"Volume ", name, "not found in database\n"});
}

}  // namespace

void rename_disk(int upper_case) {
    if (no_disks()) return;
    console::put_prompt("\nEnter old disk name: \n");
    const std::optional<std::string> old_name = ask_volume(upper_case != 0);
    if (!old_name) return;
    // The index stays good until the rename below, because only prompts and another lookup come in
    // between.
    const catalog::DiskNumber d = find_disk(*old_name);
    if (d >= catalog.nv) {
        console::hit_any_key("Not found in database", console::HIT_NO_BEEP | console::HIT_NO_WAIT);
        return;
    }
    console::put_prompt("Enter new disk name: ");
    const std::optional<std::string> new_name = ask_volume(upper_case != 0);
    if (!new_name) return;
    // The disk's own present name counts too: renaming to the same name is not a change.
    if (find_disk(*new_name) < catalog.nv) {
        console::hit_any_key("That name already exists in the database",
                             console::HIT_NO_BEEP | console::HIT_NO_WAIT);
        return;
    }
    // Reached only after both names are accepted, so every earlier return leaves the catalog and
    // its modified flag alone.
    set_volume(catalog.disks[d], *new_name);
    console::put_strings(via_dos(), {"Name changed to ", *new_name, " in database.\n"});
    catalog.modified = true;
}

void remove_disks() {
    if (no_disks()) return;
    const config::DriveStrings& drive = config::settings.first_index_drive;
    const char letter = platform::drive_of(drive.file_spec);
    // The closing zero makes the single letter a string that put_prompt can take.
    const char letter_text[2] = {letter, '\0'};
    for (;;) {
        console::put_prompt("\nHit \fspace\t to read volume name from disk drive ");
        console::put_prompt(letter_text);
        console::put_prompt(
            ", \fE\t to enter by\nhand (\f^E\t mixed case), or \fENTER\t to return to main menu: ");
        const uint16_t key = console::ask_char(console::NO_DEFAULT);
        if (key == ' ') {
            // The user has put the next disk in (the drive layer keeps the first one).
            platform::drive_next_disk(letter);
            // A drive that is not ready leads back to the prompt, so the user can change the disk
            // or choose another way.
            if (console::Readychk(drive.file_spec) != 0) continue;
            const std::optional<std::string> label = indexing::read_label(drive.file_spec);
            if (!label) {
                // A failed query has been reported as the disk error it was.
                if (platform::critical_error == 0)
                    console::put_strings(via_dos(), {"No volume name found\n"});
                continue;
            }
            remove_named(*label);
        } else if (key == 'E' || key == KEY_CTRL_E) {
            console::put_prompt("Enter name of volume to remove: ");
            // E asks for an upper-case name and Ctrl-E keeps the case as typed. Giving up here
            // ends the whole command, not just this round.
            const std::optional<std::string> name = ask_volume(key == 'E');
            if (!name) return;
            remove_named(*name);
        } else {
            return;
        }
    }
}

void clear_database() {
    if (no_disks()) return;
    if (catalog.modified)
        console::hit_any_key("Warning: in-memory data has not been saved to disk\n",
                             console::HIT_NO_WAIT);
    console::put_prompt("\nClear database in memory? ");
    // Unsaved changes pass 0 and a saved database passes 1.
    if (!console::ask_yes_no(catalog.modified ? 0 : 1)) return;
    free_catalog();
    // Must follow free_catalog, which would otherwise free the new root as well. Clearing the flag
    // last keeps the emptied catalog from counting as unsaved work.
    init_root_subdir();
    catalog.modified = false;
}

}  // namespace cataloguer
