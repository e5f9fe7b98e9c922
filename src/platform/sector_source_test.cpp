#include "platform/sector_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/image_file_source.h"
#include "testing/fat_images.h"
#include "testing/read_faults.h"

using namespace platform;

namespace {

// Bytes that differ from their neighbours, over several 16 KiB blocks and a part of one.
std::vector<uint8_t> pattern_bytes(std::size_t n) {
    std::vector<uint8_t> bytes(n);
    uint32_t seed = 7;
    for (uint8_t& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return bytes;
}

std::string write_file(const std::string& dir, const std::vector<uint8_t>& bytes) {
    const std::string path = dir + "/raw.img";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

struct Made {
    std::unique_ptr<SectorSource> source;
    uint64_t start;  // where the source's first byte lies in the bytes
    uint64_t size;
};

}  // namespace

// Every source gives exactly the bytes it stands for, whole or not at all: reads inside one
// block, across blocks, up to the end and past it.
TEST(SectorSource, ReadsGiveTheirBytesOrSectorNotFound) {
    testing_support::ScratchDir dir;
    const std::vector<uint8_t> bytes = pattern_bytes(3 * 16384 + 700);
    const std::string path = write_file(dir.path, bytes);
    const uint64_t whole = bytes.size();
    auto file = [&] {
        std::unique_ptr<SectorSource> s;
        EXPECT_EQ(open_image_file(path, false, s), DOS_OK);
        return s;
    };
    auto memory = [&] {
        return std::unique_ptr<SectorSource>(std::make_unique<MemorySource>(bytes, false));
    };
    struct Kind {
        const char* name;
        std::function<Made()> make;
    };
    const Kind kinds[] = {
        {"file",
         [&] {
             return Made{file(), 0, whole};
         }},
        {"memory",
         [&] {
             return Made{memory(), 0, whole};
         }},
        {"partition of a file",
         [&] {
             return Made{std::make_unique<PartitionSource>(file(), 1536, 20000), 1536, 20000};
         }},
        {"partition cut at the end",
         [&] {
             return Made{std::make_unique<PartitionSource>(memory(), 40000, UINT64_MAX), 40000,
                         whole - 40000};
         }},
        {"partition past the end",
         [&] {
             return Made{std::make_unique<PartitionSource>(file(), whole + 512, 4096), 0, 0};
         }},
    };
    struct Read {
        uint64_t offset;
        std::size_t n;
    };
    const Read reads[] = {{0, 512},   {16384 - 10, 20}, {16383, 1},     {100, 40000},
                          {512, 0},   {19999, 1},       {19990, 20},    {whole - 1, 1},
                          {whole, 1}, {whole - 5, 10},  {UINT64_MAX, 2}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        Made made = k.make();
        ASSERT_TRUE(made.source);
        EXPECT_EQ(made.source->size(), made.size);
        EXPECT_FALSE(made.source->writable());
        for (const Read& r : reads) {
            SCOPED_TRACE(std::to_string(r.offset) + " " + std::to_string(r.n));
            std::vector<uint8_t> out(r.n + 1, 0xEE);
            const int status = made.source->read(r.offset, out.data(), r.n);
            if (r.n > made.size || r.offset > made.size - r.n) {
                EXPECT_EQ(status, DOS_SECTOR_NOT_FOUND);
                continue;
            }
            ASSERT_EQ(status, DOS_OK);
            const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(made.start + r.offset);
            EXPECT_TRUE(std::equal(from, from + static_cast<std::ptrdiff_t>(r.n), out.begin()));
            EXPECT_EQ(out[r.n], 0xEE);  // nothing written past what was asked
        }
    }
}

// A bad sector costs one failed read of the block it lies in: the block is remembered as
// unreadable and its sectors are read alone from then on, the bad one failing each time it is
// asked for; the other blocks are still read whole.
TEST(SectorSource, ABadSectorCostsOneFailedBlockRead) {
    testing_support::ScratchDir dir;
    const std::vector<uint8_t> bytes = pattern_bytes(2 * 16384);
    std::unique_ptr<SectorSource> source;
    ASSERT_EQ(open_image_file(write_file(dir.path, bytes), false, source), DOS_OK);
    testing_support::ReadFaults faults;
    constexpr uint64_t BAD_SECTOR = 9;
    faults.bad_byte(BAD_SECTOR * 512 + 100);
    for (int pass = 0; pass < 2; ++pass) {
        for (uint64_t sector = 0; sector < 64; ++sector) {
            SCOPED_TRACE(std::to_string(pass) + ": sector " + std::to_string(sector));
            std::vector<uint8_t> out(512);
            const int status = source->read(sector * 512, out.data(), out.size());
            if (sector == BAD_SECTOR) {
                EXPECT_EQ(status, DOS_READ_FAULT);
                continue;
            }
            ASSERT_EQ(status, DOS_OK);
            EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + sector * 512));
        }
    }
    // The first block once whole (failing), then its 32 sectors alone in each pass; the second
    // block once whole.
    EXPECT_EQ(faults.failed(), 1 + 2);
    EXPECT_EQ(faults.count(), 1 + 2 * 32 + 1);
}

