/*
 * Holds the program-wide state, restores its defaults on a state reset and packs today's date into
 * DOS form.
 */
#include "config/program.h"

#include "common/program_state.h"

namespace config {

ProgramState program;
const common::StateReset reset_program{[] { program = ProgramState{}; }};

uint16_t today_packed() {
    int year = program.today.year - 80;
    // DOS dates count from 1980, so an earlier year packs as 1980.
    if (year < 0) year = 0;
    return static_cast<uint16_t>(year << 9 | (program.today.month & 15) << 5 |
                                 (program.today.day & 31));
}

}  // namespace config
