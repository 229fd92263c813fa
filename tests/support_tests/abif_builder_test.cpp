// SPDX-License-Identifier: MIT
// Tests of the ABIF image builder against hand-written bytes of the file format: the header, the
// 28-byte directory entries for data held in the entry and at an offset, every element encoder,
// and the knobs for odd files (field overrides, repeated keys, patches, cuts).
#include "support/abif_builder.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>

#include "image_reading.h"
#include "support/program_run.h"

namespace {

using support::Entry;
using support::Image;
using support_test::be32;
using support_test::Bytes;

// Copies length bytes from at on, without a bounds check. The caller must make sure that at +
// length lies within the bytes, which is why the record tests assert the size before they slice.
Bytes slice(const Bytes& bytes, uint64_t at, uint64_t length) {
    return Bytes(bytes.begin() + at, bytes.begin() + at + length);
}

// Builds an image from entries alone and leaves every other setting of Image at its default. The
// entries keep their order in the directory, so the offsets in the tests follow from the order in
// which the entries are listed.
Bytes image_of(std::vector<Entry> entries) {
    Image image;
    image.entries = std::move(entries);
    return support::build(image);
}

// Only data of more than 4 bytes takes room between header and directory. The three shorts of DATA
// need 6 bytes and the one short of Dye# stays in its entry, so the directory starts at 128 + 6 =
// 134.
TEST(AbifBuilder, HeaderPointsAtTheDirectoryAfterTheData) {
    const Bytes bytes =
        image_of({support::short_array("DATA", 1, {1, 2, 3}), support::short_value("Dye#", 1, 4)});
    // The first 34 bytes are the signature (4), the version (2) and the 28-byte tdir entry, which
    // has the same layout as any directory entry.
    const Bytes expected_start = {'A',  'B',  'I',  'F',  0x00, 0x65,  // signature, version 101
                                  't',  'd',  'i',  'r',  0,    0,    0, 1,  // tdir 1
                                  0x03, 0xFF, 0x00, 0x1C,                    // type 1023, size 28
                                  0,    0,    0,    2,                       // two entries
                                  0,    0,    0,    56,                      // 56 bytes
                                  0,    0,    0,    134,  // at 128 + 6 data bytes
                                  0,    0,    0,    0};   // handle
    EXPECT_EQ(slice(bytes, 0, 34), expected_start);
    // The rest of the 128-byte header, 34 + 94, is filled with 0xFF rather than zeros.
    EXPECT_EQ(slice(bytes, 34, 94), Bytes(94, 0xFF));
    EXPECT_EQ(bytes.size(), 128u + 6 + 2 * 28);
}

// With no data block the directory follows the header directly, so the only entry is at byte 128.
// The short takes the first two bytes of the data field and the other two are zero; a
// right-aligned value would read 0, 0, 0, 5.
TEST(AbifBuilder, SmallDataIsHeldLeftAlignedInTheEntry) {
    const Bytes bytes = image_of({support::short_value("Dye#", 1, 5)});
    const Bytes expected = {'D',  'y',  'e',  '#',  0, 0, 0, 1,  // name, number
                            0x00, 0x04, 0x00, 0x02,              // type short, size 2
                            0,    0,    0,    1,                 // one element
                            0,    0,    0,    2,                 // two bytes
                            0x00, 0x05, 0x00, 0x00,              // the value, left-aligned
                            0,    0,    0,    0};
    EXPECT_EQ(slice(bytes, 128, 28), expected);
}

// Dye# comes first but adds no data block, so the 6 bytes of DATA start at 128. The directory
// follows at 134 and DATA is its second entry, at 134 + 28 = 162.
TEST(AbifBuilder, LargerDataLiesAtAnOffset) {
    const Bytes bytes = image_of({support::short_value("Dye#", 1, 4),
                                  support::short_array("DATA", 105, {1, -1, INT16_MIN})});
    const Bytes expected = {'D', 'A', 'T', 'A', 0, 0, 0, 105, 0x00, 0x04, 0x00, 0x02, 0, 0,
                            0,   3,   0,   0,   0, 6, 0, 0,   0,    128,  0,    0,    0, 0};
    EXPECT_EQ(slice(bytes, 128 + 6 + 28, 28), expected);
    EXPECT_EQ(slice(bytes, 128, 6), (Bytes{0x00, 0x01, 0xFF, 0xFF, 0x80, 0x00}));
}

// A P-string counts its length byte and a C-string its closing zero, which decides where the text
// goes. "6-FAM" needs 1 + 5 = 6 bytes and lies at an offset, while "PET" needs 1 + 3 = 4 and just
// fits into the entry.
TEST(AbifBuilder, TextsWithAndWithoutLengthByte) {
    const Bytes bytes =
        image_of({support::p_string("DyeN", 1, "6-FAM"), support::p_string("DyeN", 4, "PET"),
                  support::c_string("DyeZ", 1, "522"), support::char_array("MODL", 1, "3100")});
    EXPECT_EQ(slice(bytes, 128, 6), (Bytes{5, '6', '-', 'F', 'A', 'M'}));
    const auto entries = support_test::directory(bytes);
    ASSERT_EQ(entries.size(), 4u);
    struct Expected {
        uint16_t type;
        uint32_t count;
        // The raw data field read as one big-endian number: an offset for the first text, the
        // packed characters for the others.
        uint32_t field;
    };
    const Expected expected[] = {
        {support::kPStringType, 6, 128},         // at an offset
        {support::kPStringType, 4, 0x03504554},  // length 3, "PET"
        {support::kCStringType, 4, 0x35323200},  // "522" and its zero
        {support::kCharType, 4, 0x33313030},     // "3100", nothing else
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].name);
        EXPECT_EQ(entries[i].type, expected[i].type);
        EXPECT_EQ(entries[i].count, expected[i].count);
        // Text elements are one byte each, so the size in bytes must equal the element count.
        EXPECT_EQ(entries[i].size, expected[i].count);
        EXPECT_EQ(entries[i].field, expected[i].field);
    }
}

