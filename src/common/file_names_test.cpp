/*
 * Table-driven tests for splitting, merging and building file names. Each test walks an array of
 * cases and names the current one through SCOPED_TRACE, so a failure tells which row broke. The
 * rows mix DOS and host paths, since both separators must work with the same rules.
 */
#include "common/file_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace common {
namespace {

// One name and the four parts expected from it; an empty string stands for an absent part.
struct SplitCase {
    const char* input;
    const char* drive;
    const char* directory;
    const char* name;
    const char* extension;
};

TEST(FileNameSplit, PartsFollowTheSplittingRules) {
    // The separator decides between directory and name: "D:\DATA" has the name DATA, while
    // "B:\CAT\" has a directory and no name.
    const SplitCase cases[] = {
        {"C:\\DATA\\DISKLORE.DIR", "C:", "\\DATA\\", "DISKLORE", ".DIR"},
        {"D:\\DATA", "D:", "\\", "DATA", ""},
        {"D:FOO.BAR", "D:", "", "FOO", ".BAR"},
        {".BAK", "", "", "", ".BAK"},
        {"B:\\CAT\\", "B:", "\\CAT\\", "", ""},
        {"MY", "", "", "MY", ""},
        {"C:", "C:", "", "", ""},
        {"", "", "", "", ""},
        // ':' elsewhere than second is not a drive.
        {"ABC:D", "", "", "ABC:D", ""},
        // A dot inside the directory is not the extension's.
        {"/home/u/.config/x", "", "/home/u/.config/", "x", ""},
        {"a.b/c\\d.e", "", "a.b/c\\", "d", ".e"},
        // The first dot after the directory starts the extension, however long.
        {"backup.tar.gz", "", "", "backup", ".tar.gz"},
        {"/tmp/.hidden", "", "/tmp/", "", ".hidden"},
        {"VERYLONGNAME.EXTENSION", "", "", "VERYLONGNAME", ".EXTENSION"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.input);
        const FileNameParts parts = split_file_name(c.input);
        EXPECT_EQ(parts.drive, c.drive);
        EXPECT_EQ(parts.directory, c.directory);
        EXPECT_EQ(parts.name, c.name);
        EXPECT_EQ(parts.extension, c.extension);
        // Splitting must lose nothing: the parts joined in order give the input again, whatever
        // the row.
        EXPECT_EQ(parts.drive + parts.directory + parts.name + parts.extension, c.input);
    }
}

// `parts` wins wherever it has something; `base` supplies the rest.
struct MergeCase {
    const char* parts;
    const char* base;
    const char* expected;
};

TEST(FileNameMerge, EachPartComesFromPartsWhenPresentElseFromBase) {
    const MergeCase cases[] = {
        {".BAK", "C:\\DATA\\DISKLORE.DIR", "C:\\DATA\\DISKLORE.BAK"},
        {"NEW", "C:\\DATA\\DISKLORE.DIR", "C:\\DATA\\NEW.DIR"},
        {"E:", "C:\\DATA\\DISKLORE.DIR", "E:\\DATA\\DISKLORE.DIR"},
        {"\\OTHER\\", "C:\\DATA\\DISKLORE.DIR", "C:\\OTHER\\DISKLORE.DIR"},
        {"A:X.Y", "C:\\DATA\\DISKLORE.DIR", "A:\\DATA\\X.Y"},
        {"", "C:\\DATA\\DISKLORE.DIR", "C:\\DATA\\DISKLORE.DIR"},
        {"C:\\DATA\\DISKLORE.DIR", "", "C:\\DATA\\DISKLORE.DIR"},
        {"/srv/cat/", "/home/u/DISKLORE.DIR", "/srv/cat/DISKLORE.DIR"},
        {"notes", "/home/u/old.cnf", "/home/u/notes.cnf"},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(std::string(c.parts) + " over " + c.base);
        EXPECT_EQ(merge_file_name(c.parts, c.base), c.expected);
    }
}

// std::nullopt means that no name was supplied at all, which differs in type from a supplied but
// empty one; a row for each shows that both end up at the default name.
struct BuildCase {
    std::optional<std::string> given;
    std::optional<std::string> base;
    const char* default_name;
    std::string expected;
};

TEST(FileNameBuild, StartUpAndCommandLineNames) {
    // Longer than 64 characters, so a directory limit of that size would show up as a shortened
    // result.
    const std::string long_dir =
        "/home/someone/a rather long directory name for catalogues/and-a-second-long-one/";
    // The merge runs twice, as "MY" over "C:\WORK\DISKLORE.CNF" shows: drive, directory and
    // extension come from the base, and the default then finds nothing left to fill. In "D:\DATA"
    // the last piece counts as a name, so the default adds only its extension, giving
    // "D:\DATA.DIR".
    const BuildCase cases[] = {
        // Started in C:\WORK with nothing set.
        {std::nullopt, "C:\\WORK\\", "DISKLORE.CNF", "C:\\WORK\\DISKLORE.CNF"},
        // DKLIDIR with and without its trailing backslash.
        {"D:\\DATA\\", "C:\\WORK\\", "DISKLORE.DIR", "D:\\DATA\\DISKLORE.DIR"},
        {"D:\\DATA", "C:\\WORK\\", "DISKLORE.DIR", "D:\\DATA.DIR"},
        // Command-line arguments over the current names.
        {"MY", "C:\\WORK\\DISKLORE.CNF", "DISKLORE.CNF", "C:\\WORK\\MY.CNF"},
        {".DIR", "C:\\WORK\\MY.CNF", "DISKLORE.DIR", "C:\\WORK\\MY.DIR"},
        {"B:\\CAT\\", "C:\\WORK\\DISKLORE.DIR", "DISKLORE.DIR", "B:\\CAT\\DISKLORE.DIR"},
        // Without a base the given name still borrows from the default.
        {"X:", std::nullopt, "DISKLORE.DIR", "X:DISKLORE.DIR"},
        {"", std::nullopt, "DISKLORE.DIR", "DISKLORE.DIR"},
        {std::nullopt, std::nullopt, "DISKLORE.DIR", "DISKLORE.DIR"},
        // Forward slashes separate directories too.
        {"D:/DATA/", "C:/WORK/", "DISKLORE.DIR", "D:/DATA/DISKLORE.DIR"},
        {"sub/", "/home/u/", "DISKLORE.DIR", "sub/DISKLORE.DIR"},
        // Host paths are never cut to the old DOS limits.
        {long_dir, "/home/u/", "DISKLORE.DIR", long_dir + "DISKLORE.DIR"},
        {"my-catalogue-of-floppies", long_dir, "DISKLORE.DIR",
         long_dir + "my-catalogue-of-floppies.DIR"},
        {".backup-extension", "/home/u/a-long-database-name.DIR", "DISKLORE.DIR",
         "/home/u/a-long-database-name.backup-extension"},
    };
    for (const BuildCase& c : cases) {
        // value_or keeps the trace readable for absent names, which can't be joined to a string
        // directly.
        SCOPED_TRACE(c.given.value_or("(none)") + " over " + c.base.value_or("(none)"));
        EXPECT_EQ(build_file_name(c.given, c.base, c.default_name), c.expected);
    }
}

}  // namespace
}  // namespace common
