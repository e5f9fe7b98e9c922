// The listings of an extended catalogue of 100 000 files, run as a user runs them into disk
// and export files, against the lines, order and counts worked out here from the records by
// the listings' own rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/selection_list.h"
#include "common/file_spec.h"
#include "config/settings.h"
#include "output/output.h"
#include "output/output_test_support.h"
#include "report/column_listing.h"
#include "report/disk_labels.h"
#include "report/disk_tree.h"
#include "report/file_listing.h"
#include "report/listing_test_support.h"
#include "report/printer_definition.h"
#include "report/volume_listing.h"
#include "select/large_catalogue_test_support.h"
#include "testing/scripted_terminal.h"

namespace report {
namespace {

using catalog::FileRecord;
using selection::test_support::every_file;
using selection::test_support::LARGE_DISKS;
using selection::test_support::LARGE_FILES;

const catalog::Catalog* built = nullptr;

const FileRecord& file(uint32_t f) {
    return built->files[f];
}
// The record whose place (disk, subdirectory) stands for the file's: an archive member's
// archive, else the file itself.
const FileRecord& container(uint32_t f) {
    return file(f).member ? file(file(f).parent) : file(f);
}
// What the checks compare of each file, worked out once: its place's volume and subdirectory
// path and its report line.
struct Place {
    std::string volume, subdir, line;
};
const std::vector<Place>* places = nullptr;
const std::string& volume(uint32_t f) {
    return (*places)[f].volume;
}
const std::string& subdir(uint32_t f) {
    return (*places)[f].subdir;
}
const std::string& report_line(uint32_t f) {
    return (*places)[f].line;
}
bool id_entry(uint32_t f) {
    return file(f).name[0] == '\0' && !file(f).member;
}

struct DateParts {
    unsigned month, day, year;
};
DateParts date_parts(uint16_t date) {
    return {date >> 5 & 15u, date & 31u, ((date >> 9) + 80u) % 100};
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The report line with the fields size, date, time with seconds and volume, in the default
// styles: the name left in 9 columns and the extension, the whole in 12; the size in 8, set off
// by a blank when it fills them after an extension; the date as mm/dd/yy; a disk's own entry
// "Volume label" over the fixed columns.
std::string format_report_line(uint32_t f) {
    const FileRecord& r = file(f);
    std::string line;
    char text[64];
    if (id_entry(f)) {
        std::snprintf(text, sizeof text, "%-40s", "Volume label");
        line = text;
    } else {
        std::snprintf(text, sizeof text, "%-9s%-3s", r.name, r.ext);
        line = text;
        std::snprintf(text, sizeof text, "%8u", r.size);
        if (line.back() != ' ' && text[0] != ' ') line += ' ';
        line += text;
        const DateParts d = date_parts(r.date);
        std::snprintf(text, sizeof text, "  %2u/%2u/%2u  %2u:%02u:%02u", d.month, d.day, d.year,
                      r.time >> 11, r.time >> 5 & 63u, (r.time & 31u) * 2);
        line += text;
    }
    return trimmed(line + "  " + volume(f));
}

// The export record with the separator ';' and quotes, the fields size, date, time with
// seconds, volume, archive name, category and comment.
std::string format_export_record(uint32_t f) {
    const FileRecord& r = file(f);
    char text[160];
    if (id_entry(f)) {
        std::snprintf(text, sizeof text, "\"\";\".ID\";;;;;;;");
    } else {
        const DateParts d = date_parts(r.date);
        std::snprintf(text, sizeof text, "\"%s\";\"%s\";%u;%u;%u;%u;%u;%u;%u", r.name, r.ext,
                      r.size, d.month, d.day, d.year, r.time >> 11, r.time >> 5 & 63u,
                      (r.time & 31u) * 2);
    }
    std::string out = text;
    if (r.member)
        std::snprintf(text, sizeof text, ";\"%s\";\"%s.%s\"", volume(f).c_str(), container(f).name,
                      container(f).ext);
    else
        std::snprintf(text, sizeof text, ";\"%s\";\"\"", volume(f).c_str());
    out += text;
    for (const catalog::RecordText* t : {&r.category, &r.comment}) {
        out += ";\"";
        if (*t) out += **t;
        out += '"';
    }
    return out;
}

// `files` sorted by `less`, equal files in file order.
template <typename Less>
std::vector<uint32_t> stable_sorted(std::vector<uint32_t> files, Less less) {
    std::stable_sort(files.begin(), files.end(), less);
    return files;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// Where two lists of lines first differ, for a readable failure.
std::string first_difference(const std::vector<std::string>& got,
                             const std::vector<std::string>& want) {
    const std::size_t n = std::min(got.size(), want.size());
    for (std::size_t i = 0; i < n; ++i)
        if (got[i] != want[i])
            return "line " + std::to_string(i) + ": \"" + got[i] + "\" instead of \"" + want[i] +
                   "\"";
    return std::to_string(got.size()) + " lines instead of " + std::to_string(want.size());
}

class LargeListing : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        selection::test_support::build_large_catalogue();
        built = new catalog::Catalog(catalog::catalog);
        auto* where = new std::vector<Place>(LARGE_FILES);
        places = where;
        for (uint32_t f = 0; f < LARGE_FILES; ++f) {
            (*where)[f].volume = catalog::volume_of(built->disks[container(f).disk]);
            (*where)[f].subdir = built->subdirs[container(f).parent].path.value_or("");
            (*where)[f].line = format_report_line(f);  // which reads the volume just set
        }
        catalog::catalog = catalog::Catalog{};
        config::settings = config::Settings{};
    }
    static void TearDownTestSuite() {
        delete places;
        places = nullptr;
        delete built;
        built = nullptr;
    }
    // After the console, which starts the program afresh.
    void SetUp() override {
        // Nothing is typed while a listing runs: a clock that stands still lets the look for
        // Esc between entries come once, where the scripted screen would be drawn for each of
        // 100 000.
        testing_support::set_test_monotonic_clock(0);
        test_support::reset_listing_state();
        catalog::catalog = *built;
        selection::allocate_selection_list(LARGE_FILES + 1);
        config::set_date_order();
        config::settings.stable_sorts = 1;  // so that equal keys have one order to check
        test_support::only_fields({&config::Settings::show_size, &config::Settings::show_date,
                                   &config::Settings::show_time, &config::Settings::show_seconds,
                                   &config::Settings::show_volume});
    }
    void TearDown() override {
        test_support::reset_listing_state();
        printer_definition = PrinterDefinition{};
    }

    void expect_duplicate_listing(int kind, bool keep_duplicates, const std::string& name);
    void expect_lines(const std::string& name, const std::vector<std::string>& want) {
        const std::vector<std::string> got = lines_of(scratch_.file(name));
        EXPECT_TRUE(got == want) << first_difference(got, want);
        EXPECT_FALSE(console_.term.input_left());
    }

    testing_support::ScriptedConsole console_;
    output::test::ScratchCurrentDirectory scratch_;
};

// Every file sorted by disk name into a disk file without headers: one line a file, a blank
// line where the disk name changes (the default for that key), disks of the same name one
// group. The page length still counts lines: a blank line that would be the first line of a
// page is left out, as on paper.
TEST_F(LargeListing, SortedListingOfEveryFile) {
    console_.term.keys("<Enter>3<Enter>Dlist.txt<Enter>N<Enter>");
    list_files(LIST_SORTED);
    const std::vector<uint32_t> order =
        stable_sorted(every_file(), [](uint32_t a, uint32_t b) { return volume(a) < volume(b); });
    const config::Settings& s = config::settings;
    const int lines_per_page = s.paper_length - s.top_margin - s.bottom_margin;
    std::vector<std::string> want;
    int lines_used = 0;
    int groups = 1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && volume(order[i]) != volume(order[i - 1])) {
            ++groups;
            if (lines_used < lines_per_page) {
                want.emplace_back();
                ++lines_used;
            }
        }
        if (lines_used + 1 > lines_per_page) lines_used = 0;
        want.push_back(report_line(order[i]));
        ++lines_used;
    }
    EXPECT_EQ(groups, 35);  // 40 disks, of which 5 names are taken twice
    expect_lines("LIST.TXT", want);
}

