// Indexing a host directory against `find DIR -printf '%s %T@ %p\n'` on the same tree, both
// as whole processes, runs alternating: a folder of 2000 long-named ZIPs (each opened and
// listed, as indexing does) and folders of 4000, 8000 and 16000 small files with long and
// short names (the per-file cost must not grow with the folder). Prints minimum and median
// of each and the ratio of the minima.
//   build/default/host_walk [ROUNDS]
// The program runs itself with "--walk DIR" for one indexing walk of DIR as drive D:.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "config/settings.h"
#include "indexing/directory_walk.h"
#include "platform/drives.h"

namespace {

using Clock = std::chrono::steady_clock;

int run(const std::string& command) { return std::system(command.c_str()); }

// One indexing walk of `dir`; the exit status says whether every file was recorded.
int walk(const std::string& dir, long expected) {
    setenv("DKLDRIVES", ("D=" + dir).c_str(), 1);
    platform::reset_drives();
    config::settings.max_files_setting = 16384;
    config::settings.max_subdirs_setting = 10;
    config::settings.max_disks_setting = 2;
    config::settings.extractor_enabled[config::EXT_ZIP] = 1;
    if (catalog::allocate_catalog() != 0) return 2;
    indexing::dklifl("D:\\", indexing::MODE_INDEX, false);
    if (catalog::catalog.nf == expected) return 0;
    std::fprintf(stderr, "%s: %u records, %ld expected\n", dir.c_str(), catalog::catalog.nf, expected);
    return 1;
}

struct Times {
    std::vector<double> ours, find;
};

double seconds(const std::string& command) {
    const auto start = Clock::now();
    if (run(command) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double minimum(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void measure(const char* what, const std::string& self, const std::string& dir, long records,
             long entries, int rounds) {
    Times t;
    const std::string ours = "'" + self + "' --walk '" + dir + "' " + std::to_string(records);
    const std::string find = "find '" + dir + "' -printf '%s %T@ %p\\n' > /dev/null";
    seconds(ours);  // warm the caches for both
    seconds(find);
    for (int r = 0; r < rounds; ++r) {
        t.ours.push_back(seconds(ours));
        t.find.push_back(seconds(find));
    }
    std::printf("%-22s disklore min %.4f s median %.4f s (%.2f us per entry)   find min %.4f s "
                "median %.4f s   ratio %.2f\n",
                what, minimum(t.ours), median(t.ours), minimum(t.ours) / entries * 1e6,
                minimum(t.find), median(t.find), minimum(t.ours) / minimum(t.find));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--walk") return walk(argv[2], std::atol(argv[3]));
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
    if (rounds < 1) {
        std::fprintf(stderr, "usage: host_walk [ROUNDS]\n");
        return 2;
    }
    char tmpl[] = "/tmp/host_walk_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string self = argv[0];

    // 2000 copies of one real ZIP of one member, under long names.
    const std::string zips = dir + "/zips";
    if (run("mkdir '" + zips + "' && cd '" + dir + "' && echo member > member.txt && zip -q one.zip member.txt && for i in $(seq -w 1 2000); do cp one.zip \"" +
            zips + "/Downloaded archive number $i (final version).zip\"; done") != 0)
        return 1;
    // The archive and its member for each.
    measure("2000 long-named ZIPs", self, zips, 2 * 2000, 2000, rounds);

    for (const int files : {4000, 8000, 16000}) {
        const std::string small = dir + "/small" + std::to_string(files);
        // Half with names DOS could hold, half with long ones that get aliases.
        if (run("mkdir '" + small + "' && cd '" + small + "' && seq -f 'F%05g.TXT' 1 " +
                std::to_string(files / 2) + " | xargs touch && seq -f 'notes from the trip %05g.txt' 1 " +
                std::to_string(files / 2) + " | tr '\\n' '\\0' | xargs -0 touch") != 0)
            return 1;
        measure((std::to_string(files) + " small files").c_str(), self, small, files, files,
                rounds);
    }
    run("rm -rf '" + dir + "'");
    return 0;
}
