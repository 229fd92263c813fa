// SPDX-License-Identifier: MIT
// The input buffer: bounded reads at the edges of the loaded bytes, the two host-order
// decodings, loading a file (size limit, signature, files in turn, unreadable paths) and
// clearing.
#include "abif/input_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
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

struct LoadCase {
    const char* what;
    std::vector<uint8_t> bytes;
    int16_t result;
    const char* log;
};

std::vector<uint8_t> sized_abif(size_t size) {
    std::vector<uint8_t> bytes(size, 'x');
    std::copy_n("ABIF", 4, bytes.begin());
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
        EXPECT_EQ(log.text(), c.log);
        inic_static_input_buf(count);
    }
}

// Files that grow, shrink and grow again, across page edges: each comes in whole, its
// bytes exactly, whatever the files before it mapped of the buffer.
TEST(ReadAbiFile, FilesOfRisingAndFallingSizesComeInWhole) {
    capsift_test::TempDir dir;
    const std::string path = (dir.path() / "sample.fsa").string();
    for (size_t size : {size_t{5000}, size_t{300001}, size_t{4096}, size_t{700000}, size_t{9}}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> bytes = sized_abif(size);
        for (size_t i = 4; i < size; ++i) {
            bytes[i] = static_cast<uint8_t>(1 + (i * 7 + size) % 251);
        }
        support::write_file(path, bytes);
        int32_t count = 0;
        ASSERT_EQ(read_ABI_file(path.c_str(), "ABIF", count), 0);
        ASSERT_EQ(count, static_cast<int32_t>(size));
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), buf));
        inic_static_input_buf(count);
    }
}

TEST(ReadAbiFile, PathsThatCannotBeReadGiveCodeOne) {
    capsift_test::TempDir dir;
    const std::string missing = (dir.path() / "no such.fsa").string();
    const std::string directory = dir.path().string();
    for (const std::string& path : {missing, directory}) {
        LogCapture log;
        int32_t count = 12;
        EXPECT_EQ(read_ABI_file(path.c_str(), "ABIF", count), 1);
        EXPECT_EQ(count, 12);
        EXPECT_EQ(log.text(), "Cannot open " + path + " input file.\n");
    }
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
