#include "catalog/text_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/record_text.h"
#include "common/program_state.h"

namespace catalog {
namespace {

// Every length the slot's two length forms and the large blocks meet comes back as stored,
// byte for byte, while a block's worth of other texts is stored after it.
TEST(TextStore, TextsOfEveryLengthFormComeBackAsStored) {
    const std::size_t lengths[] = {0,     1,     5,     6,      7,      8,      1023,
                                   32767, 32768, 65536, 262140, 262141, 300000, 2'000'000};
    for (std::size_t n : lengths) {
        SCOPED_TRACE(n);
        std::string text(n, '\0');
        for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>(i * 7 + n);
        RecordText held;
        held = text;
        const char* where = held->data();
        std::vector<RecordText> others(2000);
        for (std::size_t k = 0; k < others.size(); ++k) others[k] = std::string(600, 'a' + k % 26);
        EXPECT_EQ(held, text);
        EXPECT_EQ(held->data(), where);  // the bytes never moved
        EXPECT_EQ(others[1999], std::string(600, 'a' + 1999 % 26));
    }
}

// A slot given back is the next one of its size, so a text edited again and again takes no
// more memory; once no text lives, every block but one goes back.
TEST(TextStore, SlotsAreTakenAgainAndBlocksGoBack) {
    common::reset_program_state();  // no catalogue texts of an earlier test left
    {
        std::vector<RecordText> texts(100'000);
        for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = "comment " + std::to_string(i);
        const std::size_t grown = text_store_bytes();
        EXPECT_GE(grown, 100'000u * 16);
        for (int round = 0; round < 50; ++round)
            for (std::size_t i = 0; i < texts.size(); i += 10)
                texts[i] = "edited " + std::to_string(round) + " " + std::to_string(i);
        EXPECT_EQ(text_store_bytes(), grown);
        EXPECT_EQ(texts[990], "edited 49 990");
        EXPECT_EQ(texts[991], "comment 991");
        RecordText large;
        large = std::string(1 << 20, 'x');
        EXPECT_GT(text_store_bytes(), grown);
        large.reset();
        EXPECT_EQ(text_store_bytes(), grown);
    }
    EXPECT_LE(text_store_bytes(), std::size_t{1} << 20);
}

}  // namespace
}  // namespace catalog
