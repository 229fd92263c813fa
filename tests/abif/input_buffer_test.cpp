// SPDX-License-Identifier: MIT
// The input buffer: bounded reads at the edges of the loaded bytes, the two host-order
// decodings, loading a file (size limit, signature, files in turn, unreadable paths) and
// clearing.
#include "abif/input_buffer.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "abif/reader_fixture.h"

namespace {

using namespace capsift;
using reader_test::LogCapture;

const std::vector<uint8_t> kEdgeBytes = {0x80, 0x00, 0xFF, 0xFF, 0x12, 0x34, 0x56, 0x78};

struct ReadCase {
    int64_t offset;
    uint8_t byte;
    uint16_t be16;
    uint32_t be32;
};

TEST(BoundedReads, YieldZeroOutsideTheLoadedBytes) {
    int32_t count = reader_test::load_bytes(kEdgeBytes);
    const ReadCase cases[] = {
        {-1, 0x00, 0x0080, 0x008000FF},
        {0, 0x80, 0x8000, 0x8000FFFF},
        {2, 0xFF, 0xFFFF, 0xFFFF1234},
        {4, 0x12, 0x1234, 0x12345678},
        {count - 2, 0x56, 0x5678, 0x56780000},
        {count - 1, 0x78, 0x7800, 0x78000000},
        {count, 0x00, 0x0000, 0x00000000},
        {INT64_MIN, 0x00, 0x0000, 0x00000000},
        {INT64_C(0x7FFFFFF0), 0x00, 0x0000, 0x00000000},
        {MAX_INPUT_BYTE_NUMBER, 0x00, 0x0000, 0x00000000},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(input_byte(c.offset, count), c.byte);
        EXPECT_EQ(input_be16(c.offset, count), c.be16);
        EXPECT_EQ(input_be32(c.offset, count), c.be32);
    }
    // A count claiming more than the buffer never reaches past it.
    EXPECT_EQ(input_byte(MAX_INPUT_BYTE_NUMBER, INT32_MAX), 0);
}

TEST(BoundedReads, SignedValuesKeepTheirSign) {
    int32_t count = reader_test::load_bytes(kEdgeBytes);
    EXPECT_EQ(host_i16<std::endian::native>(0, count), -32768);
    EXPECT_EQ(host_i16<std::endian::native>(2, count), -1);
    EXPECT_EQ(host_i32<std::endian::native>(0, count), static_cast<int32_t>(0x8000FFFF));
}

TEST(HostOrder, EachVariantCopiesTheBytesInItsOwnOrder) {
    if constexpr (std::endian::native != std::endian::little) {
        GTEST_SKIP() << "written for a little-endian host";
    }
    int32_t count = reader_test::load_bytes(kEdgeBytes);
    // The little-endian-host variant reverses the bytes: the file's big-endian value.
    EXPECT_EQ(host_u16<std::endian::little>(4, count), 0x1234);
    EXPECT_EQ(host_u32<std::endian::little>(4, count), 0x12345678u);
    // The big-endian-host variant copies them in file order: swapped on this host.
    EXPECT_EQ(host_u16<std::endian::big>(4, count), 0x3412);
    EXPECT_EQ(host_u32<std::endian::big>(4, count), 0x78563412u);
    EXPECT_EQ(host_i16<std::endian::big>(0, count), 0x0080);
}

TEST(HostOrder, FloatsAreTakenBitForBit) {
    int32_t count = reader_test::load_bytes({0x42, 0xC8, 0x00, 0x00});
    EXPECT_EQ(host_f32<std::endian::native>(0, count), 100.0f);
    EXPECT_EQ(host_f32<std::endian::native>(4, count), 0.0f);
}

// Stands for the message that names a file cut short, with the case's path.
constexpr const char* kCutShort = "The SAMPLE input file is cut short.\n";

struct LoadCase {
    const char* what;
    std::vector<uint8_t> bytes;
    int16_t result;
    const char* log;
};

// A file of `size` bytes that begins with an ABIF header whose directory of `entries`
// entries lies at `directory` (by default none, right after the header).
std::vector<uint8_t> sized_abif(size_t size, uint32_t entries = 0, uint32_t directory = 34) {
    std::vector<uint8_t> bytes(size, 'x');
    std::copy_n("ABIF", 4, bytes.begin());
    auto put_be32 = [&](size_t at, uint32_t value) {
        for (size_t i = 0; i < 4 && at + i < size; ++i) {
            bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
        }
    };
    put_be32(18, entries);
    put_be32(26, directory);
    return bytes;
}

TEST(ReadAbiFile, AcceptsOrRefusesByContentAndSize) {
    const LoadCase cases[] = {
        {"largest accepted", sized_abif(MAX_INPUT_BYTE_NUMBER - 1), 0, ""},
        {"as large as the buffer", sized_abif(MAX_INPUT_BYTE_NUMBER), 2,
         "Please, change the MAX_INPUT_BYTE_NUMBER constant.\n"},
        {"larger than the buffer", sized_abif(MAX_INPUT_BYTE_NUMBER + 10), 2,
         "Please, change the MAX_INPUT_BYTE_NUMBER constant.\n"},
        {"empty", {}, 3, "Couldn't find the ABIF tag.\n"},
        {"zero before the signature",
         {'x', 0, 'A', 'B', 'I', 'F'},
         3,
         "Couldn't find the ABIF tag.\n"},
        {"signature after other text", {'x', 'x', 'A', 'B', 'I', 'F', 0, 1}, 0, ""},
        {"signature cut by the end", {'A', 'B', 'I'}, 3, "Couldn't find the ABIF tag.\n"},
        {"ten bytes that begin with the signature", sized_abif(10), LOADED_DAMAGED, kCutShort},
        {"one byte short of the header", sized_abif(33), LOADED_DAMAGED, kCutShort},
        {"the header alone, with an empty directory", sized_abif(34), 0, ""},
        {"the directory's last entry ends at the end", sized_abif(34 + 2 * 28, 2), 0, ""},
        {"the directory's last entry one byte past the end", sized_abif(34 + 2 * 28 - 1, 2),
         LOADED_DAMAGED, kCutShort},
        {"a directory offset past the end", sized_abif(1000, 1, 0xFFFFFFF0u), LOADED_DAMAGED,
         kCutShort},
        {"an entry count that no file holds", sized_abif(1000, 0xFFFFFFFFu), LOADED_DAMAGED,
         kCutShort},
        {"a signature not at the start is not judged", {'x', 'A', 'B', 'I', 'F'}, 0, ""},
    };
    capsift_test::TempDir dir;
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        std::string path = (dir.path() / "sample.fsa").string();
        support::write_file(path, c.bytes);
        int32_t count = -7;
        EXPECT_EQ(read_ABI_file(path.c_str(), "ABIF", count), c.result);
        size_t loaded =
            c.bytes.size() < size_t{MAX_INPUT_BYTE_NUMBER} ? c.bytes.size() : MAX_INPUT_BYTE_NUMBER;
        EXPECT_EQ(count, static_cast<int32_t>(loaded));
        std::string expected_log = c.log;
        if (expected_log == kCutShort) {
            expected_log = "The " + path + " input file is cut short.\n";
        }
        EXPECT_EQ(log.text(), expected_log);
        inic_static_input_buf(count);
    }
}

