/*
 * Checks the code page tables in both directions and the UTF-8 encoder. Known glyphs anchor the
 * byte-to-Unicode direction, a sweep shows that no glyph is used twice, and a round trip then ties
 * the reverse lookup to it. Code points outside the glyph set are tested separately, since the
 * round trip can't reach them.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace platform {
namespace {

TEST(Cp437, GlyphsOfKnownBytes) {
    struct Row {
        uint8_t byte;
        char32_t glyph;
    };
    const Row rows[] = {
        {0, U' '},   {1, U'☺'},   {2, U'☻'},   {7, U'•'},   {10, U'◙'},       {15, U'☼'},
        {20, U'¶'},  {21, U'§'},  {27, U'←'},  {31, U'▼'},  {65, U'A'},       {127, U'⌂'},
        {128, U'Ç'}, {130, U'é'}, {154, U'Ü'}, {158, U'₧'}, {159, U'ƒ'},      {169, U'⌐'},
        {176, U'░'}, {178, U'▓'}, {179, U'│'}, {186, U'║'}, {187, U'╗'},      {188, U'╝'},
        {196, U'─'}, {200, U'╚'}, {201, U'╔'}, {205, U'═'}, {206, U'╬'},      {219, U'█'},
        {223, U'▀'}, {224, U'α'}, {225, U'ß'}, {227, U'π'}, {230, U'µ'},      {236, U'∞'},
        {249, U'∙'}, {250, U'·'}, {252, U'ⁿ'}, {254, U'■'}, {255, U'\u00A0'},
    };
    for (const Row& r : rows) {
        // A uint8_t would print as a character, so it is converted to show the number.
        EXPECT_EQ(cp437_glyph(r.byte), r.glyph) << "byte " << int(r.byte);
    }
}

TEST(Cp437, EveryByteOtherThanNulHasItsOwnGlyph) {
    std::set<char32_t> seen;
    // NUL is left out because it shows as a blank, just as byte 32 does. A glyph used twice would
    // make the set smaller than 255.
    for (int b = 1; b < 256; ++b) seen.insert(cp437_glyph(static_cast<uint8_t>(b)));
    EXPECT_EQ(seen.size(), 255u);
}

TEST(Cp437, GlyphsMapBackToTheirBytes) {
    // Starts at 1 because the blank shown for 0 maps back to 32.
    for (int b = 1; b < 256; ++b) {
        const char32_t g = cp437_glyph(static_cast<uint8_t>(b));
        const bool control = b < 32 || b == 127;
        EXPECT_EQ(cp437_from_unicode(g, true), b) << "byte " << b;
        if (control) {
            EXPECT_EQ(cp437_from_unicode(g), std::nullopt) << "byte " << b;
        } else {
            EXPECT_EQ(cp437_from_unicode(g), b) << "byte " << b;
        }
    }
}

TEST(Cp437, ReverseLookupOfOtherCodePoints) {
    struct Row {
        char32_t cp;
        std::optional<uint8_t> byte;
    };
    // Some characters share the byte of a look-alike: β gives 225, whose glyph is ß. Raw control
    // codes such as new line and 0x7F find nothing even with controls allowed, because that flag
    // admits their pictures and not the codes themselves.
    const Row rows[] = {
        {U' ', 32},
        {U'~', 126},
        {U'β', 225},
        {U'μ', 230},
        {U'\u2126', 234},
        {U'∑', 228},
        {U'∈', 238},
        {U'\n', std::nullopt},
        {0, std::nullopt},
        {0x7F, std::nullopt},
        {U'€', std::nullopt},
        {U'À', std::nullopt},
        {0x1F600, std::nullopt},
        {0x110000, std::nullopt},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(cp437_from_unicode(r.cp, true), r.byte) << "U+" << std::hex << uint32_t(r.cp);
    }
}

TEST(Cp437, AppendUtf8) {
    struct Row {
        char32_t cp;
        const char* utf8;
    };
    // 0x7FF and 0xFFFF are the last code points of two and three bytes, and 0x10FFFF is the last
    // of all. The final two rows expect U+FFFD, the replacement character.
    const Row rows[] = {
        {U'A', "A"},
        {U'é', "\xC3\xA9"},
        {U'═', "\xE2\x95\x90"},
        {0x7FF, "\xDF\xBF"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},    // a surrogate has no UTF-8 form
        {0x110000, "\xEF\xBF\xBD"},  // nor has anything past Unicode
    };
    for (const Row& r : rows) {
        // The leading x shows that the function appends and keeps what was there.
        std::string out = "x";
        append_utf8(out, r.cp);
        EXPECT_EQ(out, std::string("x") + r.utf8) << "U+" << std::hex << uint32_t(r.cp);
    }
}

}  // namespace
}  // namespace platform
