/*
 * Builds and edits FAT images by composing shell command lines. The FatImage constructor creates
 * the image file, and the other methods run mtools on it by path. All of them go through
 * run_command, which records a test failure and returns instead of throwing, so a test carries on
 * after a failed step.
 */
#include "testing/fat_images.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace testing_support {

namespace {

// Single quotes keep the shell from expanding anything inside. A quote in the text closes the
// string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

// Starts from the path this source was compiled under, not from the working directory:
// /w/src/testing/fat_images.cpp and "iso/plain.iso" give /w/tests/fixtures/iso/plain.iso.
std::string fixture_path(const std::string& name) {
    return (std::filesystem::path(__FILE__).parent_path() / "../../tests/fixtures" / name)
        .lexically_normal()
        .string();
}

std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

void put_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::string run_command(const std::string& command) {
    std::string out;
    // Error output is merged in, so messages from the tools appear both in the returned text and
    // in the failure report.
    FILE* p = popen(("MTOOLS_SKIP_CHECK=1 " + command + " 2>&1").c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "cannot run: " << command;
        return out;
    }
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    int status = pclose(p);
    // A command killed by a signal has no exit status and counts as failed too. One the shell
    // cannot find arrives here as exit status 127, not as a null pipe.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        ADD_FAILURE() << "command failed: " << command << "\n" << out;
    return out;
}

ScratchDir::ScratchDir() {
    char tmpl[] = "/tmp/disklore_test_XXXXXX";
    const char* made = mkdtemp(tmpl);
    if (!made) ADD_FAILURE() << "mkdtemp failed";
    path = made ? made : "/tmp";
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

FatImage::FatImage(const std::string& dir, const std::string& name, int kilobytes,
                   const std::string& label, int fat_bits)
    : dir_(dir), path_(dir + "/" + name) {
    // -C creates the file and takes the size in units of 1024 bytes, so 1440 makes 1,474,560
    // bytes. Without -F, mkfs.fat picks the FAT width itself.
    std::string cmd = "mkfs.fat -C";
    if (fat_bits) cmd += " -F " + std::to_string(fat_bits);
    if (!label.empty()) cmd += " -n " + quote(label);
    cmd += " " + quote(path_) + " " + std::to_string(kilobytes);
    run_command(cmd);
}

std::string FatImage::mtools(const std::string& args) const {
    return run_command(args);
}

void FatImage::mkdir(const std::string& dos_dir) {
    mtools("mmd -i " + quote(path_) + " " + quote("::" + dos_dir));
}

void FatImage::put(const std::string& dos_path, const std::string& content, std::time_t mtime) {
    std::string host = dir_ + "/.fat_image_put";
    // The temporary stream closes at the end of this statement, so the content is on the host file
    // before touch and mcopy run.
    std::ofstream(host, std::ios::binary) << content;
    // Zero leaves the time of writing. Otherwise the stamp is formatted in local time, which is
    // how touch reads it back.
    if (mtime) {
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&mtime));
        run_command("touch -d " + quote(stamp) + " " + quote(host));
    }
    // -m carries the host file's modification time into the image, and -o overwrites an existing
    // name without asking.
    mtools("mcopy -o -m -i " + quote(path_) + " " + quote(host) + " " + quote("::" + dos_path));
    std::remove(host.c_str());
}

// The flags stay unquoted so that the shell splits "+r +s" into two arguments.
void FatImage::attrib(const std::string& dos_path, const std::string& flags) {
    mtools("mattrib -i " + quote(path_) + " " + flags + " " + quote("::" + dos_path));
}

void FatImage::label(const std::string& label) {
    mtools("mlabel -i " + quote(path_) + " " + quote("::" + label));
}

std::string FatImage::mdir() const {
    return run_command("mdir -/ -a -i " + quote(path_) + " ::");
}

}  // namespace testing_support
