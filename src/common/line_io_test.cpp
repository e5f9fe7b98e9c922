#include "common/line_io.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace common {
namespace {

// A temporary stream holding `content`, positioned at its start.
std::FILE* stream_with(const std::string& content) {
    std::FILE* f = std::tmpfile();
    if (f == nullptr) return nullptr;
    std::fwrite(content.data(), 1, content.size(), f);
    std::rewind(f);
    return f;
}

struct Read {
    int status;
    std::string text;
};

struct ReadCase {
    const char* label;
    std::string content;
    std::size_t limit;
    bool strip;
    std::vector<Read> reads;  // successive calls on the same stream
};

// Runs each case's reads one after another over one stream of its content.
template <typename Cases, typename Reader>
void check_reads(const Cases& cases, Reader read) {
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::FILE* f = stream_with(c.content);
        ASSERT_NE(f, nullptr);
        std::string out = "stale";
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            SCOPED_TRACE("read " + std::to_string(i));
            EXPECT_EQ(read(out, c, f), c.reads[i].status);
            EXPECT_EQ(out, c.reads[i].text);
        }
        std::fclose(f);
    }
}

const std::vector<ReadCase>& read_cases() {
    static const std::vector<ReadCase> cases = {
        {"plain lines", "ABC\nDEF\n", 10, false, {{0, "ABC"}, {0, "DEF"}, {1, ""}}},
        {"empty lines", "\n\nX\n", 10, false, {{0, ""}, {0, ""}, {0, "X"}, {1, ""}}},
        {"exactly limit-1 fits", "ABC\nD\n", 4, false, {{0, "ABC"}, {0, "D"}}},
        // The limit-th character is consumed as the terminator's place; the rest of the
        // line is read by the next call.
        {"cut at the limit", "ABCDEFG\nH\n", 4, false, {{0, "ABC"}, {0, "EFG"}, {0, "H"}}},
        {"cut just before the LF", "ABCD\nE\n", 4, false, {{0, "ABC"}, {0, ""}, {0, "E"}}},
        {"limit one keeps nothing", "AB\n", 1, false, {{0, ""}, {0, ""}, {0, ""}, {1, ""}}},
        {"end without LF fails", "ABC\nDE", 10, false, {{0, "ABC"}, {1, "DE"}, {1, ""}}},
        {"empty stream fails", "", 10, false, {{1, ""}}},
        {"CR LF ends a line", "ABC\r\nDEF\r\n", 10, false, {{0, "ABC"}, {0, "DEF"}, {1, ""}}},
        {"CR LF at the limit", "ABC\r\nD\n", 4, false, {{0, "ABC"}, {0, "D"}}},
        {"lone CR is data", "A\rB\r\r\n", 10, false, {{0, "A\rB\r"}, {1, ""}}},
        {"CR at end of file", "A\r", 10, false, {{1, "A\r"}}},
        {"high bit kept", "\xC9\xCD\xBB\n", 10, false, {{0, "\xC9\xCD\xBB"}}},
        {"high bit stripped", "\xC9\xCD\xBB\n", 10, true, {{0, "IM;"}}},
        // 0x8A (octal 212) is not a line feed even when its bit 7 is cleared.
        {"stripped 0x8A stays data", "A\212B\n", 10, true, {{0, "A\nB"}}},
        {"binary after a line", "AB\nxy", 10, false, {{0, "AB"}, {1, "xy"}}},
    };
    return cases;
}

TEST(LineIoRead, SuccessiveReadsOverOneStream) {
    check_reads(read_cases(), [](std::string& out, const ReadCase& c, std::FILE* f) {
        return read_text_line(out, c.limit, f, c.strip);
    });
}

// A stream over `content` whose buffer holds `buffer_bytes` (0: unbuffered), so that line
// ends, CRs and limits fall on every place relative to the buffer's end.
std::FILE* stream_buffered(std::string& content, std::size_t buffer_bytes) {
    std::FILE* f = fmemopen(content.data(), content.size(), "r");
    if (f == nullptr) return nullptr;
    std::setvbuf(f, nullptr, buffer_bytes == 0 ? _IONBF : _IOFBF, buffer_bytes);
    return f;
}

constexpr std::size_t BUFFER_SIZES[] = {0, 1, 2, 3, 5, 8, 4096};

TEST(LineIoRead, TheSameLinesWhateverTheStreamBuffer) {
    for (const ReadCase& c : read_cases()) {
        if (c.content.empty()) continue;  // a memory stream needs a byte
        for (std::size_t buffer : BUFFER_SIZES) {
            SCOPED_TRACE(std::string(c.label) + ", buffer " + std::to_string(buffer));
            std::string content = c.content;
            std::FILE* f = stream_buffered(content, buffer);
            ASSERT_NE(f, nullptr);
            std::string out;
            for (const Read& expected : c.reads) {
                EXPECT_EQ(read_text_line(out, c.limit, f, c.strip), expected.status);
                EXPECT_EQ(out, expected.text);
            }
            std::fclose(f);
        }
    }
}

