// Loading a database file into a catalog of full size and saving it again, as one process:
// what start-up and "Write database to disk" do with the file. The peer is cp.
//   build/default/load_save DATABASE COPY
#include <cstdio>
#include <string>

#include "catalog/catalog.h"
#include "cataloguer/write_database.h"
#include "headless_console.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: load_save DATABASE COPY\n");
        return 2;
    }
    bench::NullTerminal terminal;
    bench::start_headless_console(terminal);
    if (!bench::allocate_full_catalog()) return 1;
    if (!bench::load_database_file(argv[1])) return 1;
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out || cataloguer::write_catalog(out) != 0 || std::fclose(out) != 0) return 1;
    return 0;
}
