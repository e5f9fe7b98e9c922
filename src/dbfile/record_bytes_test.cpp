#include "dbfile/record_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/line_io.h"

namespace dbfile {
namespace {

struct LineCase {
    const char* label;
    std::string bytes;
    std::size_t longest;
};

// A line read from memory takes the same bytes and keeps the same text as one read from a
// stream, at the bound, around carriage returns and at the end of the bytes.
TEST(RecordBytes, LinesDecodeAsTheStreamReaderReadsThem) {
    const LineCase cases[] = {
        {"empty line", "\nX", 4},
        {"short", "ab\nX", 4},
        {"DOS line end", "ab\r\nX", 4},
        {"lone return kept", "a\rb\nX", 4},
        {"two returns, one kept", "a\r\r\nX", 4},
        {"bound exactly", "abcd\nX", 4},
        {"bound then DOS end", "abcd\r\nX", 4},
        {"return at the bound", "abc\r\nX", 4},
        {"return past the bound", "abcd\rX\n", 4},
        {"one past the bound", "abcde\nX", 4},
        {"longer: the rest stays", "abcdefgh\nX", 4},
        {"bound zero", "ab\n", 0},
        {"ends without a line feed", "abc", 4},
        {"ends after a return", "ab\r", 4},
        {"nothing", "", 4},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::rewind(f);
        std::string streamed;
        const int stream_status = common::read_text_line(streamed, c.longest + 1, f, false);
        const long stream_used = std::ftell(f);
        std::fclose(f);

        std::string_view text;
        std::size_t used = 0;
        const int status = decode_line(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                       c.bytes.size(), c.longest, text, used);
        EXPECT_EQ(status, stream_status);
        if (status == 0 && stream_status == 0) {
            EXPECT_EQ(text, streamed);
            EXPECT_EQ(used, static_cast<std::size_t>(stream_used));
        }
    }
}

// The bytes a record needs at most are enough for the longest texts with DOS line ends.
TEST(RecordBytes, TheLongestRecordFitsItsRoom) {
    const TextLimits limits{40, 20, true};
    const std::string comment(45, 'c');
    FileView view;
    view.comment = comment;
    view.category = std::string_view(comment).substr(0, 21);
    uint8_t bytes[file_record_room(Variant::EXTENDED, limits)];
    const std::size_t n = encode_file(bytes, Variant::EXTENDED, view, limits);
    EXPECT_EQ(n, file_fixed_bytes(Variant::EXTENDED) + 2 + 41 + 21);

    // Read back, texts at their bounds with DOS line ends take the most bytes.
    std::string stored(reinterpret_cast<const char*>(bytes), file_fixed_bytes(Variant::EXTENDED));
    stored += "C" + std::string(40, 'c') + "\r\nC" + std::string(20, 'k') + "\r\n";
    ASSERT_EQ(stored.size(), file_record_room(Variant::EXTENDED, limits));
    Header header;
    header.variant = Variant::EXTENDED;
    header.version = "5.33";
    FileView read;
    std::size_t used = 0;
    ASSERT_EQ(decode_file(reinterpret_cast<const uint8_t*>(stored.data()), stored.size(), header,
                          limits, read, used),
              0);
    EXPECT_EQ(read.comment, std::string(40, 'c'));
    EXPECT_EQ(read.category, std::string(20, 'k'));
    EXPECT_EQ(used, stored.size());
}

}  // namespace
}  // namespace dbfile
