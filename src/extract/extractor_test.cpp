#include "extract/extractor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program_state.h"
#include "common/wildcard.h"
#include "config/settings.h"

namespace extract {
namespace {

// The rule as the tables state it, tried entry by entry.
const ExtractorEntry* linear_rule(std::string_view ext) {
    for (const ExtractorEntry& entry : extractor_table)
        if (common::match_pattern(entry.pattern, ext))
            return *entry.enabled != 0 ? &entry : nullptr;
    const uint16_t off = config::settings.reserved_numbers[config::ARCHIVE_FORMATS_OFF];
    for (const ExtractorEntry& entry : addition_table)
        if (ext == entry.pattern) return (entry.off_bit & off) == 0 ? &entry : nullptr;
    return nullptr;
}

// Every extension of up to three characters from letters, digits and characters that the
// patterns treat specially, in both cases, and a few longer ones.
std::vector<std::string> extensions() {
    const std::string alphabet = "ABCDEGHIJKLMNOPRSTUVWXYZ0127?*.~ az\x84\x8E";
    std::vector<std::string> out{"", "ARJX", "ZIPS", "TGZ ", "GZIP", "A001"};
    for (char a : alphabet) {
        out.push_back({a});
        for (char b : alphabet) {
            out.push_back({a, b});
            for (char c : alphabet) out.push_back({a, b, c});
        }
    }
    return out;
}

TEST(FindExtractor, PicksWhatTheTablesEntryByEntryPick) {
    common::reset_program_state();
    const std::vector<std::string> exts = extensions();
    uint16_t& off = config::settings.reserved_numbers[config::ARCHIVE_FORMATS_OFF];
    // As set up, with ARC and ZIP turned off (A?? must not take ARC then), and with every
    // addition turned off.
    for (int round = 0; round < 3; ++round) {
        if (round == 1) {
            config::settings.extractor_enabled[config::EXT_ARC] = 0;
            config::settings.extractor_enabled[config::EXT_ZIP] = 0;
        }
        if (round == 2) off = 0xFFFF;
        std::size_t found = 0;
        for (const std::string& ext : exts) {
            const ExtractorEntry* expected = linear_rule(ext);
            EXPECT_EQ(find_extractor(ext), expected) << '"' << ext << "\" round " << round;
            if (expected) ++found;
        }
        EXPECT_GT(found, 100u) << "the table reaches the entries";
    }
    common::reset_program_state();
}

}  // namespace
}  // namespace extract
