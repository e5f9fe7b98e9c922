/*
 * Checks how a typed pattern is split into name and extension, above all where the name is too
 * long or the dot is missing.
 */
#include "common/file_spec.h"

#include <gtest/gtest.h>

namespace common {
namespace {

struct SplitCase {
    const char* spec;
    const char* name;
    const char* ext;
};

TEST(FileSpecSplit, NameAndExtensionPatterns) {
    // "*." and "ABC*" differ on purpose: a dot with nothing behind it gives an empty extension,
    // and only a missing dot lets the star supply one.
    const SplitCase cases[] = {
        {"ABC*", "ABC*", "*"},
        {"ABC", "ABC", ""},
        {"*.*", "*", "*"},
        {"*.BAK", "*", "BAK"},
        {"COMMAND.COM", "COMMAND", "COM"},
        {"ABCDEFGHIJ.TXT", "ABCDEFGH", "TXT"},  // the name is cut, the dot still found
        {"ABCDEFGH*", "ABCDEFGH", "*"},         // a ninth-character '*' is skipped
        {"ABCDEFGHIJ", "ABCDEFGH", ""},
        {"A.BCDE", "A", "BCD"},
        {"*.", "*", ""},
        {".TXT", "", "TXT"},
        {"A*B", "A*B", "*"},
        {"", "", ""},
    };
    for (const SplitCase& c : cases) {
        const FileSpec spec = split_file_spec(c.spec);
        EXPECT_EQ(spec_name(spec), c.name) << c.spec;
        EXPECT_EQ(spec_ext(spec), c.ext) << c.spec;
    }
}

}  // namespace
}  // namespace common
