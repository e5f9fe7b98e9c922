// The console of a benchmark driver: a terminal whose output goes to /dev/null and whose
// input is a pipe nobody writes to, on the direct screen method the program uses on a
// terminal, so that the screen work, the writes and the looks for a key cost what they cost
// on a terminal. A prompt that waits for a key (the limit message of a full catalog) gets
// Enter; one that keeps asking ends the driver (status 1) instead of hanging it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "catalog/catalog.h"
#include "cataloguer/read_database.h"
#include "config/settings.h"
#include "console/screen.h"
#include "platform/terminal.h"

namespace bench {

class NullTerminal final : public platform::Terminal {
public:
    NullTerminal() : output_(open("/dev/null", O_WRONLY)) {
        if (pipe(input_) != 0) input_[0] = input_[1] = -1;
    }
    ~NullTerminal() override {
        for (int fd : {output_, input_[0], input_[1]})
            if (fd >= 0) close(fd);
    }
    void write(std::string_view bytes) override { pending_.append(bytes); }
    void flush() override {
        if (!pending_.empty() && ::write(output_, pending_.data(), pending_.size()) < 0) return;
        pending_.clear();
    }
    int read_byte(int timeout_ms) override {
        flush();
        if (timeout_ms < 0) return ++answers_ <= MOST_ANSWERS ? '\r' : platform::READ_CLOSED;
        pollfd p{input_[0], POLLIN, 0};
        poll(&p, 1, timeout_ms);
        return platform::READ_TIMEOUT;
    }
    platform::TermSize size() const override {
        winsize ws{};
        ioctl(output_, TIOCGWINSZ, &ws);  // fails on /dev/null, but costs what asking costs
        return {80, 25};
    }

private:
    int output_;
    int input_[2];
    std::string pending_;
    static constexpr int MOST_ANSWERS = 16;
    int answers_ = 0;
};

inline void start_headless_console(NullTerminal& terminal) {
    constexpr int DIRECT_METHOD = 4;
    platform::set_terminal(&terminal);
    config::settings.screen_method_setting = DIRECT_METHOD;
    console::screen.detected_method = DIRECT_METHOD;
    console::select_screen_method(DIRECT_METHOD);
    console::clear_screen(console::DEST_SCREEN);
}

// A catalog allocated at the largest size of each array, as a full catalog holds.
inline bool allocate_full_catalog(uint32_t limit = catalog::STANDARD_LIMIT) {
    config::settings.max_files_setting = limit;
    config::settings.max_subdirs_setting = limit;
    config::settings.max_disks_setting = limit;
    return catalog::allocate_catalog() == 0;
}

// A database file loaded into it; false when the file cannot be opened or gave no files.
inline bool load_database_file(const char* name) {
    std::FILE* in = std::fopen(name, "rb");
    if (!in) return false;
    cataloguer::load_database(in, name);
    return catalog::catalog.nf > 0;
}

}  // namespace bench
