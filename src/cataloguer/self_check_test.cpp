/*
 * Takes the running test binary as the sample of a whole executable, then writes altered versions
 * of it to one temporary path and expects check_executable to give the matching text for each.
 */
#include "cataloguer/self_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/process.h"

using cataloguer::check_executable;

TEST(CatalogSelfCheck, WholeProgramPassesAndCutOrForeignFilesFail) {
    auto self = platform::program_file();
    ASSERT_TRUE(self.has_value());
    EXPECT_EQ(check_executable(*self), "");

    std::ifstream in(*self, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 4096u);
    // Unique: test runs of other builds may share the temporary directory.
    std::string cut = ::testing::TempDir() + "cut_program_" + std::to_string(::getpid());
    struct Case {
        size_t keep;
        const char* expect;
    };
    // Losing a single byte shows only because the section table reaches the end of the test
    // binary. The 40-byte copy still has the ELF magic but is under the 52 bytes the check asks
    // for.
    const Case cases[] = {
        {bytes.size() - 1, "is shorter than its header says"},
        {40, "has no program header"},
        {0, "has no program header"},
    };
    for (const auto& c : cases) {
        std::ofstream out(cut, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(c.keep));
        out.close();
        EXPECT_EQ(check_executable(cut), c.expect) << c.keep;
    }
    std::ofstream(cut, std::ios::binary | std::ios::trunc) << "#!/bin/sh\necho not a program\n";
    EXPECT_EQ(check_executable(cut), "has no program header");
    EXPECT_EQ(check_executable(cut + "-missing"), "cannot be opened");
    std::remove(cut.c_str());
}
