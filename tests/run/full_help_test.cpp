// SPDX-License-Identifier: MIT
// "--help" end to end with the real binary: the full help text on standard output, status
// 0 and nothing touched, wherever the word stands and whatever else the line holds; every
// word that the option reader accepts listed in it, with the defaults; lines that fit an
// 80-column terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run/options.h"
#include "support/program_run.h"

namespace capsift {
namespace {

namespace fs = std::filesystem;
using capsift_test::run_program;
using capsift_test::TempDir;

capsift_test::ProgramResult run(const TempDir& dir, const std::vector<std::string>& args) {
    return run_program(CAPSIFT_BINARY, args, dir.path());
}

std::string full_help() {
    TempDir dir;
    return run(dir, {"--help"}).out;
}

TEST(FullHelp, WinsOverEveryOtherArgumentAndTouchesNothing) {
    const std::vector<std::vector<std::string>> lines = {
        {"--help"},
        {"-batch", "-idpath", "in", "--help"},
        {"-x", "--help", "-strict"},
        {"-files", "12", "--help"},
        {"-version", "--help", "-help"},
        {"-iABI", "--help"},
    };
    const std::string help = full_help();
    ASSERT_TRUE(help.starts_with("capsift " CAPSIFT_VERSION ": "));
    for (const auto& args : lines) {
        TempDir dir;
        auto result = run(dir, args);
        EXPECT_EQ(result.status, 0) << args[0];
        EXPECT_EQ(result.out, help) << args[0];
        EXPECT_EQ(result.err, "") << args[0];
        EXPECT_TRUE(fs::is_empty(dir.path())) << args[0];
    }
}

// An option word stands after two blanks or ", " and before a blank, a comma or the line
// end.
bool lists_option(const std::string& help, const std::string& word) {
    for (const char* before : {"  ", ", "}) {
        for (const char* after : {" ", ",", "\n"}) {
            if (help.find(before + word + after) != std::string::npos) {
                return true;
            }
        }
    }
    return false;
}

TEST(FullHelp, ListsEveryWordTheOptionReaderAcceptsAndNoOther) {
    const std::string help = full_help();
    for (int i = 0; input_tokens[i][0] != '\0'; ++i) {
        EXPECT_TRUE(lists_option(help, input_tokens[i])) << input_tokens[i];
    }
    EXPECT_FALSE(lists_option(help, "-olog"));
}

TEST(FullHelp, TellsTheDefaultsTheExitStatusesAndWhereTheManualIs) {
    const std::string help = full_help();
    for (const char* text :
         {"-iABI FILE", "(default: F12_LADDER_Run_3100_1465_027_2002-10-03_198_12.fsa)",
          "(default: ./)", "(default: ./trace.txt)", "(default: .fsa)", "(default: .dat)",
          "(default: 1111111)", "(default: 255)", "-summary FILE", "Exit status:", "\n  0  ",
          "\n  1  ", "\n  2  ", "man capsift"}) {
        EXPECT_NE(help.find(text), std::string::npos) << text;
    }
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LT(line.size(), 80u) << line;
    }
}

}  // namespace
}  // namespace capsift
