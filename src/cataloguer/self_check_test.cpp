#include "cataloguer/self_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/process.h"

using cataloguer::check_executable;

TEST(CatalogSelfCheck, WholeProgramPassesAndCutOrForeignFilesFail) {
    auto self = platform::program_file();
    ASSERT_TRUE(self.has_value());
    EXPECT_EQ(check_executable(*self), "");

    const auto size = std::filesystem::file_size(*self);
    ASSERT_GT(size, 4096u);
    // Unique: test runs of other builds may share the temporary directory.
    const std::string cut = ::testing::TempDir() + "cut_program_" + std::to_string(::getpid());
    // The copy is made by the kernel and cut in place, longest first: the program file of a
    // sanitizer build is hundreds of megabytes, which a copy through a buffer of our own
    // reads and writes at length.
    std::filesystem::copy_file(*self, cut, std::filesystem::copy_options::overwrite_existing);
    struct Case {
        std::uintmax_t keep;
        const char* expect;
    };
    const Case cases[] = {
        {size - 1, "is shorter than its header says"},
        {40, "has no program header"},
        {0, "has no program header"},
    };
    for (const auto& c : cases) {
        std::filesystem::resize_file(cut, c.keep);
        EXPECT_EQ(check_executable(cut), c.expect) << c.keep;
    }
    std::ofstream(cut, std::ios::binary | std::ios::trunc) << "#!/bin/sh\necho not a program\n";
    EXPECT_EQ(check_executable(cut), "has no program header");
    EXPECT_EQ(check_executable(cut + "-missing"), "cannot be opened");
    std::remove(cut.c_str());
}
