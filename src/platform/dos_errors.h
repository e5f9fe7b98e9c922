// Outcomes of the drive layer's disk operations.
//
// Failures that DOS reports through its critical-error handler carry their DOS code (the low
// seven bits of what DOS hands the handler). Failures that DOS reports only through the call's
// own return, with no critical error, are negative, as is success. So `status + 1` is always
// the value the programs keep in `critical_error`: 0 when there was none, else code + 1.
#pragma once

namespace platform {

// DOS critical-error codes.
constexpr int DOS_WRITE_PROTECT = 0;
constexpr int DOS_NOT_READY = 2;
constexpr int DOS_UNKNOWN_MEDIA = 7;
constexpr int DOS_SECTOR_NOT_FOUND = 8;
constexpr int DOS_WRITE_FAULT = 10;
constexpr int DOS_READ_FAULT = 11;

// Not critical errors.
constexpr int DOS_OK = -1;
constexpr int DOS_NOT_FOUND = -2;      // no such file or directory on the disk
constexpr int DOS_CANNOT_CREATE = -3;  // no free directory slot, or a name DOS refuses
constexpr int DOS_ACCESS_DENIED = -4;  // a name that is no file to open, or may not be read

inline bool is_critical_error(int status) {
    return status >= 0;
}

// The `critical_error` form of a status: 0 when none, else the DOS code + 1.
inline int critical_error_value(int status) {
    return status >= 0 ? status + 1 : 0;
}

}  // namespace platform