// A write lands where it is aimed, through a partition too, and the next read sees it though
// the block it falls in was read before; a source not opened for writing refuses.
TEST(SectorSource, WritesLandInPlaceOrAreWriteProtected) {
    testing_support::ScratchDir dir;
    const std::vector<uint8_t> bytes = pattern_bytes(2 * 16384);
    const std::string path = write_file(dir.path, bytes);
    const uint8_t mark[4] = {'D', 'K', 'L', '!'};

    std::unique_ptr<SectorSource> read_only;
    ASSERT_EQ(open_image_file(path, false, read_only), DOS_OK);
    EXPECT_EQ(read_only->write(0, mark, sizeof mark), DOS_WRITE_PROTECT);
    PartitionSource over_read_only(std::move(read_only), 512, 1024);
    EXPECT_EQ(over_read_only.write(0, mark, sizeof mark), DOS_WRITE_PROTECT);

    std::unique_ptr<SectorSource> file;
    ASSERT_EQ(open_image_file(path, true, file), DOS_OK);
    ASSERT_TRUE(file->writable());
    uint8_t seen[4];
    ASSERT_EQ(file->read(16384 + 100, seen, sizeof seen), DOS_OK);  // the block is now held
    PartitionSource partition(std::move(file), 16384, 1024);
    ASSERT_EQ(partition.write(100, mark, sizeof mark), DOS_OK);
    EXPECT_EQ(partition.write(1022, mark, sizeof mark), DOS_SECTOR_NOT_FOUND);
    ASSERT_EQ(partition.read(100, seen, sizeof seen), DOS_OK);
    EXPECT_EQ(std::string(seen, seen + 4), "DKL!");

    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> after((std::istreambuf_iterator<char>(in)), {});
    std::vector<uint8_t> expected = bytes;
    std::copy(mark, mark + 4, expected.begin() + 16384 + 100);
    EXPECT_EQ(after, expected);

    MemorySource memory(bytes, true);
    ASSERT_EQ(memory.write(bytes.size() - 4, mark, sizeof mark), DOS_OK);
    EXPECT_EQ(memory.write(bytes.size() - 3, mark, sizeof mark), DOS_SECTOR_NOT_FOUND);
    EXPECT_EQ(memory.bytes()[bytes.size() - 1], '!');
}

TEST(SectorSource, OnlyFilesAndBlockDevicesOpen) {
    testing_support::ScratchDir dir;
    std::unique_ptr<SectorSource> source;
    EXPECT_EQ(open_image_file(dir.path + "/missing.img", false, source), DOS_NOT_READY);
    EXPECT_EQ(open_image_file(dir.path, false, source), DOS_NOT_READY);
    EXPECT_FALSE(source);
}
