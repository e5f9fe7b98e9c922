#include "cataloguer/batch.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "cataloguer/batch_html.h"
#include "cataloguer/read_database.h"
#include "cataloguer/startup.h"
#include "cataloguer/write_database.h"
#include "common/file_spec.h"
#include "common/program_state.h"
#include "common/text.h"
#include "config/program.h"
#include "config/settings.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "indexing/index_disk.h"
#include "output/output.h"
#include "platform/cp437.h"
#include "platform/critical_error.h"
#include "platform/drive_files.h"
#include "platform/drives.h"
#include "platform/process.h"
#include "platform/regular_file.h"
#include "platform/short_names.h"
#include "platform/unattended_terminal.h"
#include "report/file_listing.h"
#include "report/json_lines.h"
#include "report/shell_views.h"
#include "report/volume_listing.h"
#include "select/file_match.h"
#include "setup/program_start.h"

namespace cataloguer {

namespace {

using catalog::catalog;
using config::program;
using config::settings;

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

constexpr const char* USAGE =
    "usage: disklore [configuration [database]]       the interactive cataloguer\n"
    "       disklore --index SOURCE... [--no-limits] [--config FILE] [--database FILE]\n"
    "       disklore --find PATTERN... [--config FILE] [--database FILE]\n"
    "       disklore --export [--separator C] [--quote | --json] [--config FILE]\n"
    "                [--database FILE]\n"
    "       disklore --volumes [--json] [--config FILE] [--database FILE]\n"
    "       disklore --ls|--tree|--du [VOLUME[:\\PATH]...] [--config FILE] [--database FILE]\n"
    "       disklore --html FILE [--config FILE] [--database FILE]\n"
    "       disklore --help\n"
    "\n"
    "  --index    index each SOURCE (a FAT, CD or ImageDisk image, a block device, a host\n"
    "             directory, or a glob of them) as one disk and save the database once at\n"
    "             the end; prints NAME, files, subdirectories and bytes per disk,\n"
    "             tab-separated; the configured size limits hold, a limit reached is an error\n"
    "  --no-limits  with any command: lifts the size limits for this run (the configuration\n"
    "             is not changed), to load a large database or index past them; past 16383\n"
    "             of anything the database is saved as Disklore/Extended\n"
    "  --find     print the files matching the DOS patterns (such as *.TXT) as a listing\n"
    "             to a disk file without headers prints them; status 1 when none matches\n"
    "  --export   print the export record of every file (separator default ',')\n"
    "  --volumes  print the volume listing lines, by volume name\n"
    "  --json     (with --export or --volumes) one JSON object a line instead, UTF-8 texts\n"
    "             and ISO 8601 dates\n"
    "  --ls       list one directory of a disk: files, sizes, dates, comments; the volumes\n"
    "             without a VOLUME (a disk-name pattern such as 'P*'; PATH may end in *.TXT)\n"
    "  --tree     draw the whole subtree, archive members under their archive\n"
    "  --du       print bytes, files and path for each directory of the subtree, then the\n"
    "             total (the volumes without a VOLUME); archive members are not counted\n"
    "  --html     write the catalogue as one self-contained web page with a search box\n"
    "These never use the terminal. The configuration and database default to DISKLORE.CNF\n"
    "and DISKLORE.DIR in the current directory (or as DKLICNF and DKLIDIR say).\n";

struct Arguments {
    std::string command;
    std::vector<std::string> operands;
    std::string config = "*";
    std::string database = "*";
    char separator = ',';
    bool quotes = false;
    bool no_limits = false;
    bool json = false;
};

// 0 with the arguments, else the exit status (usage written to standard error).
int parse(int argc, char** argv, Arguments& a) {
    a.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--config" && has_value) {
            a.config = argv[++i];
        } else if (arg == "--database" && has_value) {
            a.database = argv[++i];
        } else if (arg == "--separator" && has_value && std::string_view(argv[i + 1]).size() == 1 &&
                   a.command == "--export") {
            a.separator = argv[++i][0];
        } else if (arg == "--quote" && a.command == "--export") {
            a.quotes = true;
        } else if (arg == "--no-limits") {
            a.no_limits = true;
        } else if (arg == "--json" && (a.command == "--export" || a.command == "--volumes")) {
            a.json = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "disklore: unknown or incomplete option %s\n%s", argv[i], USAGE);
            return EXIT_USAGE;
        } else {
            a.operands.emplace_back(arg);
        }
    }
    if (a.command == "--html" && a.operands.size() != 1) {
        std::fprintf(stderr, "disklore: --html takes one file name\n%s", USAGE);
        return EXIT_USAGE;
    }
    const bool wants_operands =
        a.command == "--index" || a.command == "--find" || a.command == "--html";
    const bool may_have_operands =
        a.command == "--ls" || a.command == "--tree" || a.command == "--du";
    if (!may_have_operands && wants_operands == a.operands.empty()) {
        std::fprintf(stderr, "disklore: %s %s\n%s", a.command.c_str(),
                     wants_operands ? "needs at least one operand" : "takes no operands", USAGE);
        return EXIT_USAGE;
    }
    return 0;
}

