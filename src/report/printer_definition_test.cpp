/*
 * Checks the definition parser on texts built in memory, then the whole dialogue on a scripted
 * console. definition_text() lays out a complete file around the values a test cares about, and
 * parse() passes it through a temporary file to parse_printer_definition(). The later fixture
 * tests queue keys, call read_printer_definition() and compare screen rows and the shared
 * printer_definition, which the fixture resets afterwards. Expected bytes and messages are written
 * out in full, so a change to the format or wording shows here.
 */
#include "report/printer_definition.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/settings.h"
#include "output/output_test_support.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"

namespace report {
namespace {

using testing_support::screen_row;

// Begins with the line feed that follows the scanned text, and names the first field, so it suits
// errors in that field alone.
const std::string INTERPRETING =
    "\nError interpreting printer 1,2,... init field from printer config file"
    "\nError detected after scanning characters shown above";

std::filesystem::path shipped(const char* name) {
    // Starts from this source file's path and goes two directories up, so the printers directory
    // must keep its place relative to this one.
    return std::filesystem::path(__FILE__).parent_path() / "../../printers" / name;
}

// A definition file: comments, the dashes, the name and id, then each field's title line
// and the given value lines (an empty value for the fields not given).
std::string definition_text(const std::vector<std::string>& values) {
    // After this head come 20 pairs of title and value. A value with a line feed inside adds a
    // physical line, which the continuation test uses.
    std::string s = "A comment line\nAnother one\n----\nPrinter name\nTest printer\nLabel id\nDISKS\n";
    for (std::size_t i = 0; i < 20; ++i) {
        s += std::string(DEFINITION_FIELDS[i].name) + "\n";
        s += (i < values.size() ? values[i] : std::string()) + "\n";
    }
    return s;
}

struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

DefinitionRead parse(const std::string& text, PrinterDefinition& def, bool strip = false) {
    // The temporary file is open for update, and the rewind below is required between writing and
    // reading as well as to return to the start.
    std::unique_ptr<std::FILE, Closer> f(std::tmpfile());
    std::fwrite(text.data(), 1, text.size(), f.get());
    std::rewind(f.get());
    return parse_printer_definition(f.get(), def, strip);
}

// The first field's bytes for one value line.
struct ValueCase {
    const char* line;
    // A std::string because a value may contain zero bytes: the line "0" yields one, where a C
    // string would look empty.
    std::string bytes;
};

// The first case spells 27 in four ways: decimal, escape, hexadecimal and octal. In the second, \1
// keeps the 1 a character; bare, it would start a number. In "a,b c" the comma and blank vanish,
// while \C produces a real comma.
TEST(PrinterDefinition, ValueTokens) {
    const ValueCase cases[] = {
        {"27 \\E 0x1B 033", std::string(4, '\x1B')},
        {"\\E&l\\1O", "\x1B&l1O"},
        {"\\C", ","},
        {"a,b c", "abc"},
        {"\\e\\n\\r\\s\\t\\b\\f", "\x1B\n\r \t\b\f"},
        {"\\N\\R\\S\\T\\B\\F", "\n\r \t\b\f"},
        {"0", std::string(1, '\0')},
        {"0 0x0", std::string(2, '\0')},
        {"0XfF 0xa 255 1", "\xFF\x0A\xFF\x01"},
        {"\\\\", "\\"},
        {"017", "\x0F"},
        {"", ""},
    };
    for (const ValueCase& c : cases) {
        // A new definition for each case, so bytes left by the previous one cannot make a test
        // pass.
        PrinterDefinition def;
        const DefinitionRead r = parse(definition_text({c.line}), def);
        EXPECT_EQ(r.status, 0) << c.line << ": " << r.problem;
        EXPECT_EQ(def.columns_init, c.bytes) << c.line;
    }
}

// The scanned part ends at the offending character: 2560 is cut after 256, where the value first
// passes 255. For 0xg the x is marked, not the g, because the prefix has no digits. In \E&l1O the
// 1 starts a number and the O right after it is the error.
TEST(PrinterDefinition, BadTokensShowTheScannedPart) {
    const std::pair<const char*, const char*> cases[] = {
        {"\\E&l1O", "\\E&l1O"}, {"256", "256"},       {"09", "09"},
        {"\\Q", "\\Q"},         {"1 2 2560 3", "1 2 256"}, {"0x", "0x"},
        {"0xg", "0x"},         {"12a", "12a"},
    };
    for (const auto& [line, scanned] : cases) {
        PrinterDefinition def;
        // The second value is valid, so label_init would hold an escape byte if reading went on
        // past the error.
        const DefinitionRead r = parse(definition_text({line, "\\E"}), def);
        EXPECT_EQ(r.status, 1) << line;
        EXPECT_EQ(r.problem, std::string(scanned) + INTERPRETING) << line;
        EXPECT_TRUE(r.named);
        EXPECT_TRUE(def.label_init.empty()) << "the reading stops at the bad field";
    }
}

TEST(PrinterDefinition, BackslashAtTheEndJoinsTheNextLine) {
    PrinterDefinition def;
    // The values after the continued one move down a line with it.
    std::string text = definition_text({"\\E&\\\nNx", "7"});
    const DefinitionRead r = parse(text, def);
    EXPECT_EQ(r.status, 0) << r.problem;
    // The last backslash of the first line and the N of the second form \N, byte 10; the x after
    // it is ordinary text.
    EXPECT_EQ(def.columns_init, "\x1B&\nx");
    EXPECT_EQ(def.label_init, "\x07");
}

TEST(PrinterDefinition, FiftyBytesFitAndTheFiftyFirstIsTooLong) {
    std::string fifty;
    for (int i = 0; i < 50; ++i) fifty += "x";
    PrinterDefinition def;
    EXPECT_EQ(parse(definition_text({"", fifty}), def).status, 0);
    EXPECT_EQ(def.label_init, fifty);

    // Byte 51 is the number 0x20, a blank given by its code; the bare blank before it is a
    // separator and does not count towards the limit.
    const DefinitionRead r = parse(definition_text({"\\E", fifty + " 0x20"}), def);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.problem, "Field printer label init in printer configuration file is too long");
    // The first parse left this field empty in the same `def`, so the escape byte must come from
    // the failed one.
    EXPECT_EQ(def.columns_init, "\x1B") << "the field before keeps its new value";
}

TEST(PrinterDefinition, OneByteFieldsTakeTheFirstToken) {
    // Indexes follow DEFINITION_FIELDS; positions not set below become empty value lines.
    std::vector<std::string> values(20);
    values[4] = "3 4 5";   // label margin
    values[5] = "";        // label columns
    values[6] = "\\E";     // label width
    values[13] = "0";      // cover page advance, the single byte 0
    values[14] = "|";
    PrinterDefinition def;
    // A nonzero start shows that an empty value writes 0 and does not leave the old number
    // standing.
    def.label_columns = 9;
    EXPECT_EQ(parse(definition_text(values), def).status, 0);
    EXPECT_EQ(def.label_margin, 3);
    EXPECT_EQ(def.label_columns, 0);
    EXPECT_EQ(def.label_width, 27);
    // The text "0" in a string field is one zero byte, which differs from an empty string.
    EXPECT_EQ(def.cover_page_advance, std::string(1, '\0'));
    EXPECT_EQ(def.box_side, "|");
    EXPECT_EQ(def.printer_name, "Test printer");
    EXPECT_EQ(def.label_id, "DISKS");
}

TEST(PrinterDefinition, StructureMessages) {
    PrinterDefinition def;
    DefinitionRead r = parse("only comments\nno dashes\n", def);
    EXPECT_EQ(r.problem, "Unable to find string ---- marking end of comments");
    EXPECT_FALSE(r.named);

    r = parse("----\nPrinter name\n", def);
    EXPECT_EQ(r.problem, "Error reading printer name field");

    r = parse("----\nPrinter name\nA printer\nLabel id\n", def);
    EXPECT_EQ(r.problem, "Error reading label id field");
    EXPECT_TRUE(r.named);
    EXPECT_EQ(def.printer_name, "A printer");

    // Cut after the value of "box side": the next field cannot be read.
    std::string text = definition_text({"1", "2", "3"});
    // Cuts just before the title line of "box top", so the title read fails and the message names
    // that field, while earlier fields keep their values.
    text = text.substr(0, text.find("box top\n"));
    r = parse(text, def);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.problem, "Error reading box top field from printer config file");
    EXPECT_EQ(def.cover_init, "\x03");

