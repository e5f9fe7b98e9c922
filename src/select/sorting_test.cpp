#include "select/sorting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_test_support.h"
#include "catalog/selection_list.h"
#include "config/settings.h"
#include "select/file_match.h"
#include "select/large_catalogue_test_support.h"
#include "testing/scripted_terminal.h"

namespace selection {
namespace {

using catalog::FileRecord;
using catalog::test_support::member_on;

// Starts from an empty list and stores number and sign apart. Nothing limits the count, so pass at
// most MAX_SORT_KEYS keys.
void set_keys(std::initializer_list<int> typed) {
    sort_keys = SortKeys{};
    for (int k : typed) {
        sort_keys.key[sort_keys.count] = static_cast<uint8_t>(k < 0 ? -k : k);
        sort_keys.direction[sort_keys.count] = static_cast<int8_t>(k < 0 ? -1 : 1);
        ++sort_keys.count;
    }
}

FileRecord& add_file(const char* name, const char* ext, catalog::test_support::DiskOf disk,
                     uint32_t parent, uint32_t size) {
    FileRecord f;
    std::snprintf(f.name, sizeof f.name, "%s", name);
    std::snprintf(f.ext, sizeof f.ext, "%s", ext);
    catalog::test_support::set_disk(f, disk);
    f.parent = parent;
    f.size = size;
    catalog::catalog.files.push_back(f);
    catalog::catalog.nf = static_cast<catalog::FileNumber>(catalog::catalog.files.size());
    return catalog::catalog.files[catalog::catalog.files.size() - 1];
}

// Disk "DISK 2" holds ZETA.TXT, PACK.ZIP (members BETA.DOC, ALPHA.C) and \B\ALPHA.C;
// disk "DISK 10" holds \A\MID.ZIP (member CORE.H). Both disks start with a ".ID" entry.
class Sort : public ::testing::Test {
  protected:
    void SetUp() override { build_catalog(); }
    // Also after a ScriptedConsole, which starts the program afresh.
    static void build_catalog() {
        reset();
        catalog::Catalog& c = catalog::catalog;
        c.disks.resize(2);
        catalog::set_volume(c.disks[0], "DISK 2");
        catalog::set_volume(c.disks[1], "DISK 10");
        c.nv = 2;
        c.subdirs = {{0, "Root"}, {0, "\\B"}, {1, "\\A"}};
        c.ns = 3;
        add_file("", "", 0, 0, 0);
        FileRecord& zeta = add_file("ZETA", "TXT", 0, 0, 300);
        zeta.category = "Beta";
        zeta.date = 100;
        zeta.time = 5;
        add_file("PACK", "ZIP", 0, 0, 1000).date = 50;
        add_file("BETA", "DOC", member_on(0), 2, 50);
        add_file("ALPHA", "C", member_on(0), 2, 300).category = "alpha";
        FileRecord& alpha = add_file("ALPHA", "C", 0, 1, 300);
        alpha.date = 100;
        alpha.time = 3;
        add_file("", "", 1, 0, 0);
        add_file("MID", "ZIP", 1, 2, 10).category = "gamma";
        add_file("CORE", "H", member_on(1), 7, 20);
        config::settings.stable_sorts = 1;
        allocate_selection_list(static_cast<uint16_t>(c.files.size()));
        set_order({0, 1, 2, 3, 4, 5, 6, 7, 8});
    }
    void TearDown() override { reset(); }
    static void reset() {
        catalog::catalog = catalog::Catalog{};
        config::settings = config::Settings{};
        criteria = SelectionCriteria{};
        sort_keys = SortKeys{};
        release_selection_list();
    }
    static void set_order(const std::vector<uint32_t>& order) {
        std::copy(order.begin(), order.end(), selection.entries.begin());
        selection.count = static_cast<uint16_t>(order.size());
    }
    static std::vector<uint32_t> order() {
        return {selection.entries.begin(), selection.entries.begin() + selection.count};
    }
};

struct OrderCase {
    std::initializer_list<int> keys;
    std::vector<uint32_t> expected;
};

// Each case starts from the reversed list, so equal files must really be put back into file order.
// For key -6 the sizes run 1000 (file 2), 300 (1, 4, 5), 50 (3), 20 (8), 10 (7) and 0 (0, 6).
TEST_F(Sort, StoredKeysGiveTheExpectedOrder) {
    const OrderCase cases[] = {
        {{-6}, {2, 1, 4, 5, 3, 8, 7, 0, 6}},  // equal sizes keep file order
        {{6}, {0, 6, 7, 8, 3, 1, 4, 5, 2}},
        {{1}, {0, 6, 4, 5, 3, 8, 7, 2, 1}},  // ".ID" entries first in both directions
        {{-1}, {0, 6, 1, 2, 7, 8, 3, 4, 5}},
        {{10, 11, 1}, {0, 6, 5, 7, 8, 2, 4, 3, 1}},  // each archive right before its members
        {{-10, -11, 1}, {0, 6, 1, 2, 4, 3, 7, 8, 5}},
        {{1, 10, 11}, {0, 6, 5, 4, 3, 8, 7, 2, 1}},  // the archive rule needs 10 and 11 first
        {{8}, {0, 2, 3, 5, 6, 8, 4, 1, 7}},          // without a category first; case ignored
        {{-8}, {7, 1, 4, 0, 2, 3, 5, 6, 8}},
        {{3}, {6, 7, 8, 0, 1, 2, 3, 4, 5}},  // "DISK 10" before "DISK 2" as text
        {{4}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},  // but after it as a number
        {{-4}, {6, 7, 8, 0, 1, 2, 3, 4, 5}},
        {{5}, {0, 1, 2, 3, 4, 6, 7, 8, 5}},     // members sort by their archive's subdirectory
        {{7}, {0, 3, 4, 6, 7, 8, 2, 5, 1}},     // equal dates by time
        {{0, 6}, {8, 7, 6, 5, 4, 3, 2, 1, 0}},  // unsorted: left as it was
    };
    for (const OrderCase& c : cases) {
        set_keys(c.keys);
        set_order({8, 7, 6, 5, 4, 3, 2, 1, 0});
        EXPECT_EQ(sort_files(1), 0);
        EXPECT_EQ(order(), c.expected) << "first key " << c.keys.begin()[0];
    }
}

TEST_F(Sort, CompareFilesTieBreakAndCheckedDisk) {
    set_keys({1, 2});
    // Both files are ALPHA.C, equal in name and extension, so the -1 comes from the file numbers.
    EXPECT_EQ(compare_files(4, 5), -1);
    EXPECT_EQ(compare_files(5, 4 | ENTRY_MARK), 1);  // the page mark is not part of the file
    EXPECT_EQ(compare_files(5, 5), 0);
    config::settings.stable_sorts = 0;
    EXPECT_EQ(compare_files(4, 5), 0);
    config::settings.stable_sorts = 1;
    set_keys({1, 6});
    EXPECT_EQ(compare_first_key(4, 5), 0);  // listings: first key only, no file-order fallback
    EXPECT_LT(compare_first_key(4, 1), 0);

    // Disk 1 is "DISK 10", which holds MID.ZIP (7) and its member CORE.H (8); ZETA.TXT (1) and
    // PACK.ZIP (2) are on disk 0.
    criteria.backup_check_disk = 1;
    for (auto keys : {std::initializer_list<int>{12, -7}, {-12, -7}}) {
        set_keys(keys);
        EXPECT_EQ(compare_files(7, 1), -1);  // the direction does not turn key 12 round
        EXPECT_EQ(compare_files(1, 8), 1);   // a member counts by its archive's disk
        EXPECT_EQ(compare_files(7, 8), 0);   // both on the disk: decided, even when stable
        // ZETA.TXT has date 100 and PACK.ZIP 50, so key 7 gives 1 and the minus sign turns it to
        // -1.
        EXPECT_EQ(compare_files(1, 2), -1);  // neither: the next key, here newest first
    }
}

struct PromptCase {
    int mode;
    std::initializer_list<int> stored;
    const char* script;
    int result;
    const char* shown;  // a text the screen must show afterwards
    std::vector<uint32_t> expected;
};

bool screen_shows(std::string_view text) {
    for (int row = 0; row < 25; ++row)
        if (testing_support::screen_row(row).find(text) != std::string::npos) return true;
    return false;
}

TEST_F(Sort, KeyPrompt) {
    const std::vector<uint32_t> unchanged = {8, 7, 6, 5, 4, 3, 2, 1, 0};
    const PromptCase cases[] = {
        {0, {}, "-6<Enter>", 0, "Sorting...", {2, 1, 4, 5, 3, 8, 7, 0, 6}},
        {0, {}, "6,-6<Enter><Esc>", 1, "Duplicate sort option 6", unchanged},
        {0, {}, "12<Enter><Esc>", 1, "Illegal sort option 12", unchanged},
        {0, {}, "-12<Enter><Esc>", 1, "Illegal sort option -12", unchanged},
        // Found by fuzzing: the lowest int, which has no positive counterpart.
        {0, {}, "-2147483648<Enter><Esc>", 1, "Illegal sort option -2147483648", unchanged},
        {0, {}, "6 x<Enter><Esc>", 1, "Error, bad sort option x", unchanged},
        {0, {}, "1,2,3,4,5,6,7,8,9,10,11,0,1<Enter><Esc>", 1, "Too many sort keys", unchanged},
        {0, {}, "6,-6<Enter>-6<Enter>", 0, "Duplicate sort option 6", {2, 1, 4, 5, 3, 8, 7, 0, 6}},
        {0, {6}, "0<Enter>", 0, "(none for unsorted)", unchanged},
        {0, {6}, "<Enter>", 0, "(none for unsorted)", unchanged},
        {0, {}, "<Esc>", 1, "*** Command aborted ***", unchanged},
        {2, {3}, "6<Enter>", 0, "3,6", {6, 7, 8, 0, 3, 1, 4, 5, 2}},
        {2, {3}, "-3<Enter><Esc>", 1, "Duplicate sort option 3", unchanged},
        {2, {3}, "<Enter>", 0, "Sorting...", {6, 7, 8, 0, 1, 2, 3, 4, 5}},
    };
    for (const PromptCase& c : cases) {
        testing_support::ScriptedConsole console;
        build_catalog();
        config::settings.stable_sorts = 1;
        set_keys(c.stored);
        set_order(unchanged);
        console.term.keys(c.script);
        EXPECT_EQ(sort_files(c.mode), c.result) << c.script;
        EXPECT_TRUE(screen_shows(c.shown)) << c.script;
        EXPECT_EQ(order(), c.expected) << c.script;
        EXPECT_FALSE(console.term.input_left()) << c.script;
    }
}

TEST_F(Sort, TheConfiguredSortKeysAreShownInThePrompt) {
    testing_support::ScriptedConsole console;
    build_catalog();
    config::settings.stable_sorts = 1;
    config::settings.sort_keys = "-6";
    const std::vector<uint32_t> unchanged = {8, 7, 6, 5, 4, 3, 2, 1, 0};
    set_order(unchanged);
    console.term.keys("<Enter>");
    ASSERT_EQ(sort_files(0), 0);
    EXPECT_EQ(order(), (std::vector<uint32_t>{2, 1, 4, 5, 3, 8, 7, 0, 6}));
    std::string answer_row = "(no prompt)";
    for (int row = 1; row < 25; ++row)
        if (testing_support::screen_row(row - 1).starts_with("Enter/edit sort options"))
            answer_row = testing_support::screen_row(row);
    EXPECT_EQ(answer_row, "-6");
    EXPECT_EQ(config::settings.sort_keys, "-6");
}

TEST_F(Sort, KeyPromptStoresTheTypedKeys) {
    testing_support::ScriptedConsole console;
    build_catalog();
    console.term.keys("-6, 1<Enter>");
    ASSERT_EQ(sort_files(0), 0);
    ASSERT_EQ(sort_keys.count, 2);
    EXPECT_EQ(sort_keys.key[0], KEY_SIZE);
    EXPECT_EQ(sort_keys.direction[0], -1);
    EXPECT_EQ(sort_keys.key[1], KEY_NAME);
    EXPECT_EQ(sort_keys.direction[1], 1);
    console.term.keys("<Enter>");
    ASSERT_EQ(sort_files(0), 0);
    ASSERT_EQ(sort_keys.count, 1);  // nothing typed: unsorted
    EXPECT_EQ(sort_keys.key[0], KEY_NONE);
}

// Random file data with many equal keys, in shuffled selection order: with "STable sorts"
// the result is the key order with ties in file order, as a stable sort of the file-ordered
// list by the keys alone gives.
TEST_F(Sort, SortEntriesAgreesWithStableSort) {
    std::mt19937 random(1234);
    catalog::catalog = catalog::Catalog{};
    catalog::catalog.disks.resize(1);
    catalog::set_volume(catalog::catalog.disks[0], "D");
    catalog::catalog.nv = 1;
    catalog::catalog.subdirs = {{0, "Root"}};
    catalog::catalog.ns = 1;
    const char* names[] = {"", "A", "B", "AB"};
    for (int i = 0; i < 700; ++i)
        add_file(names[random() % 4], names[random() % 4], 0, 0, random() % 6).date =
            static_cast<uint16_t>(random() % 3);
    for (auto keys : {std::initializer_list<int>{6}, {-6, 1}, {1, -7, 2}, {-2}}) {
        set_keys(keys);
        for (std::size_t n : {0u, 1u, 2u, 7u, 8u, 50u, 700u}) {
            std::vector<uint32_t> entries(n);
            std::iota(entries.begin(), entries.end(), uint16_t{0});
            config::settings.stable_sorts = 0;
            std::vector<uint32_t> reference = entries;
            std::stable_sort(reference.begin(), reference.end(),
                             [](uint16_t a, uint16_t b) { return compare_files(a, b) < 0; });
            config::settings.stable_sorts = 1;
            std::shuffle(entries.begin(), entries.end(), random);
            sort_entries(entries.data(), entries.size(), compare_files);
            EXPECT_EQ(entries, reference) << "n " << n << " first key " << keys.begin()[0];
        }
    }
}

// An extended catalogue of 100 000 files over 40 disks: every sort key, both directions,
// against an order computed here from the key rules (".ID" entries first for the name keys,
// a missing text before any text, texts case-insensitive, the place keys taken from an
// archive member's archive, the files of the checked disk first for key 12 whatever the
// direction, equal keys in file-number order as "STable sorts" gives).
// One key a test, so that no single test runs long; the catalogue is built once for them all.
class SortLargeCatalogue : public ::testing::TestWithParam<int> {
  protected:
    static void SetUpTestSuite() {
        config::settings = config::Settings{};
        test_support::build_large_catalogue();
    }
    static void TearDownTestSuite() {
        catalog::catalog = catalog::Catalog{};
        config::settings = config::Settings{};
    }
    void SetUp() override { config::settings.stable_sorts = 1; }
    void TearDown() override {
        sort_keys = SortKeys{};
        criteria = SelectionCriteria{};
    }
    // The record whose place (disk, subdirectory, archive name) stands for `f`'s.
    static const FileRecord& container(const FileRecord& f) {
        return f.member ? catalog::catalog.files[f.parent] : f;
    }
    static std::vector<uint32_t> sorted_selection(std::mt19937& random) {
        std::vector<uint32_t> entries = test_support::every_file();
        std::shuffle(entries.begin(), entries.end(), random);
        sort_entries(entries.data(), entries.size(), compare_files);
        return entries;
    }
};

TEST_P(SortLargeCatalogue, EveryKeyOnAHundredThousandFilesMatchesAnIndependentOrder) {
    const int key = GetParam();
    constexpr uint32_t FILES = test_support::LARGE_FILES;
    constexpr catalog::DiskNumber CHECKED_DISK = 7;
    const catalog::Catalog& c = catalog::catalog;
    ASSERT_EQ(c.nf, FILES);
    criteria.backup_check_disk = CHECKED_DISK;
    std::mt19937 random(static_cast<unsigned>(key));

    // What one key compares of a file, worked out once per file so that the order below costs
    // no more than a plain sort: ID entries (or, for key 12, the checked disk's files) first
    // whatever the direction, then a missing text before any text, then the text, then the
    // number.
    struct KeyOf {
        bool first = false;
        int present = 0;
        std::string text;
        long long number = 0;
    };
    auto key_of = [&](const FileRecord& f) {
        KeyOf k;
        const FileRecord& place = container(f);
        auto text_of = [&](const catalog::RecordText& t) {
            if (!t) return;
            k.present = 1;
            k.text = test_support::upper(*t);
        };
        switch (key) {
            case 1:
            case 2:
            case 10:
            case 11:
                k.first = f.name[0] == '\0';
                if (!k.first) {
                    const FileRecord& named = key < 10 ? f : place;
                    k.text = key == 1 || key == 10 ? named.name : named.ext;
                }
                break;
            case 3:
                k.text = catalog::volume_of(c.disks[place.disk]);
                break;
            case 4: {  // the number that begins at the volume name's first digit
                const std::string v(catalog::volume_of(c.disks[place.disk]));
                const std::size_t at = v.find_first_of("0123456789");
                k.number = at == std::string::npos ? 0L : std::stol(v.substr(at));
                break;
            }
            case 5:
                k.text = c.subdirs[place.parent].path.value_or("");
                break;
            case 6:
                k.number = f.size;
                break;
            case 7:
                k.number = f.date * 65536LL + f.time;
                break;
            case 8:
                text_of(f.category);
                break;
            case 9:
                text_of(f.comment);
                break;
            default:
                k.first = place.disk == CHECKED_DISK;
                break;
        }
        return k;
    };
    auto three_way = [](const auto& x, const auto& y) { return x < y ? -1 : x > y ? 1 : 0; };
    std::vector<KeyOf> keys;
    keys.reserve(FILES);
    for (uint32_t i = 0; i < FILES; ++i) keys.push_back(key_of(c.files[i]));
    const auto first_files = static_cast<std::size_t>(
        std::count_if(keys.begin(), keys.end(), [](const KeyOf& k) { return k.first; }));
    if (key <= KEY_EXT || key >= KEY_ARCHIVE_NAME) {  // the keys that put some files first
        ASSERT_GT(first_files, 0u);
        ASSERT_LT(first_files, FILES);
    }
    for (int direction : {1, -1}) {
        SCOPED_TRACE(key * direction);
        set_keys({key * direction});
        std::vector<uint32_t> expected = test_support::every_file();
        std::sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
            const KeyOf& x = keys[a];
            const KeyOf& y = keys[b];
            if (x.first != y.first) return x.first;
            int r = three_way(x.present, y.present);
            if (r == 0) r = three_way(x.text, y.text);
            if (r == 0) r = three_way(x.number, y.number);
            if (r != 0) return r * direction < 0;
            return a < b;
        });
        std::vector<uint32_t> entries = sorted_selection(random);
        // Key 12 decides two files of the checked disk as equal, even in a stable sort: only
        // that they lead is the key's order.
        if (key == KEY_ON_CHECKED_DISK)
            std::sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(first_files));
        ASSERT_TRUE(entries == expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, SortLargeCatalogue, ::testing::Range(1, 13));

// Keys 10, 11 and then 1: every archive directly before its members, which follow in name
// order (the archive names are unique, so each group holds one archive). The archive rule
// ignores the direction; the rest turns round with it.
TEST_F(SortLargeCatalogue, ArchivesLeadTheirMembersOnAHundredThousandFiles) {
    const catalog::Catalog& c = catalog::catalog;
    ASSERT_EQ(c.nf, test_support::LARGE_FILES);
    std::mt19937 random(10);
    for (int direction : {1, -1}) {
        SCOPED_TRACE(direction);
        set_keys({10 * direction, 11 * direction, direction});
        std::vector<uint32_t> expected = test_support::every_file();
        std::sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
            const FileRecord& x = c.files[a];
            const FileRecord& y = c.files[b];
            const bool id_x = x.name[0] == '\0';
            const bool id_y = y.name[0] == '\0';
            if (id_x != id_y) return id_x;
            if (!id_x) {
                const int r = std::string_view(container(x).name).compare(container(y).name);
                if (r != 0) return r * direction < 0;
                const int e = std::string_view(container(x).ext).compare(container(y).ext);
                if (e != 0) return e * direction < 0;
                if (y.member && y.parent == a) return true;
                if (x.member && x.parent == b) return false;
                const int n = std::string_view(x.name).compare(y.name);
                if (n != 0) return n * direction < 0;
            }
            return a < b;
        });
        const std::vector<uint32_t> entries = sorted_selection(random);
        ASSERT_TRUE(entries == expected);
        // The data holds what the rule is about.
        std::size_t members_after_archive = 0;
        for (std::size_t i = 1; i < entries.size(); ++i)
            if (c.files[entries[i]].member && c.files[entries[i]].parent == entries[i - 1])
                ++members_after_archive;
        EXPECT_GT(members_after_archive, 1000u);
    }
}

