#include "indexing/disk_access.h"

#include <array>
#include <cstdio>

#include "catalog/program.h"
#include "config/settings.h"
#include "console/line_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "indexing/directory_walk.h"
#include "indexing/index_disk.h"
#include "platform/dos.h"
#include "platform/drives.h"

namespace indexing {

int critical_error = 0;

namespace {

bool handler_installed = false;

// By DOS critical-error code.
constexpr std::array<std::string_view, 18> ERROR_NAMES = {
    "Write protect",
    "Unknown unit",
    "Drive not ready",
    "Unknown command",
    "CRC",
    "Bad request",
    "Seek",
    "Unknown media type",
    "Sector not found",
    "Printer out of paper (?\?\?)",
    "Write fault",
    "Read fault",
    "General failure",
    "Unknown",
    "Unknown",
    "Invalid disk change",
    "FCB unavailable",
    "Sharing buffer overflow",
};

constexpr std::string_view SICK_DISK = "Sick Disk  ";

bool via_dos() {
    return config::settings.dos_calls_for_prompts != 0;
}

// A message with the drive letter in it.
std::string with_letter(const char* format, char letter) {
    char text[96];
    std::snprintf(text, sizeof text, format, letter);
    return text;
}

uint16_t time_now_packed() {
    const platform::DateTime t = platform::now();
    return static_cast<uint16_t>((t.hour & 31) << 11 | (t.minute & 63) << 5 | (t.second / 2 & 31));
}

}  // namespace

void install_critical_handler() {
    critical_error = 0;
    handler_installed = true;
}

void restore_critical_handler() {
    handler_installed = false;
}

bool critical_handler_installed() {
    return handler_installed;
}

int trap_critical(int status) {
    if (handler_installed && platform::is_critical_error(status))
        critical_error = platform::critical_error_value(status);
    return status;
}

std::string_view critical_error_name(int code) {
    if (code < 0 || code >= static_cast<int>(ERROR_NAMES.size())) return "Unknown";
    return ERROR_NAMES[static_cast<std::size_t>(code)];
}

void report_disk_error(bool no_record, catalog::DiskRecord& disk) {
    restore_critical_handler();
    console::set_role(console::ROLE_HIGHLIGHT);
    console::put_text(critical_error_name(critical_error - 1), console::DEST_SCREEN);
    console::put_text(" error reading disk.\n", console::DEST_SCREEN);
    if (no_record) {
        console::hit_any_key("", 0);
    } else {
        catalog::Catalog& c = catalog::catalog;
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

int Readychk(std::string_view path) {
    const char letter = platform::drive_of(path);
    platform::drive_reset(letter);
    platform::DriveSpace space;
    int status = platform::DOS_OK;
    // Bounded by the user: every round waits for an answer, and N ends it.
    for (;;) {
        install_critical_handler();
        status = trap_critical(platform::drive_space(letter, space));
        restore_critical_handler();
        if (critical_error == 0) break;
        // A mapping that gives the drive nothing says why before the DOS question.
        const std::string problem = platform::drive_mapping_problem(letter);
        if (!problem.empty())
            console::hit_any_key(problem, console::HIT_NO_WAIT | console::HIT_NO_BEEP);
        console::hit_any_key(
            with_letter("Error reading drive %c:, is disk properly inserted?\n", letter),
            console::HIT_NO_WAIT);
        console::put_prompt("Hit Y to retry, N to cancel operation: ");
        if (!console::ask_yes_no(2)) return 1;
    }
    if (status == platform::DRIVE_ABSENT) {
        console::hit_any_key(with_letter("Readychk: Invalid drive mode letter %c:", letter), 0);
        return 1;
    }
    platform::drive_reset(letter);
    return 0;
}

std::optional<std::string> write_label(char drive) {
    console::put_prompt("\nEnter desired volume name: ");
    std::optional<std::string> typed =
        console::getname(static_cast<int>(catalog::VOLUME_LENGTH), true, "");
    if (!typed) return std::nullopt;
    std::string name = *typed;
    name.resize(catalog::VOLUME_LENGTH, ' ');

    const char path[3] = {drive, ':', '\0'};
    if (Readychk(path) != 0) return std::nullopt;

    // The label is written with the handler in place, so that a write-protected or failing
    // disk comes back as a refusal instead of DOS's abort/retry question.
    install_critical_handler();
    platform::VolumeLabelInfo present;
    const int query = trap_critical(platform::drive_read_label(drive, present));
    const bool renaming = query == platform::DOS_OK && present.present;
    int status = query;
    if (query == platform::DOS_OK)
        status = trap_critical(
            platform::drive_write_label(drive, name, catalog::today_packed(), time_now_packed()));
    restore_critical_handler();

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
    install_critical_handler();
    const std::optional<DirList> found = filedirx(spec, SEARCH_LABEL, MODE_INDEX);
    if (critical_error != 0) {
        catalog::DiskRecord none;
        report_disk_error(true, none);
        return std::nullopt;
    }
    restore_critical_handler();
    if (!found) return std::nullopt;
    return found->label;
}

void label_disk() {
    console::screen.menu_intact = false;
    const std::string& spec = config::settings.labeling_drive.file_spec;
    if (Readychk(spec) != 0) return;
    const std::optional<std::string> label = read_label(spec);
    if (critical_error != 0) return;
    if (label)
        console::put_strings(via_dos(), {"\nVolume name: ", *label});
    else
        console::put_strings(via_dos(), {"\nDisk is not labeled"});
    write_label(platform::drive_of(spec));
}

void list_directory() {
    console::screen.menu_intact = false;
    const char letter[2] = {platform::drive_of(config::settings.first_index_drive.file_spec), '\0'};
    console::put_strings(via_dos(), {"Hit return for all files on disk ", letter,
                                     ", or enter path and file spec\n"});
    // Sixty characters show, as on DOS; a longer host path scrolls instead of being cut.
    std::string spec;
    console::where();
    console::edit_line(console::FILE_NAME_CAPACITY, console::FILE_NAME_WIDTH,
                       console::screen.cursor_col, console::screen.cursor_row, spec,
                       console::EDIT_MACROS | console::EDIT_PLACEHOLDER | console::EDIT_SWALLOW |
                           console::EDIT_UPPER);
    if (console::edit_escaped) return;
    if (spec.empty()) {
        diskadd(MODE_LIST);
    } else {
        reset_listed_lines();
        if (Readychk(spec) == 0) {
            install_critical_handler();
            filedirx(spec, SEARCH_FILES, MODE_LIST);
            if (critical_error != 0) {
                catalog::DiskRecord none;
                report_disk_error(true, none);
            }
            restore_critical_handler();
        }
    }
    console::wait_for_menu();
}

}  // namespace indexing
