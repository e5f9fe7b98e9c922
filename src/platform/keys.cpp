#include "platform/keys.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "common/program_state.h"
#include "common/text.h"
#include "platform/cp437.h"

namespace platform {
namespace {

// One event can only be returned per call, yet telling where an event ends sometimes takes a
// read past it: the second Esc of Esc Esc, the byte that broke off a sequence, a resize that
// arrived while an Esc waited for its sequence. Such reads wait here for the next call on the
// same terminal. At most four items are ever held back (a cut-short UTF-8 sequence).
struct HeldInput {
    const Terminal* owner = nullptr;
    std::array<int, 8> items{};
    int count = 0;
};
HeldInput held;

// Bracketed paste: between "ESC [ 200 ~" and "ESC [ 201 ~" keys are pasted text, numbered by
// paste so that a reader can tell one paste from the next.
struct PasteState {
    bool active = false;
    uint16_t serial = 0;
};
PasteState paste;
const common::StateReset reset_keys{reset_input_decoder};

// Longest escape sequence taken apart; past it the bytes are garbage and read as typed.
constexpr int kMaxSequence = 32;
constexpr int kMaxParams = 4;
constexpr int kMaxParamValue = 9999;

// Modifier bits as xterm encodes them (parameter value - 1); meta counts as Alt.
constexpr unsigned kShift = 1;
constexpr unsigned kAlt = 2;
constexpr unsigned kCtrl = 4;
constexpr unsigned kMeta = 8;

// Scan codes of the cursor pad, as the enhanced keyboard BIOS gives them. Shift does not
// change them.
struct PadKey {
    uint8_t plain, ctrl, alt;
};
constexpr PadKey kUp{0x48, 0x8D, 0x98};
constexpr PadKey kDown{0x50, 0x91, 0xA0};
constexpr PadKey kLeft{0x4B, 0x73, 0x9B};
constexpr PadKey kRight{0x4D, 0x74, 0x9D};
constexpr PadKey kHome{0x47, 0x77, 0x97};
constexpr PadKey kEnd{0x4F, 0x75, 0x9F};
constexpr PadKey kPgUp{0x49, 0x84, 0x99};
constexpr PadKey kPgDn{0x51, 0x76, 0xA1};
constexpr PadKey kIns{0x52, 0x92, 0xA2};
constexpr PadKey kDel{0x53, 0x93, 0xA3};

constexpr uint16_t kShiftTab = 0x0F00;
// Ctrl-@ (a NUL byte from the terminal): character 0 with the scan code of the 2 key.
constexpr uint16_t kCtrlAt = 0x0300;
constexpr int kCtrlZ = 0x1A;

// The QWERTY letter rows and the scan code of each row's first key.
struct LetterRow {
    std::string_view letters;
    int first_scan;
};
constexpr LetterRow kLetterRows[] = {{"QWERTYUIOP", 0x10}, {"ASDFGHJKL", 0x1E}, {"ZXCVBNM", 0x2C}};

InputEvent key_event(uint16_t code) {
    InputEvent ev;
    ev.kind = InputEvent::KEY;
    ev.key = code;
    ev.paste = paste.active ? paste.serial : 0;
    return ev;
}

InputEvent signal_event(int item) {
    InputEvent ev;
    ev.kind = item == READ_RESIZED ? InputEvent::RESIZED : InputEvent::CLOSED;
    return ev;
}

bool is_signal(int item) {
    return item == READ_RESIZED || item == READ_CLOSED;
}

// The BIOS code of Alt with a character key; only letters, digits, '-' and '=' have one.
std::optional<uint16_t> alt_code(int c) {
    if (c >= 0 && c <= 0xFF)
        c = static_cast<unsigned char>(common::upper_ascii(static_cast<char>(c)));
    for (const LetterRow& row : kLetterRows) {
        size_t at = row.letters.find(static_cast<char>(c));
        if (at != std::string_view::npos) return static_cast<uint16_t>((row.first_scan + at) << 8);
    }
    if (c >= '1' && c <= '9') return static_cast<uint16_t>((0x78 + c - '1') << 8);
    if (c == '0') return 0x8100;
    if (c == '-') return 0x8200;
    if (c == '=') return 0x8300;
    return std::nullopt;
}

unsigned xterm_modifiers(int param) {
    if (param < 2) return 0;
    unsigned bits = static_cast<unsigned>(param - 1);
    return (bits & (kShift | kAlt | kCtrl)) | ((bits & kMeta) ? kAlt : 0);
}

// The BIOS lets Alt win over Ctrl and Ctrl over Shift when several are held.
uint16_t pad_key(const PadKey& k, unsigned mods) {
    uint8_t scan = (mods & kAlt) ? k.alt : (mods & kCtrl) ? k.ctrl : k.plain;
    return static_cast<uint16_t>(scan << 8);
}

// n: 0 for F1 ... 9 for F10.
uint16_t function_key(int n, unsigned mods) {
    int base = (mods & kAlt) ? 0x68 : (mods & kCtrl) ? 0x5E : (mods & kShift) ? 0x54 : 0x3B;
    return static_cast<uint16_t>((base + n) << 8);
}

// Numeric parameters of a CSI sequence; a missing one reads as 0.
struct Params {
    std::array<int, kMaxParams> v{};
    int count = 0;
    int at(int i) const { return i < count ? v[i] : 0; }
};

// The keys of "ESC [ code ~": VT220/xterm/Linux numbering, plus rxvt's Home/End (7, 8) and its
// shifted function keys (23-34, which xterm sends for F11-F20: F11 and F12 thus read as
// Shift-F1 and Shift-F2, as they do on the Linux console).
std::optional<uint16_t> tilde_key(int code, unsigned mods) {
    switch (code) {
        case 1:
        case 7:
            return pad_key(kHome, mods);
        case 2:
            return pad_key(kIns, mods);
        case 3:
            return pad_key(kDel, mods);
        case 4:
        case 8:
            return pad_key(kEnd, mods);
        case 5:
            return pad_key(kPgUp, mods);
        case 6:
            return pad_key(kPgDn, mods);
        default:
            break;
    }
    if (code >= 11 && code <= 15) return function_key(code - 11, mods);
    if (code >= 17 && code <= 21) return function_key(code - 12, mods);
    if (code >= 23 && code <= 26) return function_key(code - 23, mods | kShift);
    if (code == 28 || code == 29) return function_key(code - 24, mods | kShift);
    if (code >= 31 && code <= 34) return function_key(code - 25, mods | kShift);
    return std::nullopt;
}

std::optional<uint16_t> cursor_key(int final_byte, unsigned mods) {
    switch (final_byte) {
        case 'A':
            return pad_key(kUp, mods);
        case 'B':
            return pad_key(kDown, mods);
        case 'C':
            return pad_key(kRight, mods);
        case 'D':
            return pad_key(kLeft, mods);
        case 'H':
            return pad_key(kHome, mods);
        case 'F':
            return pad_key(kEnd, mods);
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return function_key(final_byte - 'P', mods);
        default:
            return std::nullopt;
    }
}

std::optional<uint16_t> csi_key(int final_byte, const Params& p) {
    unsigned mods = xterm_modifiers(p.at(1));
    switch (final_byte) {
        case '~':
            return tilde_key(p.at(0), mods);
        // rxvt marks modifiers by the final byte instead of a parameter.
        case '^':
            return tilde_key(p.at(0), mods | kCtrl);
        case '$':
            return tilde_key(p.at(0), mods | kShift);
        case '@':
            return tilde_key(p.at(0), mods | kCtrl | kShift);
        case 'a':
        case 'b':
        case 'c':
        case 'd':  // rxvt Shift+arrow
            return cursor_key(final_byte - 'a' + 'A', kShift);
        case 'Z':
            return kShiftTab;
        default:
            // "ESC [ 1 ; m X"; a first parameter above 1 is something else, such as a cursor
            // position report ("ESC [ row ; col R").
            if (p.at(0) > 1) return std::nullopt;
            return cursor_key(final_byte, mods);
    }
}

std::optional<uint16_t> ss3_key(int final_byte, unsigned mods) {
    if (auto k = cursor_key(final_byte, mods)) return k;
    switch (final_byte) {
        // rxvt Ctrl+arrow
        case 'a':
            return pad_key(kUp, kCtrl);
        case 'b':
            return pad_key(kDown, kCtrl);
        case 'c':
            return pad_key(kRight, kCtrl);
        case 'd':
            return pad_key(kLeft, kCtrl);
        // the numeric keypad in application mode
        case 'M':
            return 13;
        case 'X':
            return '=';
        default:
            break;
    }
    if (final_byte >= 'j' && final_byte <= 'o') return "*+,-./"[final_byte - 'j'];
    if (final_byte >= 'p' && final_byte <= 'y') return '0' + (final_byte - 'p');
    return std::nullopt;
}

// A mouse report; x and y are 1-based. Wheel and the extra buttons have no counterpart in the
// PC mouse driver and are dropped.
std::optional<InputEvent> mouse_event(int b, int x, int y, bool press) {
    if (b < 0 || (b & (64 | 128)) || x < 1 || y < 1) return std::nullopt;
    InputEvent ev;
    ev.kind = InputEvent::MOUSE;
    ev.col = x - 1;
    ev.row = y - 1;
    ev.button = b & 3;
    ev.motion = (b & 32) != 0;
    ev.pressed = press && ev.button != 3;
    return ev;
}

class Decoder {
  public:
    explicit Decoder(Terminal& t) : t_(t) {}

