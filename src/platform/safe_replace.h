// Writing a file in place of an older one (database, configuration, reports, exports). The new
// bytes go to a temporary file in the target's directory: an unnamed one where the file system
// allows it (the system reclaims it after a crash), else one under a unique name. It is forced
// to the disk and only then renamed over the target, so at every instant the name holds the
// old file or the new complete one. When a backup is wanted, the old file gets a second name
// (a hard link, or a copy where the file system has none) before the rename and takes the backup's name only after it, so a failure at
// any step leaves the old file and its old backup as they were.
//
// A target that is a symbolic link is replaced through the link: the file it leads to gets the
// new bytes and the link stays. A directory, device or FIFO is refused, never renamed or
// replaced.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/regular_file.h"

namespace platform {

// Output is buffered in blocks of this many bytes, so that when a failing disk is noticed
// (at a write, or only at the final flush) depends on the size of the file alone.
constexpr std::size_t REPLACEMENT_BUFFER_BYTES = 4096;

// The system calls that change files on the way, in one place so that tests can make any of
// them fail. `link` has the form of linkat.
struct ReplaceCalls {
    ssize_t (*write)(int fd, const void* bytes, std::size_t count);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*link)(int from_dir, const char* from, int to_dir, const char* to, int flags);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
};
extern ReplaceCalls replace_calls;
// The real system calls, for putting back what a test replaced.
ReplaceCalls system_replace_calls();

// What became of a replacement.
enum ReplaceStatus {
    REPLACED = 0,
    REPLACE_NOT_A_FILE,          // the name (or the backup's) is a directory, device or FIFO
    REPLACE_NO_TEMPORARY,        // no file can be created beside the target
    REPLACE_WRITE_PROTECTED,     // the name is on a drive that holds no host files (an image)
    REPLACE_WRITE_FAILED,        // a write, the flush or forcing the data to the disk failed
    REPLACE_CLOSE_FAILED,        // closing the finished temporary failed
    REPLACE_BACKUP_FAILED,       // the old file could not be kept for the backup
    REPLACE_RENAME_FAILED,       // the new file could not take the target's name
    REPLACE_BACKUP_NOT_RENAMED,  // the new file is in place; the backup is the previous one
};

struct ReplacementFile {
    std::FILE* stream = nullptr;  // where the new contents go, open while writing
    std::string target;           // the host path replaced: the file a link leads to
    std::string backup;           // where the old file goes; empty for none
    int error = 0;                // errno of the last failure
    int fd = -1;                  // the temporary
    std::string temp_name;        // its name; empty while it has none
    bool write_failed = false;    // a write under the stream failed
    uint64_t written = 0;         // bytes written to the temporary
    uint64_t sent_to_disk = 0;    // of those, how many the disk has been asked to take
    char buffer[REPLACEMENT_BUFFER_BYTES];

    ReplacementFile() = default;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    // Whatever was not committed is closed and removed.
    ~ReplacementFile();
};

// Creates the temporary beside the file `name` (a host path) leads to, for binary writing.
// With a `backup` host path, the old file is kept under that file name, beside the file
// replaced, when the new one is committed. REPLACED (0) with `stream` open;
// REPLACE_NOT_A_FILE for a target that is no regular file, REPLACE_BACKUP_FAILED for such a
// backup, REPLACE_WRITE_PROTECTED for a name host_path left on its drive (a FAT image is
// never written file by file, so never half-written), or REPLACE_NO_TEMPORARY.
int begin_replacement(ReplacementFile& file, const std::string& name,
                      const std::string& backup = {});

// Flushes the stream, forces the data to the disk, closes the temporary and puts it in place;
// an old file present becomes the backup when one was asked for (replacing any older one).
// Returns a ReplaceStatus; on any failure but REPLACE_BACKUP_NOT_RENAMED the target and the
// backup are as they were. No temporary is left either way.
int commit_replacement(ReplacementFile& file);

// Two files that belong together (the halves of one database), begun without backups, put in
// place so that both names hold their new files or both their old ones: both are completed
// and named before either name changes, and when the second cannot take its name the first's
// old file comes back from the second name it was given. `status` is REPLACED or the
// ReplaceStatus of the failure; after a failure `as_they_were` is false only when the first
// could not be put back either (it then holds its new file).
struct PairOutcome {
    int status = REPLACED;
    bool as_they_were = true;
};
PairOutcome commit_replacement_pair(ReplacementFile& first, ReplacementFile& second);

// Gives up: closes the stream if it is open and removes the temporary.
void abandon_replacement(ReplacementFile& file);

}  // namespace platform
