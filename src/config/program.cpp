/*
 * Holds the program-wide state and packs its start date for DOS.
 */
#include "config/program.h"

namespace config {

ProgramState program;

uint16_t today_packed() {
    // Packed years count from 1980, so 94 becomes 14; earlier years are held at 1980.
    int year = program.today.year - 80;
    if (year < 0) year = 0;
    return static_cast<uint16_t>(year << 9 | (program.today.month & 15) << 5 |
                                 (program.today.day & 31));
}

}  // namespace config
