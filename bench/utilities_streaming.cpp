// The streaming utilities against `cat`: two extended databases of FILES files each are
// merged into one, and the result is cleaved in two (every other disk marked), while `cat`
// copies the same input bytes into one file. Each run is a child process of its own, so that
// its peak resident memory can be read back; runs alternate with cat's. Prints the minimum
// and median of each, the throughput ratio to cat (goal: at least 0.5) and each utility's
// peak resident memory at two sizes, which must not grow with the size of the files. Last,
// the same merge with both inputs on a FAT32 image mapped to B:, read through the FAT reader,
// against mtools' `mtype` copying the same two files out of the image.
//   build/default/utilities_streaming [FILES] [ROUNDS]
//   build/default/utilities_streaming --write FILES A.DIR B.DIR   (only writes the two inputs)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dbfile/database_codec.h"
#include "platform/drives.h"
#include "utilities/cleave/cleave_records.h"
#include "utilities/merge/merge_records.h"
#include "utilities/utility_run.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uint32_t FILES_PER_DISK = 1000;
constexpr uint32_t SUBDIRS_PER_DISK = 10;

// An extended database of `files` files on files / 1000 disks, ten subdirectories each, an
// archive with members now and then, a comment on every tenth file.
void write_database(const std::string& path, uint32_t files, const char* prefix) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    const uint32_t disks = files / FILES_PER_DISK;
    dbfile::Header h{dbfile::Variant::EXTENDED, "5.33", disks, disks * SUBDIRS_PER_DISK + 1, files};
    dbfile::write_header(out, h);
    for (uint32_t d = 0; d < disks; ++d) {
        dbfile::DiskEntry disk;
        std::snprintf(disk.volume, sizeof disk.volume, "%s%06u", prefix, d);
        disk.volume[std::strlen(disk.volume)] = ' ';
        disk.file_count = FILES_PER_DISK;
        disk.subdir_count = SUBDIRS_PER_DISK;
        dbfile::write_disk(out, h.variant, disk);
    }
    dbfile::write_subdir(out, h.variant, 0, "Root");
    for (uint32_t s = 0; s < disks * SUBDIRS_PER_DISK; ++s)
        dbfile::write_subdir(out, h.variant, s / SUBDIRS_PER_DISK,
                             "\\DIR" + std::to_string(s % 97));
    for (uint32_t i = 0; i < files; ++i) {
        dbfile::FileEntry f;
        const uint32_t disk = i / FILES_PER_DISK;
        const uint32_t within = i % FILES_PER_DISK;
        std::snprintf(f.fixed.name, sizeof f.fixed.name, "F%07u", i % 10000000);
        std::snprintf(f.fixed.ext, sizeof f.fixed.ext, "TXT");
        f.fixed.size = i;
        f.fixed.disk = disk;
        const bool member = within % 50 > 45;  // after an archive at 45
        f.fixed.member = member;
        f.fixed.parent = member ? i - (within % 50 - 45)
                                : 1 + disk * SUBDIRS_PER_DISK + within % SUBDIRS_PER_DISK;
        if (i % 10 == 0) f.comment = "a comment of some length for file " + std::to_string(i);
        dbfile::write_file(out, h.variant, f);
    }
    std::fclose(out);
}

struct Outcome {
    double seconds = 0;
    long peak_kib = 0;
};

// Runs `work` in a child process; its time and peak resident memory.
template <typename Work>
Outcome in_child(Work work) {
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) _exit(work());
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Outcome o{std::chrono::duration<double>(Clock::now() - start).count(), usage.ru_maxrss};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "a run failed\n");
        std::exit(1);
    }
    return o;
}

// The utilities' own stream buffers for what they write.
std::FILE* open_output(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::setvbuf(f, nullptr, _IOFBF, utilities::STREAM_BUFFER_BYTES);
    return f;
}

// An input as the utilities open it, through the platform's named-file call.
bool open_database(utilities::InputDatabase& input, const std::string& path) {
    return utilities::open_input(input, path) == utilities::Opened::OK;
}

int merge(const std::string& a, const std::string& b, const std::string& out_path) {
    utilities::InputDatabase inputs[2];
    if (!open_database(inputs[0], a) || !open_database(inputs[1], b)) return 1;
    utilities::MergeInput in[2];
    for (int k = 0; k < 2; ++k) {
        in[k].stream = inputs[k].stream;
        in[k].header = inputs[k].header;
    }
    std::FILE* out = open_output(out_path);
    const dbfile::Variant v = utilities::merged_variant(in[0].header, in[1].header);
    std::vector<utilities::VolumeName> names;
    bool overflowed = false;
    if (utilities::merge_header_and_disks(in, v, out, &names) != utilities::MergeResult::OK)
        return 1;
    utilities::duplicate_volumes(names, overflowed);
    if (utilities::merge_subdirs_and_files(in, v, out) != utilities::MergeResult::OK) return 1;
    return std::fclose(out) != 0;
}

