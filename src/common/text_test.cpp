#include "common/text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace common {
namespace {

struct AppendCase {
    const char* start;
    std::size_t limit;
    std::initializer_list<std::string_view> further;
    const char* expected;
};

// The capitals DOS gives names in the PC code page; bytes without one stay.
TEST(TextDosUpper, CapitalsOfTheCodePage) {
    const std::pair<uint8_t, uint8_t> cases[] = {
        {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'{', '{'},   {0x81, 0x9A}, {0x82, 0x90},
        {0x84, 0x8E}, {0x86, 0x8F}, {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5},
        {0x85, 'A'},  {0x8B, 'I'},  {0x98, 'Y'},  {0xA3, 'U'},  {0x90, 0x90}, {0x9B, 0x9B},
        {0xE1, 0xE1}, {0x00, 0x00}, {0xFF, 0xFF},
    };
    for (const auto& [byte, capital] : cases)
        EXPECT_EQ(static_cast<uint8_t>(dos_upper(static_cast<char>(byte))), capital) << int(byte);
    EXPECT_TRUE(same_in_dos_case("caf\x82.txt", "CAF\x90.TXT"));
    EXPECT_FALSE(same_in_dos_case("caf\x82", "CAF\x82X"));
    // Host names are UTF-8: only ASCII letters fold, so a-umlaut (C3 A4) is not a-ring (C3 A5).
    EXPECT_TRUE(same_ignoring_case("Readme.TXT", "README.txt"));
    EXPECT_FALSE(same_ignoring_case("\xC3\xA4", "\xC3\xA5"));
}

TEST(TextAppendBounded, StopsAtTheLimit) {
    const AppendCase cases[] = {
        {"", 10, {"ABC", "DEF"}, "ABCDEF"},
        {"AB", 4, {"CDEF"}, "ABCD"},
        {"AB", 4, {"C", "DEF", "GH"}, "ABCD"},
        {"ABCD", 4, {"E"}, "ABCD"},
        {"ABCDEF", 4, {"G"}, "ABCDEF"},
        {"X", 0, {"Y"}, "X"},
        {"", 3, {}, ""},
        {"A", 5, {"", "BC", "", "DEFG"}, "ABCDE"},
        // Volume names are padded with blanks to 11.
        {"WORK", 11, {"           "}, "WORK       "},
        {"", 11, {"           "}, "           "},
        {"ELEVENCHARS", 11, {"           "}, "ELEVENCHARS"},
    };
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " / " + std::to_string(c.limit));
        std::string text = c.start;
        append_bounded(text, c.limit, c.further);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(TextTrimBlanks, RemovesOnlyTrailingBlanks) {
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"WORK       ", "WORK"},
        {"  A B  ", "  A B"},
        {"NONE", "NONE"},
        {"     ", ""},
        {"", ""},
        {"TAB\t", "TAB\t"},
        {"\xB0\xB1 ", "\xB0\xB1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        std::string text = c.input;
        EXPECT_EQ(trim_blanks(text), std::string(c.expected).size());
        EXPECT_EQ(text, c.expected);
    }
}

}  // namespace
}  // namespace common

namespace common {
namespace {

TEST(FieldText, EndsAtTheFirstNulOrAtTheEndOfTheField) {
    const char full[3] = {'A', 'B', 'C'};  // no NUL, as a damaged file may give
    const char cut[4] = {'A', '\0', 'C', '\0'};
    const char empty[2] = {};
    EXPECT_EQ(field_text(full), "ABC");
    EXPECT_EQ(field_text(cut), "A");
    EXPECT_EQ(field_text(empty), "");
}

// The name and extension fields are measured a word at a time: every place of the first NUL,
// with the bytes that upset word tricks (0x01, 0x80, 0xFF) before and after it, gives the
// length a byte-by-byte count gives.
template <std::size_t N>
void check_every_first_nul() {
    for (int filler : {0x01, 0x7F, 0x80, 0xFF, int{'A'}}) {
        for (std::size_t nul = 0; nul <= N; ++nul) {
            char field[N];
            for (std::size_t i = 0; i < N; ++i)
                field[i] = static_cast<char>(i < nul ? filler : (i == nul ? 0 : filler ^ 0x01));
            SCOPED_TRACE(testing::Message() << "N=" << N << " filler=" << filler << " nul=" << nul);
            EXPECT_EQ(field_text(field).size(), std::min(nul, N));
        }
    }
}

TEST(FieldText, WordAtATimeFieldsGiveTheLengthOfTheBytes) {
    check_every_first_nul<4>();
    check_every_first_nul<5>();
    check_every_first_nul<8>();
    check_every_first_nul<9>();
}

// Lookups keyed by dos_case_key must find what a scan comparing with same_in_dos_case finds,
// for every pair of bytes (the DOS capitals above 127 included).
TEST(TextCaseKey, EqualExactlyWhenTheComparisonSaysSame) {
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            const std::string x(1, static_cast<char>(a)), y(1, static_cast<char>(b));
            ASSERT_EQ(same_in_dos_case(x, y), dos_case_key(x) == dos_case_key(y)) << a << ' ' << b;
        }
    EXPECT_EQ(dos_case_key("Read.Me"), "READ.ME");
    EXPECT_EQ(dos_case_key("\x82t\x82"), "\x90T\x90");  // é upper-cased as DOS names are
}

}  // namespace
}  // namespace common