std::vector<uint32_t> values;
int compare_values(uint32_t a, uint32_t b) {
    return values[a] < values[b] ? -1 : (values[a] > values[b] ? 1 : 0);
}
// Never negative: the partition learns nothing and the insertion pass must do all the work.
int compare_values_never_below(uint32_t a, uint32_t b) {
    return values[a] > values[b] ? 1 : 0;
}
int comparisons = 0;
int count_comparisons(uint32_t, uint32_t) {
    ++comparisons;
    return 0;
}

TEST(SortEntries, LargeListsStayWithinTheStack) {
    testing_support::ScriptedConsole console;  // "qsort failure" would end the test here
    constexpr std::size_t N = 65535;
    std::mt19937 random(99);
    const struct {
        const char* what;
        uint16_t (*value)(std::size_t i, std::mt19937& r);
    } shapes[] = {
        {"ascending", [](std::size_t i, std::mt19937&) { return static_cast<uint16_t>(i); }},
        {"descending", [](std::size_t i, std::mt19937&) { return static_cast<uint16_t>(N - i); }},
        {"all equal", [](std::size_t, std::mt19937&) { return uint16_t{7}; }},
        {"random", [](std::size_t, std::mt19937& r) { return static_cast<uint16_t>(r()); }},
        {"few values", [](std::size_t, std::mt19937& r) { return static_cast<uint16_t>(r() % 3); }},
        {"sawtooth", [](std::size_t i, std::mt19937&) { return static_cast<uint16_t>(i % 97); }},
    };
    for (const auto& shape : shapes) {
        values.resize(N);
        for (std::size_t i = 0; i < N; ++i) values[i] = shape.value(i, random);
        std::vector<uint32_t> entries(N);
        std::iota(entries.begin(), entries.end(), uint16_t{0});
        const int depth = sort_entries(entries.data(), N, compare_values);
        EXPECT_GE(depth, 1) << shape.what;
        EXPECT_LE(depth, 17) << shape.what;  // log2(65535) + 1, well inside the 20 ranges
        EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), [](uint16_t a, uint16_t b) {
            return values[a] < values[b];
        })) << shape.what;
        std::vector<uint32_t> seen = entries;
        std::sort(seen.begin(), seen.end());
        for (std::size_t i = 0; i < N; ++i) ASSERT_EQ(seen[i], i) << shape.what;
    }
}