TEST(LineIoRead, LongMixedTextReadsAlikeThroughEveryBuffer) {
    // Line feeds, CRs, high bytes and long runs, read with limits short and long: every
    // buffer gives the lines an unbuffered stream gives.
    std::string content;
    unsigned seed = 7;
    const char alphabet[] = {'A', 'b', '\r', '\n', '\x8A', '\xC9', '\0', '\r'};
    while (content.size() < 20000) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t run = (seed >> 16) % 300;
        content.append(run, 'x');
        content += alphabet[(seed >> 8) % sizeof alphabet];
    }
    for (std::size_t limit : {1, 2, 3, 80, 134, 256, 5000}) {
        for (bool strip : {false, true}) {
            std::vector<Read> expected;
            std::string unbuffered = content;
            std::FILE* f = stream_buffered(unbuffered, 0);
            ASSERT_NE(f, nullptr);
            for (Read r{0, ""}; r.status == 0;) {
                r.status = read_text_line(r.text, limit, f, strip);
                expected.push_back(r);
            }
            std::fclose(f);
            ASSERT_GT(expected.size(), 10u);
            for (std::size_t buffer : BUFFER_SIZES) {
                SCOPED_TRACE("limit " + std::to_string(limit) + ", buffer " +
                             std::to_string(buffer) + (strip ? ", stripped" : ""));
                std::string copy = content;
                f = stream_buffered(copy, buffer);
                ASSERT_NE(f, nullptr);
                std::string out;
                for (const Read& e : expected) {
                    ASSERT_EQ(read_text_line(out, limit, f, strip), e.status);
                    ASSERT_EQ(out, e.text);
                }
                std::fclose(f);
            }
        }
    }
}

TEST(LineIoRead, LeavesBytesAfterTheLineUnread) {
    // Database records mix text lines with binary fields: a read must not take more than
    // its line, even after peeking past a CR.
    std::FILE* f = stream_with(
        "PATH\r\n\x01\x02"
        "A\rZ\n");
    ASSERT_NE(f, nullptr);
    std::string out;
    EXPECT_EQ(read_text_line(out, 255, f, false), 0);
    EXPECT_EQ(std::getc(f), 0x01);
    EXPECT_EQ(std::getc(f), 0x02);
    // The CR is the limit-th character here; the byte peeked after it is still there.
    EXPECT_EQ(read_text_line(out, 2, f, false), 0);
    EXPECT_EQ(out, "A");
    EXPECT_EQ(std::getc(f), 'Z');
    std::fclose(f);
}

TEST(LineIoRead, ZeroLimitFailsWithoutReading) {
    std::FILE* f = stream_with("A\n");
    ASSERT_NE(f, nullptr);
    std::string out = "stale";
    EXPECT_EQ(read_text_line(out, 0, f, false), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(std::getc(f), 'A');
    std::fclose(f);
}

TEST(LineIoPiece, SuccessivePiecesOverOneStream) {
    const ReadCase cases[] = {
        {"line feed kept", "ABC\nDEF\n", 10, false, {{0, "ABC\n"}, {0, "DEF\n"}, {1, ""}}},
        {"CR LF reads as LF", "AB\r\n\r\n", 10, false, {{0, "AB\n"}, {0, "\n"}, {1, ""}}},
        // Nothing is lost where a long line is cut: the next piece starts with what follows.
        {"long line in pieces", "ABCDEFG\nH", 4, false,
         {{0, "ABC"}, {0, "DEF"}, {0, "G\n"}, {0, "H"}, {1, ""}}},
        {"line feed after a full piece", "ABC\n", 4, false, {{0, "ABC"}, {0, "\n"}, {1, ""}}},
        {"CR LF across the cut", "AB\r\nC", 3, false, {{0, "AB"}, {0, "\n"}, {0, "C"}}},
        {"lone CR and NUL are data", std::string("A\rB\0C", 5), 10, false,
         {{0, std::string("A\rB\0C", 5)}, {1, ""}}},
        {"CR at end of file", "A\r", 10, false, {{0, "A\r"}, {1, ""}}},
        {"limit one reads nothing", "AB", 1, false, {{1, ""}, {1, ""}}},
    };
    check_reads(cases, [](std::string& out, const ReadCase& c, std::FILE* f) {
        return read_line_piece(out, c.limit, f);
    });
}

TEST(LineIoWrite, WritesTextAndOneLineFeedThatReadBack) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const std::string lines[] = {"DISKLORE", "", std::string("\x00\xFF\r", 3), "5.33"};
    for (const std::string& line : lines) EXPECT_EQ(write_line(line, f), 0);
    std::rewind(f);
    std::string all;
    for (int c; (c = std::getc(f)) != EOF;) all.push_back(static_cast<char>(c));
    EXPECT_EQ(all, "DISKLORE\n\n" + lines[2] + "\n5.33\n");
    std::fclose(f);
}

TEST(LineIoWrite, ReportsAFailedWrite) {
    // A stream opened only for reading refuses every write.
    std::FILE* reader = std::fopen("/dev/null", "r");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(write_line("TEXT", reader), 1);
    EXPECT_EQ(write_line("", reader), 1);
    std::fclose(reader);

    // A device that is always full fails as soon as the bytes reach it.
    std::FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr) GTEST_SKIP() << "/dev/full is not available";
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_EQ(write_line("TEXT", full), 1);
    EXPECT_EQ(write_line("", full), 1);
    std::fclose(full);
}

}  // namespace
}  // namespace common
