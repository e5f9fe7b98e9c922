// Loading a database file into a catalog of full size and saving it again, as one process:
// what start-up and "Write database to disk" do with the file. The peer is cp. With
// --no-limits the catalog has the largest limits, for an extended database.
//   build/default/load_save DATABASE COPY [--no-limits]
#include <cstdio>
#include <string>
#include <string_view>

#include "catalog/catalog.h"
#include "cataloguer/write_database.h"
#include "headless_console.h"

int main(int argc, char** argv) {
    const bool no_limits = argc == 4 && std::string_view(argv[3]) == "--no-limits";
    if (argc != 3 && !no_limits) {
        std::fprintf(stderr, "usage: load_save DATABASE COPY [--no-limits]\n");
        return 2;
    }
    bench::NullTerminal terminal;
    bench::start_headless_console(terminal);
    if (!bench::allocate_full_catalog(no_limits ? catalog::CAPACITY_LIMIT
                                                : catalog::STANDARD_LIMIT))
        return 1;
    if (!bench::load_database_file(argv[1])) return 1;
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out || cataloguer::write_catalog(out) != 0 || std::fclose(out) != 0) return 1;
    return 0;
}
