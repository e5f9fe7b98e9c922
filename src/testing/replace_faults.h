// Fault injection at the seam of file replacement: the Nth call of one kind (write, fsync,
// close, link, rename or unlink) fails with a chosen error, as a failing or full disk would
// make it fail. Every call is counted, so a test can first count the calls of a good save and
// then make each of them fail in turn.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <random>

#include "platform/safe_replace.h"

namespace testing_support {

enum class ReplaceCall { WRITE, FSYNC, CLOSE, LINK, RENAME, UNLINK };
constexpr std::array<ReplaceCall, 6> ALL_REPLACE_CALLS = {
    ReplaceCall::WRITE, ReplaceCall::FSYNC,  ReplaceCall::CLOSE,
    ReplaceCall::LINK,  ReplaceCall::RENAME, ReplaceCall::UNLINK};
const char* replace_call_name(ReplaceCall call);

// Installs the counting calls for its lifetime; the real ones come back afterwards.
class ReplaceFaults {
public:
    ReplaceFaults();
    ~ReplaceFaults();
    ReplaceFaults(const ReplaceFaults&) = delete;
    ReplaceFaults& operator=(const ReplaceFaults&) = delete;

    // The `nth` (1-based) call of `call` fails with `error`. A short write instead writes half
    // of what it is given (at least one byte) and the write after it fails with ENOSPC, as a
    // disk that fills up does.
    void fail(ReplaceCall call, int nth, int error, bool short_write = false);

    // Calls made so far of one kind.
    int count(ReplaceCall call) const;
    // True once the planned failure happened.
    bool fired() const;
};

// Runs `work` (which never returns) in a child process and kills it with SIGKILL at a random
// moment within `max_microseconds`, as a crash or a power cut would stop it; returns once
// the child is gone. False when no child could be started.
bool kill_at_random_moment(const std::function<void()>& work, std::mt19937& random,
                           int max_microseconds);

// Runs `work` under a file-size limit of `bytes` (`ulimit -f`) with SIGXFSZ at its default
// action, which ends the process unless the code under test ignores it; both are put back
// afterwards. False when the limit could not be set.
bool with_file_size_limit(std::size_t bytes, const std::function<void()>& work);

}  // namespace testing_support
