// Listing a ZIP of 16000 members: our reader (through the drive layer, as indexing reads it)
// against `unzip -Z1` on the same file, in one run. Prints both times and their ratio.
//   build/default/zip_listing [MEMBERS] [ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "catalog/catalog.h"
#include "config/settings.h"
#include "console/screen.h"
#include "extract/zip.h"
#include "platform/drives.h"

namespace {

using Clock = std::chrono::steady_clock;

int run(const std::string& command) { return std::system(command.c_str()); }

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    int members = argc > 1 ? std::atoi(argv[1]) : 16000;
    int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
    if (members < 1 || members > 16380 || rounds < 1) {
        std::fprintf(stderr, "usage: zip_listing [MEMBERS 1-16380] [ROUNDS]\n");
        return 2;
    }
    char tmpl[] = "/tmp/zip_listing_XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string zip = dir + "/BIG.ZIP";
    // Members named like DOS files, stored empty: the listing, not the data, is measured.
    std::string make = "cd '" + dir + "' && mkdir m && cd m && seq -f 'F%05g.TXT' 1 " +
                       std::to_string(members) +
                       " | xargs touch && zip -q -0 -r ../BIG.ZIP . && cd .. && rm -rf m";
    if (run(make) != 0) return 1;

    setenv("DKLDRIVES", ("D=" + dir).c_str(), 1);
    platform::reset_drives();
    config::settings.max_files_setting = 16384;
    config::settings.max_subdirs_setting = 10;
    config::settings.max_disks_setting = 10;
    catalog::allocate_catalog();

    auto ours = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        catalog::catalog.nf = 0;
        catalog::FileRecord& f = catalog::catalog.files[0];
        f = catalog::FileRecord{};
        std::memcpy(f.name, "BIG", 3);
        std::memcpy(f.ext, "ZIP", 3);
        f.size = 1;
        catalog::count_file();
        extract::zipadd("D:\\*.*", "BIG.ZIP", 1);
    }
    double our_time = seconds_since(ours);
    int listed = catalog::catalog.nf - 1;

    auto peer = Clock::now();
    for (int r = 0; r < rounds; ++r) run("unzip -Z1 '" + zip + "' > /dev/null");
    double peer_time = seconds_since(peer);

    run("rm -rf '" + dir + "'");
    std::printf("members listed: %d of %d\n", listed, members);
    std::printf("disklore zipadd: %.4f s per listing\n", our_time / rounds);
    std::printf("unzip -Z1:       %.4f s per listing\n", peer_time / rounds);
    std::printf("ratio (ours / unzip): %.2f\n", our_time / peer_time);
    return listed == members ? 0 : 1;
}