    // A continuation with nothing after it.
    r = parse("----\nn\nname\ni\nid\nprinter 1,2,... init\n\\E\\\n", def);
    // The open escape needs another line, so this counts as a read error and not as a bad token.
    EXPECT_EQ(r.problem, "Error reading printer 1,2,... init field from printer config file");
}

TEST(PrinterDefinition, HighBitStrippedWhenAsked) {
    PrinterDefinition def;
    EXPECT_EQ(parse(definition_text({"\xC1"}), def, true).status, 0);
    // 0xC1 without bit 7 is 0x41, the letter A.
    EXPECT_EQ(def.columns_init, "A");
    EXPECT_EQ(parse(definition_text({"\xC1"}), def, false).status, 0);
    EXPECT_EQ(def.columns_init, "\xC1");
}

TEST(PrinterDefinition, ShippedExamplesReadCompletely) {
    for (const char* name : {"dklprint.def", "postscr.def"}) {
        std::unique_ptr<std::FILE, Closer> f(std::fopen(shipped(name).c_str(), "rb"));
        // Stops the test before a null stream could reach the parser.
        ASSERT_TRUE(f) << name;
        PrinterDefinition def;
        const DefinitionRead r = parse_printer_definition(f.get(), def, false);
        EXPECT_EQ(r.status, 0) << name << ": " << r.problem;
        EXPECT_EQ(def.label_columns, 2) << name;
        EXPECT_EQ(def.label_width, 36) << name;
        EXPECT_EQ(def.label_printable_length, 11) << name;
        EXPECT_EQ(def.cover_width, 76) << name;
    }
    std::unique_ptr<std::FILE, Closer> f(std::fopen(shipped("postscr.def").c_str(), "rb"));
    PrinterDefinition def;
    parse_printer_definition(f.get(), def, false);
    // The blanks and digits of this result need escapes or byte codes in the file, since bare
    // blanks are dropped and bare digits are read as numbers.
    EXPECT_EQ(def.box_side, "dup scale .05 setlinewidth .25 -.2 rmoveto 0 1 rlineto");
    EXPECT_EQ(def.cover_page_advance, "p");
    EXPECT_EQ(def.label_id, "Catalogued with Disklore");
}