// An extended catalogue's lists reach millions of entries: no input shape may make the sort
// quadratic. The middle pivot meets its worst case in an organ pipe (up, then down); it is
// bounded by a fixed multiple of n log2 n comparisons, like the sorted and reversed lists.
// Counted, not timed.
std::vector<uint32_t> wide_values;
long wide_comparisons = 0;
int compare_wide(uint32_t a, uint32_t b) {
    ++wide_comparisons;
    return wide_values[a] < wide_values[b] ? -1 : wide_values[a] > wide_values[b] ? 1 : 0;
}

TEST(SortEntries, AMillionEntriesInAnyShapeTakeNLogNComparisons) {
    testing_support::ScriptedConsole console;  // "qsort failure" would end the test here
    constexpr uint32_t N = 1'000'000;
    const struct {
        const char* what;
        uint32_t (*value)(uint32_t i);
        EntryCompare compare;
    } shapes[] = {
        {"organ pipe", [](uint32_t i) { return i < N / 2 ? i : N - i; }, compare_wide},
        {"sorted", [](uint32_t i) { return i; }, compare_wide},
        {"reversed", [](uint32_t i) { return N - i; }, compare_wide},
        {"all equal", [](uint32_t) { return 7u; }, compare_wide},
        {"two interleaved runs", [](uint32_t i) { return i % 2 ? i : N - i; }, compare_wide},
    };
    for (const auto& shape : shapes) {
        wide_values.resize(N);
        for (uint32_t i = 0; i < N; ++i) wide_values[i] = shape.value(i);
        std::vector<uint32_t> entries(N);
        std::iota(entries.begin(), entries.end(), 0u);
        wide_comparisons = 0;
        sort_entries(entries.data(), N, shape.compare);
        EXPECT_LE(wide_comparisons, 6L * N * 20) << shape.what;  // log2(10^6) is just under 20
        EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), [](uint32_t a, uint32_t b) {
            return wide_values[a] < wide_values[b];
        })) << shape.what;
        std::sort(entries.begin(), entries.end());
        for (uint32_t i = 0; i < N; ++i) ASSERT_EQ(entries[i], i) << shape.what;
    }
}

