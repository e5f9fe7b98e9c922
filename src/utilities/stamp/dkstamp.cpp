/*
 * Runs the stamping from the first question to the closing message: opens an input, settles an
 * output name, has add_id_entries copy the records with the new entries, then corrects the file
 * count in the output's header. The copy is made first in the input's own layout, and again in the
 * extended one when a standard result would not fit. The output takes its name only at
 * commit_output, so an earlier failure leaves an existing file of that name as it was.
 */
#include "utilities/stamp/dkstamp.h"

#include <string>

#include "common/file_names.h"
#include "config/program.h"
#include "console/line_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "output/output.h"
#include "platform/host_path.h"
#include "platform/process.h"
#include "select/file_picker.h"
#include "setup/program_start.h"
#include "utilities/output_database.h"
#include "utilities/stamp/id_entries.h"
#include "utilities/utility_run.h"

namespace utilities {

namespace {

using config::program;
using console::hit_any_key;

void show_banner() {
    show_title("DKSTAMP - DISKLORE database modification utility version 5.33 - Sept. 4, 1994\n");
}

// Asks for the input until one opens (unless `ask` is false the first time). 1 when the run
// ends here (Esc, or an input that is no database).
int choose_input(InputDatabase& input, std::string& name, bool ask, int& status) {
    for (;;) {
        if (ask) {
            console::ask_database_file_name(0, name);
            if (console::edit_escaped) {
                status = end_run(EXIT_FAILED, DONE);
                return 1;
            }
        }
        // Only the first pass may take the name unasked; if it does not open, the user has to be
        // asked, or the loop would try the same name forever.
        ask = true;
        switch (open_input(input, name)) {
            case Opened::OK:
                return 0;
            case Opened::CANNOT_OPEN:
                hit_any_key("Can't open file " + name + "\n", console::HIT_NO_WAIT);
                continue;
            case Opened::NOT_DATABASE:
                status = stop_run("Not a DISKLORE database!");
                return 1;
            case Opened::RELEASE_1:
                hit_any_key(
                    "This is a release 1 database.  It must be loaded and resaved by\n"
                    "any DISKLORE 2.xx or 3.xx version to convert it to a form which this\n"
                    "routine can handle.\n",
                    console::HIT_NO_WAIT);
                status = stop_run("Bad version");
                return 1;
            case Opened::DAMAGED:
                status = stop_run("Error reading input file");
                return 1;
        }
    }
}

// Asks for the output until a usable name is given; 1 on Esc.
int choose_output_name(const std::string& input, std::string& name) {
    for (;;) {
        console::ask_database_file_name(1, name);
        if (console::edit_escaped) return 1;
        // Mend: writing the copy over its own input would destroy the input as it is read.
        if (platform::same_file(name, input)) {
            hit_any_key(name + " is the input database; the output needs a name of its own",
                        console::HIT_NO_BEEP);
            continue;
        }
        // A nonzero result goes round to ask for another name, so the same_file test is made again
        // on whatever is typed next.
        if (output::ask_overwrite(name) == 0) return 0;
    }
}

}  // namespace

int run_dkstamp(int argc, char** argv) {
    setup::start_program({show_banner, selection::selwin});
    setup::default_file_names(platform::current_directory());
    // A copy, so that a name given or typed for the input leaves program.database_name as it was.
    std::string input_name = program.database_name;
    const NameArgument names[] = {{&program.config_name, "DISKLORE.CNF"},
                                  {&input_name, "DISKLORE.DIR"}};
    const Arguments arguments = take_arguments(argc, argv, names, 2);
    // Read after the arguments, because the first of them may replace config_name, which says
    // where the settings are.
    setup::read_settings();
    report_extra_argument(arguments);
    const int given = arguments.given;

    InputDatabase input;
    int status = EXIT_FAILED;
    if (choose_input(input, input_name, given < 2, status)) return status;
    const dbfile::Header& header = input.header;
    console::put_line(count_line(header), console::DEST_SCREEN);

    // The name offered lies beside the input: B:\T.DIR gives B:\ID-ADDED.DIR.
    std::string output_name = common::merge_file_name("ID-ADDED", input_name);
    if (choose_output_name(input_name, output_name)) return end_run(EXIT_FAILED, DONE);
    OutputDatabase output;
    if (create_output(output, output_name) != 0)
        return stop_run("Can't open output file " + output_name + "\n");
    console::put_strings(via_dos(), {"\nWriting to ", output_name, "..."});
    console::sync_cursor(1);

    // Where the records begin: a copy that outgrows the standard layout is made again.
    const long records_at = std::ftell(input.stream);
    dbfile::Variant written = header.variant;
    StampOutcome outcome = add_id_entries(input.stream, header, output.stream(), written);
    // Added in 64 bits so that the sum cannot wrap before the limit test. 16381 files and two new
    // entries give 16383 and stay standard; 16382 and two give 16384, which calls for the extended
    // layout.
    const uint64_t files = uint64_t{header.files} + outcome.inserted;
    // Mend: the standard layout's 16-bit numbers would wrap; the copy is extended instead, as
    // dkmerge extends a merge that outgrows it.
    if (outcome.result == StampResult::OK && written == dbfile::Variant::STANDARD &&
        outcome.inserted > 0 && files >= STANDARD_FILE_LIMIT) {
        if (!extended_output_accepted()) return end_run(EXIT_FAILED, DONE);
        written = dbfile::Variant::EXTENDED;
        // The first pass has read the input to its end, so the second has to go back to the first
        // record after the header. A failed ftell matters only here, which is why it is tested
        // this late.
        if (records_at < 0 || std::fseek(input.stream, records_at, SEEK_SET) != 0)
            return stop_run("Error reading input file");
        // Starts the output afresh, so that nothing of the standard copy remains in the extended
        // one.
        if (create_output(output, output_name) != 0)
            return stop_run("Can't open output file " + output_name + "\n");
        outcome = add_id_entries(input.stream, header, output.stream(), written);
    }
    if (outcome.result == StampResult::READ_ERROR) return stop_run("Error reading input file");
    // The last bytes of the body reach the file only here.
    if (outcome.result == StampResult::WRITE_ERROR || flush_output(output) != 0)
        return stop_run("Error writing output file");
    char made[48] = "";
    if (outcome.inserted > 0) {
        std::snprintf(made, sizeof made, "\n%u .ID entries made",
                      static_cast<unsigned>(outcome.inserted));
        console::put_line(made, console::DEST_SCREEN);
        // The header was written before the number of insertions was known and still holds the
        // input's count; with nothing inserted that count is already right and no patch is made.
        if (patch_counts(output, written, header.disks, header.subdirs,
                         static_cast<uint32_t>(files)) != 0)
            return stop_run("Error positioning to patch number of files");
    }
    if (commit_output(output) != 0) return stop_run("Error closing output file");
    console::put_line(DONE, console::DEST_SCREEN);
    // With nothing inserted, made is empty and no count is reported before the end line.
    return end_run(EXIT_OK, std::string(made) + "\n" + DONE);
}

}  // namespace utilities
