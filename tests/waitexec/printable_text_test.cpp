// SPDX-License-Identifier: MIT
// Tests of the printable form of command-line text: control characters escaped byte by byte,
// the C1 controls both in their UTF-8 form and as lone bytes, everything else, valid UTF-8
// included, unchanged.
#include "printable_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string printable(const char* text) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    write_printable(out, text);
    std::fclose(out);
    std::string written(buffer, size);
    std::free(buffer);
    return written;
}

TEST(WritePrintable, EscapesControlCharactersOnly) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"/opt/lab/bin/post run", "/opt/lab/bin/post run"},
        {"a\x1b[31mred", "a\\x1B[31mred"},
        {"\x01\t\n\r\x1f", "\\x01\\x09\\x0A\\x0D\\x1F"},
        {"del\x7f", "del\\x7F"},
        {"csi\xc2\x9b"
         "2J",
         "csi\\xC2\\x9B2J"},
        {"\xc2\x80\xc2\x9f", "\\xC2\\x80\\xC2\\x9F"},
        {"Pr\xc3\xb3"
         "ba \xce\xb1\xce\xb2 \xe2\x82\xac \xc2\xa0",
         "Pr\xc3\xb3"
         "ba \xce\xb1\xce\xb2 \xe2\x82\xac \xc2\xa0"},
        {"lone \x9b and \xc2", "lone \\x9B and \xc2"},
        {"\x85\x9f\xa0\xff", "\\x85\\x9F\xa0\xff"},
        {"\xc3\x80 \xe2\x80\x9b \xf0\x9f\x98\x80", "\xc3\x80 \xe2\x80\x9b \xf0\x9f\x98\x80"},
        {"cut \xe2\x80", "cut \xe2\\x80"},
        {"overlong \xc0\x9b \xe0\x80\x9b", "overlong \xc0\\x9B \xe0\\x80\\x9B"},
        {"back\\slash", "back\\slash"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printable(c.text), c.expected) << '"' << c.text << '"';
    }
}

}  // namespace
