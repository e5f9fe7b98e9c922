#include "report/output.h"

namespace report {

OutputState output;

}  // namespace report
