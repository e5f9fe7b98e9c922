// The indexing walk of one drive as a whole process: a catalog allocated at its full size,
// then every directory of the drive read, every file recorded and offered to its reader
// (archives listed, image headers read), as "Start Indexing" does. The drive is a host
// directory, a disk or CD image or a device. With a second argument the catalog is then saved there
// as a database file. Prints the number of records made.
//   build/default/walk_drive SOURCE [DATABASE]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "headless_console.h"
#include "catalog/catalog.h"
#include "cataloguer/write_database.h"
#include "indexing/directory_walk.h"
#include "platform/critical_error.h"
#include "platform/drives.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: walk_drive SOURCE [DATABASE]\n");
        return 2;
    }
    bench::NullTerminal terminal;
    bench::start_headless_console(terminal);
    setenv("DKLDRIVES", (std::string("A=") + argv[1]).c_str(), 1);
    platform::reset_drives();
    if (!bench::allocate_full_catalog()) return 1;

    catalog::Catalog& c = catalog::catalog;
    catalog::set_volume(c.disks[c.nv], "BENCH");
    indexing::walk.current_subdir = 0;
    {
        const platform::CriticalErrorTrap trap;
        indexing::dklifl("A:\\", indexing::MODE_INDEX, false);
    }
    c.nv = 1;
    std::printf("%u records\n", static_cast<unsigned>(c.nf));
    if (argc == 3) {
        std::FILE* out = std::fopen(argv[2], "wb");
        if (!out || cataloguer::write_catalog(out) != 0 || std::fclose(out) != 0) return 1;
    }
    return 0;
}
