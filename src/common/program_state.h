// Program-wide state put back as a fresh run finds it, in one call: for tests, which run one
// after another (and in any order) in one process. Each unit that defines program-wide state
// (variables, hooks, caches that change what a later caller sees) registers beside it the
// function that puts it back, so the reset is linked exactly when the state is.
#pragma once

namespace common {

struct StateReset {
    // Registers `reset`; defined at namespace scope, beside the state it resets.
    explicit StateReset(void (*reset)());
};

// Runs every registered reset.
void reset_program_state();

}  // namespace common
