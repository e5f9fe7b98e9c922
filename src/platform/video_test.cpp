#include "platform/video.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal.h"

namespace platform {
namespace {

// Records what the renderer sends and reports a chosen size.
class CaptureTerminal final : public Terminal {
public:
    void write(std::string_view bytes) override { out.append(bytes); }
    void flush() override {}
    int read_byte(int) override { return READ_CLOSED; }
    TermSize size() const override { return term_size; }

    std::string out;
    TermSize term_size{3, 2};
};

// A 3x2 cell buffer keeps every expected byte stream short enough to write out in full.
class VideoPresent : public ::testing::Test {
protected:
    void SetUp() override {
        video = Video{};
        video_resize(3, 2);
        video.active = true;
    }
    void TearDown() override {
        video = Video{};
        video_invalidate();
    }
    std::string present() {
        term.out.clear();
        video_present(term);
        return term.out;
    }
    CaptureTerminal term;
};

TEST_F(VideoPresent, DrawsEverythingOnceThenOnlyWhatChanged) {
    video.cells = {0x1FC9, 0x1FCD, 0x1FBB, 0x0741, 0x0720, 0x0720};
    video.cursor = 4;
    EXPECT_EQ(present(),
              "\033[0m\033[H\033[2J"
              "\033[1;1H\033[0;97;44m╔═╗"
              "\033[2;1H\033[0;37;40mA  "
              "\033[0m\033[2;2H");
    // Nothing changed: nothing is sent. A cursor that moved is moved alone.
    EXPECT_EQ(present(), "");
    video.cursor = 3;
    EXPECT_EQ(present(), "\033[0m\033[2;1H");
    video.cursor = 4;
    EXPECT_EQ(present(), "\033[0m\033[2;2H");

    video.cells[5] = 0x7042;
    EXPECT_EQ(present(), "\033[2;3H\033[0;30;47mB\033[0m\033[2;2H");
    // After text written through DOS the cursor is where that text left it: put back.
    video_mark_shown();
    EXPECT_EQ(present(), "\033[0m\033[2;2H");

    video.active = false;  // the DOS method owns the terminal
    video.cells[0] = 0x0741;
    EXPECT_EQ(present(), "");
}

TEST_F(VideoPresent, SwitchingToMonochromeRedrawsInMonochromeLooks) {
    video.cells = {0x0741, 0x0720, 0x0720, 0x0720, 0x0720, 0x7042};
    present();
    video.mono = true;
    EXPECT_EQ(present(),
              "\033[0m\033[H\033[2J"
              "\033[1;1H\033[0mA  "
              "\033[2;1H  \033[0;7mB"
              "\033[0m\033[1;1H");
}

TEST_F(VideoPresent, TooSmallTerminalGetsAMessageUntilItGrows) {
    video.cells[0] = 0x0741;
    term.term_size = {2, 2};
    EXPECT_EQ(present(),
              "\033[0m\033[H\033[2JThe terminal is 2x2; this program needs 3x2.\r\n"
              "Please enlarge the window.");
    video.cells[1] = 0x0742;
    EXPECT_EQ(present(), "");  // the message stays up

    term.term_size = {4, 3};
    EXPECT_EQ(present(),
              "\033[0m\033[H\033[2J"
              "\033[1;1H\033[0;37;40mAB "
              "\033[2;1H   "
              "\033[0m\033[1;1H");
}

TEST(VideoSgr, ColourAndMonochromeAttributes) {
    struct Row {
        uint8_t attr;
        bool mono;
        const char* sgr;
    };
    const Row rows[] = {
        {0x07, false, "\033[0;37;40m"},
        {0x1F, false, "\033[0;97;44m"},   // bright white on blue
        {0x41, false, "\033[0;34;41m"},   // blue on red: PC and ANSI swap red and blue
        {0x35, false, "\033[0;35;46m"},   // magenta on cyan
        {0x8E, false, "\033[0;93;40;5m"}, // blinking yellow
        {0x70, true, "\033[0;7m"},
        {0x01, true, "\033[0;4m"},
        {0x0F, true, "\033[0;1m"},
        {0x00, true, "\033[0;8m"},
        {0x07, true, "\033[0m"},
        {0x09, true, "\033[0;4;1m"},
        {0xF0, true, "\033[0;7;5m"},
        // Colour pairs on a non-black background stay visible as reverse video: the default
        // selector bar (black on magenta), a status line, white on blue.
        {0x50, true, "\033[0;7m"},
        {0x30, true, "\033[0;7m"},
        {0x1F, true, "\033[0;7;1m"},
        {0x0E, true, "\033[0;1m"},     // yellow on black is bold
        {0x02, true, "\033[0m"},       // green on black is plain
    };
    for (const Row& row : rows) {
        EXPECT_EQ(sgr_for_attribute(row.attr, row.mono), row.sgr)
            << "attribute " << int(row.attr) << (row.mono ? " mono" : " colour");
    }
}

}  // namespace
}  // namespace platform
