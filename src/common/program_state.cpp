#include "common/program_state.h"

#include <vector>

namespace common {
namespace {

// Built on first use: registrations run during static initialisation, in any unit's order.
std::vector<void (*)()>& resets() {
    static std::vector<void (*)()> registered;
    return registered;
}

}  // namespace

StateReset::StateReset(void (*reset)()) { resets().push_back(reset); }

void reset_program_state() {
    for (auto* reset : resets()) reset();
}

}  // namespace common
