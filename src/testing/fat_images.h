// FAT images made at test time by the real tools (mkfs.fat and mtools), so that tests read
// what DOS tools write. Every command is run through `sh -c` and a failing one fails the test.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace testing_support {

// Runs a shell command; adds a test failure naming it when it exits non-zero. Returns its
// standard output.
std::string run_command(const std::string& command);

// The path of a file of tests/fixtures, such as fixture_path("iso/plain.iso").
std::string fixture_path(const std::string& name);

// The bytes of a file (none when it cannot be read), and a file made of bytes.
std::vector<uint8_t> file_bytes(const std::string& path);
void put_file(const std::string& path, const std::vector<uint8_t>& bytes);

// A scratch directory removed at the end of the test.
struct ScratchDir {
    ScratchDir();
    ~ScratchDir();
    std::string path;
};

class FatImage {
public:
    // mkfs.fat of `kilobytes` (1440 for a floppy), optionally with `fat_bits` 12/16/32 and a
    // label (empty: none), as `name` inside `dir`.
    FatImage(const std::string& dir, const std::string& name, int kilobytes,
             const std::string& label = "", int fat_bits = 0);
    const std::string& path() const { return path_; }

    // DOS paths use '/' here as mtools takes them ("DOCS/OLD").
    void mkdir(const std::string& dos_dir);
    // Writes `content` to a file of that DOS path with the given modification time.
    void put(const std::string& dos_path, const std::string& content, std::time_t mtime = 0);
    // mattrib flags such as "+h", "-a", "+r +s".
    void attrib(const std::string& dos_path, const std::string& flags);
    void label(const std::string& label);
    // What `mdir -/ -a` says of the whole image.
    std::string mdir() const;

private:
    std::string mtools(const std::string& args) const;
    std::string dir_;
    std::string path_;
};

}  // namespace testing_support
