// Every selection option on an extended catalogue of 100 000 files, typed at the option
// prompt as a user types it, against the files that a plain loop here keeps by the option's
// rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/selection_list.h"
#include "common/file_spec.h"
#include "config/settings.h"
#include "select/file_match.h"
#include "select/file_selection.h"
#include "select/large_catalogue_test_support.h"
#include "select/sorting.h"
#include "testing/scripted_terminal.h"

namespace selection {
namespace {

using catalog::FileRecord;
using test_support::dos_date_of;
using test_support::every_file;
using test_support::LARGE_FILES;
using test_support::upper;

// The wildcard rule as selections state it, on a text already upper case: no text never
// matches; "*" and more is a substring of the text; otherwise position by position, "?"
// matching any character or the end of the text, "*" ending the match at once.
bool matches(std::string_view p, std::optional<std::string_view> text) {
    if (!text) return false;
    const std::string_view t = *text;
    if (p.size() > 1 && p[0] == '*') return t.find(p.substr(1)) != std::string_view::npos;
    for (std::size_t i = 0;; ++i) {
        if (i == p.size()) return i >= t.size();
        if (p[i] == '*') return true;
        if (p[i] == '?') continue;
        if (i >= t.size() || t[i] != p[i]) return false;
    }
}

std::optional<std::string> upper_text(const catalog::RecordText& t) {
    if (!t) return std::nullopt;
    return upper(*t);
}

// Where a file lies, worked out here from the records: an archive member lies where its
// archive does. Texts are upper case, as the patterns compare them.
struct Place {
    catalog::FileNumber number = 0;
    const FileRecord* file = nullptr;
    const FileRecord* container = nullptr;
    std::string disk;    // the 11-character volume
    std::string subdir;  // the container's subdirectory path
    uint32_t disk_number = 0;
    std::string name, ext;
    std::optional<std::string> comment, category;

    bool member() const { return file->member; }
};

// The files of a spec list typed as name and extension patterns.
bool in_specs(const Place& p, std::initializer_list<std::pair<const char*, const char*>> specs) {
    for (const auto& [name, ext] : specs)
        if (matches(name, p.name) && matches(ext, p.ext)) return true;
    return false;
}

using Rule = std::function<bool(const Place&)>;

struct OptionCase {
    const char* script;  // the option line and the answers to its questions
    Rule passes;
    bool every_file = false;  // the rule keeps every file (else it must leave some out)
};

class SelectLargeCatalogue : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        test_support::build_large_catalogue();
        built = new catalog::Catalog(catalog::catalog);
        places = new std::vector<Place>(LARGE_FILES);
        const catalog::Catalog& c = *built;
        for (catalog::FileNumber i = 0; i < LARGE_FILES; ++i) {
            Place& p = (*places)[i];
            p.number = i;
            p.file = &c.files[i];
            p.container = p.file->member ? &c.files[p.file->parent] : p.file;
            p.disk = catalog::volume_of(c.disks[p.container->disk]);
            p.subdir = c.subdirs[p.container->parent].path.value_or("");
            p.name = upper(p.file->name);
            p.ext = upper(p.file->ext);
            p.comment = upper_text(p.file->comment);
            p.category = upper_text(p.file->category);
            const std::size_t digit = p.disk.find_first_of("0123456789");
            if (digit != std::string::npos) p.disk_number = std::stoul(p.disk.substr(digit));
        }
        catalog::catalog = catalog::Catalog{};
        config::settings = config::Settings{};
    }
    static void TearDownTestSuite() {
        delete places;
        delete built;
    }
    // The console starts the program afresh; the catalogue comes back after it.
    void SetUp() override {
        catalog::catalog = *built;
        allocate_selection_list(LARGE_FILES + 1);
    }

    static std::vector<uint32_t> selected() {
        return {selection.entries.begin(), selection.entries.begin() + selection.count};
    }
    // The candidates that pass `rule`, in their order.
    static std::vector<uint32_t> expected(const std::vector<uint32_t>& candidates,
                                          const Rule& rule) {
        std::vector<uint32_t> kept;
        for (uint32_t f : candidates)
            if (rule((*places)[f])) kept.push_back(f);
        return kept;
    }
    void expect_cases(std::span<const OptionCase> cases);
    static bool screen_shows(std::string_view text) {
        for (int row = 0; row < 25; ++row)
            if (testing_support::screen_row(row).find(text) != std::string::npos) return true;
        return false;
    }
    // Runs the option prompt with `script`, which must select `want`.
    void expect_selection(const char* script, const std::vector<uint32_t>& want) {
        SCOPED_TRACE(script);
        console.term.keys(script);
        ASSERT_FALSE(want.empty());
        ASSERT_EQ(select_files(SELECT_PROMPT), 0);
        EXPECT_TRUE(selected() == want)
            << selected().size() << " selected, " << want.size() << " expected";
        EXPECT_TRUE(screen_shows(std::to_string(want.size()) + " files match selection criteria"));
        EXPECT_FALSE(console.term.input_left());
    }