// Without archive members, largest first, as export records with every field quoted.
TEST_F(LargeListing, ExportOfASortedSelection) {
    config::settings.show_archive_name = 1;
    config::settings.show_comment = 1;
    config::settings.show_category = 1;
    console_.term.keys("14<Enter>-6<Enter>E;Yexport.csv<Enter>");
    list_files(LIST_SORTED);
    std::vector<uint32_t> kept;
    for (uint32_t f = 0; f < LARGE_FILES; ++f)
        if (!file(f).member) kept.push_back(f);
    std::vector<std::string> want;
    for (uint32_t f :
         stable_sorted(kept, [](uint32_t a, uint32_t b) { return file(a).size > file(b).size; }))
        want.push_back(format_export_record(f));
    expect_lines("EXPORT.CSV", want);
}

// Duplicates are files of equal name, extension, size, date and time (the default answers);
// the listing sorts by name, extension, date and time, size, disk name and subdirectory, and
// keeps the files that equal a neighbour (or, unique, those that equal none). ".ID" entries
// never take part.
void LargeListing::expect_duplicate_listing(int kind, bool keep_duplicates,
                                            const std::string& name) {
    auto same = [](uint32_t a, uint32_t b) {
        const FileRecord& x = file(a);
        const FileRecord& y = file(b);
        return std::string_view(x.name) == y.name && std::string_view(x.ext) == y.ext &&
               x.size == y.size && x.date == y.date && x.time == y.time;
    };
    auto less = [](uint32_t a, uint32_t b) {
        const FileRecord& x = file(a);
        const FileRecord& y = file(b);
        if (const int by_name = std::strcmp(x.name, y.name)) return by_name < 0;
        if (const int by_ext = std::strcmp(x.ext, y.ext)) return by_ext < 0;
        if (x.date != y.date) return x.date < y.date;
        if (x.time != y.time) return x.time < y.time;
        if (x.size != y.size) return x.size < y.size;
        if (volume(a) != volume(b)) return volume(a) < volume(b);
        return subdir(a) < subdir(b);
    };
    std::vector<uint32_t> candidates;
    for (uint32_t f = 0; f < LARGE_FILES; ++f)
        if (file(f).name[0] != '\0') candidates.push_back(f);
    const std::vector<uint32_t> order = stable_sorted(candidates, less);
    std::vector<std::string> want;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const bool duplicate = (i > 0 && same(order[i], order[i - 1])) ||
                               (i + 1 < order.size() && same(order[i], order[i + 1]));
        if (duplicate == keep_duplicates) want.push_back(report_line(order[i]));
    }
    ASSERT_GT(want.size(), 1000u);
    console_.term.keys("<Enter><Enter><Enter><Enter>D" + name + "<Enter>N");
    list_files(kind);
    expect_lines(name, want);
}