// Files that grow, shrink and grow again, across page edges, one after the other: each
// comes in whole, its bytes exactly, and zeros follow it up to the end of the largest
// file before it, whatever the files before it mapped of the buffer and left in it.
TEST(ReadAbiFile, FilesOfRisingAndFallingSizesComeInWhole) {
    capsift_test::TempDir dir;
    const std::string path = (dir.path() / "sample.fsa").string();
    size_t largest = 0;
    for (size_t size :
         {size_t{5000}, size_t{300001}, size_t{4096}, size_t{700000}, size_t{40}, size_t{4097}}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> bytes = sized_abif(size);
        for (size_t i = 34; i < size; ++i) {
            bytes[i] = static_cast<uint8_t>(1 + (i * 7 + size) % 251);
        }
        support::write_file(path, bytes);
        int32_t count = 0;
        ASSERT_EQ(read_ABI_file(path.c_str(), "ABIF", count), 0);
        ASSERT_EQ(count, static_cast<int32_t>(size));
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), buf));
        largest = std::max(largest, size);
        EXPECT_TRUE(std::all_of(buf + size, buf + largest, [](uint8_t b) { return b == 0; }));
    }
    inic_static_input_buf(static_cast<int32_t>(largest));
}

// What is no regular file is not read, directly or through a link, and nothing waits on
// a FIFO that nobody writes.
TEST(ReadAbiFile, PathsThatCannotBeReadGiveCodeOne) {
    capsift_test::TempDir dir;
    const std::string missing = (dir.path() / "no such.fsa").string();
    const std::string directory = dir.path().string();
    const std::string fifo = (dir.path() / "fifo.fsa").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string fifo_link = (dir.path() / "fifo link.fsa").string();
    std::filesystem::create_symlink(fifo, fifo_link);
    const std::string socket_path = (dir.path() / "socket.fsa").string();
    int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string device_link = (dir.path() / "zeros.fsa").string();
    std::filesystem::create_symlink("/dev/zero", device_link);
    for (const std::string& path :
         {missing, directory, fifo, fifo_link, socket_path, device_link}) {
        SCOPED_TRACE(path);
        LogCapture log;
        int32_t count = 12;
        EXPECT_EQ(read_ABI_file(path.c_str(), "ABIF", count), 1);
        EXPECT_EQ(count, 12);
        EXPECT_EQ(log.text(), "Cannot open " + path + " input file.\n");
    }
    ::close(listening);
}

TEST(InicStaticInputBuf, ClearsTheFirstBytesOnly) {
    int32_t count = reader_test::load_bytes(kEdgeBytes);
    inic_static_input_buf(0);
    inic_static_input_buf(-5);
    EXPECT_EQ(buf[0], 0x80);
    inic_static_input_buf(4);
    EXPECT_EQ(input_be32(0, count), 0u);
    EXPECT_EQ(input_be32(4, count), 0x12345678u);
    inic_static_input_buf(count);
}

}  // namespace
