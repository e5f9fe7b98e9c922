// What the three database utilities share around their own work: the banner, the positional
// file-name arguments, the input database with its checks, and the way a run ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dbfile/database_codec.h"

namespace utilities {

// The utilities copy every text whole: any marker but the blank carries a line, and a line is
// taken up to the longest the utilities' buffers hold. A shorter bound would leave the rest of
// a long line unread, to be taken for the records after it.
constexpr std::size_t LONGEST_TEXT = 1535;
constexpr dbfile::TextLimits TEXTS{LONGEST_TEXT, LONGEST_TEXT, true};

// A count of a standard database stays below this (the cataloguer's limits, and room in the
// 16-bit numbers for the member flag).
constexpr uint32_t STANDARD_FILE_LIMIT = 16384;

// The buffer of every stream the utilities read, and the blocks they write: far fewer system
// calls than DOS's 2048 bytes for files of millions of records.
constexpr std::size_t STREAM_BUFFER_BYTES = 65536;

// Exit statuses.
constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;

bool via_dos();

// The program's title line, then the edition text and a blank line.
void show_title(std::string_view title);

// One file-name position of the command line: "*" keeps `name`; anything else is merged over
// it, missing parts from `fallback`. With `equals_means_config`, "=" alone gives the
// configuration name with the extension ".DIR".
struct NameArgument {
    std::string* name;  // none: a position taken elsewhere
    std::string_view fallback;
    bool equals_means_config = false;
};

// What the command line gave: how many arguments were taken (at most the positions allowed),
// and the first one past them, which is not looked at.
struct Arguments {
    int given = 0;
    std::optional<std::string> extra;
};

// Applies argv[1..] to the positions in order, up to `allowed` positions (file names and
// others).
Arguments take_arguments(int argc, char** argv, std::span<const NameArgument> names, int allowed);

// "Extra command line parameter(s) starting with " the argument " ignored", when there was
// one. Shown once the settings are read, whose start clears the screen.
void report_extra_argument(const Arguments& arguments);

// An input database opened and its header read. Closes itself.
struct InputDatabase {
    std::FILE* stream = nullptr;
    std::unique_ptr<char[]> buffer;  // the stream's (setvbuf takes a size only with a buffer)
    dbfile::Header header;
    std::string name;

    InputDatabase() = default;
    InputDatabase(const InputDatabase&) = delete;
    InputDatabase& operator=(const InputDatabase&) = delete;
    ~InputDatabase();
};

enum class Opened { OK, CANNOT_OPEN, NOT_DATABASE, RELEASE_1, DAMAGED };

// Opens `name` and reads its header: the magic and version lines, then the counts (a file
// without even the root entry is damaged).
Opened open_input(InputDatabase& input, const std::string& name);

// Whether a record's numbers point inside its file (a disk below the disk count, a parent
// below the subdirectory or, for an archive member, the file count); a record that fails is
// damage, and the run stops at it. The root entry (number 0) may name disk 0 of a file
// without disks.
bool subdir_in_file(uint32_t number, const dbfile::SubdirEntry& subdir,
                    const dbfile::Header& header);
bool file_in_file(const dbfile::FileFixed& file, const dbfile::Header& header);

// Asks whether an output that outgrows the standard layout may be written in the extended
// one; true for yes.
bool extended_output_accepted();

// "%ld disks, %ld subdirectories, %ld files" for a header.
std::string count_line(const dbfile::Header& header);

// The end of a run: the screen is put back and `last` (when not empty) is written to the
// terminal after it, so that the outcome stays in view in the shell. Returns `status`.
int end_run(int status, std::string_view last);

// What the utilities print last when they end, however they end.
constexpr const char* DONE = "** Done **";

// An error that ends the run: the message waits for a key, then "** Done **" and the end of
// the run with EXIT_FAILED, the message kept in view.
int stop_run(std::string_view message);

}  // namespace utilities
