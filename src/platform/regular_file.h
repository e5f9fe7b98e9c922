// What a host name leads to, asked without opening it (a FIFO would block an open, a device
// could be changed by one), and opening it for reading only when it is a regular file.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// The directory part of a host path: "." when it has none.
std::string host_directory_of(const std::string& path);

// The file a host name leads to through symbolic links (relative links are taken from the
// link's directory); the name itself when it is no link. A loop of links, or one too long to
// follow, gives the name itself, which is still a link.
std::string link_target(const std::string& name);

// True when the name leads to something that exists and is not a regular file: a directory,
// a device, a FIFO or a socket.
bool is_special_file(const std::string& name);

// True when something exists under the host name (links followed).
bool file_exists(const std::string& name);

// The regular file under a host name, open for binary reading; nullptr when there is none
// (errno ENOENT) or the name is a directory, device or FIFO (errno EISDIR), which is never
// opened in a way that could block or act on it. The stream reads through read_calls.
std::FILE* open_regular_file(const std::string& name);

// The same file as a descriptor for positioned reads; -1 (errno as above) when there is none.
int open_regular_fd(const std::string& name);

}  // namespace platform
