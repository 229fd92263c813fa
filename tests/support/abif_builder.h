// SPDX-License-Identifier: MIT
// A small builder of ABIF sample images for the tests, the example and the benchmarks. It writes
// the bytes from the file format alone, independently of the reader, so that a reader test checks
// the reader against the format rather than against itself. The one piece it shares with the
// reader is the table of field offsets of the STAT and PEAK records (record/sample_types.h); the
// builder's own tests check that table against the bytes of the format.
//
// Layout of a built image (all numbers big-endian):
//
//   0     "ABIF", version 101 (16-bit), the "tdir" directory entry (28 bytes) pointing at the
//         directory, then 0xFF padding up to byte 128
//   128   the data blocks of the entries whose data does not fit in the entry, in entry order
//   ...   the directory: one 28-byte entry per Placement::directory entry, in entry order
//   ...   the Placement::after_directory entries (outside the directory count), then the trailer
//
// A 28-byte directory entry: tag name (4 bytes), tag number (32-bit), element type (16-bit),
// element size (16-bit), element count (32-bit), data size (32-bit), data offset or, for data of
// 4 bytes or less, the data itself left-aligned (32-bit), data handle (32-bit).
//
// Odd files come from the knobs: overridden count, size and offset fields, entries placed again
// after the directory or at byte 0, patches of raw bytes anywhere, and a cut at any byte. None of
// the knobs moves anything, so offsets taken from one build hold for the next.
//
// Typical use:
//   support::Image image;
//   image.entries.push_back(support::short_value("Dye#", 1, 4));
//   image.entries.push_back(support::short_array("DATA", 1, {0, 100, -1}));
//   image.entries.back().size_field = 30000;
//   std::vector<uint8_t> bytes = support::build(image);
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/sample_types.h"

