#include "platform/keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
namespace {

using namespace std::literals;

// A pause in the input of this many milliseconds.
struct Pause {
    int ms;
};
constexpr Pause GAP{1000};  // far longer than the Esc timeout

// One piece of a script: input bytes, a pause, or READ_RESIZED.
struct Piece {
    Piece(std::string_view b) : bytes(b) {}
    Piece(const char* b) : bytes(b) {}
    Piece(const std::string& b) : bytes(b) {}
    Piece(Pause p) : pause_ms(p.ms) {}
    Piece(int s) : signal(s) {}
    std::string_view bytes;
    int pause_ms = 0;
    int signal = 0;
};

// Serves a script, then the end of input. A read whose time limit ends inside a pause times
// out and uses up that much of it; a read that waits longer sits through it.
class FakeTerminal final : public Terminal {
  public:
    FakeTerminal(std::initializer_list<Piece> script) {
        reset_input_decoder();
        for (const Piece& p : script) {
            if (p.pause_ms > 0) input_.push_back({kPause, p.pause_ms});
            if (p.signal != 0) input_.push_back({p.signal, 0});
            for (char c : p.bytes) input_.push_back({static_cast<uint8_t>(c), 0});
        }
    }
    void write(std::string_view) override {}
    void flush() override {}
    int read_byte(int timeout_ms) override {
        for (; pos_ < input_.size(); ++pos_) {
            Item& it = input_[pos_];
            if (it.value != kPause) return input_[pos_++].value;
            if (timeout_ms >= 0 && timeout_ms < it.pause_ms) {
                it.pause_ms -= timeout_ms;
                return READ_TIMEOUT;
            }
        }
        return READ_CLOSED;
    }
    TermSize size() const override { return {}; }
    bool stop_job() override {
        if (job_control) ++stops;
        return job_control;
    }
    size_t items() const { return input_.size(); }
    bool job_control = false;
    int stops = 0;

