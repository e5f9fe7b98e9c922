/*
 * Merges two input databases into a third, taking names and categories from the command line where
 * given and asking for the rest. run_dkmerge opens and checks both inputs before it settles the
 * output name, so a bad input ends the run before any output is created. The merge then goes in
 * two passes, header and disks first, subdirectories and files second, with the duplicate volume
 * report between them. The output is flushed and then committed, and a failure at any of these
 * steps ends the run through stop_run.
 */
#include "utilities/merge/dkmerge.h"

#include <optional>
#include <string>

#include "common/file_names.h"
#include "common/text.h"
#include "config/program.h"
#include "config/settings.h"
#include "console/line_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "output/output.h"
#include "platform/dos.h"
#include "platform/host_path.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "select/file_picker.h"
#include "setup/program_start.h"
#include "utilities/merge/merge_records.h"
#include "utilities/output_database.h"
#include "utilities/utility_run.h"

namespace utilities {

namespace {

using config::program;
using console::hit_any_key;

void show_banner() {
    show_title("DISKLORE database merging utility version 5.33 - Sept. 4, 1994\n");
}

// Edits `name` after the prompt until it is not empty; false on Esc.
bool edit_name(std::string_view prompt, std::string_view empty_message, std::string& name) {
    for (;;) {
        console::put_strings(via_dos(), {prompt, "\n"});
        // The name is edited in place, so the caller's default, or what was typed last, is what
        // the user starts from.
        console::edit_line(console::FILE_NAME_CAPACITY, console::FILE_NAME_WIDTH, -1, 0, name,
                           console::EDIT_MACROS | console::EDIT_UPPER | console::EDIT_SWALLOW);
        // Esc is tested before the empty check, so leaving with an empty field does not bring up
        // the message.
        if (console::edit_escaped) return false;
        common::trim_blanks(name);
        if (!name.empty()) return true;
        hit_any_key(empty_message, console::HIT_NO_BEEP);
    }
}

// Opens an input and shows its counts; 1 after the message that ends the run.
int open_one(InputDatabase& input, const std::string& name, int& status) {
    // Status is set just before each return of 1 in the cases below, and left alone on success.
    switch (open_input(input, name)) {
        case Opened::OK:
            console::put_line(name + ": " + count_line(input.header), console::DEST_SCREEN);
            return 0;
        case Opened::CANNOT_OPEN:
            status = stop_run("Can't open file " + name);
            return 1;
        case Opened::NOT_DATABASE:
            status = stop_run(name + " is not a DISKLORE database!");
            return 1;
        case Opened::RELEASE_1:
            // The explanation is shown without waiting, and stop_run then ends the run with the
            // short reason.
            hit_any_key(name +
                            " is a release 1 database.  It must be loaded and resaved by\n"
                            "DISKLORE version 2.0 or later to convert it to a form which this\n"
                            "routine can handle.",
                        console::HIT_NO_WAIT);
            status = stop_run("Bad version");
            return 1;
        case Opened::DAMAGED:
            status = stop_run("Error reading input file " + name);
            return 1;
    }
    return 1;
}

// A category from the command line: "-" is the empty text, anything else is cut to the
// configured length.
std::optional<std::string> category_argument(std::string_view arg) {
    // An argument always yields a value, even if empty, so it differs from the no-value result
    // ask_category can return.
    if (arg == "-") return std::string();
    return std::string(arg.substr(0, config::settings.longest_category));
}

std::optional<std::string> ask_category(std::string_view prompt) {
    console::put_strings(via_dos(), {prompt, "\n"});
    std::optional<std::string> typed =
        console::getname(config::settings.longest_category, false, "");
    console::new_line(console::DEST_SCREEN);
    return typed;
}

}  // namespace

int run_dkmerge(int argc, char** argv) {
    setup::start_program({show_banner, selection::selwin});
    const std::string cwd = setup::default_file_names(platform::current_directory());
    const std::string dklidir = platform::get_env("DKLIDIR").value_or("");
    const std::string input_default =
        common::merge_file_name(common::merge_file_name(dklidir, ".DIR"), cwd);
    // The first two are the inputs and the third is the output; error messages and the same-file
    // test below rely on that order.
    std::string names[3] = {
        input_default, input_default,
        common::merge_file_name(common::merge_file_name("MERGED.DIR", dklidir), cwd)};
    const NameArgument positions[] = {{&program.config_name, "DISKLORE.CNF"},
                                      {&names[0], ".DIR"},
                                      {&names[1], ".DIR"},
                                      {&names[2], "MERGED.DIR"}};
    // Arguments are taken before the settings are read, because the first one can name the
    // configuration file. The settings in turn must be read before the categories, whose length
    // limit comes from them.
    const Arguments arguments = take_arguments(argc, argv, positions, 6);
    setup::read_settings();
    report_extra_argument(arguments);
    // The positions are 1 configuration file, 2 and 3 inputs, 4 output, 5 and 6 categories; each
    // later test on this count follows that numbering.
    const int given = arguments.given;

    static constexpr const char* PROMPTS[] = {"\nEnter/edit name of first input database:",
                                              "\nEnter/edit name of second input database:"};
    InputDatabase inputs[2];
    // Holds a failure code from the start, so a return through open_one's final fallback still
    // reports failure.
    int status = EXIT_FAILED;
    for (int which = 0; which < 2; ++which) {
        // With two arguments given, the first input (2 < 2 is false) is taken as named and the
        // second (2 < 3) is asked for.
        if (given < which + 2 && !edit_name(PROMPTS[which], "Need a file name!", names[which]))
            return end_run(EXIT_FAILED, DONE);
        if (open_one(inputs[which], names[which], status)) return status;
    }

    const dbfile::Variant variant = merged_variant(inputs[0].header, inputs[1].header);
    // Asks only when the merge needs the extended form although neither input has it; if one input
    // is already extended, the run goes on without the question.
    if (variant == dbfile::Variant::EXTENDED &&
        inputs[0].header.variant == dbfile::Variant::STANDARD &&
        inputs[1].header.variant == dbfile::Variant::STANDARD) {
        if (!extended_output_accepted()) return end_run(EXIT_FAILED, DONE);
    }

    std::vector<VolumeName> volume_names;
    // The first count is widened before the addition, so the sum and the product are worked out in
    // 64 bits.
    const uint64_t table_bytes =
        (uint64_t{inputs[0].header.disks} + inputs[1].header.disks) * sizeof(VolumeName);
    // A table that does not fit costs only the duplicate check; the merge itself goes ahead.
    const bool check_names = table_bytes <= static_cast<uint64_t>(platform::free_memory());
    if (check_names)
        volume_names.reserve(inputs[0].header.disks + std::size_t{inputs[1].header.disks});
    else
        hit_any_key("Warning, not enough memory to do check for duplicate volume names",
                    console::HIT_NO_WAIT);

    // A name from the command line is tried once without a prompt.
    bool ask_output = given < 4;
    for (;;) {
        if (ask_output && !edit_name("\nEnter/edit name for merged database:",
                                     "Need an output file name", names[2]))
            return end_run(EXIT_FAILED, DONE);
        // Set before the same-file test, so a rejected command-line name leads to a prompt and not
        // to the same name being tried again without end.
        ask_output = true;
        // Mend: the output written over an input would destroy that input as it is read.
        if (platform::same_file(names[2], names[0]) || platform::same_file(names[2], names[1])) {
            hit_any_key(names[2] + " is an input database; the output needs a name of its own",
                        console::HIT_NO_BEEP);
            continue;
        }
        // Asked only once the name is known not to be an input. A nonzero answer ends the run and
        // does not ask for another name.
        if (output::ask_overwrite(names[2]) != 0) return end_run(EXIT_FAILED, DONE);
        break;
    }
    OutputDatabase output;
    if (create_output(output, names[2]) != 0) return stop_run("Can't open output file " + names[2]);

    MergeInput merge[2];
    for (int which = 0; which < 2; ++which) {
        merge[which].stream = inputs[which].stream;
        merge[which].header = inputs[which].header;
    }
    // The two categories are tested separately: with five arguments the first comes from argv[5]
    // and the second is still asked for.
    if (given < 5) {
        console::put_strings(
            via_dos(), {"\nYou may specify common categories to be assigned to all files from\n"
                        "each database, or just hit return if you do not want to do this.\n"
                        "In any case, existing categories will not be overwritten\n"});
        merge[0].category = ask_category("Enter common category for files from first database:");
    } else {
        merge[0].category = category_argument(argv[5]);
    }
    if (given < 6)
        merge[1].category = ask_category("Enter common category for files from second database:");
    else
        merge[1].category = category_argument(argv[6]);

    // Call this only with a result other than OK: whatever is neither a write error nor
    // READ_ERROR_FIRST is blamed on the second input.
    auto failed = [&](MergeResult r) -> int {
        if (r == MergeResult::WRITE_ERROR) return stop_run("Error writing output file");
        return stop_run("Error reading input file " +
                    names[r == MergeResult::READ_ERROR_FIRST ? 0 : 1]);
    };
    // Passing null turns off the collecting of volume names, matching the memory decision made
    // above.
    MergeResult r = merge_header_and_disks(merge, variant, output.stream(),
                                           check_names ? &volume_names : nullptr);
    if (r != MergeResult::OK) return failed(r);
    if (check_names) {
        bool overflowed = false;
        // Needs the names gathered while the disks were merged, so it cannot come earlier.
        // Duplicates are reported one by one, but they do not stop the merge.
        const std::vector<std::string> duplicates = duplicate_volumes(volume_names, overflowed);
        if (overflowed) hit_any_key("hugesort failure", 0);
        // Taken by value, as the list is const and the name is trimmed in place.
        for (std::string name : duplicates) {
            common::trim_blanks(name);
            hit_any_key("Error: duplicate volume name " + name, 0);
        }
    }
    // Continues on the same stream with the same inputs and variant, so it must follow a
    // successful first pass.
    r = merge_subdirs_and_files(merge, variant, output.stream());
    if (r != MergeResult::OK) return failed(r);
    // The last bytes reach the file only here: their failure is a write error.
    if (flush_output(output) != 0) return failed(MergeResult::WRITE_ERROR);
    // Comes after the flush has succeeded, so success is reported only when both steps have
    // worked.
    if (commit_output(output) != 0) return stop_run("Error closing output file");
    console::put_line(DONE, console::DEST_SCREEN);
    return end_run(EXIT_OK, "Merged into " + names[2] + "\n" + DONE);
}

}  // namespace utilities
