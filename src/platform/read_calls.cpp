/*
 * Holds the replaceable table of host read calls, which starts with the real pread and is put back
 * by a registered reset.
 */
#include "platform/read_calls.h"

#include <unistd.h>

#include "common/program_state.h"

namespace platform {

namespace {

ssize_t system_pread(int fd, void* out, std::size_t n, off_t offset) {
    return ::pread(fd, out, n, offset);
}

}  // namespace

ReadCalls system_read_calls() {
    return {system_pread};
}

ReadCalls read_calls = system_read_calls();
const common::StateReset reset_read_calls{[] { read_calls = system_read_calls(); }};

}  // namespace platform
