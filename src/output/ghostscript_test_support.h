// Rendering PostScript with ghostscript in tests: running a command for its output, and
// counting the inked pixels of each page of a binary PPM rendering.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace output::test {

// Runs a command and gives back its standard output; the exit status in `status`.
inline std::string run(const std::string& command, int& status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    status = pclose(p);
    return out;
}

// The next number of a PPM header, skipping blanks and "#" comment lines; -1 when none.
inline long ppm_number(const std::string& ppm, size_t& at) {
    while (at < ppm.size()) {
        if (ppm[at] == '#') {
            while (at < ppm.size() && ppm[at] != '\n') ++at;
        } else if (std::isspace(static_cast<unsigned char>(ppm[at]))) {
            ++at;
        } else {
            break;
        }
    }
    long v = -1;
    while (at < ppm.size() && std::isdigit(static_cast<unsigned char>(ppm[at])))
        v = (v < 0 ? 0 : v * 10) + (ppm[at++] - '0');
    return v;
}

// Non-white pixels of each page of a binary PPM stream (the pages follow each other).
inline std::vector<long> inked_pixels(const std::string& ppm) {
    std::vector<long> pages;
    size_t at = 0;
    while (at + 2 < ppm.size() && ppm.compare(at, 2, "P6") == 0) {
        at += 2;
        const long w = ppm_number(ppm, at), h = ppm_number(ppm, at), max = ppm_number(ppm, at);
        if (w <= 0 || h <= 0 || max != 255) break;
        ++at;  // the one blank after the header
        const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
        if (at + bytes > ppm.size()) break;
        long inked = 0;
        for (size_t i = at; i < at + bytes; i += 3)
            if (static_cast<uint8_t>(ppm[i]) < 128 || static_cast<uint8_t>(ppm[i + 1]) < 128 ||
                static_cast<uint8_t>(ppm[i + 2]) < 128)
                ++inked;
        pages.push_back(inked);
        at += bytes;
    }
    return pages;
}

// The longest unbroken runs of inked pixels down one column and along one row of the first
// page of a binary PPM stream: long runs are rules, not letters.
struct InkRuns {
    long vertical = 0;
    long horizontal = 0;
};
inline InkRuns longest_ink_runs(const std::string& ppm) {
    InkRuns runs;
    size_t at = 0;
    if (ppm.compare(0, 2, "P6") != 0) return runs;
    at = 2;
    const long w = ppm_number(ppm, at), h = ppm_number(ppm, at), max = ppm_number(ppm, at);
    if (w <= 0 || h <= 0 || max != 255) return runs;
    ++at;
    if (at + static_cast<size_t>(w) * static_cast<size_t>(h) * 3 > ppm.size()) return runs;
    auto inked = [&](long x, long y) {
        const size_t i = at + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        return static_cast<uint8_t>(ppm[i]) < 128 || static_cast<uint8_t>(ppm[i + 1]) < 128 ||
               static_cast<uint8_t>(ppm[i + 2]) < 128;
    };
    std::vector<long> down(static_cast<size_t>(w), 0);
    for (long y = 0; y < h; ++y) {
        long along = 0;
        for (long x = 0; x < w; ++x) {
            long& d = down[static_cast<size_t>(x)];
            d = inked(x, y) ? d + 1 : 0;
            along = inked(x, y) ? along + 1 : 0;
            runs.vertical = std::max(runs.vertical, d);
            runs.horizontal = std::max(runs.horizontal, along);
        }
    }
    return runs;
}

// Whether gs can be run here.
inline bool ghostscript_available() {
    int status = 0;
    run("gs --version >/dev/null 2>&1", status);
    return status == 0;
}

}  // namespace output::test
