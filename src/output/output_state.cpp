/*
 * Defines the output service's shared state and how it is reset.
 */
#include "output/output.h"

#include "common/program_state.h"

namespace output {

OutputState state;
const common::StateReset reset_output_state{[] { state = OutputState{}; }};

}  // namespace output