TEST(SortEntries, SmallRandomArraysAndWeakComparisons) {
    std::mt19937 random(7);
    for (auto compare : {compare_values, compare_values_never_below}) {
        for (int round = 0; round < 200; ++round) {
            const std::size_t n = random() % 60;
            values.resize(n);
            for (auto& v : values) v = static_cast<uint16_t>(random() % 10);
            std::vector<uint32_t> entries(n);
            std::iota(entries.begin(), entries.end(), uint16_t{0});
            std::shuffle(entries.begin(), entries.end(), random);
            std::vector<uint32_t> reference = entries;
            std::stable_sort(reference.begin(), reference.end(),
                             [](uint16_t a, uint16_t b) { return values[a] < values[b]; });
            sort_entries(entries.data(), n, compare);
            std::vector<uint32_t> got(n), want(n);
            for (std::size_t i = 0; i < n; ++i) got[i] = values[entries[i]];
            for (std::size_t i = 0; i < n; ++i) want[i] = values[reference[i]];
            ASSERT_EQ(got, want) << "n " << n;
        }
    }
}

TEST(SortEntries, OneEntryIsLeftAlone) {
    uint32_t one = 42;
    comparisons = 0;
    EXPECT_EQ(sort_entries(&one, 1, count_comparisons), 0);
    EXPECT_EQ(comparisons, 0);
    EXPECT_EQ(one, 42);
}

}  // namespace
}  // namespace selection
