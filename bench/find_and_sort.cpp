// A quick find and a sort over a full catalog of 16384 files: the file tests of a selection
// run over every file for several name patterns, and a sort of every entry on the keys disk
// name, subdirectory, name, extension. The same records, written as tab-separated lines, go
// through `grep -c` and `sort` in the same run as the peer. Prints times and their ratios.
//   build/default/find_and_sort [ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "config/settings.h"
#include "select/file_match.h"
#include "catalog/selection_list.h"
#include "select/sorting.h"
#include "common/file_spec.h"

namespace {

using Clock = std::chrono::steady_clock;

// Must stay below 65536, because the loops in main count files with a uint16_t and records are
// selected by that index. As a multiple of DISKS it also gives each disk the same share, 256
// files.
constexpr int FILES = 16384;
constexpr int DISKS = 64;
constexpr int SUBDIRS_PER_DISK = 8;

int run(const std::string& command) {
    return std::system(command.c_str());
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const char* const EXTENSIONS[] = {"TXT", "DOC", "ZIP", "EXE", "COM", "BAS", "C", "H"};

// Deterministic, varied names: the sort and the patterns see realistic spread.
void build_catalog(FILE* tsv) {
    catalog::Catalog& c = catalog::catalog;
    for (int d = 0; d < DISKS; ++d) {
        // 37 and 64 share no factor, so each number from 0 to 63 comes up once but out of order
        // (0, 37, 10, 47, ...), which leaves the sort real work on the disk name.
        catalog::set_volume(c.disks[d], "DISK" + std::to_string((d * 37) % DISKS));
        c.disks[d].total_bytes = 1457664;
    }
    c.nv = DISKS;
    c.subdirs[0] = {0, "Root"};
    // Entry 0 is the root, so directories start at 1 and the disk comes from s - 1: entries 1 to 8
    // belong to disk 0, 9 to 16 to disk 1. Only 97 different names exist, so they recur across
    // disks but not within one.
    for (int s = 1; s <= DISKS * SUBDIRS_PER_DISK; ++s)
        c.subdirs[s] = {static_cast<uint16_t>((s - 1) / SUBDIRS_PER_DISK),
                        "\\DIR" + std::to_string((s * 13) % 97)};
    c.ns = DISKS * SUBDIRS_PER_DISK + 1;
    unsigned seed = 12345;
    for (int f = 0; f < FILES; ++f) {
        // Unsigned arithmetic wraps, and the fixed start value gives the same catalog on every
        // run.
        seed = seed * 1103515245u + 12345u;
        catalog::FileRecord& r = c.files[f];
        r = catalog::FileRecord{};
        // Multiplying before dividing keeps the fraction: file 255 is on disk 0, file 256 on disk
        // 1.
        const int disk = f * DISKS / FILES;
        std::snprintf(r.name, sizeof r.name, "%c%c%05u", 'A' + (seed >> 8) % 26,
                      'A' + (seed >> 13) % 26, (seed >> 16) % 100000);
        std::snprintf(r.ext, sizeof r.ext, "%s", EXTENSIONS[(seed >> 4) % 8]);
        r.disk = static_cast<uint16_t>(disk);
        // Picks one of the eight directories of the file's own disk: for disk 2 the range is 17 to
        // 24, the entries given to disk 2 above.
        r.parent =
            static_cast<uint16_t>(1 + disk * SUBDIRS_PER_DISK + (seed >> 20) % SUBDIRS_PER_DISK);
        r.size = (seed >> 6) % 500000;
        // The column order name, extension, volume, path is relied on by the grep patterns and by
        // the -k options of the peer sort.
        std::fprintf(tsv, "%s\t%s\t%s\t%s\n", r.name, r.ext,
                     catalog::volume_of(c.disks[disk]).data(), c.subdirs[r.parent].path->c_str());
    }
    c.nf = FILES;
}

struct Pattern {
    const char* name;
    const char* ext;
    const char* grep;  // the same test as an extended regular expression over a line
};

// Each expression must select the same files as its name and extension. [^\t]* cannot cross a tab,
// so a test on the name never runs into the next column.
const Pattern PATTERNS[] = {
    {"*", "TXT", "^[^\t]*\tTXT\t"},
    {"AB*", "*", "^AB"},
    {"??1*", "DOC", "^..1[^\t]*\tDOC\t"},
    {"*", "*", "^"},
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    if (rounds < 1) {
        std::fprintf(stderr, "usage: find_and_sort [ROUNDS]\n");
        return 2;
    }
    config::settings.max_files_setting = FILES;
    // One more than the directories on the disks, for the root entry.
    config::settings.max_subdirs_setting = DISKS * SUBDIRS_PER_DISK + 1;
    config::settings.max_disks_setting = DISKS;
    if (catalog::allocate_catalog() != 0) return 1;
    // A writable array, since mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/find_and_sort_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string tsv_name = dir + "/files.tsv";
    FILE* tsv = std::fopen(tsv_name.c_str(), "w");
    if (!tsv) return 1;
    build_catalog(tsv);
    // Closing flushes the buffered lines before grep and sort read the file.
    std::fclose(tsv);

    using selection::criteria;
    std::printf("quick find over %d files:\n", FILES);
    for (const Pattern& p : PATTERNS) {
        // Starts from empty criteria, so the spec of the previous pattern does not stay in the
        // selection.
        criteria = selection::SelectionCriteria{};
        criteria.options = {1};
        common::append_spec(criteria.file_specs[0], p.name, p.ext);
        int matched = 0;
        const auto ours = Clock::now();
        for (int r = 0; r < rounds; ++r) {
            matched = 0;
            for (uint16_t f = 0; f < FILES; ++f)
                if (selection::file_passes(f)) selection::selection.entries[matched++] = f;
        }
        const double our_time = seconds_since(ours) / rounds;
        // The peer time includes starting a shell and grep in each round.
        const auto peer = Clock::now();
        for (int r = 0; r < rounds; ++r)
            run("grep -c -E '" + std::string(p.grep) + "' '" + tsv_name + "' > /dev/null");
        const double peer_time = seconds_since(peer) / rounds;
        std::printf("  %-8s.%-3s %5d matches  disklore %.6f s  grep -c %.6f s  ratio %.2f\n",
                    p.name, p.ext, matched, our_time, peer_time, our_time / peer_time);
    }

    selection::sort_keys = selection::SortKeys{};
    for (uint8_t key : {selection::KEY_DISK_NAME, selection::KEY_SUBDIR, selection::KEY_NAME,
                        selection::KEY_EXT}) {
        selection::sort_keys.key[selection::sort_keys.count] = key;
        selection::sort_keys.direction[selection::sort_keys.count++] = 1;
    }
    double our_time = 0;
    for (int r = 0; r < rounds; ++r) {
        // Restores catalog order before the clock starts, so no round sorts the result of the one
        // before and the refill is not timed.
        for (uint16_t f = 0; f < FILES; ++f) selection::selection.entries[f] = f;
        selection::selection.count = FILES;
        const auto ours = Clock::now();
        selection::sort_files(1);
        our_time += seconds_since(ours);
    }
    our_time /= rounds;
    const auto peer = Clock::now();
    for (int r = 0; r < rounds; ++r)
        run("LC_ALL=C sort -t \"$(printf '\\t')\" -k3,3 -k4,4 -k1,1 -k2,2 '" + tsv_name +
            "' > /dev/null");
    const double peer_time = seconds_since(peer) / rounds;
    std::printf("sort of %d entries on keys 3,5,1,2: disklore %.6f s  sort %.6f s  ratio %.2f\n",
                FILES, our_time, peer_time, our_time / peer_time);
    run("rm -rf '" + dir + "'");
    return 0;
}
