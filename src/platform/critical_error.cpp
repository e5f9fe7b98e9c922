/*
 * Records the code of a critical error found in a status value while a handler is installed.
 * install_critical_handler clears the old code and switches recording on, and trap_critical hands
 * the status back unchanged. CriticalErrorTrap does this for a stretch of code until end().
 */
#include "platform/critical_error.h"

#include <array>

#include "common/program_state.h"
#include "platform/dos_errors.h"

namespace platform {

int critical_error = 0;

namespace {

bool handler_installed = false;
const common::StateReset reset_critical_error{[] {
    critical_error = 0;
    handler_installed = false;
}};

// By DOS critical-error code.
constexpr std::array<std::string_view, 18> ERROR_NAMES = {
    "Write protect",
    "Unknown unit",
    "Drive not ready",
    "Unknown command",
    "CRC",
    "Bad request",
    "Seek",
    "Unknown media type",
    "Sector not found",
    "Printer out of paper (?\?\?)",
    "Write fault",
    "Read fault",
    "General failure",
    "Unknown",
    "Unknown",
    "Invalid disk change",
    "FCB unavailable",
    "Sharing buffer overflow",
};

}  // namespace

void install_critical_handler() {
    critical_error = 0;
    handler_installed = true;
}

void restore_critical_handler() {
    handler_installed = false;
}

bool critical_handler_installed() {
    return handler_installed;
}

// enclosed_ is read before the installation, which would make it true. A nested trap clears
// critical_error too, but its end() leaves the outer handler on.
CriticalErrorTrap::CriticalErrorTrap() : enclosed_(handler_installed) {
    install_critical_handler();
}

void CriticalErrorTrap::end() {
    if (ended_) return;
    ended_ = true;
    if (!enclosed_) restore_critical_handler();
}

// Other statuses leave an earlier code standing.
int trap_critical(int status) {
    if (handler_installed && platform::is_critical_error(status))
        critical_error = platform::critical_error_value(status);
    return status;
}

std::string_view critical_error_name(int code) {
    if (code < 0 || code >= static_cast<int>(ERROR_NAMES.size())) return "Unknown";
    return ERROR_NAMES[static_cast<std::size_t>(code)];
}

}  // namespace platform
