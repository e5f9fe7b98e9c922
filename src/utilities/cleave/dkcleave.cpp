#include "utilities/cleave/dkcleave.h"

#include <string>
#include <vector>

#include "common/file_names.h"
#include "config/program.h"
#include "console/line_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "output/output.h"
#include "platform/host_path.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "select/file_picker.h"
#include "setup/program_start.h"
#include "utilities/cleave/cleave_records.h"
#include "utilities/cleave/marking_screen.h"
#include "utilities/output_database.h"
#include "utilities/utility_run.h"

namespace utilities {

namespace {

using config::program;
using console::hit_any_key;

// Its end follows the last line shown.
constexpr const char* DONE_LINE = "\n** Done **";

void show_banner() {
    show_title("DKCLEAVE - DISKLORE database splitting utility version 5.33 - Sept. 4, 1994\n");
}

// Returns the exit status, so that callers can leave the program with "return stop(...)".
int stop(std::string_view message) {
    hit_any_key(message, 0);
    return end_run(EXIT_FAILED, message);
}

// Bytes each disk costs in memory: its record, its place in the display order, its mark and
// its renumbering values.
constexpr std::size_t BYTES_PER_DISK = sizeof(dbfile::DiskEntry) + 4 + 1 + 16;

// The two output names, edited in turn; 1 when the run ends (Esc, or the overwrite question
// refused).
int choose_outputs(const std::string& input, std::string (&names)[2]) {
    for (int which = 0; which < 2;) {
        char prompt[64];
        std::snprintf(prompt, sizeof prompt, "\nEnter/edit name for output database number %d:\n",
                      which + 1);
        console::put_strings(via_dos(), {prompt});
        console::edit_line(console::FILE_NAME_CAPACITY, console::FILE_NAME_WIDTH, -1, 0,
                           names[which],
                           console::EDIT_MACROS | console::EDIT_UPPER | console::EDIT_SWALLOW);
        if (console::edit_escaped) return 1;
        // Mend: an output over the input would destroy it while it is read, and two outputs
        // under one name would leave only one of the halves.
        if (platform::same_file(names[which], input)) {
            hit_any_key(
                names[which] + " is the input database; each output needs a name of its own",
                console::HIT_NO_BEEP);
            continue;
        }
        if (which == 1 && platform::same_file(names[1], names[0])) {
            hit_any_key(
                names[1] + " is already the first output; the second needs a name of its own",
                console::HIT_NO_BEEP);
            continue;
        }
        if (output::ask_overwrite(names[which]) != 0) return 1;
        ++which;
    }
    return 0;
}

}  // namespace

int run_dkcleave(int argc, char** argv) {
    setup::start_program({show_banner, selection::selwin});
    setup::default_file_names(platform::current_directory());
    std::string input_name = program.database_name;
    std::string outputs[2];
    const NameArgument names[] = {{&program.config_name, "DISKLORE.CNF"},
                                  {&input_name, "DISKLORE.DIR", true}};
    const Arguments arguments = take_arguments(argc, argv, names, 4);
    setup::read_settings();
    report_extra_argument(arguments);

    console::ask_database_file_name(0, input_name);
    if (console::edit_escaped) return end_run(EXIT_FAILED, DONE_LINE);
    // The outputs sit beside the input unless the command line says otherwise.
    outputs[0] = common::build_file_name("1ST_HALF", input_name, ".DIR");
    outputs[1] = common::build_file_name("2ND_HALF", input_name, ".DIR");
    const NameArgument output_names[] = {
        {nullptr, ""}, {nullptr, ""}, {&outputs[0], ".DIR"}, {&outputs[1], ".DIR"}};
    take_arguments(argc, argv, output_names, 4);

    InputDatabase input;
    switch (open_input(input, input_name)) {
        case Opened::OK:
            break;
        case Opened::CANNOT_OPEN:
            return stop("Can't open file\n");
        case Opened::NOT_DATABASE:
            return stop("Not a DISKLORE database!\n");
        case Opened::RELEASE_1:
            return stop(
                "This is a release 1 database.  It must be loaded and resaved by\n"
                "DISKLORE version 2.0 or later to convert it to a form which this\n"
                "routine can handle.\nBad version\n");
        case Opened::DAMAGED:
            return stop("\nError reading input file\n");
    }
    const dbfile::Header& header = input.header;
    console::put_strings(via_dos(), {count_line(header), "\n"});

    if (uint64_t{header.disks} * BYTES_PER_DISK > static_cast<uint64_t>(platform::free_memory()))
        return stop("Not enough memory\n");
    std::vector<dbfile::DiskEntry> disks(header.disks);
    for (dbfile::DiskEntry& disk : disks)
        if (dbfile::read_disk(input.stream, header.variant, disk))
            return stop("\nError reading input file\n");

    if (choose_outputs(input_name, outputs)) return end_run(EXIT_FAILED, DONE_LINE);
    OutputDatabase files[2];
    for (int which = 0; which < 2; ++which)
        if (create_output(files[which], outputs[which]) != 0)
            return stop("Can't open output file\n");

    DiskMarks list;
    list.disks = &disks;
    if (marking_screen(list) == MarkingEnd::ABORT) {
        // Mend: the outputs are written only at the end, so an abort leaves every file as
        // it was.
        return stop("\nAborting, nothing has been written\n");
    }

    console::clear_screen(console::DEST_SCREEN);
    console::put_strings(via_dos(), {"\nWriting..."});
    console::sync_cursor(1);
    CleaveOutput written[2] = {{files[0].stream()}, {files[1].stream()}};
    switch (cleave_records(input.stream, header, disks, list.marks, written)) {
        case CleaveResult::OK:
            break;
        case CleaveResult::READ_ERROR:
            return stop("\nError reading input file\n");
        case CleaveResult::WRITE_ERROR:
            return stop("\nError writing output file\n");
    }
    for (int which = 0; which < 2; ++which) {
        const CleaveOutput& w = written[which];
        if (patch_counts(files[which], header.variant, w.disks, w.subdirs, w.files) != 0) {
            hit_any_key("\nError positioning to patch number of files\n", 0);
            return stop("\nError writing output file\n");
        }
    }
    // Mend: the halves are put in place together, so that the two names never hold halves of
    // different cleaves; the message says what the names hold.
    if (const platform::PairOutcome put = commit_output_pair(files[0], files[1]);
        put.status != platform::REPLACED) {
        return stop("\nError closing output file\n" +
                    (put.as_they_were
                         ? outputs[0] + " and " + outputs[1] + " are as they were\n"
                         : outputs[1] + " is as it was; " + outputs[0] + " holds its new half\n"));
    }

    console::clear_screen(console::DEST_SCREEN);
    console::put_line(DONE_LINE, console::DEST_SCREEN);
    char summary[160];
    std::snprintf(summary, sizeof summary, "%u disks to %s, %u disks to %s",
                  static_cast<unsigned>(written[0].disks), outputs[0].c_str(),
                  static_cast<unsigned>(written[1].disks), outputs[1].c_str());
    return end_run(EXIT_OK, std::string(summary) + DONE_LINE);
}

}  // namespace utilities
