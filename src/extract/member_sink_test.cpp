// Format parsers run against a sink that only records: no catalogue is allocated, no console
// is set up, so a parser that reached for either would fail here. And a format that exists
// only in this test, to show that a parser and its ArchiveFormat record are all a new format
// needs from the driver.
#include "extract/member_sink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "common/le_bytes.h"
#include "config/settings.h"
#include "extract/archive_driver.h"
#include "extract/archive_test_support.h"
#include "extract/hand_built_archives_test_support.h"
#include "extract/lzh.h"
#include "extract/recording_sink_test_support.h"
#include "extract/zip.h"
#include "testing/scripted_terminal.h"

namespace extract {
namespace {

using test_support::Bytes;
using test_support::file_of;
using test_support::RecordingSink;

// The names as the fixture stores them, with the path cut off. Its directory entry DOCS/ has no
// name here, as it gives no member. The spanned test expects the same list, so a split archive
// must lose and double nothing.
const std::vector<std::string> MEMBERS_ZIP = {"README.TXT", "CHANGES.HISTORY",   "lower.txt",
                                              "NOEXT",      "LONGFILENAME.TEXT", "my.file.tar.gz"};

// GoogleTest builds a fresh fixture for each test, so a test may change `options` or fill `sink`
// without touching the next.
class SinkTest : public ::testing::Test {
  protected:
    // A catalogue left filled by another test in the same process would hide a parser that reaches
    // for it. A failed assertion here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(catalog::catalog.files.empty()); }
    RecordingSink sink;
    ParseOptions options{false, false, "ZIP"};
};

TEST_F(SinkTest, ZipMembersReachTheSinkAsStoredWithoutACatalogue) {
    MemberFile file = file_of(test_support::fixture("members.zip"));
    EXPECT_EQ(parse_zip(file, sink, options), ParseResult::done);
    // The path is gone, the case and length as stored: the catalogue's sink makes 8.3 of them.
    EXPECT_EQ(sink.names(), MEMBERS_ZIP);
    EXPECT_EQ(sink.members[0].size, 16u);
    // Index 4 is LONGFILENAME.TEXT.
    EXPECT_EQ(sink.members[4].size, 3000u);
    for (const auto& m : sink.members) {
        EXPECT_EQ(m.date, hand_built::FIXTURE_DATE) << m.name;
        EXPECT_EQ(m.time, hand_built::FIXTURE_TIME) << m.name;
        EXPECT_EQ(m.comment, "") << m.name;
    }
    // Memory is looked at after every entry, the directory entry DOCS/ too.
    EXPECT_EQ(sink.events, std::vector<std::string>(7, "memory"));
}

// Three runs read the same bytes with a sink of their own. The options add up: the last run has
// `only_comments` as well as `comments`. The file is made afresh for each run because parsing
// moves its position.
TEST_F(SinkTest, ZipCommentsReachTheSinkUncollapsedOnlyWhenWanted) {
    const Bytes zip = test_support::fixture("comments.zip");
    MemberFile file = file_of(zip);
    EXPECT_EQ(parse_zip(file, sink, options), ParseResult::done);
    for (const auto& m : sink.members) EXPECT_EQ(m.comment, "") << m.name;

    RecordingSink with;
    options.comments = true;
    file = file_of(zip);
    EXPECT_EQ(parse_zip(file, with, options), ParseResult::done);
    ASSERT_EQ(with.members.size(), 3u);
    EXPECT_EQ(with.members[0].comment, "Batch\ttools   for DOS");
    EXPECT_EQ(with.members[1].comment, "   ");
    EXPECT_EQ(with.members[2].comment, "");
    // The archive's own comment is the last event, and its line break, tab and double blank are
    // still there: tidying text is the sink's work, not the parser's.
    EXPECT_EQ(with.events.back(), "archive comment Tools for\r\n  the\tbox");

    RecordingSink only;
    options.only_comments = true;
    file = file_of(zip);
    EXPECT_EQ(parse_zip(file, only, options), ParseResult::done);
    // No member is handed over in this mode, yet the archive comment still arrives.
    EXPECT_TRUE(only.members.empty());
    EXPECT_EQ(only.events.back(), "archive comment Tools for\r\n  the\tbox");
}

// The sink notes a member before it answers, so with `stop_after` 3 the third member is recorded
// and its answer is the first stop. A parser that went on after that would leave more than three
// members.
TEST_F(SinkTest, ParserEndsWhenTheSinkSaysStop) {
    for (std::size_t stop_after : {1u, 3u}) {
        RecordingSink stopping;
        stopping.stop_after = stop_after;
        MemberFile file = file_of(test_support::fixture("members.zip"));
        EXPECT_EQ(parse_zip(file, stopping, options), ParseResult::stopped);
        EXPECT_EQ(stopping.members.size(), stop_after);
    }
}

TEST_F(SinkTest, SpannedZipAsksTheSinkForThePreviousAndTheNextDisk) {
    // The disk in the drive holds the end record; the directory begins on the one before.
    const test_support::SpannedSet set =
        test_support::spanned_at(test_support::fixture("members.zip"), 100);
    // `disks` is the queue the sink answers from, front first; an empty queue means the user
    // declined. `changes` are the disk questions expected, in order.
    struct Case {
        std::vector<Bytes> disks;
        ParseResult result;
        std::vector<std::string> changes;
    };
    // Declining the first change gives `skipped`. When the first disk was supplied but the second
    // change is declined, the directory was already begun and the result is `corrupted`.
    const Case cases[] = {
        {{set.first, set.second}, ParseResult::done, {"previous disk", "next disk"}},
        {{}, ParseResult::skipped, {"previous disk"}},
        {{set.first}, ParseResult::corrupted, {"previous disk", "next disk"}},
    };
    for (const Case& c : cases) {
        RecordingSink spanning;
        spanning.disks = c.disks;
        // Reading starts on the second disk. Each granted change replaces the bytes of this same
        // `file` and puts its position back to 0.
        MemberFile file = file_of(set.second);
        EXPECT_EQ(parse_zip(file, spanning, options), c.result);
        std::vector<std::string> changes;
        // Memory checks are mixed in with the disk changes in `events`; only the order of the
        // changes matters here.
        for (const std::string& e : spanning.events)
            if (e != "memory") changes.push_back(e);
        EXPECT_EQ(changes, c.changes);
        if (c.result == ParseResult::done) {
            EXPECT_EQ(spanning.names(), MEMBERS_ZIP);
        }
    }
}

TEST_F(SinkTest, LzhLevelsGiveTheSameMembersAndAnUnknownLevelIsItsOwnResult) {
    for (const char* name : {"level0.lzh", "level1.lzh", "level2.lzh"}) {
        RecordingSink lzh;
        MemberFile file = file_of(hand_built::fixture("lzh", name));
        EXPECT_EQ(parse_lzh(file, lzh, options), ParseResult::done) << name;
        EXPECT_EQ(lzh.names(), (std::vector<std::string>{"README.TXT", "lower.txt", "NOEXT",
                                                         "GUIDE.DOC", "NUMBERS.DAT"}))
            << name;
        EXPECT_TRUE(lzh.events.empty()) << name;  // no comments, no memory checks
    }
    Bytes b = hand_built::fixture("lzh", "level1.lzh");
    // A level 1 header starts with its size, which leaves out the first two bytes, and has at
    // offset 7 the length of what follows it. Together they lead to the second member's header.
    const std::size_t second = 2 + b[0] + common::le32(b.data() + 7);
    // Offset 20 of an LZH header is its level. The first member is left whole, so it must still
    // reach the sink before the parser gives up.
    b[second + 20] = 3;
    MemberFile file = file_of(b);
    EXPECT_EQ(parse_lzh(file, sink, options), ParseResult::unknown_header);
    EXPECT_EQ(sink.names(), std::vector<std::string>{"README.TXT"});
}

// A format of this test alone: "NAM" lists, a line "name size" per member, ended by a line
// "END". Its parser and record below are the whole of it.
ParseResult parse_nam(MemberFile& file, MemberSink& sink, const ParseOptions&) {
    std::string line;
    for (;;) {
        uint8_t c = 0;
        // The bytes ran out before an "END" line, so a list cut short counts as corrupted.
        if (read_bytes(file, &c, 1) != 1) return ParseResult::corrupted;
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        // This comes before the search for a blank, since "END" has none and would be taken for a
        // bad line.
        if (line == "END") return ParseResult::done;
        const std::size_t blank = line.find(' ');
        if (blank == std::string::npos) return ParseResult::corrupted;
        Member member;
        // The name is a view into `line`, so `line` must stay unchanged until `add_member` has
        // returned; it is cleared only after that.
        member.name = std::string_view(line).substr(0, blank);
        // The leading "0" gives `std::stoul` a digit even when nothing follows the blank, where it
        // would otherwise throw. "12" becomes "012", which is still 12 in base 10.
        member.size = static_cast<uint32_t>(std::stoul("0" + line.substr(blank + 1)));
        if (sink.add_member(member) == Flow::stop) return ParseResult::stopped;
        line.clear();
    }
}
// The message begins with a blank because the driver shows it straight after the file's name.
const ArchiveFormat NAM_FORMAT{"namadd", " is corrupted or not a NAM list\n", parse_nam};

Bytes bytes_of(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

TEST(NewFormat, AParserAndItsRecordAreReadIntoTheCatalogueByTheDriver) {
    testing_support::ScriptedConsole console;
    test_support::ArchiveCatalog cat;
    test_support::MemoryFiles files;
    const Extractor namadd = extract_with<NAM_FORMAT>;

    // Lower case and a nine-letter-plus name go in; upper-cased 8.3 names come out, as the
    // catalogue's sink makes them.
    files.add("A:\\TOOLS.NAM", bytes_of("readme.txt 12\nlongfilename.c 7\nEND\n"));
    const catalog::FileNumber archive = cat.add_archive("TOOLS", "NAM", 40, 2);
    EXPECT_EQ(namadd("A:\\*.*", "TOOLS.NAM", 1), EXTRACT_DONE);
    EXPECT_EQ(test_support::members_after(archive),
              (std::vector<std::string>{"README.TXT", "LONGFILE.C"}));
    // Member records follow their archive's directly, so `archive + 2` is the second member. It
    // takes over disk 2 from the archive.
    EXPECT_EQ(catalog::catalog.files[archive + 2].size, 7u);
    EXPECT_TRUE(catalog::catalog.files[archive + 2].member);
    EXPECT_EQ(catalog::catalog.files[archive + 2].disk, 2u);
    EXPECT_EQ(catalog::catalog.files[archive + 2].parent, archive);

    files.add("A:\\BAD.NAM", bytes_of("noblank\n"));
    cat.add_archive("BAD", "NAM", 8, 2);
    EXPECT_EQ(namadd("A:\\*.*", "BAD.NAM", 1), EXTRACT_CORRUPTED);
    EXPECT_EQ(testing_support::screen_row(0), "A:\\BAD.NAM is corrupted or not a NAM list");

    config::settings.ask_before_extracting = 1;
    console.term.keys("n");
    EXPECT_EQ(namadd("A:\\*.*", "TOOLS.NAM", 1), EXTRACT_SKIPPED);
    // The one opening is from the first call; the declined call added none.
    EXPECT_EQ(files.opens("A:\\TOOLS.NAM"), 1);
}

// The includes of a file of src/, and of the extract/ headers it includes, in turn.
void includes_of(const std::string& path, std::set<std::string>& seen,
                 std::vector<std::string>& out) {
    // Two steps up from this file's own path is src/, so the test needs the source tree in place
    // when it runs.
    const std::filesystem::path src = std::filesystem::path(__FILE__).parent_path().parent_path();
    std::ifstream in(src / path);
    EXPECT_TRUE(in.good()) << path;
    for (std::string line; std::getline(in, line);) {
        const std::size_t open = line.find("#include \"");
        // Only quoted includes at the very start of a line count; system headers are passed over.
        if (open != 0) continue;
        // The text before the path is 10 characters long, so `#include "extract/zip.h"` gives
        // extract/zip.h.
        const std::string included = line.substr(10, line.find('"', 10) - 10);
        out.push_back(path + ": " + included);
        // Inserting into `seen` before going deeper ends include cycles and follows each header
        // once. Headers of other directories are noted but not followed.
        if (included.rfind("extract/", 0) == 0 && seen.insert(included).second)
            includes_of(included, seen, out);
    }
}

TEST(FormatFiles, IncludeNeitherTheCatalogueNorTheConsoleNorTheSettings) {
    for (const char* format : {"zoo", "lzh", "arj", "arc", "lbr", "hyper", "zip", "sfx", "gif",
                               "bmp", "pcx", "tif", "jpg", "image_category", "member_file"}) {
        std::set<std::string> seen;
        std::vector<std::string> includes;
        for (const char* ext : {".h", ".cpp"})
            includes_of(std::string("extract/") + format + ext, seen, includes);
        // Without this a file that yielded no includes would pass the checks below with nothing
        // checked.
        EXPECT_GT(includes.size(), 1u) << format;
        // Each entry reads "file: included", so a room with ": " in front matches only the start
        // of the included path, and a failure names the file at fault.
        for (const std::string& include : includes)
            for (const char* room : {": catalog/", ": console/", ": config/"})
                EXPECT_EQ(include.find(room), std::string::npos) << include;
    }
}

}  // namespace
}  // namespace extract