TEST_F(LargeListing, DuplicateFiles) {
    expect_duplicate_listing(LIST_DUPLICATES, true, "DUPS.TXT");
}

TEST_F(LargeListing, UniqueFiles) {
    expect_duplicate_listing(LIST_UNIQUE, false, "UNIQUE.TXT");
}

// The files of the checked disk (the first one named VOL4; disk 29 has that name too and counts
// as another disk) without a copy of the same name and extension elsewhere at least as new,
// in name and extension order. Two files of the checked disk are equal for the listing's
// order, so those of one name and extension may come in any order among themselves.
TEST_F(LargeListing, FilesNotBackedUp) {
    constexpr uint32_t CHECKED = 4;
    ASSERT_EQ(catalog::volume_of(built->disks[CHECKED]), "VOL4       ");
    ASSERT_EQ(catalog::volume_of(built->disks[29]), "VOL4       ");
    console_.term.keys("vol4<Enter><Enter>Dunbacked.txt<Enter>N");
    list_files(LIST_UNBACKED);
    auto name_ext = [](uint32_t f) {
        return std::make_pair(std::string(file(f).name), std::string(file(f).ext));
    };
    auto when = [](uint32_t f) { return file(f).date * 65536u + file(f).time; };
    std::map<std::pair<std::string, std::string>, uint32_t> newest_elsewhere;
    for (uint32_t g = 0; g < LARGE_FILES; ++g) {
        if (file(g).disk == CHECKED || id_entry(g)) continue;
        const auto [at, added] = newest_elsewhere.emplace(name_ext(g), when(g));
        if (!added) at->second = std::max(at->second, when(g));
    }
    std::vector<uint32_t> kept;
    for (uint32_t f = 0; f < LARGE_FILES; ++f) {
        if (file(f).disk != CHECKED || id_entry(f)) continue;
        const auto copy = newest_elsewhere.find(name_ext(f));
        if (copy == newest_elsewhere.end() || copy->second < when(f)) kept.push_back(f);
    }
    kept = stable_sorted(kept, [&](uint32_t a, uint32_t b) { return name_ext(a) < name_ext(b); });
    ASSERT_GT(kept.size(), 100u);
    ASSERT_LT(kept.size(), built->disks[CHECKED].file_count);  // some files have a copy

    std::vector<std::string> want;
    for (uint32_t f : kept) want.push_back(report_line(f));
    std::vector<std::string> got = lines_of(scratch_.file("UNBACKED.TXT"));
    // In name order: the name columns never go back.
    for (std::size_t i = 1; i < got.size(); ++i)
        ASSERT_LE(got[i - 1].substr(0, 12), got[i].substr(0, 12)) << i;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_TRUE(got == want) << first_difference(got, want);
    EXPECT_FALSE(console_.term.input_left());
}

