#include "dbfile/block_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/line_io.h"

namespace dbfile {
namespace {

struct Memory {
    explicit Memory(const std::string& bytes)
        : stream(fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb")) {}
    ~Memory() {
        if (stream) std::fclose(stream);
    }
    std::FILE* stream;
};

// Reads `bytes` as a run of lines of at most `longest` characters, with a marker byte between
// them as file records have, through the stream's own line reader and through blocks of
// `block` bytes: both must give the same lines, statuses and bytes left over.
std::vector<std::string> lines_by_stream(const std::string& bytes, std::size_t longest) {
    Memory m(bytes);
    std::vector<std::string> out;
    for (;;) {
        std::string text;
        const int status = common::read_text_line(text, longest + 1, m.stream, false);
        out.push_back(std::to_string(status) + "[" + text + "]");
        if (status) break;
        const int c = std::getc(m.stream);
        if (c == EOF) break;
        out.push_back(std::string(1, static_cast<char>(c)));
    }
    return out;
}

std::vector<std::string> lines_by_blocks(const std::string& bytes, std::size_t longest,
                                         std::size_t block) {
    Memory m(bytes);
    BlockReader reader(m.stream, block);
    std::vector<std::string> out;
    for (;;) {
        std::string_view text;
        const int status = reader.line(text, longest);
        out.push_back(std::to_string(status) + "[" + std::string(text) + "]");
        if (status) break;
        const int c = reader.byte();
        if (c < 0) break;
        out.push_back(std::string(1, static_cast<char>(c)));
    }
    return out;
}

// Line ends of either kind, lone carriage returns, lines cut at the limit just before, at and
// after a line end, and files ending anywhere in a line.
TEST(BlockReader, LinesReadAsTheStreamReadsThem) {
    const std::string inputs[] = {
        "",
        "\n",
        "abc\nX\r\nY",
        "abcdef\nZ",
        "abcdefg\nZ",
        "abcdefgh\nZ",
        "abcdef\r\nZ",
        "abcdefg\r\nZ",
        "abcde\r\r\nQ",
        "ab\rcd\nE",
        "abcdef\r",
        "abcdef\rX\n",
        "abc",
        "abc\r",
        std::string("a\0b\n\xFF", 5),
        std::string(3000, 'x') + "\n" + std::string(1500, 'y') + "\r\nend",
    };
    const std::size_t longests[] = {0, 1, 6, 7, 1023, 2000};
    const std::size_t blocks[] = {1, 2, 3, 7, 4096};
    for (const std::string& input : inputs) {
        for (std::size_t longest : longests) {
            const std::vector<std::string> expected =
                lines_by_stream(input, std::min<std::size_t>(longest, 1023));
            for (std::size_t block : blocks) {
                SCOPED_TRACE(testing::Message() << "input " << input.substr(0, 20) << " longest "
                                                << longest << " block " << block);
                EXPECT_EQ(lines_by_blocks(input, longest, block), expected);
            }
        }
    }
}

// Fixed parts come whole or not at all, across block edges, and the stream's own reads before
// the reader (the header) are not read twice.
TEST(BlockReader, FixedPartsComeWholeOrNotAtAll) {
    std::string bytes = "HEAD\n";
    for (int i = 0; i < 100; ++i) bytes += std::string(25, static_cast<char>('A' + i % 26));
    bytes += "tail";
    for (std::size_t block : {1, 10, 24, 25, 26, 4096}) {
        SCOPED_TRACE(block);
        Memory m(bytes);
        std::string head;
        ASSERT_EQ(common::read_text_line(head, 9, m.stream, false), 0);
        BlockReader reader(m.stream, block);
        for (int i = 0; i < 100; ++i) {
            const uint8_t* p = reader.take(25);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 25),
                      std::string(25, static_cast<char>('A' + i % 26)));
        }
        EXPECT_EQ(reader.take(5), nullptr);
        EXPECT_EQ(reader.byte(), -1);
    }
}

}  // namespace
}  // namespace dbfile
