/*
 * Carries a utility run from its command line to its exit status. Arguments are merged into the
 * caller's file names, open_input turns a name into a stream with a checked header, and the two
 * record checks then test each record's numbers against that header's counts. Failures come back
 * as values for the caller to act on; stop_run shows a message and yields the status to return,
 * but does not itself leave the process.
 */
#include "utilities/utility_run.h"

#include <cinttypes>

#include "common/file_names.h"
#include "config/program.h"
#include "config/settings.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "platform/drive_files.h"
#include "platform/terminal.h"

namespace utilities {

bool via_dos() {
    return config::settings.dos_calls_for_prompts != 0;
}

void show_title(std::string_view title) {
    console::put_strings(via_dos(), {title, config::EDITION_TEXT, "\n\n"});
}

// Each target string is both the default and the result, so callers fill in their defaults first.
// With `allowed` 2 and four arguments, `given` ends as 2, `extra` holds the third and the fourth
// is never reached.
Arguments take_arguments(int argc, char** argv, std::span<const NameArgument> names, int allowed) {
    Arguments taken;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i > allowed) {
            taken.extra = arg;
            break;
        }
        taken.given = i;
        // Positions beyond the names but within `allowed` are counted only; the test also keeps
        // the index below in range.
        if (static_cast<std::size_t>(i) > names.size()) continue;  // not a file name
        const NameArgument& position = names[i - 1];
        if (!position.name || arg == "*") continue;
        if (arg == "=" && position.equals_means_config) {
            *position.name = common::merge_file_name(".DIR", config::program.config_name);
            continue;
        }
        *position.name = common::build_file_name(arg, *position.name, position.fallback);
    }
    return taken;
}

void report_extra_argument(const Arguments& arguments) {
    if (!arguments.extra) return;
    console::put_strings(via_dos(), {"Extra command line parameter(s) starting with ",
                                     *arguments.extra, " ignored"});
    console::new_line(console::DEST_SCREEN);
}

// The body runs before the members are destroyed, so the stream is closed while its buffer still
// exists.
InputDatabase::~InputDatabase() {
    if (stream) std::fclose(stream);
}

Opened open_input(InputDatabase& input, const std::string& name) {
    // Allows the same object to be opened again; the buffer is kept for the next stream.
    if (input.stream) std::fclose(input.stream);
    input.name = name;
    input.stream = platform::open_named_file(name).release();
    if (!input.stream) return Opened::CANNOT_OPEN;
    if (!input.buffer) input.buffer = std::make_unique<char[]>(STREAM_BUFFER_BYTES);
    // setvbuf has to come before the first read of the stream.
    std::setvbuf(input.stream, input.buffer.get(), _IOFBF, STREAM_BUFFER_BYTES);
    std::string magic;
    std::optional<dbfile::Variant> variant;
    // The order follows the file's layout, and each step needs the one before. On a failure from
    // here on the stream stays open until the next open_input or the destructor.
    if (dbfile::read_magic(input.stream, magic, variant) || !variant) return Opened::NOT_DATABASE;
    input.header.variant = *variant;
    if (dbfile::read_version(input.stream, input.header.version)) return Opened::DAMAGED;
    if (input.header.release1()) return Opened::RELEASE_1;
    if (dbfile::read_counts(input.stream, input.header)) return Opened::DAMAGED;
    if (input.header.subdirs == 0) return Opened::DAMAGED;  // not even the root entry
    return Opened::OK;
}

bool extended_output_accepted() {
    console::hit_any_key(
        "Output database size will require Disklore/Extended, is this acceptable: ",
        console::HIT_NO_BEEP | console::HIT_NO_WAIT);
    return console::ask_yes_no(2) == 1;
}

std::string count_line(const dbfile::Header& header) {
    // Three numbers of at most 10 digits, 31 characters of text and the terminator need 62 bytes,
    // so nothing is cut off.
    char line[96];
    std::snprintf(line, sizeof line,
                  "%" PRIu32 " disks, %" PRIu32 " subdirectories, %" PRIu32 " files", header.disks,
                  header.subdirs, header.files);
    return line;
}

bool subdir_in_file(uint32_t number, const dbfile::SubdirEntry& subdir,
                    const dbfile::Header& header) {
    // The second half matters only when the disk count is 0, where no number could pass the first.
    return subdir.disk < header.disks || (number == 0 && subdir.disk == 0);
}

bool file_in_file(const dbfile::FileFixed& file, const dbfile::Header& header) {
    if (file.disk >= header.disks) return false;
    // With 3 subdirectories and 4 files, parent 3 is valid for a member but not for a plain file.
    return file.member ? file.parent < header.files : file.parent < header.subdirs;
}

int end_run(int status, std::string_view last) {
    // What the run showed last reaches the terminal (and a recording of the session) before
    // the screen is put back.
    console::present_screen();
    console::restore_screen();
    if (!last.empty()) {
        // Leading line breaks are dropped and the text ends in at least one, so "\n\nDone" is
        // written as "Done\n" and the shell prompt starts on a fresh line.
        std::string line(last);
        while (!line.empty() && line.front() == '\n') line.erase(0, 1);
        if (line.empty() || line.back() != '\n') line += '\n';
        platform::terminal().write(line);
        platform::terminal().flush();
    }
    return status;
}

int stop_run(std::string_view message) {
    console::hit_any_key(message, 0);
    console::put_line(DONE, console::DEST_SCREEN);
    return end_run(EXIT_FAILED, message);
}

}  // namespace utilities