    int next(int timeout_ms) {
        if (held.owner == &t_ && held.count > 0) {
            int item = held.items[0];
            --held.count;
            for (int i = 0; i < held.count; ++i) held.items[i] = held.items[i + 1];
            return item;
        }
        return t_.read_byte(timeout_ms);
    }

    // Puts an item back in front of what is held; timeouts are not kept.
    void unread(int item) {
        if (item == READ_TIMEOUT) return;
        if (held.owner != &t_) held = {};
        held.owner = &t_;
        if (held.count == static_cast<int>(held.items.size())) return;
        for (int i = held.count; i > 0; --i) held.items[i] = held.items[i - 1];
        held.items[0] = item;
        ++held.count;
    }

    // The event that starts with byte `first`; nullopt when the input was skipped.
    std::optional<InputEvent> decode(int first) {
        if (first == 27) return after_esc();
        if (first == 127 || first == 8) return key_event(8);
        if (first == 0) return key_event(kCtrlAt);
        // Typed (not pasted), Ctrl-Z stops the program as a job where the terminal can.
        if (first == kCtrlZ && !paste.active && t_.stop_job()) return std::nullopt;
        if (first == '\n') return key_event('\r');
        if (first < 0x80) return key_event(static_cast<uint16_t>(first));
        return utf8(first);
    }

