#include "console/prompts.h"

#include <algorithm>
#include <cstdlib>

#include "common/program_state.h"
#include "common/text.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/screen.h"
#include "platform/keys.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace console {

void (*message_sink)(std::string_view message) = nullptr;
ScriptedRun scripted_run;

using config::settings;

bool number_error = false;
int (*file_picker)(std::string& name, int capacity) = nullptr;
const common::StateReset reset_prompts{[] {
    message_sink = nullptr;
    scripted_run = ScriptedRun{};
    number_error = false;
    file_picker = nullptr;
}};

namespace {

bool is_arrow(uint16_t key) {
    return key == KEY_UP || key == KEY_DOWN || key == KEY_LEFT || key == KEY_RIGHT;
}

bool via_dos() {
    return settings.dos_calls_for_prompts != 0;
}

// Messages go out the screen-reader way when asked to, highlighted otherwise.
void show_message(std::string_view text) {
    if (via_dos())
        put_prompt(text);
    else
        put_highlighted(text);
}

// Up to three numbers separated by single slashes, stored as 16-bit values; returns how many
// were read before the text stopped matching.
int scan_date_fields(const std::string& text, int16_t (&fields)[3]) {
    const char* p = text.c_str();
    int n = 0;
    while (n < 3) {
        if (n > 0) {
            if (*p != '/') break;
            ++p;
        }
        char* end = nullptr;
        long v = std::strtol(p, &end, 10);
        if (end == p) break;
        fields[n++] = static_cast<int16_t>(v);
        p = end;
    }
    return n;
}

void ask_file_name(int verb, std::string_view kind, std::string& name) {
    // A name the field cannot hold whole is refused, never cut: a cut path is another file.
    if (name.size() > static_cast<std::size_t>(FILE_NAME_CAPACITY)) {
        hit_any_key("File name too long: more than " + std::to_string(FILE_NAME_CAPACITY) +
                        " characters",
                    0);
        edit_escaped = true;
        return;
    }
    for (;;) {
        put_strings(via_dos(), {"Enter/edit ", verb == 0 ? "input" : "output", kind, ", TAB popup,",
                                " or ", "ESC", ":\n"});
        // Without a picker Tab is just another key the field swallows with a beep.
        const uint16_t key =
            edit_line(FILE_NAME_CAPACITY, FILE_NAME_WIDTH, -1, 0, name,
                      EDIT_MACROS | EDIT_UPPER | EDIT_SWALLOW | (file_picker ? EDIT_TAB_ENDS : 0));
        if (key != KEY_TAB || !file_picker) return;
        // The picker's Esc abandons the question, as Esc in the field does. After a pick (or a
        // failed listing, which keeps the text) the question is asked again on a clean screen,
        // so the name can be checked before the command goes on with it.
        file_picker(name, FILE_NAME_CAPACITY);
        if (edit_escaped) return;
        clear_screen(DEST_SCREEN);
    }
}

// Drops what the terminal has already sent, without waiting. Bounded, so that a terminal
// that keeps sending cannot hold the prompt up.
void discard_pending_input() {
    for (int i = 0; i < 4096; ++i) {
        platform::InputEvent ev = platform::read_input_event(platform::terminal(), 0);
        if (ev.kind == platform::InputEvent::NONE || ev.kind == platform::InputEvent::CLOSED)
            return;
        if (ev.kind == platform::InputEvent::RESIZED) platform::video_invalidate();
    }
}

}  // namespace

std::optional<std::string> getname(int length, bool upper_case, std::string_view initial) {
    length = std::max(length, 0);
    std::string text(initial.substr(0, std::min(initial.find('\0'), static_cast<size_t>(length))));
    where();
    // The copy is shown for editing; only an empty field may hold what the caller drew there
    // (a "(no limit)" to be typed over).
    edit_line(length, length, screen.cursor_col, screen.cursor_row, text,
              EDIT_MACROS | EDIT_SWALLOW | (text.empty() ? EDIT_PLACEHOLDER : 0) |
                  (upper_case ? EDIT_UPPER : 0));
    if (edit_escaped) {
        where();
        if (screen.screen_width - screen.cursor_col < 24) new_line(DEST_SCREEN);
        put_prompt("*** Command aborted ***\n");
        text.clear();
    }
    screen.work_area_used = true;
    if (text.empty()) return std::nullopt;
    return text;
}

long get_number(long old, int width) {
    number_error = false;
    std::string text;
    edit_line(width, width, -1, 0, text, EDIT_MACROS | EDIT_PLACEHOLDER | EDIT_SWALLOW);
    long value = 0;
    if (common::parse_decimal(text, value)) return value;
    if (!text.empty()) {
        beep();
        number_error = true;
    }
    return old;
}

uint16_t get_date(std::string_view which, uint16_t default_date) {
    // Style 3 shows dates as 01-Jan-87 but takes them in as day/month/year.
    static constexpr std::string_view HINTS[4] = {"mm/dd/yy", "dd/mm/yy", "yy/mm/dd", "dd/mm/yy"};
    const int style = settings.date_style <= 3 ? settings.date_style : 0;
    for (;;) {
        put_strings(via_dos(), {"Enter ", which, " date (", HINTS[style], "): (no limit)"});
        move_by(-10, DEST_SCREEN);  // typing replaces "(no limit)"
        std::optional<std::string> text = getname(10, true, "");
        if (!text) return default_date;
        int16_t f[3] = {0, 0, 0};
        if (scan_date_fields(*text, f) < 3) {
            put_line("\nInvalid date", DEST_SCREEN);
            continue;
        }
        int year, month, day;
        switch (style) {
            case 0:
                month = f[0], day = f[1], year = f[2];
                break;
            case 2:
                year = f[0], month = f[1], day = f[2];
                break;
            default:
                day = f[0], month = f[1], year = f[2];
                break;
        }
        if (year < 80)
            year += 100;
        else if (year > 1900)
            year -= 1900;
        // Month and day are taken as typed; the date word simply wraps when they are wild.
        return static_cast<uint16_t>((year - 80) * 512 + month * 32 + (day & 31));
    }
}

