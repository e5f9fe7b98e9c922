/*
 * Plays the user and the machine for a test: key scripts become terminal bytes, time comes from
 * counters, and the video cells can be read back as text. The input methods queue byte values in
 * input_, mixed with the negative markers GAP and HOLD, and read_byte() turns the markers into
 * silence according to whether the program polls or waits. The clocks keep their state in this
 * file, not in an object, so one setting serves the whole process until the next. ScriptedConsole
 * joins the parts, and its order matters: reset the program, install terminal and clocks, then
 * select the screen method.
 */
#include "testing/scripted_terminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "common/program_state.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/monotonic_clock.h"
#include "platform/video.h"

namespace testing_support {
namespace {

// The bytes an xterm sends for each named key.
const std::map<std::string, std::string>& key_names() {
    static const std::map<std::string, std::string> names = [] {
        std::map<std::string, std::string> m = {
            {"Enter", "\r"},        {"Esc", "\033"},         {"Tab", "\t"},
            {"BS", "\x7f"},         {"Space", " "},          {"<", "<"},
            {"Del", "\033[3~"},     {"Ins", "\033[2~"},      {"Home", "\033[H"},
            {"End", "\033[F"},      {"PgUp", "\033[5~"},     {"PgDn", "\033[6~"},
            {"Up", "\033[A"},       {"Down", "\033[B"},      {"Right", "\033[C"},
            {"Left", "\033[D"},     {"Ctrl-Left", "\033[1;5D"}, {"Ctrl-Right", "\033[1;5C"},
            {"Ctrl-End", "\033[1;5F"},
        };
        const char* f1_4 = "PQRS";
        const int f5_10[] = {15, 17, 18, 19, 20, 21};
        const char* prefixes[] = {"", "Shift-", "Alt-", "Ctrl-"};
        // The xterm modifier parameters matching prefixes; 1 means none and is left out of the
        // sequence. So F1 is ESC O P, Alt-F1 is ESC [1;3P and Shift-F5 is ESC [15;2~.
        const int mods[] = {1, 2, 3, 5};
        for (int p = 0; p < 4; ++p) {
            for (int f = 1; f <= 10; ++f) {
                std::string name = std::string(prefixes[p]) + "F" + std::to_string(f);
                std::string seq;
                if (f <= 4)
                    seq = mods[p] == 1 ? std::string("\033O") + f1_4[f - 1]
                                       : "\033[1;" + std::to_string(mods[p]) + f1_4[f - 1];
                else
                    seq = "\033[" + std::to_string(f5_10[f - 5]) +
                          (mods[p] == 1 ? "" : ";" + std::to_string(mods[p])) + "~";
                m[name] = seq;
            }
        }
        // Alt sends ESC and the lower-case letter; Ctrl sends the letter's code less 64. Ctrl-M is
        // thus 13, the same byte as Enter, and Ctrl-I the same as Tab.
        for (char c = 'A'; c <= 'Z'; ++c) {
            m[std::string("Alt-") + c] = std::string("\033") + static_cast<char>(c + 32);
            m[std::string("Ctrl-") + c] = std::string(1, static_cast<char>(c - 64));
        }
        return m;
    }();
    return names;
}

platform::DateTime clock_now;
int clock_step = 0;

// Returns the time before the step, so the first reading is the start time itself. From 10:59:50
// with a step of 15, the next reading is 11:00:05.
platform::DateTime test_clock() {
    platform::DateTime t = clock_now;
    // Move on by whole seconds, carrying into minutes and hours; enough for pauses.
    int s = clock_now.second + clock_step;
    clock_now.second = s % 60;
    int m = clock_now.minute + s / 60;
    clock_now.minute = m % 60;
    // The date is not carried: past midnight the hour returns to 0 on the same day.
    clock_now.hour = (clock_now.hour + m / 60) % 24;
    return t;
}

}  // namespace

ScriptedTerminal::ScriptedTerminal() { platform::reset_input_decoder(); }
ScriptedTerminal::~ScriptedTerminal() = default;

void ScriptedTerminal::keys(std::string_view script) {
    for (size_t i = 0; i < script.size(); ++i) {
        if (script[i] == '<') {
            // The search skips the first character of the name, so that in <<> the second '<' can
            // be the name itself.
            size_t close = script.find('>', i + 2);
            if (close == std::string_view::npos) {
                // The failure does not stop the test: keys before the bad name stay queued, the
                // rest of the script is dropped.
                ADD_FAILURE() << "unclosed key name in script: " << script;
                return;
            }
            std::string name(script.substr(i + 1, close - i - 1));
            auto it = key_names().find(name);
            if (it == key_names().end()) {
                ADD_FAILURE() << "unknown key name <" << name << "> in script";
                return;
            }
            bytes(it->second);
            // ESC also begins the longer sequences; without the gap, Esc followed by the typed
            // characters [A would read as Up.
            if (name == "Esc") pause();
            i = close;
        } else {
            input_.push_back(static_cast<unsigned char>(script[i]));
        }
    }
}

void ScriptedTerminal::bytes(std::string_view raw) {
    // Unsigned, so that no byte can pass for a marker: as a signed char, 0x9C would be -100, which
    // is GAP.
    for (unsigned char c : raw) input_.push_back(c);
}

void ScriptedTerminal::pause() { input_.push_back(GAP); }

void ScriptedTerminal::wait_for_prompt() { input_.push_back(HOLD); }

void ScriptedTerminal::mouse_move(int col, int row) {
    // Code 35 is motion with no button held.
    bytes("\033[<35;" + std::to_string(col) + ";" + std::to_string(row) + "M");
}

void ScriptedTerminal::mouse_press(int button, int col, int row) {
    // A whole click: the final M reports the press, the final m the release.
    std::string pos = std::to_string(col) + ";" + std::to_string(row);
    bytes("\033[<" + std::to_string(button) + ";" + pos + "M");
    bytes("\033[<" + std::to_string(button) + ";" + pos + "m");
}

std::string ScriptedTerminal::plain_output() const {
    std::string out;
    for (std::size_t i = 0; i < output_.size(); ++i) {
        if (output_[i] == '\033' && i + 1 < output_.size() && output_[i + 1] == '[') {
            // Stops on the sequence's final byte, which the outer loop then steps over; a sequence
            // cut off by the end of the output is dropped.
            for (i += 2; i < output_.size() && !(output_[i] >= '@' && output_[i] <= '~');) ++i;
            continue;
        }
        if (output_[i] != '\r') out += output_[i];
    }
    return out;
}

// A negative timeout is a wait for a key, any other a poll. A poll uses up a GAP and times out,
// but leaves a HOLD in place so that later polls time out too; a wait discards both and takes the
// next byte.
int ScriptedTerminal::read_byte(int timeout_ms) {
    // Runs before the queue is looked at, so keys that the hook adds can satisfy this same wait.
    if (on_wait && timeout_ms < 0) on_wait();
    if (keep_screens && timeout_ms < 0) {
        std::vector<std::string> rows;
        for (int r = 0; r < platform::video.height; ++r) rows.push_back(screen_row(r));
        screens.push_back(std::move(rows));
    }
    while (!input_.empty()) {
        int b = input_.front();
        if (b == HOLD && timeout_ms >= 0) return platform::READ_TIMEOUT;
        input_.pop_front();
        if (b == HOLD) continue;
        if (b != GAP) return b;
        if (timeout_ms >= 0) return platform::READ_TIMEOUT;
    }
    if (timeout_ms >= 0) return platform::READ_TIMEOUT;
    if (end_is_ok) return platform::READ_CLOSED;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "\nFAILED: the key script of %s.%s ran out of keys\n",
                 info ? info->test_suite_name() : "?", info ? info->name() : "?");
    std::fflush(stderr);
    // Returning would hand the program a key or an end of input that the script never gave. _Exit
    // runs no destructors, and need not flush streams, hence the flush above.
    std::_Exit(3);
}

