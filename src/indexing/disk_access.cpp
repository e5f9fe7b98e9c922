/*
 * Turns a failed disk read into a message, keeping the half-built disk in the catalog where there
 * is one, and reads and writes volume labels. label_disk checks that the drive is ready, shows the
 * label read_label finds, then hands over to write_label, which does its own asking. Drive access
 * for labels runs under a CriticalErrorTrap, and platform::critical_error tells label_disk whether
 * the query itself failed.
 */
#include "indexing/disk_access.h"

#include <array>
#include <cstdio>

#include "config/program.h"
#include "config/settings.h"
#include "console/drive_ready.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "indexing/directory_walk.h"
#include "platform/critical_error.h"
#include "platform/dos.h"
#include "platform/drives.h"

namespace indexing {

namespace {

constexpr std::string_view SICK_DISK = "Sick Disk  ";

bool via_dos() {
    return config::settings.dos_calls_for_prompts != 0;
}

// Packs the time as DOS does, with seconds in steps of two: 13:45:30 gives 13<<11 | 45<<5 | 15,
// which is 0x6DAF.
uint16_t time_now_packed() {
    const platform::DateTime t = platform::now();
    return static_cast<uint16_t>((t.hour & 31) << 11 | (t.minute & 63) << 5 | (t.second / 2 & 31));
}

}  // namespace

void report_disk_error(bool no_record, catalog::DiskRecord& disk) {
    // The handler goes back before anything is printed, which is why callers in the error path
    // return without calling trap.end().
    platform::restore_critical_handler();
    console::set_role(console::ROLE_HIGHLIGHT);
    // critical_error must be nonzero on entry: names are looked up from 0, so error 1 asks for
    // name 0.
    console::put_text(platform::critical_error_name(platform::critical_error - 1), console::DEST_SCREEN);
    console::put_text(" error reading disk.\n", console::DEST_SCREEN);
    if (no_record) {
        console::hit_any_key("", 0);
    } else {
        catalog::Catalog& c = catalog::catalog;
        // The two trailing blanks of SICK_DISK bring the name to the full 11 characters of a
        // volume name.
        catalog::set_volume(disk, SICK_DISK);
        // The caller builds the disk in place at nv; a record built elsewhere is put there.
        if (c.nv < c.disks.size()) {
            if (&c.disks[c.nv] != &disk) c.disks[c.nv] = disk;
            ++c.nv;
            c.modified = true;
        }
        console::put_text(
            "Volume name changed to \"Sick Disk\" in database.\n"
            "Any previous indexing of this disk has been preserved.\n"
            "Suggest reviewing and then deleting database entry for",
            console::DEST_SCREEN);
        console::hit_any_key("volume \"Sick Disk\"", 0);
    }
    console::set_role(console::ROLE_NORMAL);
}

std::optional<std::string> write_label(char drive) {
    console::put_prompt("\nEnter desired volume name: ");
    std::optional<std::string> typed =
        console::getname(static_cast<int>(catalog::VOLUME_LENGTH), true, "");
    if (!typed) return std::nullopt;
    std::string name = *typed;
    name.resize(catalog::VOLUME_LENGTH, ' ');

    const char path[3] = {drive, ':', '\0'};
    if (console::Readychk(path) != 0) return std::nullopt;

    // The label is written with the handler in place, so that a write-protected or failing
    // disk comes back as a refusal instead of DOS's abort/retry question.
    platform::CriticalErrorTrap trap;
    platform::VolumeLabelInfo present;
    const int query = platform::trap_critical(platform::drive_read_label(drive, present));
    // Settled before the write, because it chooses the wording of both the failure and the success
    // message.
    const bool renaming = query == platform::DOS_OK && present.present;
    // Starting from the query's result means that a failed query skips the write and still ends in
    // the refusal below.
    int status = query;
    if (query == platform::DOS_OK)
        status = platform::trap_critical(
            platform::drive_write_label(drive, name, config::today_packed(), time_now_packed()));
    trap.end();

    if (status != platform::DOS_OK) {
        console::hit_any_key(
            renaming ? "Unable to change volume name" : "Unable to write volume name", 0);
        return std::nullopt;
    }
    if (renaming)
        console::put_strings(via_dos(), {"Volume label changed to ", name, "\n"});
    else
        console::put_strings(via_dos(), {"New volume label ", name, " written\n"});
    return name;
}

std::optional<std::string> read_label(std::string_view spec) {
    platform::CriticalErrorTrap trap;
    const std::optional<DirList> found = filedirx(spec, SEARCH_LABEL, MODE_INDEX);
    if (platform::critical_error != 0) {
        catalog::DiskRecord none;
        report_disk_error(true, none);
        return std::nullopt;
    }
    trap.end();
    if (!found) return std::nullopt;
    return found->label;
}

void label_disk() {
    console::screen.menu_intact = false;
    const std::string& spec = config::settings.labeling_drive.file_spec;
    if (console::Readychk(spec) != 0) return;
    const std::optional<std::string> label = read_label(spec);
    // An empty label has two meanings; critical_error separates a failed query, already reported,
    // from a disk without a label.
    if (platform::critical_error != 0) return;
    if (label)
        console::put_strings(via_dos(), {"\nVolume name: ", console::glyphs(*label)});
    else
        console::put_strings(via_dos(), {"\nDisk is not labeled"});
    write_label(platform::drive_of(spec));
}

}  // namespace indexing
