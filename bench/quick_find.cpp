// A quick find over a database: the file is loaded, then the file-spec test of a selection
// runs over every file ROUNDS times. Prints the matches and the time of one query in
// microseconds, measured inside the process, after the load. With one round the whole
// process is what a user waits for (start, load, one query).
//   build/default/quick_find DATABASE NAME EXT [ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "catalog/catalog.h"
#include "catalog/selection_list.h"
#include "common/file_spec.h"
#include "headless_console.h"
#include "select/file_match.h"

int main(int argc, char** argv) {
    const int rounds = argc == 5 ? std::atoi(argv[4]) : 1;
    if (argc < 4 || argc > 5 || rounds < 1) {
        std::fprintf(stderr, "usage: quick_find DATABASE NAME EXT [ROUNDS]\n");
        return 2;
    }
    bench::NullTerminal terminal;
    bench::start_headless_console(terminal);
    if (!bench::allocate_full_catalog()) return 1;
    if (!bench::load_database_file(argv[1])) return 1;
    const catalog::FileNumber files = catalog::catalog.nf;

    selection::criteria = selection::SelectionCriteria{};
    selection::criteria.options = {1};
    common::append_spec(selection::criteria.file_specs[0], argv[2], argv[3]);
    int matched = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        matched = 0;
        for (catalog::FileNumber f = 0; f < files; ++f)
            if (selection::file_passes(f)) selection::selection.entries[matched++] = f;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d of %u files match; %.3f us per query\n", matched, files,
                seconds / rounds * 1e6);
    return 0;
}