std::string screen_row(int row) {
    std::string out;
    auto& v = platform::video;
    if (row < 0 || row >= v.height) return out;
    // Blanks are trimmed while one byte is still one cell; after the conversion a glyph may take
    // several bytes.
    std::string text;
    for (int col = 0; col < v.width; ++col)
        text += static_cast<char>(v.cells[static_cast<size_t>(row) * v.width + col] & 0xFF);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    for (unsigned char c : text) platform::append_utf8(out, platform::cp437_glyph(c));
    return out;
}

// A cell holds the character in its low byte and the attribute in its high byte: 0x1F41 is
// character 0x41 with attribute 0x1F.
uint8_t char_at(int col, int row) {
    auto& v = platform::video;
    return v.cells.at(static_cast<size_t>(row) * v.width + col) & 0xFF;
}

uint8_t attr_at(int col, int row) {
    auto& v = platform::video;
    return v.cells.at(static_cast<size_t>(row) * v.width + col) >> 8;
}

std::string cells_text(int col, int row, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(char_at(col + i, row));
    return s;
}

// The offset counts two bytes to a cell: 166 is cell 83, which on an 80-column screen is column 3
// of row 1.
int cursor_col() { return console::screen.cursor_offset / 2 % console::screen.screen_width; }
int cursor_row() { return console::screen.cursor_offset / 2 / console::screen.screen_width; }

namespace {

uint64_t monotonic_now = 0;
uint64_t monotonic_step = 0;
void (*monotonic_hook)() = nullptr;

// Steps before it returns, unlike test_clock(): with a step of 50 the first reading is 50.
uint64_t test_monotonic_clock() {
    if (monotonic_hook) monotonic_hook();
    monotonic_now += monotonic_step;
    return monotonic_now;
}

}  // namespace

void set_test_monotonic_clock(uint64_t step_ms, void (*on_reading)()) {
    monotonic_now = 0;
    monotonic_step = step_ms;
    // Replaced even by null, so a hook from an earlier call does not linger.
    monotonic_hook = on_reading;
    platform::set_monotonic_clock(test_monotonic_clock);
}

void set_test_clock(platform::DateTime start, int step_seconds) {
    clock_now = start;
    clock_step = step_seconds;
    platform::set_clock(test_clock);
}

ScriptedConsole::ScriptedConsole(int method) {
    // Comes first, as it would undo the terminal and clocks installed below.
    common::reset_program_state();
    platform::set_terminal(&term);
    set_test_clock({2026, 12, 22, 10, 0, 0});
    // Every look for a key is due, unless a test slows the clock down.
    set_test_monotonic_clock(console::BREAK_CHECK_INTERVAL_MS);
    config::settings.screen_method_setting = static_cast<uint16_t>(method);
    console::screen.detected_method = static_cast<uint16_t>(method);
    console::select_screen_method(method);
    console::clear_screen(console::DEST_SCREEN);
    // Drops what the set-up itself wrote, so output() begins with the test's own.
    term.clear_output();
}

// The member term is destroyed after this body, so the terminal still exists during the reset.
ScriptedConsole::~ScriptedConsole() {
    common::reset_program_state();
    monotonic_hook = nullptr;
}

}  // namespace testing_support