// What the commands showed while one step ran, for the report of a failure.
std::vector<std::string> messages;

// Installed as console::message_sink. Line breaks become blanks so that a message fits into a
// one-line error report, and a message of blanks alone is dropped, so an empty list means that
// nothing was said.
void remember(std::string_view message) {
    std::string m(message);
    for (char& c : m)
        if (c == '\n') c = ' ';
    common::trim_blanks(m);
    if (m.find_first_not_of(' ') != std::string::npos) messages.push_back(m.substr(m.find_first_not_of(' ')));
}

// Whether a step that went on showed any message: the run then ends with status 1.
bool reported = false;
const common::StateReset reset_batch_messages{[] {
    messages.clear();
    reported = false;
}};

// Each message a step showed, on a line of its own after the name of what it concerns. The
// messages hold names from disks: a terminal is sent their glyphs, as it is the data lines.
void report_messages(const std::string& source) {
    const bool to_terminal = platform::error_output_is_terminal();
    for (const std::string& m : messages)
        std::fprintf(stderr, "disklore: %s: %s\n", source.c_str(),
                     (to_terminal ? platform::terminal_glyphs(m) : m).c_str());
    reported = reported || !messages.empty();
    messages.clear();
}

// Whether the catalogue's "Reached limit of ..." is among them.
bool limit_was_reached() {
    return std::ranges::any_of(messages,
                               [](const std::string& m) { return m.starts_with("Reached limit of "); });
}

// Joins the disk error, if there is one, and the remembered messages with "; ", the disk error
// first. It describes one step only if critical_error and messages were cleared before that step,
// as index_sources does for each source.
std::string reason() {
    std::string text;
    // critical_error is 0 for no error and otherwise one more than the index that
    // critical_error_name takes, hence the - 1.
    if (platform::critical_error != 0)
        text = std::string(platform::critical_error_name(platform::critical_error - 1)) +
               " error reading disk";
    for (const std::string& m : messages) text += (text.empty() ? "" : "; ") + m;
    return text.empty() ? "not indexed" : text;
}

// The terminal, the settings and the file names as an interactive start would have them,
// without a screen and without anyone to answer.
int start_unattended(const Arguments& a) {
    static platform::UnattendedTerminal terminal;
    platform::set_terminal(&terminal);
    program.unattended = true;
    console::message_sink = remember;
    console::select_screen_method(-1);
    check_date();
    std::string program_name = "disklore";
    std::string config = a.config;
    std::string database = a.database;
    char* names[] = {program_name.data(), config.data(), database.data()};
    choose_file_names(3, names, platform::current_directory());
    messages.clear();
    setup::read_settings();
    // Without a configuration file of the default name the defaults hold, as a script expects;
    // what else the read showed (a damaged file, a named one that is not there) is reported.
    int status = platform::DOS_OK;
    platform::open_named_file(program.config_name, status);
    if (a.config == "*" && status == platform::DOS_NOT_FOUND) messages.clear();
    report_messages(program.config_name);
    if (a.no_limits) {
        settings.max_files_setting = catalog::CAPACITY_LIMIT;
        settings.max_subdirs_setting = catalog::CAPACITY_LIMIT;
        settings.max_disks_setting = catalog::CAPACITY_LIMIT;
    }
    if (catalog::allocate_catalog() != 0) {
        std::fputs("disklore: not enough memory for the catalogue's size limits\n", stderr);
        return EXIT_FAILED;
    }
    return 0;
}

// Why a named file did not open, from the status of platform::open_named_file.
std::string not_opened(int status) {
    if (platform::is_critical_error(status))
        return std::string(platform::critical_error_name(status)) + " error reading disk";
    return status == platform::DRIVE_ABSENT ? "no such drive" : "cannot be opened";
}

