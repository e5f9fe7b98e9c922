#include "platform/drive_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos_errors.h"
#include "platform/drives.h"
#include "testing/fat_images.h"

namespace platform {
namespace {

using testing_support::FatImage;
using testing_support::ScratchDir;

// Bytes that tell every position apart, so that a read from the wrong place shows.
std::string patterned(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

// All of a stream, read in pieces that never line up with its buffer or with clusters.
std::string read_all(std::FILE* f) {
    std::string out;
    std::vector<char> piece(1237);
    std::size_t got;
    while ((got = std::fread(piece.data(), 1, piece.size(), f)) > 0) out.append(piece.data(), got);
    return out;
}

// A file larger than a stream buffer on a FAT image (B:), in a host directory drive (D:)
// and under a host path; each is read as it is, from anywhere in it.
class OpenNamedFile : public ::testing::Test {
  protected:
    OpenNamedFile() {
        FatImage image(dir_.path, "t.img", 1440);
        image.mkdir("SUB");
        image.put("SUB/T.DIR", content_);
        image.put("EMPTY.DIR", "");
        std::ofstream(dir_.path + "/T.DIR", std::ios::binary) << content_;
        reset_drives();
        map_drive('B', image.path());
        map_drive('D', dir_.path);
    }
    ~OpenNamedFile() override { reset_drives(); }

    ScratchDir dir_;
    const std::string content_ = patterned(300000);
};

TEST_F(OpenNamedFile, ReadsTheWholeFileWhereverItsNameLeads) {
    for (const std::string& name : {std::string("B:\\SUB\\T.DIR"), std::string("b:/sub/t.dir"),
                                   std::string("D:\\T.DIR"), dir_.path + "/T.DIR"}) {
        int status = DOS_NOT_FOUND;
        const ReadStream f = open_named_file(name, status);
        ASSERT_TRUE(f) << name;
        EXPECT_EQ(status, DOS_OK) << name;
        EXPECT_EQ(read_all(f.get()), content_) << name;
        EXPECT_NE(std::feof(f.get()), 0) << name;
        EXPECT_EQ(std::ferror(f.get()), 0) << name;
    }
    int status = DOS_NOT_FOUND;
    const ReadStream empty = open_named_file("B:\\EMPTY.DIR", status);
    ASSERT_TRUE(empty);
    EXPECT_EQ(status, DOS_OK);
    EXPECT_EQ(std::fgetc(empty.get()), EOF);
}

TEST_F(OpenNamedFile, AFileOnAnImageCanBeRepositioned) {
    const ReadStream f = open_named_file("B:\\SUB\\T.DIR");
    ASSERT_TRUE(f);
    char bytes[5];
    ASSERT_EQ(std::fseek(f.get(), 200001, SEEK_SET), 0);
    ASSERT_EQ(std::fread(bytes, 1, sizeof bytes, f.get()), sizeof bytes);
    EXPECT_EQ(std::string(bytes, sizeof bytes), content_.substr(200001, 5));
    EXPECT_EQ(std::ftell(f.get()), 200006);
    ASSERT_EQ(std::fseek(f.get(), -3, SEEK_END), 0);
    EXPECT_EQ(read_all(f.get()), content_.substr(content_.size() - 3));
    std::rewind(f.get());
    EXPECT_EQ(read_all(f.get()), content_);
    EXPECT_NE(std::fseek(f.get(), -1, SEEK_SET), 0);  // before the start
}

TEST_F(OpenNamedFile, SaysWhyANameGivesNoFile) {
    map_drive('E', dir_.path + "/gone.img");
    const struct {
        std::string name;
        int status;
    } cases[] = {
        {"B:\\NONE.DIR", DOS_NOT_FOUND},
        {"B:\\NOWHERE\\T.DIR", DOS_NOT_FOUND},
        {"B:\\SUB", DOS_NOT_FOUND},  // a directory is no file to DOS
        {"D:\\NONE.DIR", DOS_NOT_FOUND},
        {dir_.path + "/NONE.DIR", DOS_NOT_FOUND},
        {dir_.path + "/none/T.DIR", DOS_NOT_FOUND},
        {dir_.path, DOS_ACCESS_DENIED},
        {"/dev/null", DOS_ACCESS_DENIED},
        {"Q:\\T.DIR", DRIVE_ABSENT},
        {"E:\\T.DIR", DOS_NOT_READY},
    };
    for (const auto& c : cases) {
        int status = DOS_OK;
        EXPECT_FALSE(open_named_file(c.name, status)) << c.name;
        EXPECT_EQ(status, c.status) << c.name;
    }
}

}  // namespace
}  // namespace platform
