// The readiness check a command makes before it touches a drive.
#pragma once

#include <string_view>

namespace console {

// 0 when the drive of `path` ("A:..." or, without a drive, the current drive) is ready; 1 when
// the user gave up after a not-ready disk, or the drive does not exist.
int Readychk(std::string_view path);

}  // namespace console