// Loads the database when it exists; 0, or 1 when it is missing (and `required`) or cannot
// be read, which leaves it untouched.
// With `keep`, only the files it passes are loaded (and the archives of kept members), unless
// the file's order needs the whole load.
int load(bool required, const FileKeep* keep = nullptr) {
    const std::string& name = program.database_name;
    int status = platform::DOS_OK;
    std::FILE* in = platform::open_named_file(name, status).release();
    if (status == platform::DOS_NOT_FOUND) {
        if (!required) return 0;
        std::fprintf(stderr, "disklore: %s: no such database\n", name.c_str());
        return EXIT_FAILED;
    }
    messages.clear();
    int loaded = 1;
    if (in && keep) {
        loaded = load_database_keeping(in, name, *keep);
        if (loaded == 2) {
            messages.clear();  // the whole load says it all again
            in = platform::open_named_file(name, status).release();
        }
    }
    if (!keep || loaded == 2) loaded = in ? load_database(in, name) : 1;
    if (loaded != 0) {
        const std::string why = messages.empty() ? not_opened(status) : messages.back();
        std::fprintf(stderr, "disklore: %s: cannot be loaded (%s); nothing was written\n",
                     name.c_str(), why.c_str());
        return EXIT_FAILED;
    }
    report_messages(name);  // loaded, with warnings such as comments cut short
    return 0;
}

// A source operand: itself when it names something, else the paths its pattern matches.
std::vector<std::string> expand(const std::string& operand) {
    // An existing path is tried first, so a file really named "disk[1].img" is not read as a
    // pattern. A plain name that does not exist is returned too, and index_sources then reports it
    // as "not found" and not as "matches nothing".
    if (platform::file_exists(operand) || operand.find_first_of("*?[") == std::string::npos)
        return {operand};
    return platform::glob_paths(operand);
}

// The name a disk without a label takes: the source's file name without its extension.
std::string fallback_name(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is kept.
    // "disks/one.img" gives "one.img" here and "one" below.
    std::string base = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = base.find_last_of('.');
    // Only the last extension goes ("a.b.img" gives "a.b"), and a leading dot is kept, since
    // cutting there would leave an empty name.
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    return base;
}

std::string disk_line(const catalog::DiskRecord& disk, catalog::DiskNumber number) {
    uint64_t bytes = 0;
    for (catalog::FileNumber k = 0; k < catalog.nf; ++k) {
        const catalog::FileRecord& f = catalog.files[k];
        if (f.disk == number && !f.member) bytes += f.size;  // its own files, not members
    }
    std::string name(catalog::volume_of(disk));
    common::trim_blanks(name);
    return name + "\t" + std::to_string(disk.file_count) + "\t" +
           std::to_string(disk.subdir_count) + "\t" + std::to_string(bytes) + "\n";
}

int index_sources(const Arguments& a) {
    if (load(false) != 0) return EXIT_FAILED;
    // As with "Ask Before replacing" off; the comment editor needs someone at the keyboard.
    settings.ask_before_replacing = 0;
    settings.auto_comment = 0;
    const char letter = platform::drive_of(settings.first_index_drive.file_spec);
    const bool progress = platform::error_output_is_terminal();
    const bool to_terminal = platform::stream_is_terminal(stdout);

    std::vector<std::string> sources;
    bool failed = false;
    for (const std::string& operand : a.operands) {
        const std::vector<std::string> paths = expand(operand);
        if (paths.empty()) {
            std::fprintf(stderr, "disklore: %s: matches nothing\n", operand.c_str());
            failed = true;
        }
        sources.insert(sources.end(), paths.begin(), paths.end());
    }
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::string& source = sources[i];
        if (progress)
            std::fprintf(stderr, "\r\033[Kindexing %zu of %zu: %s", i + 1, sources.size(),
                         source.c_str());
        if (!platform::file_exists(source)) {
            std::fprintf(stderr, "%sdisklore: %s: not found\n", progress ? "\r\033[K" : "",
                         source.c_str());
            failed = true;
            continue;
        }
        platform::map_drive(letter, source);
        messages.clear();
        platform::critical_error = 0;
        if (indexing::index_drive_once(fallback_name(source)) != 0) {
            std::fprintf(stderr, "%sdisklore: %s: %s\n", progress ? "\r\033[K" : "",
                         source.c_str(), reason().c_str());
            failed = true;
            continue;
        }
        const catalog::DiskNumber disk = catalog.nv - 1;
        if (progress) std::fputs("\r\033[K", stderr);
        const bool limit_reached = limit_was_reached();
        // Indexed, but what it showed on the way (a limit reached, a damaged archive, a path
        // skipped) is part of the outcome.
        report_messages(source);
        const std::string line = disk_line(catalog.disks[disk], disk);
        std::fputs((to_terminal ? platform::terminal_glyphs(line) : line).c_str(), stdout);
        std::fflush(stdout);
        // A limit reached keeps what fitted, and stops the run: nothing more would fit.
        if (limit_reached) {
            failed = true;
            break;
        }
    }
    if (progress && !sources.empty()) std::fputs("\r\033[K", stderr);
    platform::reset_drives();

    if (catalog.modified) {
        messages.clear();
        write_database();
        if (catalog.modified) {
            std::fprintf(stderr, "disklore: %s: not saved (%s)\n", program.database_name.c_str(),
                         messages.empty() ? "unknown error" : messages.back().c_str());
            return EXIT_FAILED;
        }
        // Saved, but not as asked (the old file not kept as the .BAK file).
        report_messages(program.database_name);
        if (needs_extended())
            std::fprintf(stderr,
                         "disklore: %s: saved as Disklore/Extended, which older programs cannot "
                         "read\n",
                         program.database_name.c_str());
    }
    return failed ? EXIT_FAILED : 0;
}

