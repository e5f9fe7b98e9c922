/*
 * Checks export records both as exact text and by reading them back. The fixture fills a small
 * catalogue, each test picks fields and quoting through the shared settings and output::state, and
 * `record` returns the line built for one file number. read_csv_record then splits such lines
 * again, which shows that separators and quotes inside a text survive the trip. Volume records go
 * through the same reader.
 */
#include "report/export_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings.h"
#include "report/listing_test_support.h"
#include "report/volume_entry.h"

namespace report {
namespace {

using config::settings;
using test_support::dos_date;
using test_support::dos_time;
using test_support::only_fields;

// A reader of delimited records as spreadsheets read them: a field that starts with a quote
// runs to the closing quote, a doubled quote inside stands for one, and anything else runs to
// the next separator.
std::vector<std::string> read_csv_record(std::string_view line, char separator) {
    // Starting with one field makes an empty line read as one empty field, and a line without
    // separators as one field.
    std::vector<std::string> fields(1);
    std::size_t i = 0;
    bool field_start = true;
    while (i < line.size()) {
        const char c = line[i];
        if (field_start && c == '"') {
            ++i;
            for (; i < line.size(); ++i) {
                if (line[i] == '"') {
                    // Two quotes in a row stand for one, so the next character must be looked at
                    // before the field is closed: `"a""b"` reads as `a"b`.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        fields.back() += '"';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    fields.back() += line[i];
                }
            }
            // The index already stands past the closing quote. `continue` skips the increment
            // below, so that the separator there is handled in the next round.
            field_start = false;
            continue;
        }
        if (c == separator) {
            // The new field is added as soon as the separator is met, so a line ending in a
            // separator yields an empty last field.
            fields.emplace_back();
            field_start = true;
        } else {
            fields.back() += c;
            field_start = false;
        }
        ++i;
    }
    return fields;
}

using S = config::Settings;

// Assigned as one character: g++ 12 warns falsely about a one-character literal here.
void quoting_on() {
    output::state.quote.assign(1, '"');
}

// Disk WORK: README.TXT in the root (0), \DOCS\PACK.ZIP (1) with its member NOTE.TXT (2), and
// the disk's ".ID" entry (3).
class ExportRecord : public test_support::ListingTest {
  protected:
    // The order of the add_file calls gives the file numbers that the tests pass to `record`.
    ExportRecord() {
        add_disk("WORK", dos_date(1995, 12, 24));
        const uint16_t docs = add_subdir(0, "\\DOCS");
        add_file("README", "TXT", 0, 0, 1234, dos_date(1994, 3, 5), dos_time(13, 7, 8));
        add_file("PACK", "ZIP", 0, docs, 500, dos_date(1993, 1, 2), dos_time(9, 0, 0));
        // For a member the parent is a file number, here 1 for PACK.ZIP, where the other files
        // give a subdirectory number.
        add_file("NOTE", "TXT", catalog::test_support::member_on(0), 1, 77, dos_date(1993, 1, 1),
                 0);
        add_file("", "ID", 0, 0).comment = "the work disk";
    }
    static std::string record(uint16_t file, std::optional<uint16_t> previous = std::nullopt) {
        std::string out;
        append_export_record(out, file, previous);
        return out;
    }
};

TEST_F(ExportRecord, SizeAndDateOfReadme) {
    only_fields({&S::show_size, &S::show_date});
    EXPECT_EQ(record(0), "README,TXT,1234,3,5,94");
}

TEST_F(ExportRecord, FieldsFollowTheSettings) {
    // `configure` runs after settings, quoting and separator have been reset, so a case names just
    // what differs from the defaults.
    struct Case {
        std::function<void()> configure;
        uint16_t file;
        std::string expected;
    };
    const Case cases[] = {
        {[] {
             only_fields({&S::show_time, &S::show_seconds});
         },
         0, "README,TXT,13,7,8"},
        {[] {
             only_fields({&S::show_date});
             settings.date_style = 3;  // numbers even for the month-name style, day first
         },
         0, "README,TXT,5,3,94"},
        {[] { only_fields({&S::show_volume}); }, 0, "README,TXT,\"WORK       \""},
        {[] {
             only_fields({&S::show_volume});
             quoting_on();
         },
         0, "\"README\",\"TXT\",\"WORK       \""},
        {[] {
             only_fields({&S::show_subdirectory, &S::show_archive_name});
         },
         2, "NOTE,TXT,\\DOCS,PACK.ZIP"},
        {[] {
             // PACK.ZIP is an archive but no member, so its own archive field is the empty quoted
             // text.
             only_fields({&S::show_subdirectory, &S::show_archive_name});
             quoting_on();
         },
         1, "\"PACK\",\"ZIP\",\"\\DOCS\",\"\""},
        {[] {
             only_fields({&S::show_subdirectory, &S::show_archive_name});
         },
         0, "README,TXT,Root,"},
        {[] {
             // After ".ID" come seven separators: one for the flag, one for the size, three for
             // the date and two for the time.
             only_fields({&S::duplicate_flag, &S::show_size, &S::show_date, &S::show_time});
         },
         3, ",.ID,,,,,,,"},
        {[] {
             // The size of a ".ID" entry stays bare even with quoting on, since only its separator
             // is written, while the empty name goes out as a pair of quotes.
             only_fields({&S::show_size, &S::show_comment});
             quoting_on();
         },
         3, "\"\",\".ID\",,\"the work disk\""},
        {[] {
             // Both text fields are switched on but empty, so each still leaves its separator.
             only_fields({&S::show_comment, &S::show_category});
         },
         0, "README,TXT,,"},
        {[] {
             only_fields({&S::show_comment, &S::show_category});
             quoting_on();
         },
         0, "\"README\",\"TXT\",\"\",\"\""},
        {[] {
             only_fields({&S::show_size});
             output::state.separator = '\t';
         },
         0, "README\tTXT\t1234"},
    };
    for (const Case& k : cases) {
        settings = config::Settings{};
        output::state.quote.clear();
        output::state.separator = ',';
        k.configure();
        // Has to follow `configure`, because a case may have changed `date_style`.
        config::set_date_order();
        EXPECT_EQ(record(k.file), k.expected);
    }
}

TEST_F(ExportRecord, DuplicateFlagAndTrailingBlanks) {
    only_fields({&S::duplicate_flag});
    EXPECT_EQ(record(0, 0), "README,TXT,*");
    // File 1 is PACK.ZIP, so the names differ and the flag is a blank.
    EXPECT_EQ(record(0, 1), "README,TXT,");  // the flag's blank is trimmed off the record
}

TEST_F(ExportRecord, TextWithTheSeparatorOrQuotesIsQuotedEvenWithoutQuoting) {
    only_fields({&S::show_comment, &S::show_category});
    // Puts the comment ahead of the category; the expected record depends on that order.
    settings.comments_before_categories = 1;
    catalog::catalog.files[0].comment = "Say \"hi\", world";
    catalog::catalog.files[0].category = "plain";
    EXPECT_EQ(record(0), "README,TXT,\"Say \"\"hi\"\", world\",plain");

    std::string out;
    // A semicolon needs no quotes while the separator is a comma. The missing and the empty text
    // that follow add one separator each, hence the two commas at the end.
    write_export_field(out, "a;b");
    write_export_field(out, std::nullopt);
    write_export_field(out, "");
    EXPECT_EQ(out, ",a;b,,");
    output::state.separator = ';';
    out.clear();
    write_export_field(out, "a;b");
    EXPECT_EQ(out, ";\"a;b\"");
}

TEST_F(ExportRecord, RecordsReadBackAsCsv) {
    settings.comments_before_categories = 1;
    catalog::catalog.files[0].comment = "Say \"hi\", world";
    catalog::catalog.files[0].category = "a,b";
    catalog::catalog.files[2].comment = "\"quoted\"";
    // One expected list serves both rounds: quoting may change the text of the record but not the
    // fields read back from it.
    for (const bool quoting : {false, true}) {
        output::state.quote.clear();
        if (quoting) quoting_on();
        SCOPED_TRACE(quoting);
        EXPECT_EQ(
            read_csv_record(record(0), ','),
            (std::vector<std::string>{"README", "TXT", "1234", "3", "5", "94", "13", "7", "8",
                                      "WORK       ", "Root", "", "Say \"hi\", world", "a,b"}));
        EXPECT_EQ(
            read_csv_record(record(2), ','),
            (std::vector<std::string>{"NOTE", "TXT", "77", "1", "1", "93", "0", "0", "0",
                                      "WORK       ", "\\DOCS", "PACK.ZIP", "\"quoted\"", ""}));
    }
}

TEST_F(ExportRecord, VolumeRecordsReadBackAsCsvWithTwoTextFields) {
    catalog::DiskRecord& d = catalog::catalog.disks[0];
    d.free_bytes = 123456;
    d.total_bytes = 1457664;
    d.file_count = 3;
    d.subdir_count = 1;
    d.bootable = 'N';
    // The name has ten characters, so it reads back with one padding blank to fill the eleven
    // columns of a volume name.
    add_disk("SPARE, \"B\"", dos_date(1996, 7, 1));
    // The map is rebuilt once both disks and the ".ID" entry are in place; the first record is
    // expected to carry that entry's comment.
    clear_comment_map();
    fill_comment_map();
    std::string first, second;
    append_volume_export_record(first, 0, true);
    append_volume_export_record(second, 1, true);
    // With the default order the category comes first, so its empty field stands before the
    // comment.
    EXPECT_EQ(first, "\"WORK       \",123456,1457664,3,1,12,24,95,N,,the work disk");
    EXPECT_EQ(read_csv_record(first, ','),
              (std::vector<std::string>{"WORK       ", "123456", "1457664", "3", "1", "12", "24",
                                        "95", "N", "", "the work disk"}));
    // No ".ID" entry: the two text fields are there, empty.
    EXPECT_EQ(read_csv_record(second, ','),
              (std::vector<std::string>{"SPARE, \"B\" ", "0", "0", "0", "0", "7", "1", "96", " ",
                                        "", ""}));
}

}  // namespace
}  // namespace report
