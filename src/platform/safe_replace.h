// Writing a file in place of an older one (database, configuration, utility outputs): the new
// bytes go to a temporary file in the target's directory, which is flushed to the disk and
// only then renamed over the target. A write that fails, or a crash part-way, never leaves a
// half-written file where a good one was: the target is either the old file or the new one.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// Output is buffered in blocks of this many bytes, so that when a failing disk is noticed
// (at a write, or only at the final flush) depends on the size of the file alone.
constexpr std::size_t REPLACEMENT_BUFFER_BYTES = 4096;

struct ReplacementFile {
    std::FILE* stream = nullptr;  // where the new contents go, open while writing
    std::string target;           // host path of the file being replaced
    std::string temp_name;        // host path of the temporary beside it

    ReplacementFile() = default;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    // Whatever was not committed is closed and removed.
    ~ReplacementFile();
};

// Creates a new temporary file beside `target` (a host path) for binary writing. The name is
// the target's with ".$NN" added, created exclusively so that no other file is ever
// overwritten. Returns 0, or 1 when no temporary could be created (the directory is missing
// or not writable).
int begin_replacement(ReplacementFile& file, const std::string& target);

// Flushes the stream, forces the data to the disk and closes it. Returns 0, or 1 when any of
// that failed; the temporary is then removed.
int finish_replacement(ReplacementFile& file);

// Renames the finished temporary over the target (taking the old target's permissions).
// Returns 0, or 1 when the rename failed; the temporary is then removed and the target is
// as it was.
int commit_replacement(ReplacementFile& file);

// Gives up: closes the stream if it is open and removes the temporary.
void abandon_replacement(ReplacementFile& file);

}  // namespace platform
