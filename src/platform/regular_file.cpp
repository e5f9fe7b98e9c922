/*
 * Answers questions about a host path through stat and lstat, which do not open it, and opens it
 * only for reading. link_target walks the links by hand because the caller needs the final path;
 * the other checks let stat follow them.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
        // One byte more than lstat reported, so a link that grew in between fills the buffer and
        // is refused instead of cut short; a size of 0, as /proc links report, gets 4096.
        std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), to.data(), to.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= to.size()) return name;
        to.resize(static_cast<std::size_t>(n));
        // A link a/b holding c/d gives a/c/d; an absolute one replaces the path.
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

std::FILE* open_regular_file(const std::string& name) {
    // Non-blocking, so that a FIFO opens at once and can be told from a file and refused.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

}  // namespace platform
