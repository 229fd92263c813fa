// SPDX-License-Identifier: MIT
// Tests of the reads at chosen offsets on POSIX systems: a regular file, also through a
// link, gives its size and the bytes at any offset, fewer where it ends and none past it;
// a directory and a FIFO are not opened.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/program_run.h"
#include "system/file_services.h"

namespace capsift {
namespace {

namespace fs = std::filesystem;

TEST(PositionedRead, ReadsTheBytesAtAnyOffsetOfARegularFile) {
    capsift_test::TempDir temp;
    const fs::path file = temp.path() / "f";
    capsift_test::write_file(file, "0123456789");
    fs::create_symlink("f", temp.path() / "link");
    for (const char* name : {"f", "link"}) {
        SCOPED_TRACE(name);
        ReadableFile readable;
        ASSERT_TRUE(open_for_reading((temp.path() / name).c_str(), readable));
        EXPECT_EQ(readable.size, 10);
        struct Case {
            int64_t offset;
            int64_t n;
            std::string bytes;
        };
        for (const Case& c : {Case{0, 4, "0123"}, Case{7, 3, "789"}, Case{8, 5, "89"},
                              Case{10, 2, ""}, Case{1000, 2, ""}}) {
            uint8_t to[8] = {};
            ASSERT_EQ(read_file_at(readable, c.offset, to, c.n),
                      static_cast<int64_t>(c.bytes.size()));
            EXPECT_EQ(std::string(reinterpret_cast<char*>(to), c.bytes.size()), c.bytes);
        }
        close_readable_file(readable);
        EXPECT_EQ(readable.handle, -1);
    }
}

TEST(PositionedRead, OpensNoDirectoryFifoOrMissingFile) {
    capsift_test::TempDir temp;
    const fs::path fifo = temp.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const fs::path& path : {temp.path(), fifo, temp.path() / "missing"}) {
        ReadableFile readable;
        EXPECT_FALSE(open_for_reading(path.c_str(), readable)) << path;
        EXPECT_EQ(readable.handle, -1);
    }
}

}  // namespace
}  // namespace capsift