int find_files(const Arguments& a) {
    common::FileSpecList specs;
    for (const std::string& operand : a.operands) {
        // As typed at the question: the shell's UTF-8 in the code page, upper-cased as names.
        const std::string pattern = platform::long_name_upper(operand);
        const common::FileSpec spec = common::split_file_spec(pattern);
        common::append_spec(specs, common::spec_name(spec), common::spec_ext(spec));
    }
    // Only what the listing can show is kept: a find in a million files need not hold them.
    const selection::SpecMatcher matches(specs);
    const FileKeep keep = [&](const catalog::FileRecord& f) { return matches(f); };
    if (load(true, &keep) != 0) return EXIT_FAILED;
    const int result = report::list_matching_files(stdout, specs, false, ',', false);
    if (result == 2) std::fputs("disklore: error writing the listing\n", stderr);
    return result == 0 ? 0 : EXIT_FAILED;
}

int export_files(const Arguments& a) {
    if (load(true) != 0) return EXIT_FAILED;
    common::FileSpecList all;
    common::append_spec(all, "*", "*");
    const int result = report::list_matching_files(stdout, all, true, a.separator, a.quotes);
    if (result == 2) std::fputs("disklore: error writing the export\n", stderr);
    // Unlike --find, an export that prints no records still succeeds; only a write error counts as
    // failure.
    return result == 2 ? EXIT_FAILED : 0;
}

int list_volumes() {
    if (load(true) != 0) return EXIT_FAILED;
    if (catalog.nv == 0) return 0;
    output::output_to_stream(stdout, false, ',', false);
    bool listed = false;
    const std::vector<selection::Entry> disks = report::disks_in_name_order();
    if (report::print_volumes(report::VOLUMES_ASKED, disks, false, listed) != 0) {
        std::fputs("disklore: error writing the volume listing\n", stderr);
        return EXIT_FAILED;
    }
    // The listing ends its last line where the next would start; a pipe wants it ended.
    std::fputc('\n', stdout);
    return std::fflush(stdout) == 0 ? 0 : EXIT_FAILED;
}

int write_json(std::string_view command) {
    if (load(true) != 0) return EXIT_FAILED;
    const bool files = command == "--export";
    if ((files ? report::write_files_json(stdout) : report::write_volumes_json(stdout)) != 0) {
        std::fputs("disklore: error writing the JSON lines\n", stderr);
        return EXIT_FAILED;
    }
    return 0;
}

std::optional<report::ShellView> shell_view(std::string_view command) {
    if (command == "--ls") return report::ShellView::LIST;
    if (command == "--tree") return report::ShellView::TREE;
    if (command == "--du") return report::ShellView::USAGE;
    return std::nullopt;
}

}  // namespace

bool is_batch_command(int argc, char** argv) {
    // The second character is read only when the first is a dash, so an empty argument is
    // harmless. Unknown words such as --bogus count as batch commands too, and run_batch answers
    // them with the usage.
    return argc > 1 && argv[1][0] == '-' && argv[1][1] == '-';
}

int run_batch(int argc, char** argv) {
    const std::string_view command = argv[1];
    if (command == "--help") {
        std::fputs(USAGE, stdout);
        return 0;
    }
    const std::optional<report::ShellView> view = shell_view(command);
    if (command != "--index" && command != "--find" && command != "--export" &&
        command != "--volumes" && command != "--html" && !view) {
        std::fprintf(stderr, "disklore: unknown command %s\n%s", argv[1], USAGE);
        return EXIT_USAGE;
    }
    Arguments a;
    if (int status = parse(argc, argv, a); status != 0) return status;
    reported = false;
    if (start_unattended(a) != 0) return EXIT_FAILED;
    int status;
    if (command == "--index")
        status = index_sources(a);
    else if (command == "--find")
        status = find_files(a);
    else if (a.json)
        status = write_json(command);
    else if (command == "--html")
        status = load(true) != 0 ? EXIT_FAILED : write_html_page(a.operands[0]);
    else if (command == "--export")
        status = export_files(a);
    else if (view)
        status = load(true) != 0 ? EXIT_FAILED
                                 : report::print_shell_view(*view, a.operands,
                                                            platform::output_is_terminal(), stdout,
                                                            stderr);
    else
        status = list_volumes();
    return reported ? EXIT_FAILED : status;
}

}  // namespace cataloguer
