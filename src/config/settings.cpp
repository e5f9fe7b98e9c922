#include "config/settings.h"

namespace config {

Settings settings;

}  // namespace config