class ReadPrinterDefinition : public ::testing::Test {
  protected:
    // The instance outlives a test, so without this reset a loaded definition would make the next
    // unforced read return without asking.
    ~ReadPrinterDefinition() override { printer_definition = PrinterDefinition{}; }
    output::test::ScratchCurrentDirectory scratch_;
    testing_support::ScriptedConsole console_;
};

TEST_F(ReadPrinterDefinition, ProposesDklprintAndReportsWhatItRead) {
    std::filesystem::create_directory(scratch_.dir / "defs");
    std::filesystem::copy_file(shipped("dklprint.def"), scratch_.dir / "defs" / "PLAIN.DEF");
    testing_support::ScopedEnv env("DKLPRINT", "defs/PLAIN.DEF");
    console_.term.keys("<Enter>");
    EXPECT_EQ(read_printer_definition(false), 0);
    EXPECT_EQ(screen_row(0), "Enter/edit printer configuration file name:");
    EXPECT_EQ(screen_row(1), "defs/PLAIN.DEF");
    EXPECT_EQ(screen_row(2), "Configured for Plain text printer");
    EXPECT_TRUE(printer_definition.loaded);
    EXPECT_EQ(printer_definition.label_columns, 2);
    // Loaded: nothing is asked unless forced.
    EXPECT_EQ(read_printer_definition(false), 0);
    // The second call had no keys queued and must return before it prompts; no input may be left
    // over from the first.
    EXPECT_FALSE(console_.term.input_left());
}

TEST_F(ReadPrinterDefinition, DirectoryFromTheVariableAndAMissingFile) {
    testing_support::ScopedEnv env("DKLPRINT", "nowhere/");
    console_.term.keys("<Enter>");
    EXPECT_EQ(read_printer_definition(true), 1);
    EXPECT_EQ(screen_row(1), "nowhere/DKLPRINT.DEF");
    EXPECT_EQ(screen_row(2), "File nowhere/DKLPRINT.DEF not found");
    EXPECT_FALSE(printer_definition.loaded);

    console_.term.keys("<Esc>");
    // Asks although `force` is off, because the missing file left nothing loaded; Esc then counts
    // as a failure.
    EXPECT_EQ(read_printer_definition(false), 1);
    EXPECT_FALSE(console_.term.input_left());
}

TEST_F(ReadPrinterDefinition, ABadFileLeavesTheDefinitionsUnloaded) {
    std::ofstream(scratch_.dir / "BAD.DEF") << definition_text({"\\E&l1O"});
    testing_support::ScopedEnv env("DKLPRINT", nullptr);
    // Twelve backspaces erase the proposed DKLPRINT.DEF, so the key count depends on the default
    // name.
    console_.term.keys("<End><BS><BS><BS><BS><BS><BS><BS><BS><BS><BS><BS><BS>BAD.DEF<Enter>");
    EXPECT_EQ(read_printer_definition(false), 1);
    EXPECT_EQ(screen_row(2), "Configured for Test printer");
    // The problem text contains two line feeds and so fills three screen rows, starting with the
    // scanned part.
    EXPECT_EQ(screen_row(3), "\\E&l1O");
    EXPECT_EQ(screen_row(4),
              "Error interpreting printer 1,2,... init field from printer config file");
    EXPECT_EQ(screen_row(5), "Error detected after scanning characters shown above");
    EXPECT_FALSE(printer_definition.loaded);
}

TEST_F(ReadPrinterDefinition, AFailedRereadUnloadsTheMixedDefinitions) {
    std::ofstream(scratch_.dir / "GOOD.DEF") << definition_text({"1", "2", "3"});
    std::ofstream(scratch_.dir / "BAD.DEF") << definition_text({"9", "09"});
    testing_support::ScopedEnv env("DKLPRINT", "GOOD.DEF");
    console_.term.keys("<Enter>");
    EXPECT_EQ(read_printer_definition(false), 0);
    // Forced, the last name is proposed; the second field of the new file is bad.
    console_.term.keys("<End><BS><BS><BS><BS><BS><BS><BS><BS>BAD.DEF<Enter>");
    EXPECT_EQ(read_printer_definition(true), 1);
    EXPECT_FALSE(printer_definition.loaded);
    // The value 9 of the second file replaced the first file's 1 before the error in the next
    // field.
    EXPECT_EQ(printer_definition.columns_init, "\x09");
    // The token 09 fails before a byte is stored, and that empty value overwrites the 2 from the
    // first file.
    EXPECT_TRUE(printer_definition.label_init.empty());
    EXPECT_FALSE(console_.term.input_left());
}

}  // namespace
}  // namespace report