// The find of the command line: the files whose name and extension match, in file order, as
// report lines and as export records.
TEST_F(LargeListing, CommandLineFindOfManyFiles) {
    const common::FileSpecList specs{
        {common::make_file_spec("N1*", "TXT"), common::make_file_spec("A2*", "*")}};
    std::vector<uint32_t> found;
    for (uint32_t f = 0; f < LARGE_FILES; ++f) {
        const std::string_view name = file(f).name;
        if ((name.starts_with("N1") && std::string_view(file(f).ext) == "TXT") ||
            name.starts_with("A2"))
            found.push_back(f);
    }
    ASSERT_GT(found.size(), 1000u);
    for (bool export_file : {false, true}) {
        SCOPED_TRACE(export_file);
        // The fields that report_line and format_export_record hold.
        config::settings.show_archive_name = export_file;
        config::settings.show_comment = export_file;
        config::settings.show_category = export_file;
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(list_matching_files(out, specs, export_file, ';', true), 0);
        std::vector<std::string> want;
        for (uint32_t f : found)
            want.push_back(export_file ? format_export_record(f) : report_line(f));
        const std::vector<std::string> got = lines_of(test_support::stream_text(out));
        EXPECT_TRUE(got == want) << first_difference(got, want);
    }
}

// The screen listings (find, quick find, text search) of a few of the 100 000 files: the lines
// below the two header rows, in file order.
TEST_F(LargeListing, ScreenListingsOfAFewFiles) {
    const struct {
        int kind;
        const char* keys;
        std::function<bool(const FileRecord&)> listed;
    } cases[] = {
        {LIST_FIND, "1<Enter>A12?.*<Enter><Enter>",
         [](const FileRecord& r) {
             const std::string_view name = r.name;
             return name.starts_with("A12") && name.size() <= 4;
         }},
        {LIST_QUICK_FIND, "A2?.ZIP<Enter><Enter>",
         [](const FileRecord& r) {
             const std::string_view name = r.name;
             return name.starts_with("A2") && name.size() <= 3 && std::string_view(r.ext) == "ZIP";
         }},
        {LIST_TEXT_SEARCH, "a123<Enter><Enter>",
         [](const FileRecord& r) {
             return std::string_view(r.name).find("A123") != std::string::npos;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        std::vector<std::string> want;
        for (uint32_t f = 0; f < LARGE_FILES; ++f)
            if (c.listed(file(f))) want.push_back(report_line(f));
        ASSERT_GT(want.size(), 1u);
        ASSERT_LE(want.size(), 20u);
        console_.term.keys(c.keys);
        console_.term.keys("<Space>");  // "Hit any key to return to menu..."
        list_files(c.kind);
        std::vector<std::string> got;
        for (int row = 2; row < 2 + static_cast<int>(want.size()); ++row)
            got.push_back(testing_support::screen_row(row));
        EXPECT_TRUE(got == want) << first_difference(got, want);
        EXPECT_EQ(testing_support::screen_row(2 + static_cast<int>(want.size())), "");
        EXPECT_FALSE(console_.term.input_left());
    }
}

// The entry of the size field alone, as the column pages and covers print it.
std::string size_entry(uint32_t f) {
    char text[40];
    std::snprintf(text, sizeof text, "%-9s%-3s", file(f).name, file(f).ext);
    std::string entry = text;
    std::snprintf(text, sizeof text, "%8u", file(f).size);
    if (entry.back() != ' ' && text[0] != ' ') entry += ' ';
    return entry + text;
}

// Three columns of 25 on paper 80 wide, pages of 55 lines without headers, every file largest
// first with the size field alone: the entries read down each column, then across, page by
// page; a disk's own entry shows the disk's name over its fixed columns.
TEST_F(LargeListing, MultiColumnListingOfEveryFile) {
    config::settings.paper_width = 80;
    config::settings.paper_length = 66;
    config::settings.top_margin = 3;
    config::settings.bottom_margin = 8;
    test_support::only_fields({&config::Settings::show_size});
    printer_definition = PrinterDefinition{};
    printer_definition.loaded = true;
    console_.term.keys("3<Enter>Dcols.txt<Enter>N<Enter>-6<Enter><Enter>");
    print_columns(COLUMNS_FILES);
    EXPECT_FALSE(console_.term.input_left());
    constexpr std::size_t COLUMNS = 3;
    constexpr std::size_t WIDTH = 25;
    constexpr std::size_t ROWS = 66 - 3 - 8;

    // Every page has all its rows, the last one blank where its columns end; pages may be set
    // apart by blank lines and form feeds, which are not entries.
    std::vector<std::string> rows;
    for (std::string line : lines_of(scratch_.file("COLS.TXT"))) {
        std::erase(line, '\f');
        if (!line.empty()) rows.push_back(line);
    }
    std::vector<std::string> got;
    for (std::size_t page = 0; page < rows.size(); page += ROWS) {
        const std::size_t end = std::min(rows.size(), page + ROWS);
        for (std::size_t column = 0; column < COLUMNS; ++column)
            for (std::size_t row = page; row < end; ++row) {
                const std::size_t at = column * (WIDTH + 2);
                if (rows[row].size() > at) got.push_back(trimmed(rows[row].substr(at, WIDTH + 2)));
            }
    }

    std::vector<std::string> want;
    for (uint32_t f : stable_sorted(
             every_file(), [](uint32_t a, uint32_t b) { return file(a).size > file(b).size; }))
        want.push_back(id_entry(f) ? trimmed(volume(f)) : size_entry(f));
    EXPECT_TRUE(got == want) << first_difference(got, want);
}

// Covers 80 wide and 62 long, three columns of 24 inside a frame 76 wide, for the 14 disks
// named BAK<n>, their files by disk name and largest first: each run of one disk's files
// fills covers of its own, each headed by the disk's size and date lines and its own entry's
// comment, the columns read down, then across. A disk's own entry heads the cover rather than
// standing in it.
TEST_F(LargeListing, DiskCoversOfTheBakDisks) {
    test_support::only_fields({&config::Settings::show_size});
    PrinterDefinition& def = printer_definition;
    def = PrinterDefinition{};
    def.loaded = true;
    def.box_side = "|";
    def.box_top = "-";
    def.box_upper_left = def.box_upper_right = def.box_lower_left = def.box_lower_right = "+";
    def.cover_width = 80;
    def.cover_length = 62;
    console_.term.keys("3<Enter>Dcovers.txt<Enter>Y1<Enter>BAK*<Enter>-6<Enter><Enter>");
    print_columns(COLUMNS_COVERS);
    EXPECT_FALSE(console_.term.input_left());
    constexpr std::size_t TOTAL = 76;
    constexpr std::size_t WIDTH = 24;
    constexpr std::size_t LINES = 62 - 2;

    std::vector<uint32_t> order;
    for (uint32_t f : stable_sorted(every_file(), [](uint32_t a, uint32_t b) {
             if (volume(a) != volume(b)) return volume(a) < volume(b);
             return file(a).size > file(b).size;
         }))
        if (volume(f).starts_with("BAK") && !(id_entry(f) && file(f).parent == 0))
            order.push_back(f);
    auto padded = [](std::string text, std::size_t width) {
        text.resize(width, ' ');
        return text;
    };
    const std::string rule = "+" + std::string(TOTAL + 2, '-') + "+";
    auto framed = [&](const std::string& text) {
        return "|" + padded(" " + text, TOTAL + 2) + "|";
    };
    std::vector<std::string> want;
    std::size_t covers = 0;
    for (std::size_t i = 0; i < order.size();) {
        const uint32_t disk = file(order[i]).disk;
        const catalog::DiskRecord& r = built->disks[disk];
        std::vector<std::string> head;
        char text[96];
        std::snprintf(text, sizeof text, "%11s  %uK,  %uK free", volume(order[i]).c_str(),
                      r.total_bytes / 1000, r.free_bytes / 1000);
        head.push_back(text);
        const DateParts date = date_parts(r.date_indexed);
        std::snprintf(text, sizeof text, "%u/%2u/%2u  %u files,  %u subdirs", date.month, date.day,
                      date.year, r.file_count, r.subdir_count);
        head.push_back(text);
        head.emplace_back();
        const uint32_t own = disk * (LARGE_FILES / LARGE_DISKS);  // each disk's first record
        ASSERT_TRUE(id_entry(own) && file(own).disk == disk);
        if (file(own).comment && !file(own).comment->empty()) {
            head.emplace_back(file(own).comment->substr(0, TOTAL));
            head.emplace_back();
        }
        const std::size_t rows = LINES - head.size();
        std::vector<std::string> lines(rows);
        for (std::size_t k = 0; k < 3 * rows && i < order.size() && file(order[i]).disk == disk;
             ++k, ++i) {
            std::string& line = lines[k % rows];
            line = padded(line, (k / rows) * (WIDTH + 2)) + size_entry(order[i]);
        }
        want.push_back(rule);
        for (const std::string& line : head) want.push_back(framed(line));
        for (const std::string& line : lines) want.push_back(framed(line));
        want.push_back(rule);
        ++covers;
    }
    ASSERT_GT(covers, 2 * 14u);  // a disk's files fill several covers
    expect_lines("COVERS.TXT", want);
}

// Labels two to a row, 38 columns wide and 12 lines long with 2 lines to the next row, for
// every disk: the files sorted by disk name, largest first, name, extension and subdirectory,
// and a label for each run of one disk's files (two disks of one name take turns in that
// order, so each run of theirs gets a label of its own): the disk's size and date lines, the
// comments of its ".ID" entries in the run, a blank line after them, then as many of its files
// as fit.
TEST_F(LargeListing, DiskLabelsOfEveryDisk) {
    PrinterDefinition& def = printer_definition;
    def = PrinterDefinition{};
    def.loaded = true;
    def.label_columns = 2;
    def.label_width = 38;
    def.label_separation = 2;
    def.label_printable_length = 12;
    def.label_length = 14;
    console_.term.keys("<Enter>Dlabels.txt<Enter>NN");
    print_labels();
    EXPECT_FALSE(console_.term.input_left());

    const std::vector<uint32_t> order = stable_sorted(every_file(), [](uint32_t a, uint32_t b) {
        if (volume(a) != volume(b)) return volume(a) < volume(b);
        if (file(a).size != file(b).size) return file(a).size > file(b).size;
        if (id_entry(a) != id_entry(b)) return id_entry(a);
        const int name = std::strcmp(file(a).name, file(b).name);
        if (name != 0) return name < 0;
        const int ext = std::strcmp(file(a).ext, file(b).ext);
        if (ext != 0) return ext < 0;
        return subdir(a) < subdir(b);
    });
    auto cut = [](std::string text) { return text.substr(0, 38); };
    std::vector<std::vector<std::string>> labels;
    for (std::size_t i = 0; i < order.size();) {
        const uint32_t disk = file(order[i]).disk;
        std::size_t end = i;
        while (end < order.size() && file(order[end]).disk == disk) ++end;
        const catalog::DiskRecord& r = built->disks[disk];
        const DateParts date = date_parts(r.date_indexed);
        std::vector<std::string> label(12);
        char text[96];
        std::snprintf(text, sizeof text, "%11s  %uK, %uK free", volume(order[i]).c_str(),
                      r.total_bytes / 1000, r.free_bytes / 1000);
        label[0] = text;
        std::snprintf(text, sizeof text, "%u/%2u/%2u  %u files,  %u subdirs", date.month, date.day,
                      date.year, r.file_count, r.subdir_count);
        label[1] = text;
        std::size_t line = 3;
        for (std::size_t k = i; k < end && line < 12; ++k)
            if (id_entry(order[k]) && file(order[k]).comment && !file(order[k]).comment->empty())
                label[line++] = cut(std::string(*file(order[k]).comment));
        if (line > 3) ++line;
        for (std::size_t k = i; k < end && line < 12; ++k) {
            const FileRecord& f = file(order[k]);
            if (f.name[0] == '\0') continue;
            const DateParts d = date_parts(f.date);
            std::snprintf(text, sizeof text, "%-9s%-3s %8u  %2u/%2u/%2u", f.name, f.ext, f.size,
                          d.month, d.day, d.year);
            label[line++] = cut(text);
        }
        labels.push_back(label);
        i = end;
    }
    ASSERT_GT(labels.size(), LARGE_DISKS);  // the disks of one name took turns
    std::vector<std::string> want;
    for (std::size_t first = 0; first < labels.size(); first += 2) {
        for (std::size_t line = 0; line < 12; ++line) {
            std::string row = labels[first][line];
            if (first + 1 < labels.size()) {
                row.resize(40, ' ');
                row += labels[first + 1][line];
            }
            want.push_back(trimmed(row));
        }
        want.emplace_back();
        want.emplace_back();
    }
    expect_lines("LABELS.TXT", want);
}

// One line a disk, newest indexing date first (equal dates by name): free and total bytes,
// files (members counted, ".ID" entries not) and subdirectories, the date and the flag.
TEST_F(LargeListing, VolumeListingByDateIndexed) {
    console_.term.keys("2NDvols.txt<Enter>N");
    vollist(VOLUMES_ASKED);
    std::vector<uint32_t> disks(LARGE_DISKS);
    std::iota(disks.begin(), disks.end(), 0u);
    auto name = [](uint32_t d) { return std::string(catalog::volume_of(built->disks[d])); };
    std::sort(disks.begin(), disks.end(), [&](uint32_t a, uint32_t b) {
        const catalog::DiskRecord& x = built->disks[a];
        const catalog::DiskRecord& y = built->disks[b];
        if (x.date_indexed != y.date_indexed) return x.date_indexed > y.date_indexed;
        return name(a) < name(b);
    });
    std::vector<std::string> want;
    for (uint32_t d : disks) {
        uint32_t files = 0;
        for (uint32_t f = 0; f < LARGE_FILES; ++f)
            if (file(f).disk == d && !id_entry(f)) ++files;
        const catalog::DiskRecord& r = built->disks[d];
        const DateParts date = date_parts(r.date_indexed);
        char line[128];
        std::snprintf(line, sizeof line, "%11s%11u%13u%9u%9u%6u/%2u/%2u      %c", name(d).c_str(),
                      r.free_bytes, r.total_bytes, files, r.subdir_count, date.month, date.day,
                      date.year, r.bootable);
        want.push_back(trimmed(line));
    }
    expect_lines("VOLS.TXT", want);
}

// Each disk as a tree: the subdirectories under the root, each directory's own files by name
// and extension, each archive's members in file order, the disk's own entry at the root, and
// the bytes and files of the whole tree, which pass 32 bits on disks with large files.
TEST_F(LargeListing, DiskTreesHoldEveryFileOnce) {
    auto by_name = [](uint32_t a, uint32_t b) {
        return std::make_tuple(std::string_view(file(a).name), std::string_view(file(a).ext)) <
               std::make_tuple(std::string_view(file(b).name), std::string_view(file(b).ext));
    };
    uint64_t largest_total = 0;
    for (uint32_t d = 0; d < LARGE_DISKS; ++d) {
        SCOPED_TRACE(d);
        const DiskTree tree = build_disk_tree(d);
        ASSERT_EQ(tree.directories.size(), 1 + selection::test_support::SUBDIRS_PER_DISK);
        EXPECT_EQ(tree.directories[0].children.size(), selection::test_support::SUBDIRS_PER_DISK);
        std::vector<std::vector<uint32_t>> want(tree.directories.size());
        std::vector<std::optional<uint32_t>> own_entry(tree.directories.size());
        uint64_t bytes = 0;
        uint64_t files = 0;
        for (uint32_t f = 0; f < LARGE_FILES; ++f) {
            const FileRecord& r = file(f);
            if (r.disk != d || r.member) continue;
            std::size_t t = 0;
            while (t < tree.directories.size() && tree.directories[t].subdir != r.parent) ++t;
            ASSERT_LT(t, tree.directories.size()) << f;
            if (id_entry(f)) {
                if (!own_entry[t]) own_entry[t] = f;
                continue;
            }
            want[t].push_back(f);
            bytes += r.size;
            ++files;
            std::vector<uint32_t> members;
            for (uint32_t m = f + 1; m < LARGE_FILES && file(m).member; ++m)
                if (file(m).parent == f) members.push_back(m);
            EXPECT_TRUE(members_of(tree, f) == members) << f;
        }
        for (std::size_t t = 0; t < tree.directories.size(); ++t) {
            EXPECT_TRUE(tree.directories[t].files == stable_sorted(want[t], by_name)) << t;
            EXPECT_EQ(tree.directories[t].id_entry, own_entry[t]) << t;
        }
        const TreeTotals totals = subtree_totals(tree, 0);
        EXPECT_EQ(totals.bytes, bytes);
        EXPECT_EQ(totals.files, files);
        largest_total = std::max(largest_total, totals.bytes);
    }
    EXPECT_GT(largest_total, uint64_t{1} << 32);
}

}  // namespace
}  // namespace report