void get_date_range(uint16_t& from, uint16_t& to) {
    from = get_date("earliest", 0);
    if (!edit_escaped) to = get_date("latest", 0xFFFF);
}

void ask_config_file_name(int verb, std::string& name) {
    ask_file_name(verb, " configuration file name", name);
}

void ask_database_file_name(int verb, std::string& name) {
    ask_file_name(verb, " database file name", name);
}

int reject_blank_in_name(std::string& name) {
    common::trim_blanks(name);
    // Blanks are ordinary in the names of host directories; only the file's own name is checked.
    const std::size_t separator = name.find_last_of("/\\");
    const std::size_t own_name = separator == std::string::npos ? 0 : separator + 1;
    if (name.find(' ', own_name) == std::string::npos) return 0;
    hit_any_key("You don't really want a blank in the middle\nof the file name do you?",
                HIT_NO_BEEP);
    return 1;
}

uint16_t ask_char(int default_char) {
    if (default_char != NO_DEFAULT) {
        put_prompt_char(static_cast<char>(default_char));
        move_by(-1, DEST_SCREEN);
    }
    uint16_t answer = 0;
    for (;;) {
        const uint16_t key = get_key();
        if (key == KEY_ENTER) {
            answer = default_char == NO_DEFAULT ? uint16_t{KEY_ENTER}
                                                : static_cast<uint8_t>(default_char);
            break;
        }
        if (key == KEY_ESC) {
            answer = KEY_ESC;
            break;
        }
        if (is_arrow(key)) continue;
        if (key > 0xFF) {
            answer = key;
            break;
        }
        const char c = common::dos_upper(static_cast<char>(key));
        if (static_cast<uint8_t>(c) < 32) {
            const char echo[2] = {'^', static_cast<char>(c + 64)};
            put_prompt(std::string_view(echo, 2));
        } else {
            put_prompt_char(c);
        }
        answer = static_cast<uint8_t>(c);
        break;
    }
    new_line(DEST_SCREEN);
    return answer;
}

int ask_yes_no(int default_answer) {
    if (scripted_run.active) {
        // The question stands on the cursor's row of the screen, before the cursor.
        std::string question;
        const auto& v = platform::video;
        const std::size_t cell = screen.cursor_offset / 2u;
        if (direct_method() && cell < v.cells.size() && v.width > 0) {
            for (std::size_t at = cell - cell % static_cast<std::size_t>(v.width); at < cell; ++at)
                question += static_cast<char>(v.cells[at] & 0xFF);
            common::trim_blanks(question);
        }
        if (message_sink)
            message_sink((question.empty() ? "a question" : question) +
                         (scripted_run.yes ? " Y (--yes)" : " N (--yes answers Y)"));
        if (!scripted_run.yes) scripted_run.refused = true;
        return scripted_run.yes ? 1 : 0;
    }
    const int shown = default_answer == 0 ? 'N' : default_answer == 1 ? 'Y' : ' ';
    for (;;) {
        const uint16_t c = ask_char(shown);
        if (c == 'Y') return 1;
        if (c == 'N') return 0;
        put_prompt("\nY or N answer required: ");
    }
}

void tell_message_sink(std::string_view message) {
    if (message_sink && !message.empty()) message_sink(message);
}

uint16_t hit_any_key(std::string_view message, int flags) {
    screen.work_area_used = true;
    if (!(flags & HIT_NO_BEEP)) beep();
    if (flags & HIT_LAST_LINE) {
        make_room(screen.screen_width - 1);
        go_to(0, screen.screen_height - 1, DEST_SCREEN);
    } else if (!(flags & HIT_STAY)) {
        message_line();
        ++screen.message_row;
    }
    show_message(message);
    clear_eol(DEST_SCREEN);
    tell_message_sink(message);
    if (flags & HIT_NO_WAIT) return 0;
    scripted_run.refused = scripted_run.active;
    show_message(" - hit any key");
    const uint16_t key = get_key();
    if (key == KEY_CTRL_C) user_break = 1;
    if (!(flags & HIT_LAST_LINE)) new_line(DEST_SCREEN);
    return key;
}

uint16_t more_prompt() {
    const uint16_t key = hit_any_key("--More--", HIT_LAST_LINE | HIT_NO_BEEP);
    clear_screen(DEST_SCREEN);
    return key;
}

void ready_printer() {
    hit_any_key("Ready printer", HIT_LAST_LINE | HIT_NO_BEEP);
    carriage_return();
    clear_eol(DEST_SCREEN);
}

uint16_t wait_for_menu() {
    hit_any_key("Hit any key to return to menu...", HIT_LAST_LINE | HIT_NO_BEEP | HIT_NO_WAIT);
    uint16_t key;
    do key = get_key();
    while (is_arrow(key));
    return key;
}

uint16_t what_prompt(int flags) {
    keyboard.typeahead_count = 0;
    discard_pending_input();
    return hit_any_key("What?", flags);
}

}  // namespace console
