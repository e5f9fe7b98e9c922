#include "output/output.h"

namespace output {

OutputState state;

}  // namespace output
