/*
 * Routes platform::read_calls through counting_pread, which decides from the shared plan whether a
 * read fails or goes on to the real call. ReadFaults objects hold no state of their own, so only
 * one should live at a time: creating or destroying one resets the plan. A test creates one,
 * narrows it with only, arms it with fail or bad_byte, runs its reads and then asks for the
 * counts.
 */
#include "testing/read_faults.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/read_calls.h"

namespace testing_support {

namespace {

struct Plan {
    std::string only;  // the real path of the one file counted; empty for every file
    int nth = 0;
    ReadFault fault = ReadFault::ERROR;
    uint64_t bad_byte = UINT64_MAX;
    int count = 0;
    int failed = 0;
    int cut_fd = -1;  // after a short read: the file that now ends where it was cut
    off_t cut_at = 0;
};

Plan plan;
platform::ReadCalls real;

// Linux shows each open descriptor as a link to its file's real path. readlink adds no terminating
// NUL, so the comparison uses the returned length; a link that cannot be read leaves the read
// uncounted.
bool counted(int fd) {
    if (plan.only.empty()) return true;
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
    return n > 0 && plan.only == std::string(path, static_cast<std::size_t>(n));
}

ssize_t counting_pread(int fd, void* out, std::size_t n, off_t offset) {
    if (!counted(fd)) return real.pread(fd, out, n, offset);
    ++plan.count;
    // Keeps the file ended after a SHORT fault. If 512 bytes at 1024 were cut, cut_at is 1280: a
    // read at 1280 returns 0, and one of 512 at 1200 gets 80 bytes.
    if (fd == plan.cut_fd && offset + static_cast<off_t>(n) > plan.cut_at) {
        if (offset >= plan.cut_at) return 0;
        n = static_cast<std::size_t>(plan.cut_at - offset);
    }
    // Subtracting after the order check avoids overflow in offset + n. A read of 512 at 512 covers
    // byte 1023 (511 < 512) but not 1024.
    const bool covers_bad = plan.bad_byte != UINT64_MAX &&
                            static_cast<uint64_t>(offset) <= plan.bad_byte &&
                            plan.bad_byte - static_cast<uint64_t>(offset) < n;
    // The count was raised already, so the first read matches nth 1 and an nth of 0 matches none.
    // A bad byte takes precedence over the planned fault.
    if (covers_bad || plan.count == plan.nth) {
        ++plan.failed;
        const ReadFault fault = covers_bad ? ReadFault::ERROR : plan.fault;
        switch (fault) {
            case ReadFault::ERROR:
                errno = EIO;
                return -1;
            case ReadFault::SHORT:
                plan.cut_fd = fd;
                plan.cut_at = offset + static_cast<off_t>(n / 2);
                return n / 2 == 0 ? 0 : real.pread(fd, out, n / 2, offset);
            case ReadFault::ZEROS:
                std::memset(out, 0, n);
                return static_cast<ssize_t>(n);
        }
    }
    return real.pread(fd, out, n, offset);
}

}  // namespace

const char* read_fault_name(ReadFault fault) {
    // Indexed by the enum's value, so the order must follow ReadFault.
    static const char* const names[] = {"EIO", "short read", "zeros"};
    return names[static_cast<int>(fault)];
}

// Arms nothing itself: run must set up its own ReadFaults and call fail with these arguments. Four
// reads make twelve runs.
void for_each_read_fault(int reads, const std::function<void(ReadFault fault, int nth)>& run) {
    for (const ReadFault fault : {ReadFault::ERROR, ReadFault::SHORT, ReadFault::ZEROS}) {
        for (int nth = 1; nth <= reads; ++nth) {
            SCOPED_TRACE(std::string(read_fault_name(fault)) + " at read " + std::to_string(nth));
            run(fault, nth);
        }
    }
}

ReadFaults::ReadFaults() {
    real = platform::system_read_calls();
    plan = Plan{};
    platform::read_calls = {counting_pread};
}

ReadFaults::~ReadFaults() {
    platform::read_calls = platform::system_read_calls();
    plan = Plan{};
}

void ReadFaults::only(const std::string& path) {
    // Links are resolved because counted compares with real paths. realpath allocates the result,
    // which is freed below; if it fails, the path is used as given.
    char* resolved = realpath(path.c_str(), nullptr);
    plan.only = resolved ? resolved : path;
    std::free(resolved);
}

// The chosen file and the bad byte stay in force, so only and bad_byte may be called before or
// after this.
void ReadFaults::fail(int nth, ReadFault fault) {
    plan.nth = nth;
    plan.fault = fault;
    plan.count = plan.failed = 0;
    plan.cut_fd = -1;
}

void ReadFaults::bad_byte(uint64_t offset) {
    plan.bad_byte = offset;
}

int ReadFaults::count() const {
    return plan.count;
}

int ReadFaults::failed() const {
    return plan.failed;
}

}  // namespace testing_support