    testing_support::ScriptedConsole console;
    static catalog::Catalog* built;
    static std::vector<Place>* places;
};

catalog::Catalog* SelectLargeCatalogue::built = nullptr;
std::vector<Place>* SelectLargeCatalogue::places = nullptr;

// A case's rule against what the option prompt selects with its script.
void SelectLargeCatalogue::expect_cases(std::span<const OptionCase> cases) {
    for (const OptionCase& c : cases) {
        criteria = SelectionCriteria{};
        const std::vector<uint32_t> want = expected(every_file(), c.passes);
        EXPECT_EQ(want.size() == LARGE_FILES, c.every_file) << c.script;
        expect_selection(c.script, want);
        if (HasFatalFailure()) return;
    }
}

bool found_by_search(const Place& p, std::initializer_list<const char*> strings) {
    for (const char* s : strings) {
        const std::string pattern = std::string("*") + s;
        if (matches(pattern, p.name) || matches(pattern, p.ext) || matches(pattern, p.comment) ||
            matches(pattern, p.category))
            return true;
    }
    return false;
}

// Options 1 to 10 and their rejections: names, places and texts.
TEST_F(SelectLargeCatalogue, NamePlaceAndTextOptionsKeepTheFilesTheirRulesKeep) {
    const OptionCase cases[] = {
        {"<Enter>", [](const Place&) { return true; }, true},
        {"1<Enter>N1*.TXT<Enter>*.GIF<Enter><Enter>",
         [](const Place& p) {
             return in_specs(p, {{"N1*", "TXT"}, {"*", "GIF"}});
         }},
        {"1<Enter>n2?<Enter><Enter>",  // no dot and no '*': only files without extension
         [](const Place& p) {
             return in_specs(p, {{"N2?", ""}});
         }},
        {"-1<Enter>*.DOC<Enter><Enter>",
         [](const Place& p) {
             return !in_specs(p, {{"*", "DOC"}});
         }},
        {"2<Enter>\\S1<Enter>", [](const Place& p) { return matches("\\S1", p.subdir); }},
        {"-2<Enter>*s3<Enter>", [](const Place& p) { return !matches("*S3", p.subdir); }},
        {"3<Enter>bak*<Enter>", [](const Place& p) { return matches("BAK*", p.disk); }},
        {"-3<Enter>VOL1<Enter>", [](const Place& p) { return !matches("VOL1       ", p.disk); }},
        {"4<Enter>N2<Enter>", [](const Place& p) { return p.name >= "N2"; }},
        {"-4<Enter>M<Enter>", [](const Place& p) { return p.name < "M"; }},
        {"5<Enter>G<Enter>", [](const Place& p) { return p.ext >= "G"; }},
        {"-5<Enter>E<Enter>", [](const Place& p) { return p.ext < "E"; }},
        {"6<Enter>\\S5<Enter>", [](const Place& p) { return p.subdir >= "\\S5"; }},
        {"-6<Enter>\\S3<Enter>", [](const Place& p) { return p.subdir < "\\S3"; }},
        {"7<Enter>VOL<Enter>", [](const Place& p) { return p.disk >= "VOL        "; }},
        {"-7<Enter>BAK2<Enter>", [](const Place& p) { return p.disk < "BAK2       "; }},
        {"8<Enter>12<Enter>", [](const Place& p) { return p.disk_number >= 12; }},
        {"-8<Enter>7<Enter>", [](const Place& p) { return p.disk_number < 7; }},
        {"9<Enter>*report<Enter>", [](const Place& p) { return matches("*REPORT", p.comment); }},
        {"9<Enter><Enter>", [](const Place& p) { return !p.file->comment; }},
        {"-9<Enter>AL*<Enter>", [](const Place& p) { return !matches("AL*", p.comment); }},
        {"-9<Enter><Enter>", [](const Place&) { return true; }, true},
        {"10<Enter>*<Enter>", [](const Place& p) { return p.file->category.has_value(); }},
        {"-10<Enter>beta<Enter>", [](const Place& p) { return !matches("BETA", p.category); }},
    };
    expect_cases(cases);
}