int cleave(const std::string& in_path, const std::string& one, const std::string& two) {
    utilities::InputDatabase input;
    if (!open_database(input, in_path)) return 1;
    const dbfile::Header& h = input.header;
    std::vector<dbfile::DiskEntry> disks(h.disks);
    for (auto& d : disks) dbfile::read_disk(input.stream, h.variant, d);
    std::vector<uint8_t> marks(h.disks);
    for (std::size_t d = 0; d < marks.size(); ++d) marks[d] = d % 2;
    utilities::CleaveOutput outs[2] = {{open_output(one)}, {open_output(two)}};
    if (utilities::cleave_records(input.stream, h, disks, marks, outs) !=
        utilities::CleaveResult::OK)
        return 1;
    return (std::fclose(outs[0].stream) != 0) | (std::fclose(outs[1].stream) != 0);
}

int shell(const std::string& command) {
    return std::system(command.c_str()) == 0 ? 0 : 1;
}

int cat(const std::string& files, const std::string& out) {
    return shell("cat " + files + " > " + out);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Series {
    std::vector<double> seconds;
    long peak_kib = 0;
    void add(Outcome o) {
        seconds.push_back(o.seconds);
        peak_kib = std::max(peak_kib, o.peak_kib);
    }
};

void report(const char* what, const Series& ours, const Series& peer,
            const char* peer_name = "cat") {
    const double min_ours = *std::min_element(ours.seconds.begin(), ours.seconds.end());
    const double min_peer = *std::min_element(peer.seconds.begin(), peer.seconds.end());
    std::printf(
        "%-8s min %.3f s median %.3f s | %s min %.3f s median %.3f s | throughput %.2fx %s | "
        "peak %ld KiB\n",
        what, min_ours, median(ours.seconds), peer_name, min_peer, median(peer.seconds),
        min_peer / min_ours, peer_name, ours.peak_kib);
}

}  // namespace

int main(int argc, char** argv) {
    // Only the two inputs, for the benchmark of the shipped programs.
    if (argc == 5 && std::strcmp(argv[1], "--write") == 0) {
        const auto n = static_cast<uint32_t>(std::atol(argv[2]));
        write_database(argv[3], n, "A");
        write_database(argv[4], n, "B");
        return 0;
    }
    const uint32_t files = argc > 1 ? static_cast<uint32_t>(std::atol(argv[1])) : 500000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const fs::path dir = fs::temp_directory_path() / ("dkbench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    auto at = [&](const char* name) { return (dir / name).string(); };

    // The memory at a tenth of the size first, then the timed runs at full size.
    for (uint32_t n : {files / 10, files}) {
        write_database(at("A.DIR"), n, "A");
        write_database(at("B.DIR"), n, "B");
        Series merges, cleaves, cat_merges, cat_cleaves;
        for (int r = 0; r < (n == files ? rounds : 1); ++r) {
            merges.add(in_child([&] { return merge(at("A.DIR"), at("B.DIR"), at("M.DIR")); }));
            cat_merges.add(
                in_child([&] { return cat(at("A.DIR") + " " + at("B.DIR"), at("CAT.DIR")); }));
            cleaves.add(
                in_child([&] { return cleave(at("M.DIR"), at("ONE.DIR"), at("TWO.DIR")); }));
            cat_cleaves.add(in_child([&] { return cat(at("M.DIR"), at("CAT.DIR")); }));
        }
        const auto bytes = fs::file_size(at("A.DIR")) + fs::file_size(at("B.DIR"));
        std::printf("%u + %u files (%.1f MB in):\n", n, n, bytes / 1e6);
        report("dkmerge", merges, cat_merges);
        report("dkcleave", cleaves, cat_cleaves);
    }

    // Room for both inputs and the FAT32 structures, in whole MiB.
    const auto image_kib = (fs::file_size(at("A.DIR")) + fs::file_size(at("B.DIR"))) / 1024 + 8192;
    const std::string image = at("T.IMG");
    if (shell("mkfs.fat -F 32 -C " + image + " " + std::to_string(image_kib) + " >/dev/null") ||
        shell("MTOOLS_SKIP_CHECK=1 mcopy -i " + image + " " + at("A.DIR") + " " + at("B.DIR") +
              " ::")) {
        std::fprintf(stderr, "no FAT image could be made (mkfs.fat, mcopy)\n");
        return 1;
    }
    platform::map_drive('B', image);
    Series merges, mtypes;
    for (int r = 0; r < rounds; ++r) {
        merges.add(in_child([&] { return merge("B:\\A.DIR", "B:\\B.DIR", at("M.DIR")); }));
        mtypes.add(in_child([&] {
            const std::string mtype = "MTOOLS_SKIP_CHECK=1 mtype -i " + image;
            return shell("(" + mtype + " ::A.DIR && " + mtype + " ::B.DIR) > " + at("CAT.DIR"));
        }));
    }
    std::printf("the same from a FAT32 image:\n");
    report("dkmerge", merges, mtypes, "mtype");
    fs::remove_all(dir);
    return 0;
}
