/*
 * Turns console bytes into UTF-8 for the terminal and supplies the clock, packed file times and
 * environment lookups. Both console writers share one translation and differ only in the fate of
 * control bytes. The current time comes through a replaceable function pointer, which the reset
 * hook restores together with the global state; file times bypass that pointer.
 */
#include "platform/dos.h"

#include <cstdio>
#include <cstdlib>

#include "common/program_state.h"
#include "platform/cp437.h"
#include "platform/local_time.h"
#include "platform/terminal.h"

namespace platform {

DosState dos;

namespace {

DateTime real_clock() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

DateTime (*clock_fn)() = real_clock;
const common::StateReset reset_dos{[] {
    dos = DosState{};
    clock_fn = real_clock;
}};

void write_bytes(std::string_view bytes, bool controls_as_glyphs) {
    std::string out;
    out.reserve(bytes.size());
    // Unsigned, because where char is signed, bytes from 128 up would be negative and pass the
    // tests below as control characters.
    for (unsigned char c : bytes) {
        const bool control = c < 0x20 || c == 0x7F;
        if (c < 128 && !(controls_as_glyphs && control))
            out += static_cast<char>(c);
        else
            append_utf8(out, cp437_glyph(c));
    }
    terminal().write(out);
}

}  // namespace

void dos_write(std::string_view bytes) { write_bytes(bytes, false); }

void dos_write_text(std::string_view bytes) { write_bytes(bytes, true); }

void stderr_write(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

DateTime now() { return clock_fn(); }

void dos_stamp_of_host_time(std::time_t t, uint16_t& date, uint16_t& time) {
    const LocalTime local = local_time(t);
    const int year = local.year;
    if (year < 1980) {
        date = (0 << 9) | (1 << 5) | 1;
        time = 0;
        return;
    }
    if (year > 2107) {
        date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
        // Seconds are stored halved, so 29 stands for 58.
        time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
        return;
    }
    // Shifts bind tighter than |. 14 March 1995 gives 15<<9 | 3<<5 | 14 = 7790; an odd second is
    // rounded down, 31 becoming 15.
    date = static_cast<uint16_t>((year - 1980) << 9 | local.month << 5 | local.day);
    time = static_cast<uint16_t>(local.hour << 11 | local.minute << 5 | local.second / 2);
}

void set_clock(DateTime (*clock)()) { clock_fn = clock ? clock : real_clock; }

std::optional<std::string> get_env(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

}  // namespace platform
