#include "dbfile/database_codec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace dbfile {
namespace {

// What a writer puts on a memory stream.
template <typename Write>
std::string bytes_of(Write write) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    EXPECT_EQ(write(out), 0);
    std::fclose(out);
    std::string bytes(data, size);
    std::free(data);
    return bytes;
}

// Found by fuzzing: carriage returns at the end of a line read back as part of its end, so
// what was read from a damaged file wrote differently the second time.
TEST(DatabaseCodec, CarriageReturnsAtTheEndOfALineAreNotWritten) {
    for (Variant variant : {Variant::STANDARD, Variant::EXTENDED}) {
        Header header;
        header.variant = variant;
        header.version = "5.3\r\r";
        const std::string once = bytes_of([&](std::FILE* out) { return write_header(out, header); });
        const std::string magic = variant == Variant::EXTENDED ? "ZUDAVAZE" : "DISKLORE";
        EXPECT_EQ(once.substr(0, magic.size() + 5), magic + "\n5.3\n");

        std::FILE* in = fmemopen(const_cast<char*>(once.data()), once.size(), "rb");
        Header back;
        ASSERT_EQ(read_header(in, back), 0);
        std::fclose(in);
        EXPECT_EQ(back.version, "5.3");
        EXPECT_EQ(bytes_of([&](std::FILE* out) { return write_header(out, back); }), once);
    }
    struct Case {
        std::optional<std::string> text;
        std::string written;
    };
    const Case cases[] = {
        {"a\r\r", "Ca\n"},
        {"\r\r", " "},  // nothing left: none, which reads back as none
        {"", "C\n"},    // an empty text keeps its marker
        {std::nullopt, " "},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(bytes_of([&](std::FILE* out) { return write_marked_text(out, k.text, 64); }),
                  k.written);
    }
}

}  // namespace
}  // namespace dbfile
