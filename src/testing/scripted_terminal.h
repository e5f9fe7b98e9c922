// The scripted twin of the terminal, for scenario tests: keys come from a script, everything
// written is kept, and the video cell buffer can be read back as text. A script that runs out
// of keys ends the test process with a message, so a test can fail but never hang.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/terminal.h"

namespace testing_support {

class ScriptedTerminal final : public platform::Terminal {
public:
    ScriptedTerminal();
    ~ScriptedTerminal() override;

    // Appends keys. Plain characters stand for themselves; names in angle brackets stand for
    // other keys: <Enter> <Esc> <Tab> <BS> <Del> <Ins> <Home> <End> <PgUp> <PgDn> <Up> <Down>
    // <Left> <Right> <Ctrl-Left> <Ctrl-Right> <Ctrl-End> <F1>..<F10> <Shift-F1>.. <Alt-F1>..
    // <Alt-A>..<Alt-Z> <Ctrl-A>..<Ctrl-Z> <Space>, and <<> for '<'. Bytes are sent as an xterm
    // sends them, so the real key decoder is exercised.
    void keys(std::string_view script);
    // Raw input bytes, and a pause long enough for the decoder's Esc timeout.
    void bytes(std::string_view raw);
    void pause();
    // The keys after this are typed only once the program waits for a key: until then every
    // look at pending input finds none (a listing that polls between its lines sees no Esc
    // meant for its page prompt).
    void wait_for_prompt();
    // xterm SGR mouse reports (1-based cells as the terminal sends them).
    void mouse_move(int col, int row);
    void mouse_press(int button, int col, int row);

    // When set, running out of input reads as the end of input instead of failing.
    bool end_is_ok = false;
    bool input_left() const { return !input_.empty(); }

    // When set, called each time the program waits for a key, before the key is taken: what
    // the user does between keys (copies an image into a drive's directory).
    std::function<void()> on_wait;

    // When set, the video rows as they stand each time the program waits for a key: what the
    // user sees at each prompt.
    bool keep_screens = false;
    std::vector<std::vector<std::string>> screens;

    // All bytes written so far (UTF-8), and clearing them.
    const std::string& output() const { return output_; }
    bool beeped() const { return output_.find('\a') != std::string::npos; }
    // The output without its escape sequences and carriage returns: what the DOS screen
    // method wrote as text.
    std::string plain_output() const;
    void clear_output() { output_.clear(); }

    platform::TermSize term_size{80, 25};

    void write(std::string_view bytes) override { output_.append(bytes); }
    void flush() override {}
    int read_byte(int timeout_ms) override;
    platform::TermSize size() const override { return term_size; }
    void set_mouse_reporting(bool on) override { mouse_reporting = on; }
    bool mouse_reporting = false;

private:
    static constexpr int GAP = -100;
    static constexpr int HOLD = -101;
    std::deque<int> input_;
    std::string output_;
};

// One row of the video cell buffer as UTF-8 text, trailing blanks removed.
std::string screen_row(int row);
// The character (CP437 byte) and attribute of one cell.
uint8_t char_at(int col, int row);
uint8_t attr_at(int col, int row);
// The first `n` characters of a row from `col`, as CP437 bytes, blanks kept.
std::string cells_text(int col, int row, int n);

// The logical text cursor.
int cursor_col();
int cursor_row();

// A clock for tests: starts at `start` and moves on `step_seconds` at every reading.
void set_test_clock(platform::DateTime start, int step_seconds = 0);

// A monotonic clock for tests: starts at 0 and moves on `step_ms` at every reading, calling
// `on_reading` (when given) first, so a test can act at a known reading. ScriptedConsole sets
// it so that every look for a key between entries is due.
void set_test_monotonic_clock(uint64_t step_ms, void (*on_reading)() = nullptr);

// Puts the program into a known state on a scripted terminal: all program state reset (the
// settings, the catalogue, the flags and every hook as a fresh run finds them), the given
// screen method (a direct one unless told otherwise) and the test clocks. Resets it again at
// the end of the test, so the next one finds no trace of it either.
class ScriptedConsole {
public:
    explicit ScriptedConsole(int method = 4);
    ~ScriptedConsole();
    ScriptedTerminal term;
};

}  // namespace testing_support
