#include "common/line_io.h"

namespace common {

int read_text_line(std::string& out, std::size_t limit, std::FILE* stream, bool strip_high_bit) {
    out.clear();
    if (limit == 0) return 1;
    for (std::size_t count = 0; count < limit; ++count) {
        int c = getc_unlocked(stream);  // one stream, one thread: no lock per character
        if (c == EOF) return 1;
        if (c == '\n') return 0;
        if (c == '\r') {
            const int next = getc_unlocked(stream);
            if (next == '\n') return 0;
            // A lone CR is an ordinary character; EOF needs no pushing back, the next
            // read sees it again.
            if (next != EOF) std::ungetc(next, stream);
        }
        if (strip_high_bit) c &= 0x7F;
        // The limit-th character is read but not kept: it is where the terminator went.
        if (count + 1 < limit) out.push_back(static_cast<char>(c));
    }
    return 0;
}

int read_line_piece(std::string& out, std::size_t limit, std::FILE* stream) {
    out.clear();
    while (out.size() + 1 < limit) {
        int c = std::getc(stream);
        if (c == EOF) break;
        if (c == '\r') {
            const int next = std::getc(stream);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                std::ungetc(next, stream);
        }
        out.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    return out.empty() ? 1 : 0;
}

int write_line(std::string_view text, std::FILE* stream) {
    if (!text.empty() && fwrite_unlocked(text.data(), 1, text.size(), stream) != text.size()) {
        return 1;
    }
    return fputc_unlocked('\n', stream) == EOF ? 1 : 0;
}

}  // namespace common
