// Any bytes as a file the comment editor's viewer shows, and the keys pressed while it does.
// The first byte picks the run: bit 0 "Strip High-bit when viewing files"; bits 4-7 how many
// of the next bytes are keys (each one of space, Home, F10, PgDn, Enter or a letter). The rest
// is the file, viewed from a host directory in drive A:. The viewer returns at F10 (pressed
// for it once the keys run out), and every cell of its window shows a character or a blank,
// never a control picture: what a file holds never acts on the screen.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>

#include "catalog/catalog.h"
#include "config/settings.h"
#include "console/screen.h"
#include "platform/drives.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "select/view_file.h"
#include "support/target_support.h"

namespace {

constexpr std::string_view F10 = "\033[21~";
constexpr std::string_view KEYS[] = {" ", "\033[H", F10, "\033[6~", "\r", "q"};

// Sends the scripted keys, then F10 at every wait; a look with a timeout finds nothing once
// the script is out, so an escape sequence is never cut.
class KeyTerminal final : public platform::Terminal {
  public:
    void write(std::string_view) override {}
    void flush() override {}
    int read_byte(int timeout_ms) override {
        if (input.empty()) {
            if (timeout_ms >= 0) return platform::READ_TIMEOUT;
            if (++f10_sent > 1000) return platform::READ_CLOSED;
            input.insert(input.end(), F10.begin(), F10.end());
        }
        const int c = static_cast<unsigned char>(input.front());
        input.pop_front();
        return c;
    }
    platform::TermSize size() const override { return {80, 25}; }
    std::deque<char> input;
    int f10_sent = 0;
};

KeyTerminal terminal;
std::string directory;

void prepare() {
    char name[] = "/tmp/viewer-fuzz-XXXXXX";
    check(mkdtemp(name) != nullptr);
    directory = name;
    std::atexit([] {
        std::remove((directory + "/VIEW.TXT").c_str());
        rmdir(directory.c_str());
    });
    platform::set_terminal(&terminal);
    console::select_screen_method(config::METHOD_VGA);
}

// The viewer's rule for what it shows: the printable bytes of its collapsing, and blanks.
bool shown_as_text(uint8_t c) {
    return c == ' ' || (c >= 0x21 && c <= 0x7E) || (c >= 0x80 && c <= 0xAF) ||
           (c >= 0xE0 && c <= 0xFE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool ready = (prepare(), true);
    (void)ready;
    if (size == 0) return 0;
    const std::size_t keys = std::min<std::size_t>(data[0] >> 4, size - 1);
    terminal.input.clear();
    terminal.f10_sent = 0;
    for (std::size_t i = 1; i <= keys; ++i) {
        const std::string_view key = KEYS[data[i] % std::size(KEYS)];
        terminal.input.insert(terminal.input.end(), key.begin(), key.end());
    }
    const std::string path = directory + "/VIEW.TXT";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    check(f != nullptr);
    check(std::fwrite(data + 1 + keys, 1, size - 1 - keys, f) == size - 1 - keys);
    check(std::fclose(f) == 0);

    config::settings.strip_high_bit = data[0] & 1;
    config::settings.first_index_drive = {"A:\\", "A:\\*.*"};
    platform::reset_drives();
    platform::map_drive('A', directory);
    catalog::Catalog& c = catalog::catalog;
    c = catalog::Catalog{};
    c.disks.resize(1);
    catalog::set_volume(c.disks[0], "VIEWS");
    c.nv = 1;
    c.subdirs = {{0, "Root"}};
    c.ns = 1;
    c.files.resize(1);
    std::snprintf(c.files[0].name, sizeof c.files[0].name, "VIEW");
    std::snprintf(c.files[0].ext, sizeof c.files[0].ext, "TXT");
    c.nf = 1;
    console::clear_screen(console::DEST_SCREEN);

    selection::view_file(0);
    check(terminal.f10_sent <= 1000);
    const int width = console::screen.screen_width;
    for (int row = 14; row < console::screen.screen_height - 1; ++row)
        for (int col = 0; col < width; ++col)
            check(shown_as_text(platform::video.cells[row * width + col] & 0xFF));
    return 0;
}