  private:
    std::optional<InputEvent> after_esc() {
        int b = next(ESC_TIMEOUT_MS);
        if (b == '[') return csi();
        if (b == 'O') return ss3();
        if (b >= 0) {
            if (auto alt = alt_code(b)) return key_event(*alt);
        }
        // A lone Esc; whatever followed it is decoded on its own.
        unread(b);
        return key_event(27);
    }

    // After "ESC [".
    std::optional<InputEvent> csi() {
        int b = next(ESC_TIMEOUT_MS);
        if (b == 'M') return x10_mouse();
        if (b == '[') return linux_function_key();
        bool mouse = b == '<';
        bool odd = false;  // private markers or intermediates: not a key
        Params p;
        for (int len = 3;; ++len) {
            if (b == READ_TIMEOUT) return std::nullopt;
            if (is_signal(b)) return signal_event(b);
            if (b < 0x20 || b > 0x7E) {
                // Not part of any sequence: the sequence was cut short, the byte is a key.
                unread(b);
                return std::nullopt;
            }
            if (len > kMaxSequence) {
                unread(b);
                return std::nullopt;
            }
            if (b >= '0' && b <= '9') {
                if (p.count == 0) p.count = 1;
                int& v = p.v[p.count - 1];
                v = std::min(v * 10 + (b - '0'), kMaxParamValue);
            } else if (b == ';') {
                if (p.count == 0) p.count = 1;
                if (p.count == kMaxParams) {
                    odd = true;
                } else {
                    ++p.count;
                }
            } else if (b >= 0x3A && b <= 0x3F) {
                odd = odd || !(mouse && len == 3);
            } else if (b >= 0x40 || b == '$') {
                if (mouse && !odd && (b == 'M' || b == 'm') && p.count == 3) {
                    return mouse_event(p.v[0], p.v[1], p.v[2], b == 'M');
                }
                if (mouse || odd) return std::nullopt;
                if (b == '~' && p.count == 1 && (p.v[0] == 200 || p.v[0] == 201)) {
                    paste.active = p.v[0] == 200;
                    if (paste.active) paste.serial = static_cast<uint16_t>(paste.serial % 0xFFFF + 1);
                    return std::nullopt;
                }
                if (auto k = csi_key(b, p)) return key_event(*k);
                return std::nullopt;
            } else {
                odd = true;
            }
            b = next(ESC_TIMEOUT_MS);
        }
    }

