// The few DOS services the console layer needs, on Linux: console output, the console
// device's information word, the Ctrl-Break checking switch, the clock and the environment.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// DOS console output: the bytes as they stand, except that text bytes 128-255 go out as the
// UTF-8 form of their CP437 glyph. Goes to the current terminal.
void dos_write(std::string_view bytes);

// Text as the screen shows it (names, comments, file contents): as dos_write, but every control
// byte goes out as its glyph too, BEL, BS, LF and CR included. So nothing read from a disk or a
// file can beep, move the cursor or send the terminal an escape sequence; the program moves
// the cursor with dos_write.
void dos_write_text(std::string_view bytes);

// One line feed (or other text) to the standard error stream.
void stderr_write(std::string_view text);

// The console device information word (bit 5: raw mode) and the Ctrl-Break checking switch.
// A tty has neither, so these hold the values the programs set and read back; output never
// tests for Ctrl-C here anyway.
struct DosState {
    uint16_t console_device_info = 0x80D3;
    bool break_checking = true;
    int version = 622;  // major x 100 + minor
};
extern DosState dos;

// Local date and time, through one clock that tests can set.
struct DateTime {
    int year = 1980;  // full year
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
DateTime now();
// The DOS packed date and time of a host time (seconds since 1970, universal time) in the
// machine's local time, as DOS kept file times; clamped to what the fields hold (1980-2107).
void dos_stamp_of_host_time(std::time_t t, uint16_t& date, uint16_t& time);
// Tests replace the clock; nullptr gives the real one back.
void set_clock(DateTime (*clock)());

// Environment variables (none when unset).
std::optional<std::string> get_env(const char* name);

}  // namespace platform
