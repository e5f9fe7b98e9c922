// Any bytes as the arguments of a command-line run of disklore, one a line, after the program
// name, run in a scratch directory that holds a small tree ("disk") and a database of it
// ("CAT.DIR"), both made afresh for every run (the fuzzer's own directory is current between
// runs). Arguments that could name files outside the
// scratch directory (a separator, "..", "~") are not run. Every run ends with status 0, 1 or
// 2 without waiting for a terminal, and leaves CAT.DIR a database that reads.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cataloguer/batch.h"
#include "common/program_state.h"
#include "dbfile/database_codec.h"
#include "support/target_support.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t MOST_ARGUMENTS = 12;

std::string database_bytes;  // CAT.DIR as the first run made it
int home = -1;               // the directory the fuzzer runs in, whose relative paths it keeps
int scratch = -1;

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    check(out.good());
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The scratch directory's contents, as every run starts with them.
void fresh_tree() {
    for (const fs::directory_entry& e : fs::directory_iterator(fs::current_path()))
        fs::remove_all(e.path());
    fs::create_directories("disk/SUB");
    write_file("disk/README.TXT", "read me\n");
    write_file("disk/SUB/MAIN.C", "int main;\n");
    write_file("disk/DESCRIPT.ION", "README.TXT the read-me\n");
    if (!database_bytes.empty()) write_file("CAT.DIR", database_bytes);
}

int run(std::vector<std::string> args) {
    args.insert(args.begin(), "disklore");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    common::reset_program_state();
    if (!cataloguer::is_batch_command(static_cast<int>(args.size()), argv.data())) return 0;
    return cataloguer::run_batch(static_cast<int>(args.size()), argv.data());
}

void prepare() {
    char name[] = "/tmp/batch-fuzz-XXXXXX";
    check(mkdtemp(name) != nullptr);
    home = open(".", O_RDONLY | O_DIRECTORY);
    scratch = open(name, O_RDONLY | O_DIRECTORY);
    check(home >= 0 && scratch >= 0);
    // The scratch directory goes when the run ends.
    static const fs::path scratch_path = name;
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(scratch_path, ignored);
    });
    check(fchdir(scratch) == 0);
    unsetenv("DKLDRIVES");
    unsetenv("DKLICNF");
    unsetenv("DKLIDIR");
    // What the runs print is not looked at (scripts/fuzz.sh closes their standard error too).
    check(std::freopen("/dev/null", "w", stdout) != nullptr);
    fresh_tree();
    check(run({"--index", "disk", "--database", "CAT.DIR"}) == 0);
    database_bytes = read_file("CAT.DIR");
    check(!database_bytes.empty());
    check(fchdir(home) == 0);
}

bool stays_inside(const std::string& arg) {
    return arg.find_first_of("/\\") == std::string::npos && arg.find("..") == std::string::npos &&
           arg.find('~') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool ready = (prepare(), true);
    (void)ready;
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n') {
            if (args.size() == MOST_ARGUMENTS) return 0;
            args.emplace_back();
        } else if (c == '\0') {
            return 0;  // no argument holds a NUL
        } else {
            args.back() += c;
        }
    }
    for (const std::string& a : args)
        if (!stays_inside(a)) return 0;
    check(fchdir(scratch) == 0);
    fresh_tree();
    const int status = run(args);
    check(status == 0 || status == 1 || status == 2);
    std::FILE* db = std::fopen("CAT.DIR", "rb");
    check(db != nullptr);
    dbfile::Header header;
    check(dbfile::read_header(db, header) == 0);
    std::fclose(db);
    check(fchdir(home) == 0);
    return 0;
}
