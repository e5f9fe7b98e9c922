/*
 * Orders the entries of the selection list by a list of signed sort keys. A typed line passes from
 * read_key_line to parse_sort_keys, which hands back a new key list only if the whole line is
 * acceptable; sort_files then stores it in the global sort_keys and sorts. The public comparisons
 * are thin wrappers around compare_by_keys, which reads sort_keys, the catalogue, the settings and
 * the backup criteria, so none of these may change while a sort is running. Callers that need no
 * prompt set the keys with set_sort_keys and call sort_files with mode 1.
 */
#include "select/sorting.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/catalog.h"
#include "common/program_state.h"
#include "common/text.h"
#include "config/settings.h"
#include "console/line_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "select/file_match.h"
#include "catalog/selection_list.h"

namespace selection {

// Key numbers are stored without their sign; the sign typed by the user lives in direction as -1
// or 1. Just the first count places are in use.
SortKeys sort_keys;
const common::StateReset reset_sort_keys{[] { sort_keys = SortKeys{}; }};

namespace {

using catalog::FileRecord;
using config::settings;

// The key line and its prefix share the 79 columns of one screen line.
constexpr int KEY_LINE_WIDTH = 79;

bool via_dos() {
    return settings.dos_calls_for_prompts != 0;
}

// Compares instead of subtracting, so large unsigned values such as file sizes past 2 GiB cannot
// wrap round to the wrong sign.
template <typename T>
int sign_of(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// string_view compares bytes as unsigned, which is the order DOS gave PC code-page names.
int compare_bytes(std::string_view a, std::string_view b) {
    // Reduced to -1, 0 or 1 because compare promises only a sign, and the caller multiplies the
    // result by the direction.
    const int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Unsigned, so that bytes above 127 come after the ASCII letters even where char is signed.
unsigned char fold(char c) {
    return static_cast<unsigned char>(common::upper_ascii(c));
}

// Comments and categories: a file without the text first, then letters without regard to case.
int compare_texts(const catalog::RecordText& a, const catalog::RecordText& b) {
    // Two missing texts are equal; false sorts before true, which puts a missing one ahead of a
    // present one.
    if (!a || !b) return sign_of(a.has_value(), b.has_value());
    const std::size_t n = std::min(a->size(), b->size());
    for (std::size_t i = 0; i < n; ++i) {
        const int r = sign_of(fold((*a)[i]), fold((*b)[i]));
        if (r != 0) return r;
    }
    // When one text begins the other, the shorter comes first: "memo" before "memo, final".
    return sign_of(a->size(), b->size());
}

// The member flag has to be tested too: for other files parent is a subdirectory number, which may
// happen to equal the archive's file number.
bool member_of(const FileRecord& f, catalog::FileNumber archive) {
    return f.member && f.parent == archive;
}

bool on_checked_disk(catalog::FileNumber container) {
    return catalog::catalog.files[container].disk == criteria.backup_check_disk;
}

// Goes through the first count keys until one tells the two files apart. Returns -1, 0 or 1; 0
// means equal in these keys and, if tie_break is asked for and switched on in the settings, the
// same file number.
int compare_by_keys(Entry entry_a, Entry entry_b, int count, bool tie_break) {
    // Other bits of an entry are masked off and have no influence on the order.
    const catalog::FileNumber a = entry_a & FILE_NUMBER_MASK;
    const catalog::FileNumber b = entry_b & FILE_NUMBER_MASK;
    const std::size_t nfiles = catalog::catalog.files.size();
    // Numbers outside the catalogue are compared as numbers and never used as an index. They are
    // larger than any valid number, so such entries end up behind the real files.
    if (a >= nfiles || b >= nfiles) return sign_of(a, b);
    const FileRecord& fa = catalog::catalog.files[a];
    const FileRecord& fb = catalog::catalog.files[b];
    // Disk, subdirectory and archive keys are read from the container, so a member is placed by
    // its archive; the remaining keys are read from the file itself.
    const catalog::FileNumber ka = container_of(a);
    const catalog::FileNumber kb = container_of(b);
    bool archive_name_equal = false;
    bool archive_ext_equal = false;
    bool archive_rule_done = false;

    // The count may come from a caller of compare_first_keys, so it is held within the key array;
    // a negative one becomes 0.
    count = std::clamp(count, 0, MAX_SORT_KEYS);
    for (int i = 0; i < count; ++i) {
        const int key = sort_keys.key[i];
        const int direction = sort_keys.direction[i] < 0 ? -1 : 1;
        if (key == KEY_NAME || key == KEY_EXT || key == KEY_ARCHIVE_NAME ||
            key == KEY_ARCHIVE_EXT) {
            // ".ID" entries lead in either direction, so a disk's own line heads its files.
            const bool id_a = fa.name[0] == '\0';
            // An empty name marks a ".ID" entry. Two of them are equal in this key, and the next
            // key decides.
            const bool id_b = fb.name[0] == '\0';
            if (id_a && !id_b) return -1;
            if (id_b && !id_a) return 1;
            if (id_a) continue;
        }
        int r = 0;
        switch (key) {
            case KEY_NAME:
            case KEY_EXT:
                // Applies once both archive keys have come out equal earlier in the list. With
                // menu keys 10, 11, 1, PACK.ZIP and its member OLD.BAK share a container, and by
                // name alone OLD would come first; here the archive returns ahead of it, whatever
                // the direction. Members of a different archive with the same name fall through to
                // the ordinary comparison.
                if (archive_name_equal && archive_ext_equal && !archive_rule_done) {
                    // Within one archive's group the archive itself comes before its members.
                    archive_rule_done = true;
                    const bool a_member = fa.member;
                    const bool b_member = fb.member;
                    if (!a_member && member_of(fb, a)) return -1;
                    if (!b_member && member_of(fa, b)) return 1;
                }
                r = key == KEY_NAME ? compare_bytes(catalog::name_of(fa), catalog::name_of(fb))
                                    : compare_bytes(catalog::ext_of(fa), catalog::ext_of(fb));
                break;
            case KEY_DISK_NAME:
                r = compare_bytes(disk_name_of(ka), disk_name_of(kb));
                break;
            case KEY_DISK_NUMBER:
                // As numbers 9 comes before 10; as names "10" comes first, by its bytes.
                r = sign_of(disk_number_of(disk_name_of(ka)), disk_number_of(disk_name_of(kb)));
                break;
            case KEY_SUBDIR:
                r = compare_bytes(subdir_path_of(ka).value_or(""), subdir_path_of(kb).value_or(""));
                break;
            case KEY_SIZE:
                r = sign_of(fa.size, fb.size);
                break;
            case KEY_DATE_TIME:
                // A DOS date holds the year in its high bits, then month, then day, so comparing
                // the numbers is chronological: 31 December 1989 is 5023 and 1 January 1990 is
                // 5153. The time counts only within one day.
                r = sign_of(fa.date, fb.date);
                if (r == 0) r = sign_of(fa.time, fb.time);
                break;
            case KEY_CATEGORY:
                r = compare_texts(fa.category, fb.category);
                break;
            case KEY_COMMENT:
                r = compare_texts(fa.comment, fb.comment);
                break;
            case KEY_ARCHIVE_NAME:
                r = compare_bytes(catalog::name_of(catalog::catalog.files[ka]),
                                  catalog::name_of(catalog::catalog.files[kb]));
                if (r == 0) archive_name_equal = true;
                break;
            case KEY_ARCHIVE_EXT:
                r = compare_bytes(catalog::ext_of(catalog::catalog.files[ka]),
                                  catalog::ext_of(catalog::catalog.files[kb]));
                if (r == 0) archive_ext_equal = true;
                break;
            case KEY_ON_CHECKED_DISK:
                // Decides on its own: the files of the checked disk first, whatever follows.
                if (on_checked_disk(ka)) return on_checked_disk(kb) ? 0 : -1;
                // Two files of the checked disk are left equal, without the later keys or the tie
                // break; if neither is on it, the later keys decide.
                if (on_checked_disk(kb)) return 1;
                continue;
            // KEY_NONE and unknown numbers tell nothing apart.
            default:
                continue;
        }
        if (r != 0) return r * direction;
    }
    // The file number gives equal files a fixed order that does not depend on how the sort works,
    // and ignores the direction. Without it their order is whatever the sort leaves.
    if (tie_break && settings.stable_sorts != 0) return sign_of(a, b);
    return 0;
}

void print_key_menu() {
    console::put_strings(
        via_dos(),
        {"\nAvailable sorting options (change sign for decreasing order):\n",
         "   1 - filename             7 - date and time\n",
         "   2 - extension            8 - category\n", "   3 - disk name            9 - comment\n",
         "   4 - disk name as number  10 - archive file name\n",
         "   5 - subdirectory         11 - archive file extension\n", "   6 - size\n",
         "Enter/edit sort options separated by commas (none for unsorted) or ", "ESC", ":\n"});
}

void show_error(const std::string& message) {
    console::hit_any_key(message, console::HIT_NO_WAIT);
}

// A whole token as one signed decimal number that fits an int.
bool parse_key_token(const std::string& token, int& value) {
    // Read as a long and checked before the cast; with a 64-bit long, 4294967297 would otherwise
    // turn into key 1.
    long v = 0;
    if (!common::parse_decimal(token, v) || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

// RETRY means the refusal has already been shown and the caller just asks again; CANCELLED means
// Esc was pressed.
enum class KeyLine { OK, RETRY, CANCELLED };

// One pass of the prompt: the menu, the line, and its checks. `keys` holds the fixed prefix
// on entry and the whole list on success.
KeyLine read_key_line(SortKeys& keys) {
    print_key_menu();
    std::string prefix;
    for (int i = 0; i < keys.count; ++i)
        prefix += std::to_string(keys.key[i] * (keys.direction[i] < 0 ? -1 : 1)) + ",";
    if (!prefix.empty()) console::put_strings(via_dos(), {prefix});
    // A prefix of "3,-7," takes five columns and leaves 74 for typing; at least one column always
    // remains.
    const int width = std::max(1, KEY_LINE_WIDTH - static_cast<int>(prefix.size()));
    const std::optional<std::string> line = console::getname(width, false, settings.sort_keys);
    // Tested before the line is used, because a missing line is treated below as an empty one,
    // which is a valid answer.
    if (console::edit_escaped) return KeyLine::CANCELLED;

    const std::string refusal = parse_sort_keys(line.value_or(""), keys);
    if (refusal.empty()) return KeyLine::OK;
    show_error(refusal);
    return KeyLine::RETRY;
}

void sort_selection() {
    // Bounded by the real size of the list, so a larger count cannot lead past its end.
    const std::size_t n = std::min<std::size_t>(selection.count, selection.entries.size());
    sort_entries(selection.entries.data(), n, compare_files);
}

}  // namespace

// Puts the keys already in the list in front of the typed ones, checks them together and returns
// an empty string or the refusal; on a refusal the caller's keys stay untouched. "2,-7" with no
// prefix gives keys 2 and 7, directions 1 and -1, count 2.
std::string parse_sort_keys(std::string_view line, SortKeys& keys) {
    int typed[MAX_SORT_KEYS] = {};
    int n = 0;
    for (int i = 0; i < keys.count && i < MAX_SORT_KEYS; ++i)
        typed[n++] = keys.key[i] * (keys.direction[i] < 0 ? -1 : 1);
    for (const std::string& token : common::split_list(line)) {
        // Tested before the token is stored, which keeps typed within its array.
        if (n == MAX_SORT_KEYS) return "Too many sort keys";
        if (!parse_key_token(token, typed[n])) return "Error, bad sort option " + token;
        ++n;
    }
    // An empty line without a prefix becomes one KEY_NONE, so a successful result always has a
    // first key to look at.
    if (n == 0) typed[n++] = KEY_NONE;

    SortKeys result;
    for (int i = 0; i < n; ++i) {
        // Widened first: the lowest int has no positive counterpart.
        const long key = typed[i] < 0 ? -static_cast<long>(typed[i]) : typed[i];
        // The sign is already gone, so 1 and -1 count as the same option.
        for (int j = 0; j < i; ++j)
            if (result.key[j] == key) return "Duplicate sort option " + std::to_string(key);
        // Has to come before the narrowing to a byte, where 257 would become 1.
        if (key > HIGHEST_TYPED_KEY) return "Illegal sort option " + std::to_string(typed[i]);
        result.key[i] = static_cast<uint8_t>(key);
        result.direction[i] = static_cast<int8_t>(typed[i] < 0 ? -1 : 1);
    }
    result.count = static_cast<uint16_t>(n);
    keys = result;
    return {};
}

int compare_files(Entry a, Entry b) {
    return compare_by_keys(a, b, sort_keys.count, true);
}

// Has no tie break, so 0 means that both files share the first key.
int compare_first_key(Entry a, Entry b) {
    return compare_first_keys(a, b, 1);
}

int compare_first_keys(Entry a, Entry b, int count) {
    return compare_by_keys(a, b, std::min<int>(sort_keys.count, count), false);
}

// Stores the keys unchecked: numbers must fit a byte, duplicates are kept and those beyond
// MAX_SORT_KEYS are ignored. An empty list leaves count 0, which mode 1 of sort_files takes as
// unsorted.
void set_sort_keys(std::initializer_list<int> typed) {
    SortKeys keys;
    for (int k : typed) {
        if (keys.count == MAX_SORT_KEYS) break;
        keys.key[keys.count] = static_cast<uint8_t>(k < 0 ? -k : k);
        keys.direction[keys.count] = static_cast<int8_t>(k < 0 ? -1 : 1);
        ++keys.count;
    }
    sort_keys = keys;
}

// Mode 1 sorts by the stored keys without asking, mode 2 asks for keys to follow the stored ones,
// and other modes ask for a new list. Returns 1 if the user cancels, otherwise 0, also when
// nothing is to be sorted.
int sort_files(int mode) {
    if (mode == 1) {
        if (sort_keys.count == 0 || sort_keys.key[0] == KEY_NONE) return 0;
        sort_selection();
        return 0;
    }
    const SortKeys prefix = mode == 2 ? sort_keys : SortKeys{};
    // Cleared before the prompt, so cancelling leaves no keys; in mode 2 the stored ones survive a
    // cancel.
    if (mode != 2) sort_keys = SortKeys{};
    for (;;) {  // each pass waits for the user's line, so only the user can keep it going
        SortKeys keys = prefix;
        const KeyLine outcome = read_key_line(keys);
        if (outcome == KeyLine::CANCELLED) return 1;
        if (outcome == KeyLine::RETRY) continue;
        sort_keys = keys;
        break;
    }
    // KEY_NONE in first place keeps the present order, although the keys are now stored.
    if (sort_keys.key[0] == KEY_NONE) return 0;
    console::put_strings(via_dos(), {"Sorting..."});
    sort_selection();
    return 0;
}

// Returns the depth reported by sort_any, even after an overflow, which is told to the user by a
// message and not by the return value. Without a comparison the entries stay as they are.
int sort_entries(Entry* entries, std::size_t n, EntryCompare compare) {
    if (compare == nullptr) return 0;
    bool overflowed = false;
    const int deepest = sort_any(entries, n, compare, overflowed);
    if (overflowed) console::hit_any_key("qsort failure", 0);
    return deepest;
}

}  // namespace selection