namespace support {

// ABIF element type codes.
enum ElementType : uint16_t {
    kByteType = 1,
    kCharType = 2,
    kShortType = 4,
    kLongType = 5,
    kFloatType = 7,
    kDateType = 10,
    kTimeType = 11,
    kPStringType = 18,
    kCStringType = 19,
    kDirectoryType = 1023,
    kUserType = 1024,
};

// Where an entry's 28-byte record goes.
enum class Placement {
    directory,        // in the directory that the header points at
    after_directory,  // behind the directory, as a second occurrence of the same key bytes
    file_start,       // over the first 28 bytes of the file (the header)
};

// Where an entry's data goes.
enum class Storage {
    automatic,  // in the entry when 4 bytes or less, else in a data block
    at_offset,  // always in a data block, with its offset in the entry (as CCDF wants)
};

struct Entry {
    std::string name;  // tag name; the first 4 bytes are used, a shorter name is zero-padded
    int32_t number = 1;
    uint16_t element_type = kByteType;
    uint16_t element_size = 1;
    uint32_t element_count = 0;
    std::vector<uint8_t> data;
    Storage storage = Storage::automatic;
    Placement placement = Placement::directory;
    // Field overrides, written modulo 2^32 (so -1 and 0xFFFFFFFF give the same bytes).
    std::optional<int64_t> count_field;   // element count, entry bytes 12-15
    std::optional<int64_t> size_field;    // data size, entry bytes 16-19
    std::optional<int64_t> offset_field;  // data offset or inline data, entry bytes 20-23
    uint32_t handle = 0;                  // entry bytes 24-27
};

// Raw bytes written over the built file at an offset; the file grows with zeros when needed.
struct Patch {
    uint64_t offset = 0;
    std::vector<uint8_t> bytes;
};

struct Image {
    std::vector<Entry> entries;
    std::vector<uint8_t> trailer;    // raw bytes appended at the very end
    std::vector<Patch> patches;      // applied after the layout, in order
    std::optional<uint64_t> cut_at;  // the file ends after this many bytes
};

struct AbifDate {
    int16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
};

struct AbifTime {
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t hsecond = 0;  // hundredths of a second
};

// One 96-byte record of a PEAK entry.
struct PeakRecord {
    int32_t position = 0;
    int16_t height = 0;
    int32_t beginPos = 0;
    int32_t endPos = 0;
    int16_t beginHI = 0;
    int16_t endHI = 0;
    int32_t area = 0;
    int32_t volume = 0;
    float fragSize = 0.0f;
    int16_t isEdited = 0;
    std::string label;  // raw bytes of the 64-byte label field, zero-padded, cut at 64
};

// The 230-byte record of a STAT entry.
struct StatRecord {
    int16_t hasAnalData = 0;
    int16_t wasSizeCalled = 0;
    AbifDate analDate;
    AbifTime analTime;
    int16_t fullRange = 0;
    int32_t analStartPt = 0;
    int32_t analStopPt = 0;
    int16_t baselined = 0;
    int16_t multicomped = 0;
    int16_t normalized = 0;
    int16_t smmothValue = 0;
    int16_t minPeakWith = 0;
    int16_t allSizes = 0;
    int16_t startSize = 0;
    int16_t stopSize = 0;
    std::string paramName;               // raw bytes of the 65-byte field, zero-padded, cut at 65
    std::string stdName;                 // raw bytes of the 65-byte field, zero-padded, cut at 65
    std::array<uint8_t, 10> reserved{};  // the reserved bytes, which capsift does not read
    int16_t dyeStdNum = 0;
    std::array<int16_t, 16> pkThresholds{};
    std::string sizeMethod;    // raw bytes of the 4-byte field, zero-padded, cut at 4
    std::string pkCorrMethod;  // raw bytes of the 4-byte field, zero-padded, cut at 4
    int32_t corrLimit = 0;
    int16_t numDyeStdPks = 0;
    int16_t numDetStdPks = 0;
    int16_t numMatchedPks = 0;
};

// One 12-byte record of a Rate entry.
struct ScanRateRecord {
    AbifTime scantime;
    int32_t scanperiod = 0;
    int32_t scanline = 0;
};

// One 8-byte region of an OffS entry.
struct OffScaleRegion {
    int32_t start = 0;
    int32_t stop = 0;
};

constexpr uint64_t kHeaderSize = 128;
constexpr uint64_t kEntrySize = 28;
constexpr uint64_t kPeakRecordSize = capsift::peak_record::SIZE;
constexpr uint64_t kStatRecordSize = capsift::stat_record::SIZE;
constexpr uint64_t kScanRateRecordSize = capsift::scan_rate_record::SIZE;
constexpr uint64_t kOffScaleRegionSize = capsift::off_scale_record::SIZE;

// Appends a 16-bit big-endian value.
void put_be16(std::vector<uint8_t>& out, uint16_t value);
// Appends a 32-bit big-endian value.
void put_be32(std::vector<uint8_t>& out, uint32_t value);
// The 8-byte search key of an entry: the tag name followed by the 32-bit big-endian tag number.
std::array<uint8_t, 8> key_bytes(std::string_view name, int32_t number);

// The 96 bytes of a peak record.
std::vector<uint8_t> encode_peak(const PeakRecord& peak);
// The 230 bytes of a STAT record.
std::vector<uint8_t> encode_stat(const StatRecord& stat);

// An entry of any type over raw data bytes.
Entry raw_entry(std::string_view name, int32_t number, uint16_t type, uint16_t element_size,
                uint32_t element_count, std::vector<uint8_t> data);
// An array of 16-bit values (the traces).
Entry short_array(std::string_view name, int32_t number, const std::vector<int16_t>& values);
// A single 16-bit value, held in the entry.
Entry short_value(std::string_view name, int32_t number, int16_t value);
// A single 32-bit value, held in the entry.
Entry long_value(std::string_view name, int32_t number, int32_t value);
// An array of bytes (element type byte).
Entry byte_array(std::string_view name, int32_t number, std::vector<uint8_t> bytes);
// Characters without terminator or length byte (element type char), e.g. MODL "3100".
Entry char_array(std::string_view name, int32_t number, std::string_view text);
// A zero-ended text; the zero counts in the element count and data size.
Entry c_string(std::string_view name, int32_t number, std::string_view text);
// A length-prefixed text: a length byte (the text length modulo 256), then the characters.
Entry p_string(std::string_view name, int32_t number, std::string_view text);
// A date: year 16-bit, month 8-bit, day 8-bit, held in the entry.
Entry date_value(std::string_view name, int32_t number, AbifDate date);
// A time: hour, minute, second, hundredths, 8-bit each, held in the entry.
Entry time_value(std::string_view name, int32_t number, AbifTime time);
// A PEAK entry: the records back to back, element count = number of records.
Entry peak_table(std::string_view name, int32_t number, const std::vector<PeakRecord>& peaks);
// A STAT entry: one 230-byte record.
Entry stat_entry(std::string_view name, int32_t number, const StatRecord& stat);
// A Rate entry: 12-byte records, element count = number of records.
Entry scan_rates(std::string_view name, int32_t number, const std::vector<ScanRateRecord>& rates);
// An OffS entry: 8-byte regions, element count = number of regions.
Entry off_scale(std::string_view name, int32_t number, const std::vector<OffScaleRegion>& regions);
// A CCDF entry: the entry holds the offset of a data block with two 16-bit values.
Entry ccdf_pair(std::string_view name, int32_t number, int16_t first, int16_t second);

// The first entry with this tag name and number, or nullptr (to edit a generated sample).
Entry* find_entry(Image& image, std::string_view name, int32_t number);
// The bytes of the image: layout, then the patches, then the cut.
std::vector<uint8_t> build(const Image& image);
// Writes bytes or a text to a file, replacing it; 0 on success, 1 on failure.
int write_file(const std::filesystem::path& path, std::string_view bytes);
inline int write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    return write_file(path,
                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace support
