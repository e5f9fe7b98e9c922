#include "platform/safe_replace.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "common/program_state.h"
#include "platform/host_path.h"

namespace platform {

namespace {

ssize_t system_write(int fd, const void* bytes, std::size_t count) {
    return ::write(fd, bytes, count);
}
int system_fsync(int fd) { return ::fsync(fd); }
int system_close(int fd) { return ::close(fd); }
int system_link(int from_dir, const char* from, int to_dir, const char* to, int flags) {
    return ::linkat(from_dir, from, to_dir, to, flags);
}
int system_rename(const char* from, const char* to) { return ::rename(from, to); }
int system_unlink(const char* path) { return ::unlink(path); }

std::string base_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name beside `target` that no file has yet: the target's name and ".$" and six random
// characters, so that temporaries left by a crash never stand in the way of a later save.
std::string unique_name(const std::string& target) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[6] = {};
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        static unsigned counter = 0;
        const unsigned seed = static_cast<unsigned>(getpid()) * 7919u + ++counter;
        for (std::size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
    std::string name = target + ".$";
    for (unsigned char r : random) name += letters[r % (sizeof letters - 1)];
    return name;
}

constexpr int NAME_ATTEMPTS = 100;

// Gives the unnamed temporary a unique name beside the target. 0, or -1 with errno.
int name_unnamed(ReplacementFile& file) {
    const std::string fd_path = "/proc/self/fd/" + std::to_string(file.fd);
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const std::string name = unique_name(file.target);
        int linked = replace_calls.link(AT_FDCWD, fd_path.c_str(), AT_FDCWD, name.c_str(),
                                        AT_SYMLINK_FOLLOW);
        // Without /proc, the descriptor itself (which needs more privileges).
        if (linked != 0 && errno == ENOENT)
            linked = replace_calls.link(file.fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
        if (linked == 0) {
            file.temp_name = name;
            return 0;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

// A copy of the old target under the unique name `kept`, forced to the disk, for file systems
// without hard links (FAT and exFAT mounts). 0, or -1 with the copy removed.
int copy_old_file(const std::string& target, const std::string& kept) {
    const int in = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return -1;
    const int out = ::open(kept.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (out < 0) {
        ::close(in);
        return -1;
    }
    bool failed = false;
    char buffer[REPLACEMENT_BUFFER_BYTES];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            failed = got < 0;
            break;
        }
        for (ssize_t done = 0; done < got && !failed;) {
            const ssize_t n = replace_calls.write(out, buffer + done, static_cast<std::size_t>(got - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) failed = true;
            else done += n;
        }
        if (failed) break;
    }
    ::close(in);
    failed = replace_calls.fsync(out) != 0 || failed;
    failed = replace_calls.close(out) != 0 || failed;
    if (failed) {
        const int error = errno;
        replace_calls.unlink(kept.c_str());
        errno = error;
        return -1;
    }
    return 0;
}

// A second name for the old target, kept until the new file is in place: a hard link, or a
// copy where the file system has no links. 0, or -1.
int keep_old_file(const std::string& target, std::string& kept) {
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        kept = unique_name(target);
        if (replace_calls.link(AT_FDCWD, target.c_str(), AT_FDCWD, kept.c_str(), 0) == 0) return 0;
        if (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK) {
            if (copy_old_file(target, kept) == 0) return 0;
            if (errno == EEXIST) continue;
            break;
        }
        if (errno != EEXIST) break;
    }
    kept.clear();
    return -1;
}

// The created temporary: unnamed where the file system allows it, else under a unique name.
int create_temporary(ReplacementFile& file) {
    const std::string dir = host_directory_of(file.target);
    file.fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (file.fd >= 0) return 0;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const std::string name = unique_name(file.target);
        file.fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (file.fd >= 0) {
            file.temp_name = name;
            return 0;
        }
        if (errno != EEXIST) break;
    }
    return -1;
}

constexpr uint64_t WRITEBACK_BYTES = 1 << 20;

ssize_t stream_write(void* cookie, const char* bytes, std::size_t count) {
    ReplacementFile& file = *static_cast<ReplacementFile*>(cookie);
    // A failure is told as 0 bytes written, never -1: glibc's fwrite takes a -1 for a huge
    // count on its direct path and reads on past the caller's bytes.
    if (file.write_failed) return 0;  // nothing more goes to a file that is already bad
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = replace_calls.write(file.fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            file.error = n < 0 ? errno : ENOSPC;
            file.write_failed = true;
            return 0;
        }
        done += static_cast<std::size_t>(n);
    }
    // A large file is sent on to the disk while the rest of it is written, so that forcing
    // it there at the end waits only for its tail. Only a hint: the fsync still decides.
    file.written += done;
    if (file.written - file.sent_to_disk >= WRITEBACK_BYTES) {
        sync_file_range(file.fd, static_cast<off_t>(file.sent_to_disk),
                        static_cast<off_t>(file.written - file.sent_to_disk),
                        SYNC_FILE_RANGE_WRITE);
        file.sent_to_disk = file.written;
    }
    return static_cast<ssize_t>(done);
}

// A file larger than the process may write (`ulimit -f`) must fail as a write, not end the
// program with the catalogue unsaved.
void ignore_file_size_signal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

// Makes the new directory entry last across a crash; failing that changes nothing we can mend.
void sync_directory(const std::string& path) {
    const int dir = ::open(host_directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
}

int fail(ReplacementFile& file, int status) {
    const int error = file.error ? file.error : errno;
    abandon_replacement(file);
    file.error = error;
    return status;
}

}  // namespace

ReplaceCalls system_replace_calls() {
    return {system_write, system_fsync, system_close, system_link, system_rename, system_unlink};
}

ReplaceCalls replace_calls = system_replace_calls();
const common::StateReset reset_replace_calls{[] { replace_calls = system_replace_calls(); }};

ReplacementFile::~ReplacementFile() {
    abandon_replacement(*this);
}

int begin_replacement(ReplacementFile& file, const std::string& name, const std::string& backup) {
    abandon_replacement(file);
    ignore_file_size_signal();
    file.error = 0;
    file.write_failed = false;
    file.written = 0;
    file.sent_to_disk = 0;
    if (has_drive_letter(name) || has_drive_letter(backup)) {
        file.error = EROFS;
        return REPLACE_WRITE_PROTECTED;
    }
    file.target = link_target(name);
    // The backup lies beside the file replaced, so that it can be made by a hard link.
    file.backup = backup.empty() ? std::string()
                                 : host_directory_of(file.target) + "/" + base_of(backup);
    struct stat st;
    const bool unresolved = lstat(file.target.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    if (unresolved || is_special_file(file.target)) {
        file.error = EISDIR;
        return REPLACE_NOT_A_FILE;
    }
    if (!file.backup.empty() && is_special_file(file.backup)) {
        file.error = EISDIR;
        return REPLACE_BACKUP_FAILED;
    }
    if (create_temporary(file) != 0) return fail(file, REPLACE_NO_TEMPORARY);
    static const cookie_io_functions_t functions = {nullptr, stream_write, nullptr, nullptr};
    file.stream = fopencookie(&file, "wb", functions);
    if (!file.stream) return fail(file, REPLACE_NO_TEMPORARY);
    std::setvbuf(file.stream, file.buffer, _IOFBF, sizeof file.buffer);
    return REPLACED;
}

namespace {

// The first half of a commit: flushes the stream, forces the data to the disk, gives the
// temporary the old file's permissions and a name, and closes it. REPLACED, or the failure
// with the temporary gone; `had_old` says whether a file was under the target's name.
int finish_temporary(ReplacementFile& file, bool& had_old) {
    had_old = false;
    if (!file.stream || file.fd < 0) return REPLACE_NO_TEMPORARY;
    const bool flushed = std::fflush(file.stream) == 0 && !file.write_failed;
    std::fclose(file.stream);
    file.stream = nullptr;
    if (!flushed) return fail(file, REPLACE_WRITE_FAILED);
    if (replace_calls.fsync(file.fd) != 0) return fail(file, REPLACE_WRITE_FAILED);

    // The new file takes the old one's permissions and owner, as rewriting it in place would
    // have kept them.
    struct stat old_file;
    had_old = stat(file.target.c_str(), &old_file) == 0;
    if (had_old && !S_ISREG(old_file.st_mode)) return fail(file, REPLACE_NOT_A_FILE);
    if (had_old) {
        fchmod(file.fd, old_file.st_mode & 07777);
        if (fchown(file.fd, old_file.st_uid, old_file.st_gid) != 0) {
            // Only the owner's group may differ for an ordinary user; the file is still ours.
        }
    }

    if (file.temp_name.empty() && name_unnamed(file) != 0)
        return fail(file, REPLACE_RENAME_FAILED);
    const int fd = file.fd;
    file.fd = -1;
    if (replace_calls.close(fd) != 0) return fail(file, REPLACE_CLOSE_FAILED);
    return REPLACED;
}

// The named temporary takes the target's name. 0, or -1 with errno (the temporary kept).
int rename_into_place(ReplacementFile& file) {
    if (replace_calls.rename(file.temp_name.c_str(), file.target.c_str()) != 0) return -1;
    file.temp_name.clear();
    sync_directory(file.target);
    return 0;
}

}  // namespace

int commit_replacement(ReplacementFile& file) {
    bool had_old = false;
    if (const int status = finish_temporary(file, had_old); status != REPLACED) return status;
    std::string kept;
    if (had_old && !file.backup.empty() && keep_old_file(file.target, kept) != 0)
        return fail(file, REPLACE_BACKUP_FAILED);
    if (rename_into_place(file) != 0) {
        const int error = errno;
        if (!kept.empty()) replace_calls.unlink(kept.c_str());
        errno = error;
        return fail(file, REPLACE_RENAME_FAILED);
    }
    if (!kept.empty() && replace_calls.rename(kept.c_str(), file.backup.c_str()) != 0) {
        file.error = errno;
        replace_calls.unlink(kept.c_str());
        return REPLACE_BACKUP_NOT_RENAMED;
    }
    return REPLACED;
}

PairOutcome commit_replacement_pair(ReplacementFile& first, ReplacementFile& second) {
    // Everything that can fail before a name changes: both files complete and named.
    bool first_had_old = false, second_had_old = false;
    int status = finish_temporary(first, first_had_old);
    if (status == REPLACED) status = finish_temporary(second, second_had_old);
    if (status != REPLACED) {
        abandon_replacement(first);
        abandon_replacement(second);
        return {status, true};
    }
    // The first's old file keeps a second name until the second is in place too.
    std::string kept;
    if (first_had_old && keep_old_file(first.target, kept) != 0) {
        fail(second, REPLACE_BACKUP_FAILED);
        return {fail(first, REPLACE_BACKUP_FAILED), true};
    }
    if (rename_into_place(first) != 0) {
        const int error = errno;
        if (!kept.empty()) replace_calls.unlink(kept.c_str());
        errno = error;
        fail(second, REPLACE_RENAME_FAILED);
        return {fail(first, REPLACE_RENAME_FAILED), true};
    }
    if (rename_into_place(second) != 0) {
        const int status_second = fail(second, REPLACE_RENAME_FAILED);
        // The first goes back: its old file from the second name, or no file as before.
        const bool restored = kept.empty()
                                  ? replace_calls.unlink(first.target.c_str()) == 0
                                  : replace_calls.rename(kept.c_str(), first.target.c_str()) == 0;
        if (restored) sync_directory(first.target);
        return {status_second, restored};
    }
    if (!kept.empty()) replace_calls.unlink(kept.c_str());
    return {REPLACED, true};
}

void abandon_replacement(ReplacementFile& file) {
    if (file.stream) {
        file.write_failed = true;  // what is still buffered is dropped, not written
        std::fclose(file.stream);
        file.stream = nullptr;
    }
    if (file.fd >= 0) {
        ::close(file.fd);
        file.fd = -1;
    }
    if (!file.temp_name.empty()) {
        replace_calls.unlink(file.temp_name.c_str());
        file.temp_name.clear();
    }
}

}  // namespace platform
