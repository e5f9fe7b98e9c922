#include "testing/replace_faults.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace testing_support {

namespace {

struct Plan {
    ReplaceCall call = ReplaceCall::WRITE;
    int nth = 0;  // 0: nothing fails
    int error = 0;
    bool short_write = false;
    bool fired = false;
    bool disk_full = false;  // after a short write: every later write fails
};

Plan plan;
std::array<int, ALL_REPLACE_CALLS.size()> counts{};
platform::ReplaceCalls real;

// Counts the call; true when it is the one that fails (errno is then set).
bool failing(ReplaceCall call) {
    // The count goes up before the test, so the failing call is counted too. With a plan of FSYNC
    // and nth 2, the first fsync passes, the second fails, and the third passes again.
    const int n = ++counts[static_cast<std::size_t>(call)];
    if (plan.nth == 0 || call != plan.call || n != plan.nth) return false;
    plan.fired = true;
    errno = plan.error;
    return true;
}

ssize_t write_call(int fd, const void* bytes, std::size_t count) {
    // The plan's one failure is already spent by now, so this flag is what keeps the later writes
    // failing; they are still counted.
    if (plan.disk_full) {
        ++counts[static_cast<std::size_t>(ReplaceCall::WRITE)];
        errno = ENOSPC;
        return -1;
    }
    if (!failing(ReplaceCall::WRITE)) return real.write(fd, bytes, count);
    if (!plan.short_write) return -1;
    plan.disk_full = true;
    // A short write reports success for fewer bytes: 10 asked for gives 5, and 1 gives 1, since 0
    // would mean no progress. The caller learns of the full disk only when it writes the rest.
    return real.write(fd, bytes, count > 1 ? count / 2 : count);
}
int fsync_call(int fd) { return failing(ReplaceCall::FSYNC) ? -1 : real.fsync(fd); }
int close_call(int fd) {
    // A failing close still releases the descriptor, as close does on Linux.
    const bool fails = failing(ReplaceCall::CLOSE);
    const int result = real.close(fd);
    // Set again after the real close, which may have changed `errno`.
    if (fails) errno = plan.error;
    return fails ? -1 : result;
}
int link_call(int from_dir, const char* from, int to_dir, const char* to, int flags) {
    return failing(ReplaceCall::LINK) ? -1 : real.link(from_dir, from, to_dir, to, flags);
}
int rename_call(const char* from, const char* to) {
    return failing(ReplaceCall::RENAME) ? -1 : real.rename(from, to);
}
int unlink_call(const char* path) {
    return failing(ReplaceCall::UNLINK) ? -1 : real.unlink(path);
}

}  // namespace

const char* replace_call_name(ReplaceCall call) {
    // Indexed by the enum's value, so the order must follow `ReplaceCall`.
    static const char* const names[] = {"write", "fsync", "close", "link", "rename", "unlink"};
    return names[static_cast<std::size_t>(call)];
}

ReplaceFaults::ReplaceFaults() {
    real = platform::system_replace_calls();
    plan = Plan{};
    counts = {};
    platform::replace_calls = {write_call, fsync_call, close_call,
                               link_call,  rename_call, unlink_call};
}

ReplaceFaults::~ReplaceFaults() {
    platform::replace_calls = platform::system_replace_calls();
    plan = Plan{};
}

void ReplaceFaults::fail(ReplaceCall call, int nth, int error, bool short_write) {
    // Counting restarts here, so `nth` is counted from this call and not from construction.
    plan = Plan{call, nth, error, short_write, false, false};
    counts = {};
}

int ReplaceFaults::count(ReplaceCall call) const {
    return counts[static_cast<std::size_t>(call)];
}

bool ReplaceFaults::fired() const {
    return plan.fired;
}

bool kill_at_random_moment(const std::function<void()>& work, std::mt19937& random,
                           int max_microseconds) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        work();
        // Reached only if `work` returns. `_Exit` skips exit handlers and the flushing of buffers
        // copied from the parent, which would otherwise be written twice.
        std::_Exit(0);
    }
    usleep(static_cast<useconds_t>(
        std::uniform_int_distribution<int>(0, max_microseconds)(random)));
    // A child that has already ended stays a zombie until `waitpid`, so its process number cannot
    // have passed to another process.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return true;
}

bool with_file_size_limit(std::size_t bytes, const std::function<void()>& work) {
    rlimit saved_limit{};
    if (getrlimit(RLIMIT_FSIZE, &saved_limit) != 0) return false;
    rlimit small = saved_limit;
    // Only the soft limit is lowered; the hard one stays, so an unprivileged process can raise the
    // soft limit back afterwards.
    small.rlim_cur = bytes;
    const auto saved_handler = std::signal(SIGXFSZ, SIG_DFL);
    const bool limited = setrlimit(RLIMIT_FSIZE, &small) == 0;
    if (limited) work();
    setrlimit(RLIMIT_FSIZE, &saved_limit);
    std::signal(SIGXFSZ, saved_handler);
    return limited;
}

}  // namespace testing_support