// Each case is built into an image of its own and read back through the directory. The first three
// values fit into the entry and the last three, of 5, 12 and 16 bytes, lie at an offset, so both
// ways of holding data are covered.
TEST(AbifBuilder, ElementEncoders) {
    struct Case {
        const char* what;
        Entry entry;
        uint16_t type;
        uint16_t element_size;
        uint32_t count;
        Bytes data;
    };
    // The record is written as 12 bytes: the four time bytes, then 160 and -1 as 32-bit big-endian
    // numbers.
    support::ScanRateRecord rate{{1, 2, 3, 4}, 160, -1};
    const Case cases[] = {
        {"long",
         support::long_value("InVt", 1, -2),
         support::kLongType,
         4,
         1,
         {0xFF, 0xFF, 0xFF, 0xFE}},
        {"date",
         support::date_value("RUND", 1, {2003, 5, 14}),
         support::kDateType,
         4,
         1,
         {0x07, 0xD3, 5, 14}},
        {"time",
         support::time_value("RUNT", 1, {23, 59, 60, 99}),
         support::kTimeType,
         4,
         1,
         {23, 59, 60, 99}},
        {"bytes",
         support::byte_array("SdIC", 1, {9, 8, 7, 6, 5}),
         support::kByteType,
         1,
         5,
         {9, 8, 7, 6, 5}},
        {"scan rate",
         support::scan_rates("Rate", 1, {rate}),
         support::kUserType,
         12,
         1,
         {1, 2, 3, 4, 0, 0, 0, 160, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"off-scale",
         support::off_scale("OffS", 1, {{10, 20}, {-1, 0x01020304}}),
         support::kUserType,
         8,
         2,
         {0, 0, 0, 10, 0, 0, 0, 20, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = image_of({c.entry});
        const support_test::EntryView entry = support_test::directory(bytes).at(0);
        EXPECT_EQ(entry.type, c.type);
        EXPECT_EQ(entry.element_size, c.element_size);
        EXPECT_EQ(entry.count, c.count);
        // entry_data picks the entry field or the data block by the size, so the table needs no
        // offsets.
        EXPECT_EQ(support_test::entry_data(bytes, entry), c.data);
    }
}

// The size alone would put these 4 bytes into the entry. The pair must lie at byte 128 with the
// offset in the field, so the test slices the image itself: entry_data goes by the size and would
// return the offset bytes.
TEST(AbifBuilder, CcdfPairLiesAtAnOffsetAlthoughItIsFourBytes) {
    const Bytes bytes = image_of({support::ccdf_pair("CCDF", 2, 7, 8)});
    const support_test::EntryView entry = support_test::directory(bytes).at(0);
    EXPECT_EQ(entry.size, 4u);
    EXPECT_EQ(entry.field, 128u);
    EXPECT_EQ(slice(bytes, 128, 4), (Bytes{0, 7, 0, 8}));
}

// Nearly every byte of the numbers differs, so a swapped, shifted or little-endian field shows up.
// The float 100.0 is 0x42C80000 and starts at byte 26, unaligned, because the record has no
// padding.
TEST(AbifBuilder, PeakRecordFieldsSitAtTheirOffsets) {
    support::PeakRecord peak{0x01020304, -2,         0x11121314, 0x21222324, 0x3132, 0x4142,
                             0x51525354, 0x61626364, 100.0f,     1,          "A-12"};
    const Bytes record = support::encode_peak(peak);
    ASSERT_EQ(record.size(), support::kPeakRecordSize);
    EXPECT_EQ(slice(record, 0, 32),
              (Bytes{1,    2,    3,    4,    0xFF, 0xFE, 0x11, 0x12, 0x13, 0x14, 0x21,
                     0x22, 0x23, 0x24, 0x31, 0x32, 0x41, 0x42, 0x51, 0x52, 0x53, 0x54,
                     0x61, 0x62, 0x63, 0x64, 0x42, 0xC8, 0x00, 0x00, 0x00, 0x01}));
    Bytes label = {'A', '-', '1', '2'};
    // The label fills the remaining 64 bytes of the 96, padded with zeros and without a length
    // byte.
    label.resize(64, 0);
    EXPECT_EQ(slice(record, 32, 64), label);
}

TEST(AbifBuilder, StatRecordFieldsSitAtTheirOffsets) {
    support::StatRecord stat;
    stat.hasAnalData = 0x0102;
    stat.wasSizeCalled = 0x0304;
    stat.analDate = {2024, 12, 31};
    stat.analTime = {13, 14, 15, 16};
    stat.fullRange = 0x0506;
    stat.analStartPt = 0x0708090A;
    stat.analStopPt = -1;
    stat.baselined = 0x1112;
    stat.stopSize = 0x1920;
    // Longer than its field: the name is cut to the 65 bytes from 38 to 102 and then has no
    // closing zero.
    stat.paramName = std::string(70, 'p');
    stat.stdName = "GS500LIZ";
    // The last reserved byte. It must land at 168 + 9 = 177, directly before dyeStdNum.
    stat.reserved[9] = 0xEE;
    stat.dyeStdNum = 5;
    stat.pkThresholds[0] = 150;
    // The last of 16 two-byte thresholds, at 180 + 2 * 15 = 210; -50 is stored as 0xFFCE.
    stat.pkThresholds[15] = -50;
    stat.sizeMethod = "LSQR";
    stat.pkCorrMethod = "NONE";
    stat.corrLimit = 0x41424344;
    stat.numDyeStdPks = 16;
    stat.numDetStdPks = 15;
    stat.numMatchedPks = 14;
    const Bytes record = support::encode_stat(stat);
    ASSERT_EQ(record.size(), support::kStatRecordSize);
    struct Field {
        uint64_t offset;
        Bytes bytes;
    };
    // Each row checks a run of neighbouring fields from its offset. The last row ends at 224 + 6 =
    // 230, the end of the record.
    const Field fields[] = {
        {0, {1, 2, 3, 4, 0x07, 0xE8, 12, 31, 13, 14, 15, 16, 5, 6, 7, 8, 9, 10}},
        {18, {0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x12}},
        {36, {0x19, 0x20}},
        {38, Bytes(65, 'p')},
        {103, {'G', 'S', '5', '0', '0', 'L', 'I', 'Z', 0}},
        {167, {0}},
        {177, {0xEE, 0, 5, 0, 150}},
        {210, {0xFF, 0xCE, 'L', 'S', 'Q', 'R', 'N', 'O', 'N', 'E', 0x41, 0x42, 0x43, 0x44}},
        {224, {0, 16, 0, 15, 0, 14}},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.offset);
        EXPECT_EQ(slice(record, field.offset, field.bytes.size()), field.bytes);
    }
}

// An override may change only the four bytes of its own field. The data, the directory and the
// file length must stay those of the same image without the override.
TEST(AbifBuilder, OverridesReplaceOnlyTheirFieldAndMoveNothing) {
    const Entry at_offset = support::short_array("DATA", 1, {1, 2, 3, 4});
    const Entry in_entry = support::short_value("LANE", 1, 7);
    const uint64_t file_size = image_of({at_offset}).size();
    struct Case {
        const char* what;
        Entry entry;
        // A pointer to member, so that one loop can set a different override in each case.
        std::optional<int64_t> Entry::*field;
        int64_t value;
        uint64_t at;  // position of the field in the entry
        uint32_t bytes;
    };
    // The fields sit at 12 (count), 16 (size) and 20 (data offset or inline data) within the
    // entry. The plain image is 128 + 8 + 28 = 164 bytes long, so the offset past the end is 165.
    const Case cases[] = {
        {"negative count", at_offset, &Entry::count_field, -1, 12, 0xFFFFFFFF},
        {"largest size", at_offset, &Entry::size_field, INT32_MAX, 16, 0x7FFFFFFF},
        {"offset past the end", at_offset, &Entry::offset_field,
         static_cast<int64_t>(file_size) + 1, 20, static_cast<uint32_t>(file_size + 1)},
        {"negative size of small data", in_entry, &Entry::size_field, -4, 16, 0xFFFFFFFC},
        {"inline data replaced", in_entry, &Entry::offset_field, 0x41424344, 20, 0x41424344},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes reference = image_of({c.entry});
        Entry odd = c.entry;
        odd.*c.field = c.value;
        Bytes bytes = image_of({odd});
        // The entry is located in the reference image, whose directory is known to be unaltered.
        const uint64_t field_at = support_test::directory(reference).at(0).at + c.at;
        EXPECT_EQ(be32(bytes, field_at), c.bytes);
        // Putting the reference's four bytes back must make the images equal, which proves that no
        // other byte changed.
        std::copy(reference.begin() + field_at, reference.begin() + field_at + 4,
                  bytes.begin() + field_at);
        EXPECT_EQ(bytes, reference);
    }
}

// The tdir entry counts one entry, and the copy follows directly after the directory as the last
// 28 bytes of the file. A search for the key bytes finds both, a walk of the directory only the
// first.
TEST(AbifBuilder, CopyAfterTheDirectoryRepeatsTheKeyOutsideTheDirectory) {
    Entry copy = support::short_array("DATA", 1, {9, 9, 9});
    copy.placement = support::Placement::after_directory;
    const Bytes bytes = image_of({support::short_array("DATA", 1, {1, 2, 3}), copy});

    const auto key = support::key_bytes("DATA", 1);
    EXPECT_EQ(support_test::occurrences(bytes, Bytes(key.begin(), key.end())), 2u);
    const auto directory = support_test::directory(bytes);
    ASSERT_EQ(directory.size(), 1u);
    const uint64_t copy_at = directory[0].at + 28;
    ASSERT_EQ(bytes.size(), copy_at + 28);
    const support_test::EntryView trailing = support_test::entry_at(bytes, copy_at);
    EXPECT_EQ(trailing.name, "DATA");
    // The copy points at data of its own, so a reader that takes the wrong entry gets 9, 9, 9
    // instead of 1, 2, 3.
    EXPECT_EQ(support_test::entry_data(bytes, trailing), (Bytes{0, 9, 0, 9, 0, 9}));
    EXPECT_EQ(support_test::entry_data(bytes, directory[0]), (Bytes{0, 1, 0, 2, 0, 3}));
}

// The entry overwrites bytes 0 to 27, which hold the signature, the version and most of tdir. The
// bytes from 28 to the end of the data at 134 stay the same, and as the directory is then empty
// the file ends there.
TEST(AbifBuilder, EntryAtByteZeroReplacesTheHeaderStart) {
    Entry entry = support::short_array("DATA", 2, {5, 6, 7});
    const Bytes in_directory = image_of({entry});
    entry.placement = support::Placement::file_start;
    const Bytes at_start = image_of({entry});
    EXPECT_EQ(slice(at_start, 0, 28), slice(in_directory, 128 + 6, 28));
    EXPECT_EQ(slice(at_start, 28, 106), slice(in_directory, 28, 106));
    EXPECT_EQ(at_start.size(), 128u + 6);
}

// A key is always 8 bytes: a name shorter than 4 characters is filled up with zeros, and a
// negative number is written in two's complement.
TEST(AbifBuilder, KeyBytesAreTheNameAndTheBigEndianNumber) {
    const auto key = support::key_bytes("PK_#", 105);
    EXPECT_EQ(Bytes(key.begin(), key.end()), (Bytes{'P', 'K', '_', '#', 0, 0, 0, 105}));
    const auto short_name = support::key_bytes("AB", -1);
    EXPECT_EQ(Bytes(short_name.begin(), short_name.end()),
              (Bytes{'A', 'B', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(AbifBuilder, TrailerPatchesAndCut) {
    Image image;
    image.entries = {support::short_value("Dye#", 1, 5)};
    const uint64_t size = support::build(image).size();
    image.trailer = {'D', 'y', 'e', '#'};
    // The second patch lies two bytes behind the 4-byte trailer, so the image must grow to reach
    // it and the gap is filled with zeros.
    image.patches = {{0, {'X'}}, {size + 6, {0xAB}}};
    Bytes bytes = support::build(image);
    EXPECT_EQ(bytes[0], 'X');
    EXPECT_EQ(slice(bytes, size, 7), (Bytes{'D', 'y', 'e', '#', 0, 0, 0xAB}));

    // The cuts leave nothing, part of the header, and all but the last trailer byte. Each result
    // must be a prefix of the patched image, so the cut comes after the patches.
    for (uint64_t cut : {uint64_t{0}, uint64_t{5}, size + 3}) {
        SCOPED_TRACE(cut);
        image.cut_at = cut;
        const Bytes cut_bytes = support::build(image);
        ASSERT_EQ(cut_bytes.size(), cut);
        EXPECT_TRUE(std::equal(cut_bytes.begin(), cut_bytes.end(), bytes.begin()));
    }
    // A cut beyond the end leaves the image as it is and does not pad it.
    image.cut_at = bytes.size() + 100;
    EXPECT_EQ(support::build(image), bytes);
}

TEST(AbifBuilder, WriteFileRoundTripAndFailure) {
    const capsift_test::TempDir scratch;
    const std::filesystem::path path = scratch.path() / "K0001-01.fsa";
    const Bytes bytes = image_of({support::p_string("SMPL", 1, "K0001-01")});
    ASSERT_EQ(support::write_file(path, bytes), 0);
    std::ifstream in(path, std::ios::binary);
    const Bytes read{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(read, bytes);
    // The path now names a regular file, so nothing can be created below it and the write must
    // report 1.
    EXPECT_EQ(support::write_file(path / "no" / "such.fsa", bytes), 1);
}

}  // namespace
