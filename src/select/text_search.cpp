#include "select/text_search.h"

#include "console/line_editor.h"
#include "console/prompts.h"
#include "console/screen.h"

namespace selection {

namespace {

constexpr int SEARCH_STRING_LENGTH = 12;
// Where the DOS heap would have run out of small blocks; a macro that keeps answering cannot
// grow the list without bound.
constexpr std::size_t MAX_SEARCH_STRINGS = 4096;

}  // namespace

std::optional<std::vector<std::string>> get_zip() {
    std::vector<std::string> strings;
    for (;;) {
        console::put_prompt("Search string: ");
        const std::optional<std::string> typed = console::getname(SEARCH_STRING_LENGTH, true, "");
        if (console::edit_escaped) return std::nullopt;
        if (!typed) break;
        if (strings.size() == MAX_SEARCH_STRINGS) {
            console::hit_any_key("Out of memory in get_zip", console::HIT_LAST_LINE);
            return std::nullopt;
        }
        strings.push_back("*" + *typed);
    }
    if (strings.empty()) return std::nullopt;
    return strings;
}

}  // namespace selection
