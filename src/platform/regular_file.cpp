/*
 * Tells what host names lead to, and opens regular files for reading without waiting on a FIFO.
 * open_regular_file wraps the descriptor that open_regular_fd has checked in a HostStream behind a
 * stdio stream; closing that stream closes the descriptor and frees the HostStream.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/read_calls.h"

namespace platform {

std::string host_directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string link_target(const std::string& name) {
    std::string path = name;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        // One byte more than the reported size, so that a link that grew in the meantime fills the
        // buffer and is refused below instead of being followed cut short.
        std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), to.data(), to.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= to.size()) return name;
        to.resize(static_cast<std::size_t>(n));
        // A link /a/b to c leads to /a/c; a link b without a directory leads to plain c.
        path = (to.front() == '/' || path.find('/') == std::string::npos)
                   ? to
                   : host_directory_of(path) + "/" + to;
    }
    return name;
}

bool is_special_file(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool file_exists(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0;
}

int open_regular_fd(const std::string& name) {
    // Non-blocking, so that a FIFO opens at once and can be told from a file and refused.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after the close, which could change errno itself.
        errno = EISDIR;
        return -1;
    }
    // The flag was needed only for the open; later reads block as usual.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

namespace {

// A host file behind a stdio stream whose every refill is one positioned read through
// read_calls, so that a test can make the reads of a named file fail.
struct HostStream {
    int fd;
    off_t position = 0;
};

ssize_t read_host_stream(void* cookie, char* out, size_t n) {
    HostStream& s = *static_cast<HostStream*>(cookie);
    for (;;) {
        // pread does not move the descriptor's own offset, so `position` alone carries the stream
        // forward.
        const ssize_t got = read_calls.pread(s.fd, out, n, s.position);
        if (got < 0 && errno == EINTR) continue;
        if (got > 0) s.position += got;
        return got;
    }
}

int seek_host_stream(void* cookie, off64_t* offset, int whence) {
    HostStream& s = *static_cast<HostStream*>(cookie);
    struct stat st;
    const off_t base = whence == SEEK_SET                            ? 0
                       : whence == SEEK_CUR                          ? s.position
                       : whence == SEEK_END && fstat(s.fd, &st) == 0 ? st.st_size
                                                                     : -1;
    // Refuses a result below zero without adding first: from base 100, -100 leads to 0 and -101
    // fails.
    if (base < 0 || *offset < -base) {
        errno = EINVAL;
        return -1;
    }
    s.position = static_cast<off_t>(base + *offset);
    *offset = s.position;
    return 0;
}

int close_host_stream(void* cookie) {
    HostStream* s = static_cast<HostStream*>(cookie);
    const int result = ::close(s->fd);
    delete s;
    return result;
}

}  // namespace

std::FILE* open_regular_file(const std::string& name) {
    const int fd = open_regular_fd(name);
    if (fd < 0) return nullptr;
    const cookie_io_functions_t functions = {read_host_stream, nullptr, seek_host_stream,
                                             close_host_stream};
    auto* stream = new HostStream{fd};
    std::FILE* f = fopencookie(stream, "rb", functions);
    // Without a stream no fclose will come, so the descriptor and the HostStream are released
    // here.
    if (!f) close_host_stream(stream);
    return f;
}

}  // namespace platform
