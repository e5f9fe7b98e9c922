#include "common/line_io.h"

#include <algorithm>
#include <cstring>

namespace common {

namespace {

// One character of a line the slow way; true when the line has ended (a line feed, or the
// limit-th character). `status` is then what read_text_line returns.
bool read_one(std::string& out, std::size_t& count, std::size_t limit, std::FILE* stream,
              bool strip_high_bit, int& status) {
    int c = std::getc(stream);
    status = c == EOF ? 1 : 0;
    if (c == EOF || c == '\n') return true;
    if (c == '\r') {
        const int next = std::getc(stream);
        if (next == '\n') return true;
        // A lone CR is an ordinary character; EOF needs no pushing back, the next read sees
        // it again.
        if (next != EOF) std::ungetc(next, stream);
    }
    if (strip_high_bit) c &= 0x7F;
    // The limit-th character is read but not kept: it is where the terminator went.
    if (count + 1 < limit) out.push_back(static_cast<char>(c));
    return ++count == limit;
}

void append(std::string& out, const char* bytes, std::size_t n, bool strip_high_bit) {
    const std::size_t at = out.size();
    out.append(bytes, n);
    if (strip_high_bit)
        for (std::size_t i = at; i < out.size(); ++i) out[i] = static_cast<char>(out[i] & 0x7F);
}

}  // namespace

int read_text_line(std::string& out, std::size_t limit, std::FILE* stream, bool strip_high_bit) {
    out.clear();
    if (limit == 0) return 1;
    std::size_t count = 0;
    for (;;) {
#ifdef __GLIBC__
        // The bytes the stream holds in its buffer are searched for the line end as a block
        // (glibc keeps them between these two pointers, as gnulib's freadptr reads them).
        // What needs a look past them (a CR at their end, the limit-th character) is left to
        // the slow way.
        const char* p = stream->_IO_read_ptr;
        const std::size_t held = p < stream->_IO_read_end
                                     ? static_cast<std::size_t>(stream->_IO_read_end - p)
                                     : 0;
        const std::size_t n = std::min(held, limit - count - 1);
        if (n > 0) {
            if (const char* lf = static_cast<const char*>(std::memchr(p, '\n', n))) {
                const std::size_t k = static_cast<std::size_t>(lf - p);
                append(out, p, k > 0 && p[k - 1] == '\r' ? k - 1 : k, strip_high_bit);
                stream->_IO_read_ptr += k + 1;
                return 0;
            }
            const std::size_t take = p[n - 1] == '\r' ? n - 1 : n;
            append(out, p, take, strip_high_bit);
            stream->_IO_read_ptr += take;
            count += take;
            if (take > 0) continue;
        }
#endif
        int status = 0;
        if (read_one(out, count, limit, stream, strip_high_bit, status)) return status;
    }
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

std::string_view without_final_returns(std::string_view text) {
    while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return text;
}

}  // namespace common
