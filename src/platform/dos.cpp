#include "platform/dos.h"

#include <cstdio>
#include <cstdlib>

#include "platform/cp437.h"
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

void write_bytes(std::string_view bytes, bool controls_as_glyphs) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        const bool acted_on = c == '\a' || c == '\b' || c == '\n' || c == '\r';
        const bool control = (c < 0x20 || c == 0x7F) && !acted_on;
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

void set_clock(DateTime (*clock)()) { clock_fn = clock ? clock : real_clock; }

std::optional<std::string> get_env(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

}  // namespace platform
