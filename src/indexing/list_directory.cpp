/*
 * Asks for a path and file spec, then shows the matching directory on the screen by running the
 * indexing walk in list mode. Return alone lists a whole disk through diskadd; a typed spec must
 * pass a ready check before filedirx walks it. Both ways end in the wait before the menu, which
 * Escape skips.
 */
#include "indexing/list_directory.h"

#include <string>

#include "config/settings.h"
#include "console/drive_ready.h"
#include "console/line_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "indexing/directory_walk.h"
#include "indexing/disk_access.h"
#include "indexing/index_disk.h"
#include "platform/critical_error.h"
#include "platform/drives.h"
#include "platform/critical_error.h"

namespace indexing {

namespace {

bool via_dos() {
    return config::settings.dos_calls_for_prompts != 0;
}

}  // namespace

void list_directory() {
    console::screen.menu_intact = false;
    // The drive letter gets its own terminator so that it can stand among the prompt's strings.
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
        if (console::Readychk(spec) == 0) {
            // The trap lives only for this block, so the walk's critical error is tested and
            // reported before it goes out of scope.
            const platform::CriticalErrorTrap trap;
            filedirx(spec, SEARCH_FILES, MODE_LIST);
            if (platform::critical_error != 0) {
                catalog::DiskRecord none;
                report_disk_error(true, none);
            }
        }
    }
    console::wait_for_menu();
}

}  // namespace indexing
