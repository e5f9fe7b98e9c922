// Any bytes as terminal input: key sequences, mouse reports, UTF-8 text and whatever a
// terminal or a paste may send. The first byte picks how the decoder waits: bit 0 set, every
// read may time out (the input then ends as a timeout); clear, it blocks (the input then ends
// as a hang-up). Every event must be a PC key code, a mouse report inside the numbers a
// report can carry, or the end; and the decoder must end, each event using at least one byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/keys.h"
#include "platform/terminal.h"
#include "support/target_support.h"

namespace {

class FeedingTerminal final : public platform::Terminal {
  public:
    FeedingTerminal(const uint8_t* data, std::size_t size, bool timeouts)
        : data_(data), size_(size), timeouts_(timeouts) {}
    void write(std::string_view) override {}
    void flush() override {}
    int read_byte(int timeout_ms) override {
        if (at_ < size_) return data_[at_++];
        ++reads_past_end;
        if (timeout_ms >= 0 || timeouts_) return platform::READ_TIMEOUT;
        return platform::READ_CLOSED;
    }
    platform::TermSize size() const override { return {80, 25}; }
    std::size_t consumed() const { return at_; }
    int reads_past_end = 0;

  private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool timeouts_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool timeouts = data[0] & 1;
    FeedingTerminal terminal(data + 1, size - 1, timeouts);
    platform::reset_input_decoder();
    std::size_t events = 0;
    for (;;) {
        const platform::InputEvent ev = platform::read_input_event(terminal, timeouts ? 0 : -1);
        if (ev.kind == platform::InputEvent::NONE || ev.kind == platform::InputEvent::CLOSED)
            break;
        ++events;
        check(events <= size);
        check(ev.kind == platform::InputEvent::KEY || ev.kind == platform::InputEvent::MOUSE ||
              ev.kind == platform::InputEvent::UNTYPABLE);
        if (ev.kind == platform::InputEvent::KEY) {
            // An ASCII or CP437 code, or a scan code with no character.
            check(ev.key != 0);
            check(ev.key < 0x100 || (ev.key & 0xFF) == 0);
        } else if (ev.kind == platform::InputEvent::MOUSE) {
            check(ev.col >= 0 && ev.row >= 0);
            check(ev.button >= 0 && ev.button <= 3);
            check(!(ev.pressed && ev.button == 3));
        }
    }
    // The end came only once everything was read, and the decoder stopped asking after it.
    check(terminal.consumed() == size - 1);
    check(terminal.reads_past_end <= 3);
    platform::reset_input_decoder();
    return 0;
}