    // The Linux console's F1-F5: "ESC [ [ A" to "ESC [ [ E".
    std::optional<InputEvent> linux_function_key() {
        int b = next(ESC_TIMEOUT_MS);
        if (b >= 'A' && b <= 'E') return key_event(function_key(b - 'A', 0));
        if (is_signal(b)) return signal_event(b);
        if (b >= 0 && (b < 0x20 || b > 0x7E)) unread(b);
        return std::nullopt;
    }

    // "ESC [ M" and three bytes, each its value + 32.
    std::optional<InputEvent> x10_mouse() {
        std::array<int, 3> v{};
        for (int& x : v) {
            x = next(ESC_TIMEOUT_MS);
            if (is_signal(x)) return signal_event(x);
            if (x < 0) return std::nullopt;
        }
        return mouse_event(v[0] - 32, v[1] - 32, v[2] - 32, true);
    }

    // After "ESC O": SS3 keys, possibly with a modifier digit ("ESC O 2 P"). Without a
    // following byte it was Alt+Shift+O.
    std::optional<InputEvent> ss3() {
        int b = next(ESC_TIMEOUT_MS);
        if (b < 0x20 || b > 0x7E) {
            unread(b);
            return key_event(*alt_code('O'));
        }
        int mod = 0;
        for (int len = 3; b >= '0' && b <= '9'; ++len) {
            if (len > kMaxSequence) {
                unread(b);
                return std::nullopt;
            }
            mod = std::min(mod * 10 + (b - '0'), kMaxParamValue);
            b = next(ESC_TIMEOUT_MS);
            if (b == READ_TIMEOUT) return std::nullopt;
            if (is_signal(b)) return signal_event(b);
        }
        if (b < 0x20 || b > 0x7E) {
            unread(b);
            return std::nullopt;
        }
        if (auto k = ss3_key(b, xterm_modifiers(mod))) return key_event(*k);
        return std::nullopt;
    }

    // A byte of 0x80 or more: UTF-8 text, or a key with the meta bit set (Alt).
    std::optional<InputEvent> utf8(int lead) {
        int need;
        char32_t cp;
        char32_t least;  // below this the sequence is an overlong form
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1;
            cp = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2;
            cp = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3;
            cp = lead & 0x07;
            least = 0x10000;
        } else {
            return meta(lead);
        }
        std::array<int, 3> tail{};
        for (int i = 0; i < need; ++i) {
            int b = next(ESC_TIMEOUT_MS);
            if (b < 0 || (b & 0xC0) != 0x80) {
                unread(b);
                while (i > 0) unread(tail[--i]);
                return meta(lead);
            }
            tail[i] = b;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            for (int i = need; i > 0;) unread(tail[--i]);
            return meta(lead);
        }
        if (auto c = cp437_from_unicode(cp)) return key_event(*c);
        // Text the code page cannot show cannot be typed into the programs either; the
        // reader says so rather than losing it without a sign.
        InputEvent ev = key_event(0);
        ev.kind = InputEvent::UNTYPABLE;
        return ev;
    }

    static std::optional<InputEvent> meta(int b) {
        if (auto alt = alt_code(b & 0x7F)) return key_event(*alt);
        return std::nullopt;
    }

    Terminal& t_;
};

}  // namespace

InputEvent read_input_event(Terminal& t, int timeout_ms) {
    Decoder d(t);
    int wait = timeout_ms;
    for (;;) {
        int b = d.next(wait);
        if (b == READ_TIMEOUT) {
            if (timeout_ms < 0) continue;
            return {};
        }
        if (is_signal(b)) return signal_event(b);
        if (auto ev = d.decode(b)) return *ev;
        // Skipped input: with a time limit, only what has already arrived is looked at further.
        if (timeout_ms >= 0) wait = 0;
    }
}

void reset_input_decoder() {
    held = {};
    paste.active = false;
}

}  // namespace platform
