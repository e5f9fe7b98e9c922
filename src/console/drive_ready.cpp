#include "console/drive_ready.h"

#include <cstdio>
#include <string>

#include "console/screen.h"
#include "console/prompts.h"
#include "platform/critical_error.h"
#include "platform/dos_errors.h"
#include "platform/drives.h"

namespace console {

namespace {

// A message with the drive letter in it.
std::string with_letter(const char* format, char letter) {
    char text[96];
    std::snprintf(text, sizeof text, format, letter);
    return text;
}

}  // namespace

int Readychk(std::string_view path) {
    const char letter = platform::drive_of(path);
    platform::DriveSpace space;
    int status = platform::DOS_OK;
    // Bounded by the user: every round waits for an answer, and N ends it.
    for (;;) {
        // Each try reads the medium afresh: after Y the user may have put the disk in (an
        // empty queue of images looks again for its images).
        platform::drive_reset(letter);
        {
            const platform::CriticalErrorTrap trap;
            status = platform::trap_critical(platform::drive_space(letter, space));
        }
        if (platform::critical_error == 0) break;
        // A mapping that gives the drive nothing says why before the DOS question.
        const std::string problem = platform::drive_mapping_problem(letter);
        if (!problem.empty()) hit_any_key(problem, HIT_NO_WAIT | HIT_NO_BEEP);
        hit_any_key(
            with_letter("Error reading drive %c:, is disk properly inserted?\n", letter),
            HIT_NO_WAIT);
        put_prompt("Hit Y to retry, N to cancel operation: ");
        if (!ask_yes_no(2)) return 1;
    }
    if (status == platform::DRIVE_ABSENT) {
        hit_any_key(with_letter("Readychk: Invalid drive mode letter %c:", letter), 0);
        return 1;
    }
    platform::drive_reset(letter);
    return 0;
}

}  // namespace console