  private:
    static constexpr int kPause = -1000;
    struct Item {
        int value;
        int pause_ms;
    };
    std::vector<Item> input_;
    size_t pos_ = 0;
};

std::string key_name(uint16_t k) {
    char buf[16];
    if (k > 32 && k < 127) {
        std::snprintf(buf, sizeof buf, "'%c'", k);
    } else {
        std::snprintf(buf, sizeof buf, "0x%04X", k);
    }
    return buf;
}

std::string describe(const InputEvent& ev) {
    switch (ev.kind) {
        case InputEvent::NONE:
            return "none";
        case InputEvent::KEY:
            return key_name(ev.key);
        case InputEvent::UNTYPABLE:
            return "untypable";
        case InputEvent::MOUSE:
            return "mouse " + std::to_string(ev.button) + " " + std::to_string(ev.col) + "," +
                   std::to_string(ev.row) + (ev.pressed ? " pressed" : "") +
                   (ev.motion ? " motion" : "");
        case InputEvent::RESIZED:
            return "resized";
        case InputEvent::CLOSED:
            return "closed";
    }
    return "?";
}

// Every event up to the end of input, space-separated. Each call consumes input or pause time,
// so many more events than input items means the decoder is stuck.
std::string trace(FakeTerminal& t, int timeout_ms = -1) {
    std::string out;
    for (size_t n = 0; n <= t.items() + 4; ++n) {
        InputEvent ev = read_input_event(t, timeout_ms);
        if (ev.kind == InputEvent::CLOSED) return out;
        if (!out.empty()) out += ' ';
        out += describe(ev);
    }
    return out + " (no end)";
}

std::string trace(std::initializer_list<Piece> script, int timeout_ms = -1) {
    FakeTerminal t(script);
    return trace(t, timeout_ms);
}

struct KeyRow {
    std::string_view bytes;
    uint16_t key;
};

void expect_keys(std::initializer_list<KeyRow> rows) {
    for (const KeyRow& r : rows) {
        EXPECT_EQ(trace({r.bytes}), key_name(r.key)) << "input " << testing::PrintToString(r.bytes);
    }
}

TEST(KeyDecoder, PlainBytes) {
    expect_keys({
        {"a", 'a'},
        {"Z", 'Z'},
        {" ", ' '},
        {"\r", 13},
        {"\n", 13},  // keypad Enter in tmux
        {"\t", 9},
        {"\x01", 1},
        {"\x03", 3},
        {"\x1a", 26},
        {"\x7f", 8},
        {"\x08", 8},
        {"\0"sv, 0x0300},
    });
}

TEST(KeyDecoder, XtermKeys) {
    expect_keys({
        {"\x1b[A", 0x4800},   {"\x1b[B", 0x5000},   {"\x1b[C", 0x4D00},   {"\x1b[D", 0x4B00},
        {"\x1bOA", 0x4800},   {"\x1bOD", 0x4B00},   {"\x1b[H", 0x4700},   {"\x1b[F", 0x4F00},
        {"\x1bOH", 0x4700},   {"\x1bOF", 0x4F00},   {"\x1b[2~", 0x5200},  {"\x1b[3~", 0x5300},
        {"\x1b[5~", 0x4900},  {"\x1b[6~", 0x5100},  {"\x1bOP", 0x3B00},   {"\x1bOQ", 0x3C00},
        {"\x1bOR", 0x3D00},   {"\x1bOS", 0x3E00},   {"\x1b[15~", 0x3F00}, {"\x1b[17~", 0x4000},
        {"\x1b[18~", 0x4100}, {"\x1b[19~", 0x4200}, {"\x1b[20~", 0x4300}, {"\x1b[21~", 0x4400},
        {"\x1b[Z", 0x0F00},
    });
}

TEST(KeyDecoder, XtermModifiers) {
    expect_keys({
        {"\x1b[1;2P", 0x5400},  {"\x1b[1;2S", 0x5700},  {"\x1b[15;2~", 0x5800},
        {"\x1b[21;2~", 0x5D00}, {"\x1b[1;5P", 0x5E00},  {"\x1b[21;5~", 0x6700},
        {"\x1b[1;3P", 0x6800},  {"\x1b[21;3~", 0x7100}, {"\x1b[1;5D", 0x7300},
        {"\x1b[1;5C", 0x7400},  {"\x1b[1;5F", 0x7500},  {"\x1b[4;5~", 0x7500},
        {"\x1b[1;5H", 0x7700},  {"\x1b[5;5~", 0x8400},  {"\x1b[6;5~", 0x7600},
        {"\x1b[1;5A", 0x8D00},  {"\x1b[1;5B", 0x9100},  {"\x1b[1;3A", 0x9800},
        {"\x1b[1;3B", 0xA000},  {"\x1b[1;3D", 0x9B00},  {"\x1b[1;3C", 0x9D00},
        {"\x1b[1;2A", 0x4800},  // Shift leaves cursor keys alone
        {"\x1b[1;7P", 0x6800},  // Ctrl+Alt: Alt wins, as with the BIOS
        {"\x1b[1;6P", 0x5E00},  // Ctrl+Shift: Ctrl wins
        {"\x1b[1;7A", 0x9800},  // on a cursor key too
        {"\x1b[1;9P", 0x6800},  // meta counts as Alt
        {"\x1bO2P", 0x5400},    // modifier inside SS3, as older xterms send it
        {"\x1bO5D", 0x7300},
    });
}

TEST(KeyDecoder, RxvtKeys) {
    expect_keys({
        {"\x1b[11~", 0x3B00}, {"\x1b[12~", 0x3C00}, {"\x1b[13~", 0x3D00}, {"\x1b[14~", 0x3E00},
        {"\x1b[7~", 0x4700},  {"\x1b[8~", 0x4F00},  {"\x1b[23~", 0x5400}, {"\x1b[24~", 0x5500},
        {"\x1b[25~", 0x5600}, {"\x1b[26~", 0x5700}, {"\x1b[28~", 0x5800}, {"\x1b[29~", 0x5900},
        {"\x1b[31~", 0x5A00}, {"\x1b[32~", 0x5B00}, {"\x1b[33~", 0x5C00}, {"\x1b[34~", 0x5D00},
        {"\x1bOd", 0x7300},   {"\x1bOc", 0x7400},   {"\x1bOa", 0x8D00},   {"\x1b[8^", 0x7500},
        {"\x1b[7^", 0x7700},  {"\x1b[5^", 0x8400},  {"\x1b[6^", 0x7600},  {"\x1b[11^", 0x5E00},
        {"\x1b[21^", 0x6700}, {"\x1b[2$", 0x5200},  {"\x1b[a", 0x4800},   {"\x1b[d", 0x4B00},
    });
}

TEST(KeyDecoder, LinuxConsoleKeys) {
    expect_keys({
        {"\x1b[[A", 0x3B00},
        {"\x1b[[B", 0x3C00},
        {"\x1b[[C", 0x3D00},
        {"\x1b[[D", 0x3E00},
        {"\x1b[[E", 0x3F00},
        {"\x1b[1~", 0x4700},
        {"\x1b[4~", 0x4F00},
        {"\x1b[3~", 0x5300},
    });
}

TEST(KeyDecoder, AltKeysByEscPrefixAndMetaBit) {
    // "\033" is Esc (octal, so that a following letter or digit is not taken as a hex digit)
    expect_keys({
        {"\033a", 0x1E00},
        {"\033A", 0x1E00},
        {"\033q", 0x1000},
        {"\033p", 0x1900},
        {"\033l", 0x2600},
        {"\033z", 0x2C00},
        {"\033m", 0x3200},
        {"\0331", 0x7800},
        {"\0339", 0x8000},
        {"\0330", 0x8100},
        {"\033-", 0x8200},
        {"\033=", 0x8300},
        // the meta bit: 0xE1 is 'a' | 0x80, a UTF-8 lead byte with nothing following here
        {"\xe1", 0x1E00},
        {"\xc1", 0x1E00},
        {"\xf1", 0x1000},
        {"\xb1", 0x7800},
        {"\xed", 0x3200},
    });
}

TEST(KeyDecoder, Utf8TextBecomesCp437) {
    expect_keys({
        {"\xc3\xa9", 130},      // é
        {"\xe2\x95\x90", 205},  // ═
        {"\xc3\x87", 128},      // Ç
        {"\xe2\x96\x91", 176},  // ░
        {"\xc2\xa0", 255},      // no-break space
        {"\xce\xb1", 224},      // α
    });
}

TEST(KeyDecoder, Sequences) {
    struct Row {
        std::initializer_list<Piece> script;
        std::string expected;
    };
    const Row rows[] = {
        // a lone Esc is told from a sequence by the pause after it
        {{"\x1b", GAP, "[A"}, "0x001B '[' 'A'"},
        {{"\x1b[A"}, "0x4800"},
        {{"\x1b", Pause{10}, "[", Pause{10}, "A"}, "0x4800"},  // a slow line
        {{"\x1b", GAP, "\x1b", GAP}, "0x001B 0x001B"},
        {{"\x1b\x1b"}, "0x001B 0x001B"},
        {{"\x1b\x1b[A"}, "0x001B 0x4800"},
        {{"\x1bO", GAP, "x"}, "0x1800 'x'"},
        {{"\x1b.x"}, "0x001B '.' 'x'"},
        {{"\x1b\r"}, "0x001B 0x000D"},
        {{"\x1b\xc3\xa9"}, "0x001B 0x0082"},
        // meta bit followed by more keys, and broken UTF-8
        {{"\xe1x"}, "0x1E00 'x'"},
        {{"\xe1\xb1x"}, "0x1E00 0x7800 'x'"},  // 0xB1 alone is Alt-1
        {{"\xe1\xe2\x95\x90"}, "0x1E00 0x00CD"},
        {{"\xc0\x80x"}, "'x'"},             // overlong NUL
        {{"\xe0\x83\xa9x"}, "'x'"},         // overlong é
        {{"\xed\xa0\x80x"}, "0x3200 'x'"},  // surrogate: Alt-M, then stray bytes
        // code points the code page cannot show are told as such, not taken for keys
        {{"€a"}, "untypable 'a'"},
        {{"😀b"}, "untypable 'b'"},
        {{"日本"}, "untypable untypable"},
        {{"☺c"}, "untypable 'c'"},  // a typed smiley is not Ctrl-A
        // unknown or foreign sequences are skipped without losing what follows
        {{"\x1b[99~x"}, "'x'"},
        {{"\x1b[5;10Rx"}, "'x'"},  // a cursor position report
        {{"\x1b[?1;2cx"}, "'x'"},  // a device attributes answer
        {{"\x1b[Ix"}, "'x'"},      // focus in
        {{"\x1bOzx"}, "'x'"},
        {{"\x1b[200~hi\x1b[201~"}, "'h' 'i'"},  // bracketed paste
        {{"\x1b[1;5\x1b[B"}, "0x5000"},         // cut short by the next sequence
        {{"\x1b[1\rx"}, "0x000D 'x'"},
        {{"\x1b[[Zx"}, "'x'"},
        {{"\x1b[", GAP, "x"}, "'x'"},
        {{"\x1b[1;1;1;1;1Ax"}, "'x'"},  // more parameters than any key has
        {{"\x1b[2 ~x"}, "'x'"},         // an intermediate byte
    };
    for (const Row& r : rows) {
        EXPECT_EQ(trace(r.script), r.expected) << "expected " << r.expected;
    }
}

TEST(KeyDecoder, Mouse) {
    struct Row {
        std::string_view bytes;
        std::string expected;
    };
    const Row rows[] = {
        {"\x1b[<0;10;5M", "mouse 0 9,4 pressed"},
        {"\x1b[<0;10;5m", "mouse 0 9,4"},
        {"\x1b[<2;1;1M", "mouse 2 0,0 pressed"},
        {"\x1b[<1;80;25M", "mouse 1 79,24 pressed"},
        {"\x1b[<35;3;4M", "mouse 3 2,3 motion"},
        {"\x1b[<32;3;4M", "mouse 0 2,3 pressed motion"},
        {"\x1b[<64;3;4M\x1b[<65;3;4M", ""},  // wheel
        {"\x1b[<0;0;5M", ""},                // no cell 0
        {"\x1b[<0;10M", ""},
        {"\x1b[<0;10;5;1M", ""},
        {"\x1b[<0;10;5~", ""},
        {"\x1b[M *%", "mouse 0 9,4 pressed"},  // X10: button, column, row + 32
        {"\x1b[M#*%", "mouse 3 9,4"},          // X10 release names no button
        {"\x1b[MC*%", "mouse 3 9,4 motion"},
        {"\x1b[M`*%", ""},  // X10 wheel
        {"\x1b[M \xff\xff", "mouse 0 222,222 pressed"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(trace({r.bytes}), r.expected) << "input " << testing::PrintToString(r.bytes);
    }
}

TEST(KeyDecoder, TimeoutsResizesAndEnd) {
    struct Row {
        std::initializer_list<Piece> script;
        int timeout_ms;
        std::string expected;
    };
    const Row rows[] = {
        {{GAP, "a"}, 400, "none none 'a'"},
        {{GAP, "a"}, -1, "'a'"},
        {{"\x1b[99~a"}, 0, "'a'"},
        {{"\x1b[99~"}, 100, ""},
        // after skipped input only what has already arrived is looked at
        {{"\x1b[99~", Pause{300}, "a"}, 500, "none 'a'"},
        {{READ_RESIZED, "a"}, -1, "resized 'a'"},
        {{"\x1b", READ_RESIZED, "a"}, -1, "0x001B resized 'a'"},
        {{"\x1bO", READ_RESIZED}, -1, "0x1800 resized"},
        {{"\x1b[1;", READ_RESIZED, "a"}, -1, "resized 'a'"},
        {{"\x1b[M ", READ_RESIZED, "a"}, -1, "resized 'a'"},
        {{"\xc3", READ_RESIZED}, -1, "0x2E00 resized"},
        {{"\xe2\x95", READ_RESIZED}, -1, "0x3000 resized"},
        {{"\x1b"}, -1, "0x001B"},
        {{"\x1b[1;5"}, -1, ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(trace(r.script, r.timeout_ms), r.expected) << "expected " << r.expected;
    }
}

TEST(KeyDecoder, HeldInputStaysWithItsTerminal) {
    FakeTerminal first({"\x1b\x1b"});
    FakeTerminal second({"a\x1b\x1b"});
    EXPECT_EQ(describe(read_input_event(first, -1)), "0x001B");  // holds back the second Esc
    EXPECT_EQ(trace(second), "'a' 0x001B 0x001B");
}

TEST(KeyDecoder, OverlongSequenceIsAbandoned) {
    const std::string head = "\x1b[1;";  // 4 bytes, then zeros to pad the parameter
    EXPECT_EQ(trace({head + std::string(26, '0') + "5D"}), "0x7300");  // 32 bytes
    EXPECT_EQ(trace({head + std::string(27, '0') + "5D"}), "'D'");     // 33: the rest is typed
}

// Every sequence cut short at every length, then a pause and a key: the key must come through
// and the cut-short sequence must not pass for a key of its own.
TEST(KeyDecoder, TruncatedSequencesLoseNothingAfterThem) {
    const std::string_view sequences[] = {
        "\x1b[1;5D",     "\x1b[21;3~", "\x1b[[E",      "\x1bO5P",
        "\x1b[<0;10;5M", "\x1b[M *%",  "\xe2\x95\x90",
    };
    for (std::string_view full : sequences) {
        const std::string whole = trace({full});
        for (size_t n = 1; n < full.size(); ++n) {
            const std::string_view part = full.substr(0, n);
            const std::string got = trace({part, GAP, "x"});
            SCOPED_TRACE(testing::PrintToString(std::string(part)));
            EXPECT_TRUE(got == "'x'" || got.ends_with(" 'x'")) << got;
            EXPECT_EQ(got.find(whole), std::string::npos) << got;
        }
    }
}

// Random bytes rich in sequence starters: the decoder must end, consume input on every call
// and only produce well-formed events.
TEST(KeyDecoder, GarbageNeverSticks) {
    const std::string_view alphabet =
        "\x1b\x1b\x1b[[O<M;;0159~^$@ABDPmMaz\x7f\xc3\xe2\x9f\xf0\xff\x80"sv;
    uint32_t seed = 12345;
    std::string bytes;
    for (int i = 0; i < 4000; ++i) {
        seed = seed * 1103515245 + 12345;
        bytes += alphabet[(seed >> 16) % alphabet.size()];
    }
    bytes += "\x1b[1;" + std::string(40, '1') + "~";  // longer than any sequence
    bytes += "x";
    FakeTerminal t({bytes});
    size_t events = 0;
    std::string last;
    for (InputEvent ev; (ev = read_input_event(t, -1)).kind != InputEvent::CLOSED;) {
        ASSERT_LE(++events, bytes.size());
        ASSERT_NE(ev.kind, InputEvent::NONE);
        if (ev.kind == InputEvent::KEY) {
            ASSERT_NE(ev.key, 0);
        }
        if (ev.kind == InputEvent::MOUSE) {
            ASSERT_GE(ev.col, 0);
            ASSERT_GE(ev.row, 0);
            ASSERT_LE(ev.button, 3);
        }
        last = describe(ev);
    }
    EXPECT_EQ(last, "'x'");
    EXPECT_GT(events, 100u);
}

TEST(KeyDecoder, BracketedPasteMarksItsKeysByPaste) {
    FakeTerminal t({"a\x1b[200~b\r\x1b[201~c\x1b[200~\xc3\xa9\x1b[201~"});
    std::vector<InputEvent> events;
    for (InputEvent ev; (ev = read_input_event(t, -1)).kind == InputEvent::KEY;)
        events.push_back(ev);
    ASSERT_EQ(events.size(), 5u);
    const uint16_t keys[] = {'a', 'b', 13, 'c', 0x82};  // the e with acute accent in CP437
    for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].key, keys[i]) << i;
    EXPECT_EQ(events[0].paste, 0);
    EXPECT_NE(events[1].paste, 0);
    EXPECT_EQ(events[2].paste, events[1].paste);
    EXPECT_EQ(events[3].paste, 0);
    EXPECT_NE(events[4].paste, 0);
    EXPECT_NE(events[4].paste, events[1].paste);
}

TEST(KeyDecoder, TypedCtrlZStopsTheJobWhereThereIsOne) {
    for (const bool job_control : {true, false}) {
        SCOPED_TRACE(job_control ? "job control" : "none");
        FakeTerminal t({"a\x1a\x1b[200~\x1a\x1b[201~b"});
        t.job_control = job_control;
        std::vector<uint16_t> keys;
        for (InputEvent ev; (ev = read_input_event(t, -1)).kind == InputEvent::KEY;)
            keys.push_back(ev.key);
        const std::vector<uint16_t> with_job{'a', 26, 'b'};  // the pasted one is a key
        const std::vector<uint16_t> without{'a', 26, 26, 'b'};
        EXPECT_EQ(keys, job_control ? with_job : without);
        EXPECT_EQ(t.stops, job_control ? 1 : 0);
    }
}

}  // namespace
}  // namespace platform
