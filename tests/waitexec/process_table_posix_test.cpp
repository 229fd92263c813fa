// SPDX-License-Identifier: MIT
// Tests of the POSIX process-table layer: the decimal conversion of the time-out, and a program
// that cannot be started, reported with the control characters of its path shown escaped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>

#include "controlled_processes.h"
#include "process_table.h"

namespace {

TEST(PosixDecimalToInt32, ReadsLeadingDecimalAndClampsToTheRange) {
    const struct {
        const char* text;
        std::int32_t expected;
    } cases[] = {
        {"800", 800},
        {"  42", 42},
        {"\t+7", 7},
        {"-5", -5},
        {"12ms", 12},
        {"0x10", 0},
        {"not a number", 0},
        {"", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"99999999999999999999999", INT32_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decimal_to_int32(c.text), c.expected) << '"' << c.text << '"';
    }
}

// What run_program writes to standard error while it runs.
std::string standard_error_of_run_program(const std::string& path, int* code) {
    ScratchDir scratch;
    const std::string captured = (scratch.path() / "stderr.txt").string();
    const int saved = dup(STDERR_FILENO);
    const int file = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    dup2(file, STDERR_FILENO);
    close(file);
    *code = run_program(path.c_str());
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::ifstream in(captured, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PosixRunProgram, ReportsAProgramThatCannotBeStartedWithItsPathEscaped) {
    ScratchDir scratch;
    const std::string dir = scratch.path().string();
    int code = 0;
    EXPECT_EQ(
        standard_error_of_run_program(dir + "/missing\x1b[2J\n.sh", &code),
        "waitexec: cannot run " + dir + "/missing\\x1B[2J\\x0A.sh: No such file or directory\n");
    EXPECT_NE(code, 0);
}

}  // namespace
