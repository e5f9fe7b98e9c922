/*
 * Starts a child program and waits for it, and wraps the system calls for paths, environment and
 * sleeping.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace platform {

bool run_and_wait(const std::string& program) {
    // The exec status comes back through a pipe closed on exec, so that a program that could
    // not be started is told from one that ran and failed.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        execvp(program.c_str(), argv);
        int err = errno;
        (void)!write(fds[1], &err, sizeof err);
        // _exit skips the exit handlers and stdio buffers the child copied from its parent, which
        // would otherwise run or be written twice.
        _exit(127);
    }
    // The parent's write end must go before the read, or the read would never see end of file
    // after a successful exec.
    close(fds[1]);
    int err = 0;
    ssize_t n;
    do n = read(fds[0], &err, sizeof err);
    while (n < 0 && errno == EINTR);
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Zero bytes means exec closed the pipe, so the program started, whatever its exit status; a
    // failed exec sends errno and makes n positive.
    return n == 0;
}

std::optional<std::string> current_directory() {
    std::vector<char> buf(PATH_MAX + 1);
    if (!getcwd(buf.data(), buf.size())) return std::nullopt;
    return std::string(buf.data());
}

std::optional<std::string> program_file() {
    std::vector<char> buf(PATH_MAX + 1);
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return std::nullopt;
    return std::string(buf.data(), static_cast<size_t>(n));
}

void set_env(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

void nap(int milliseconds) {
    struct timespec ts{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    // The unslept remainder is written back to ts, so an interrupted nap resumes instead of
    // starting over.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

}  // namespace platform
