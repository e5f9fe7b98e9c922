// ZIP64 archives (tests/fixtures/zip64/make_fixtures.sh): the ZIP64 end record and locator,
// the ZIP64 extra field, and an end record holding 0xFFFF.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/le_bytes.h"
#include "extract/archive_test_support.h"
#include "extract/bsdtar_listing_test_support.h"
#include "extract/recording_sink_test_support.h"
#include "extract/zip.h"
#include "testing/fat_images.h"

namespace extract {
namespace {

using test_support::Bytes;
using test_support::file_of;
using test_support::RecordingSink;

std::string zip64_fixture(const std::string& name) {
    return (std::filesystem::path(__FILE__).parent_path() / "../../tests/fixtures/zip64" / name)
        .lexically_normal()
        .string();
}

// 1994-03-15 12:30:44, the time make_fixtures.sh gives every file.
constexpr uint16_t FIXTURE_DATE = (14 << 9) | (3 << 5) | 15;
constexpr uint16_t FIXTURE_TIME = (12 << 11) | (30 << 5) | 22;

class Zip64Test : public ::testing::Test {
  protected:
    RecordingSink sink;
    ParseOptions options{false, false, "ZIP"};
};

// lsar stops at the first member of such an archive; bsdtar lists it whole.
TEST_F(Zip64Test, ForcedZip64ListsWhatBsdtarLists) {
    test_support::UtcLocalTime utc;
    MemberFile file = file_of(test_support::read_bytes_of(zip64_fixture("forced.zip")));
    ASSERT_EQ(parse_zip(file, sink, options), ParseResult::done);
    std::vector<test_support::ListedMember> ours;
    for (const auto& m : sink.members)
        ours.push_back({test_support::dos_form(m.name), m.size, m.date, m.time});
    EXPECT_EQ(test_support::sorted(ours),
              test_support::bsdtar_members(zip64_fixture("forced.zip")));
    EXPECT_EQ(sink.names(), (std::vector<std::string>{"README.TXT", "CHANGES.HISTORY", "NOEXT"}));
    for (const auto& m : sink.members) {
        EXPECT_EQ(m.date, FIXTURE_DATE) << m.name;
        EXPECT_EQ(m.time, FIXTURE_TIME) << m.name;
    }
}

TEST_F(Zip64Test, ForcedZip64InsideAProgramIsFoundFromTheEnd) {
    Bytes program(3000, 'x');
    const Bytes zip = test_support::read_bytes_of(zip64_fixture("forced.zip"));
    program.insert(program.end(), zip.begin(), zip.end());
    MemberFile file = file_of(program);
    ASSERT_EQ(parse_zip(file, sink, ParseOptions{false, false, "EXE"}), ParseResult::done);
    EXPECT_EQ(sink.names(), (std::vector<std::string>{"README.TXT", "CHANGES.HISTORY", "NOEXT"}));
}

TEST_F(Zip64Test, MemberOfFiveGibibytesIsRecordedAsTheLargest32BitSize) {
    MemberFile file = file_of(test_support::read_bytes_of(zip64_fixture("huge.zip")));
    ASSERT_EQ(parse_zip(file, sink, options), ParseResult::done);
    ASSERT_EQ(sink.names(), (std::vector<std::string>{"HUGE.DAT", "AFTER.TXT"}));
    EXPECT_EQ(sink.members[0].size, 4294967295u);
    EXPECT_EQ(sink.members[1].size, 6u);
    EXPECT_EQ(sink.members[0].date, FIXTURE_DATE);
}

// A directory whose ZIP64 record is damaged, or an archive cut anywhere in its directory, is
// corruption, never a read past the bytes.
TEST_F(Zip64Test, DamagedZip64FieldsAreCorruptionNeverAnOverread) {
    const Bytes zip = test_support::read_bytes_of(zip64_fixture("huge.zip"));
    const std::size_t end = test_support::end_record_of(zip);
    ASSERT_NE(end, std::string::npos);
    ASSERT_EQ(common::le32(zip.data() + end - 20), 0x07064B50u);  // the locator
    const std::size_t zip64_end = end - 20 - 56;
    ASSERT_EQ(common::le32(zip.data() + zip64_end), 0x06064B50u);
    const uint64_t directory = common::le64(zip.data() + zip64_end + 48);

    Bytes damaged = zip;  // the ZIP64 record's signature gone: its directory size is unknown
    damaged[zip64_end + 3] = 0;
    MemberFile f1 = file_of(damaged);
    EXPECT_EQ(parse_zip(f1, sink, options), ParseResult::corrupted);

    damaged = zip;  // the directory said to be larger than what precedes it
    common::put_le32(damaged.data() + zip64_end + 44, 1);
    MemberFile f2 = file_of(damaged);
    EXPECT_EQ(parse_zip(f2, sink, options), ParseResult::corrupted);

    for (std::size_t cut = directory; cut < zip.size(); ++cut) {
        MemberFile f(file_of(Bytes(zip.begin(), zip.begin() + static_cast<std::ptrdiff_t>(cut))));
        RecordingSink s;
        EXPECT_EQ(parse_zip(f, s, options), ParseResult::corrupted) << cut;
    }
}

// 70 000 members, more than the end record counts: every one reaches the sink, in order.
TEST_F(Zip64Test, SeventyThousandMembersAreAllListed) {
    testing_support::ScratchDir dir;
    testing_support::run_command("'" + zip64_fixture("make_fixtures.sh") + "' many '" + dir.path +
                                 "'");
    const Bytes zip = test_support::read_bytes_of(dir.path + "/many.zip");
    const std::size_t end = test_support::end_record_of(zip);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(common::le16(zip.data() + end + 10), 0xFFFF);  // the count is in the ZIP64 record
    MemberFile file = file_of(zip);
    ASSERT_EQ(parse_zip(file, sink, options), ParseResult::done);
    ASSERT_EQ(sink.members.size(), 70000u);
    EXPECT_EQ(sink.members.front().name, "F00001");
    EXPECT_EQ(sink.members[65535].name, "F65536");
    EXPECT_EQ(sink.members.back().name, "F70000");
    EXPECT_EQ(sink.members.back().date, FIXTURE_DATE);
}

}  // namespace
}  // namespace extract
