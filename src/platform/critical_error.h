// The DOS critical-error trap: which disk failures a command has met, and their names.
//
// There is no interrupt 24h here: the drive layer (platform/drives.h) hands every failure
// back as a status that carries the DOS critical-error code. So "installing the handler"
// means that from then on the statuses of disk calls passed through trap_critical are
// recorded in critical_error exactly as DOS's handler call would have recorded them, and
// the failing call returns its error to the caller, as it does under DOS with the answer
// Fail. Nothing ever asks the user to abort, retry or fail.
#pragma once

#include <string_view>

namespace platform {

// 0 when no critical error happened since it was last cleared, else the DOS code + 1.
// Cleared by install_critical_handler and by the indexing run before each disk; written only
// by trap_critical and by them.
extern int critical_error;

// Clears critical_error and starts recording; restore stops recording and keeps the value.
void install_critical_handler();
void restore_critical_handler();
bool critical_handler_installed();

// The trap for the length of a scope, so that no return leaves it behind: installed (and
// critical_error cleared) when made, removed when the scope ends or at end(). Made inside
// another one, it leaves that one installed when it ends.
class CriticalErrorTrap {
  public:
    CriticalErrorTrap();
    ~CriticalErrorTrap() { end(); }
    CriticalErrorTrap(const CriticalErrorTrap&) = delete;
    CriticalErrorTrap& operator=(const CriticalErrorTrap&) = delete;
    void end();

  private:
    bool enclosed_;
    bool ended_ = false;
};

// What DOS's handler would do with the outcome of one disk call: while the handler is
// installed, a critical-error status (a DOS code, >= 0) is recorded in critical_error.
// Returns `status` unchanged so that calls can be wrapped in place.
int trap_critical(int status);

// The name of a DOS critical-error code; codes outside the table are "Unknown".
std::string_view critical_error_name(int code);

}  // namespace platform