// Options 11 to 17: dates, sizes, exceptions, archives and search strings, with the order
// that 17 makes matter and options taken together.
TEST_F(SelectLargeCatalogue, RangeArchiveAndSearchOptionsKeepTheFilesTheirRulesKeep) {
    config::settings.exception_list = {
        {common::make_file_spec("*", "GIF"), common::make_file_spec("N1*", "*")}};
    const uint16_t from = dos_date_of(1990, 1, 1);
    const uint16_t to = dos_date_of(1995, 12, 31);
    const char* archive_exts[] = {"ARC", "ARK", "LBR", "LZH", "LZS", "PAK", "PKA", "ZIP", "ZOO",
                                  "A??", "GIF", "SDN", "BMP", "PCX", "TIF", "HYP", "JPG"};
    const OptionCase cases[] = {
        {"11<Enter>1/1/90<Enter>12/31/95<Enter>",
         [&](const Place& p) { return from <= p.file->date && p.file->date <= to; }},
        {"11<Enter><Enter>6/30/2001<Enter>",
         [](const Place& p) { return p.file->date <= dos_date_of(2001, 6, 30); }},
        {"12<Enter>100<Enter>2000<Enter>",
         [](const Place& p) { return 100 <= p.file->size && p.file->size <= 2000; }},
        {"12<Enter>2147483648<Enter>4294967295<Enter>",  // past 31 bits
         [](const Place& p) { return p.file->size >= 2147483648u; }},
        {"13<Enter>",
         [](const Place& p) {
             return !in_specs(p, {{"*", "GIF"}, {"N1*", "*"}});
         }},
        {"14<Enter>", [](const Place& p) { return !p.member(); }},
        {"15<Enter>",
         [&](const Place& p) {
             if (p.member()) return true;
             for (const char* ext : archive_exts)
                 if (p.ext == ext) return true;
             return false;
         }},
        {"16<Enter>a1*.zip<Enter>",
         [](const Place& p) {
             return matches("A1*", p.container->name) && matches("ZIP", p.container->ext);
         }},
        {"17<Enter>report<Enter>N12<Enter><Enter>",
         [&](const Place& p) {
             return found_by_search(p, {"REPORT", "N12"});
         }},
        // 17 passes a file at once, so a rejection after it does not apply to what it found.
        {"17,-3<Enter>memo<Enter><Enter>VOL1<Enter>",
         [](const Place& p) { return found_by_search(p, {"MEMO"}); }},
        {"-3,17<Enter>VOL1<Enter>memo<Enter><Enter>",
         [&](const Place& p) {
             return found_by_search(p, {"MEMO"}) && !matches("VOL1       ", p.disk);
         }},
        {"3,-9,12,14<Enter>VOL*<Enter><Enter>0<Enter>3000<Enter>",
         [](const Place& p) {
             return matches("VOL*", p.disk) && p.file->size <= 3000 && !p.member();
         }},
    };
    expect_cases(cases);
}

// 18 narrows the subset in its current order (here sorted by size); 19 adds to it, the run
// taking every file in file order.
TEST_F(SelectLargeCatalogue, PreviousSubsetIsNarrowedInItsOrderOrExtended) {
    const Rule on_bak = [](const Place& p) { return matches("BAK*", p.disk); };
    expect_selection("3<Enter>BAK*<Enter>", expected(every_file(), on_bak));
    set_sort_keys({-6});
    config::settings.stable_sorts = 1;
    ASSERT_EQ(sort_files(1), 0);
    std::vector<uint32_t> by_size = expected(every_file(), on_bak);
    std::stable_sort(by_size.begin(), by_size.end(), [](uint32_t a, uint32_t b) {
        return (*places)[a].file->size > (*places)[b].file->size;
    });
    ASSERT_TRUE(selected() == by_size);

    const Rule not_doc = [](const Place& p) { return !in_specs(p, {{"*", "DOC"}}); };
    const std::vector<uint32_t> narrowed = expected(by_size, not_doc);
    expect_selection("18,-1<Enter>*.DOC<Enter><Enter>", narrowed);

    std::vector<bool> before(LARGE_FILES);
    for (uint32_t f : narrowed) before[f] = true;
    expect_selection("19,1<Enter>*.GIF<Enter><Enter>", expected(every_file(), [&](const Place& p) {
                         return before[p.number] || in_specs(p, {{"*", "GIF"}});
                     }));
}

}  // namespace
}  // namespace selection
