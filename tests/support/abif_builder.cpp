// SPDX-License-Identifier: MIT
// Encodes the element kinds of an ABIF sample file and lays a list of entries out as a file image:
// header, data blocks, directory, then whatever the odd-case knobs ask for. Every number is written
// byte by byte in big-endian order, so the images are the same on every host.
#include "support/abif_builder.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace support {
namespace {

// Appends exactly `width` bytes whatever the text length, so the next field starts where expected:
// "Dye" in width 4 gives 44 79 65 00, while "DATA" fills the field and leaves no terminating zero.
void put_text_field(std::vector<uint8_t>& out, std::string_view text, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
}

// Takes four bytes, so a date fits inside an entry: 5 March 2024 becomes 07 E8 03 05.
void put_date(std::vector<uint8_t>& out, AbifDate date) {
    put_be16(out, static_cast<uint16_t>(date.year));
    out.push_back(date.month);
    out.push_back(date.day);
}

void put_time(std::vector<uint8_t>& out, AbifTime time) {
    out.push_back(time.hour);
    out.push_back(time.minute);
    out.push_back(time.second);
    out.push_back(time.hsecond);
}

// A fixed-size record whose fields are written at the offsets of its layout table.
struct RecordBytes {
    // The record gets its full size at once and starts as zeros, so bytes that no field covers
    // come out as zero.
    explicit RecordBytes(uint64_t size) : bytes(size, 0) {}

    // Places what `encode` appends to an empty vector at byte `at` of the record.
    template <class Encode>
    void place(int64_t at, Encode encode) {
        // Encoding into a scratch vector lets the appending put_ functions serve fields at fixed
        // offsets, in whatever order they are placed.
        std::vector<uint8_t> field;
        encode(field);
        // The copy overwrites and never grows the record, so `at` plus the encoded length must
        // stay within the size given to the constructor.
        std::copy(field.begin(), field.end(), bytes.begin() + at);
    }
    void be16(int64_t at, int16_t v) {
        place(at, [v](std::vector<uint8_t>& f) { put_be16(f, static_cast<uint16_t>(v)); });
    }
    void be32(int64_t at, int32_t v) {
        place(at, [v](std::vector<uint8_t>& f) { put_be32(f, static_cast<uint32_t>(v)); });
    }
    void text(int64_t at, std::string_view v, size_t width) {
        place(at, [v, width](std::vector<uint8_t>& f) { put_text_field(f, v, width); });
    }
    void date(int64_t at, AbifDate v) {
        place(at, [v](std::vector<uint8_t>& f) { put_date(f, v); });
    }
    void time(int64_t at, AbifTime v) {
        place(at, [v](std::vector<uint8_t>& f) { put_time(f, v); });
    }

    std::vector<uint8_t> bytes;
};

// Shared by data_offsets, entry_record and build, which must agree on which entries own a data
// block or the offsets would drift from the bytes. It looks at the real data, not at `size_field`:
// one 16-bit value (2 bytes) stays in the entry, three (6 bytes) get a block, and empty data
// counts as held in the entry.
bool data_in_entry(const Entry& entry) {
    return entry.storage == Storage::automatic && entry.data.size() <= 4;
}

// The 28 bytes of an entry whose data lies at `data_offset` (ignored for data held in the entry).
std::vector<uint8_t> entry_record(const Entry& entry, uint64_t data_offset) {
    std::vector<uint8_t> out;
    put_text_field(out, entry.name, 4);
    put_be32(out, static_cast<uint32_t>(entry.number));
    put_be16(out, entry.element_type);
    put_be16(out, entry.element_size);
    // An override wins over the real value, and nothing compares the count with the data, so an
    // entry can contradict itself on purpose. The cast wraps, so an override of -1 is written as
    // FF FF FF FF.
    put_be32(out, static_cast<uint32_t>(entry.count_field.value_or(entry.element_count)));
    put_be32(out, static_cast<uint32_t>(entry.size_field.value_or(entry.data.size())));
    // Tested first, so an override also replaces data that would be held in the entry. A data
    // block, if the entry has one, is still written at its usual place.
    if (entry.offset_field) {
        put_be32(out, static_cast<uint32_t>(*entry.offset_field));
    } else if (data_in_entry(entry)) {
        // Small data sits at the left of the field with zeros behind it: the 16-bit value 4 gives
        // 00 04 00 00, not 00 00 00 04.
        put_text_field(
            out,
            std::string_view(reinterpret_cast<const char*>(entry.data.data()), entry.data.size()),
            4);
    } else {
        put_be32(out, static_cast<uint32_t>(data_offset));
    }
    put_be32(out, entry.handle);
    return out;
}

void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Must count just the records that the first pass of build writes, because the header announces
// this number as the length of the directory.
uint32_t count_in_directory(const Image& image) {
    uint32_t count = 0;
    for (const Entry& entry : image.entries) {
        count += entry.placement == Placement::directory ? 1 : 0;
    }
    return count;
}

// "ABIF", version 101 and the tdir entry, padded with 0xFF to 128 bytes as the instruments do.
std::vector<uint8_t> header(uint32_t directory_count, uint64_t directory_offset) {
    std::vector<uint8_t> out = {'A', 'B', 'I', 'F'};
    put_be16(out, 101);
    // The entry carries no data of its own, so without the two overrides below entry_record would
    // write a size of 0 and four zero bytes as the offset. With 3 directory entries the size
    // becomes 3 * 28 = 84.
    Entry tdir = raw_entry("tdir", 1, kDirectoryType, static_cast<uint16_t>(kEntrySize),
                           directory_count, {});
    tdir.size_field = static_cast<int64_t>(directory_count * kEntrySize);
    tdir.offset_field = static_cast<int64_t>(directory_offset);
    append(out, entry_record(tdir, 0));
    // The magic, version and entry take 4 + 2 + 28 = 34 bytes, so 94 bytes of 0xFF follow.
    out.resize(kHeaderSize, 0xFF);
    return out;
}

// Offsets of the data blocks, one per entry (0 for data held in the entry), laid out from 128 on.
std::vector<uint64_t> data_offsets(const Image& image, uint64_t& end) {
    // Stays parallel to `image.entries`, so build can use one index for both. Entries of every
    // placement get their block here, including those left out of the directory count.
    std::vector<uint64_t> offsets;
    end = kHeaderSize;
    for (const Entry& entry : image.entries) {
        // For data of 2, 6 and 10 bytes the offsets are 0, 128 and 134, and `end` finishes at 144,
        // which is where build starts the directory.
        offsets.push_back(data_in_entry(entry) ? 0 : end);
        end += data_in_entry(entry) ? 0 : entry.data.size();
    }
    return offsets;
}

// Patches run in list order, so where two overlap the later one wins.
void apply_patches(std::vector<uint8_t>& out, const std::vector<Patch>& patches) {
    for (const Patch& patch : patches) {
        // A patch past the end fills the gap with zeros: 4 bytes at offset 210 of a 200-byte image
        // give 214 bytes, with 200 to 209 zero. A patch without bytes still extends the image up
        // to its offset.
        if (out.size() < patch.offset + patch.bytes.size()) {
            out.resize(patch.offset + patch.bytes.size(), 0);
        }
        std::copy(patch.bytes.begin(), patch.bytes.end(), out.begin() + patch.offset);
    }
}

}  // namespace

void put_be16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// The high half goes first, so 0x00012345 comes out as 00 01 23 45.
void put_be32(std::vector<uint8_t>& out, uint32_t value) {
    put_be16(out, static_cast<uint16_t>(value >> 16));
    put_be16(out, static_cast<uint16_t>(value));
}

// Uses the same encoding as the first 8 bytes of entry_record, so the key matches the bytes of a
// built entry. Name and number always make 4 + 4 bytes, which is exactly what the array holds.
std::array<uint8_t, 8> key_bytes(std::string_view name, int32_t number) {
    std::vector<uint8_t> out;
    put_text_field(out, name, 4);
    put_be32(out, static_cast<uint32_t>(number));
    std::array<uint8_t, 8> key{};
    std::copy(out.begin(), out.end(), key.begin());
    return key;
}

std::vector<uint8_t> encode_peak(const PeakRecord& peak) {
    namespace r = capsift::peak_record;
    RecordBytes out(kPeakRecordSize);
    out.be32(r::position, peak.position);
    out.be16(r::height, peak.height);
    out.be32(r::beginPos, peak.beginPos);
    out.be32(r::endPos, peak.endPos);
    out.be16(r::beginHI, peak.beginHI);
    out.be16(r::endHI, peak.endHI);
    out.be32(r::area, peak.area);
    out.be32(r::volume, peak.volume);
    // Keeps the bit pattern of the float instead of converting its value: 1.0f is written as 3F 80
    // 00 00, not as the integer 1.
    out.be32(r::fragSize, std::bit_cast<int32_t>(peak.fragSize));
    out.be16(r::isEdited, peak.isEdited);
    out.text(r::label, peak.label, r::LABEL_BYTES);
    return out.bytes;
}

std::vector<uint8_t> encode_stat(const StatRecord& stat) {
    namespace r = capsift::stat_record;
    RecordBytes out(kStatRecordSize);
    out.be16(r::hasAnalData, stat.hasAnalData);
    out.be16(r::wasSizeCalled, stat.wasSizeCalled);
    out.date(r::analDate, stat.analDate);
    out.time(r::analTime, stat.analTime);
    out.be16(r::fullRange, stat.fullRange);
    out.be32(r::analStartPt, stat.analStartPt);
    out.be32(r::analStopPt, stat.analStopPt);
    out.be16(r::baselined, stat.baselined);
    out.be16(r::multicomped, stat.multicomped);
    out.be16(r::normalized, stat.normalized);
    out.be16(r::smmothValue, stat.smmothValue);
    out.be16(r::minPeakWith, stat.minPeakWith);
    out.be16(r::allSizes, stat.allSizes);
    out.be16(r::startSize, stat.startSize);
    out.be16(r::stopSize, stat.stopSize);
    out.text(r::paramName, stat.paramName, r::NAME_BYTES);
    out.text(r::stdName, stat.stdName, r::NAME_BYTES);
    // The reserved bytes are copied unchanged; `assign` fills the empty scratch vector that
    // `place` passes in.
    out.place(r::reserved, [&stat](std::vector<uint8_t>& f) {
        f.assign(stat.reserved.begin(), stat.reserved.end());
    });
    out.be16(r::dyeStdNum, stat.dyeStdNum);
    for (size_t i = 0; i < stat.pkThresholds.size(); ++i) {
        // Each threshold takes two bytes, so index 3 lands 6 bytes after the start of the field.
        out.be16(r::pkThresholds + 2 * static_cast<int64_t>(i), stat.pkThresholds[i]);
    }
    out.text(r::sizeMethod, stat.sizeMethod, r::METHOD_BYTES);
    out.text(r::pkCorrMethod, stat.pkCorrMethod, r::METHOD_BYTES);
    out.be32(r::corrLimit, stat.corrLimit);
    out.be16(r::numDyeStdPks, stat.numDyeStdPks);
    out.be16(r::numDetStdPks, stat.numDetStdPks);
    out.be16(r::numMatchedPks, stat.numMatchedPks);
    return out.bytes;
}

// The other entry makers end up here. Storage, placement, overrides and handle keep their
// defaults, and the count is not checked against the data, so callers can ask for a mismatch.
Entry raw_entry(std::string_view name, int32_t number, uint16_t type, uint16_t element_size,
                uint32_t element_count, std::vector<uint8_t> data) {
    Entry entry;
    entry.name = std::string(name);
    entry.number = number;
    entry.element_type = type;
    entry.element_size = element_size;
    entry.element_count = element_count;
    entry.data = std::move(data);
    return entry;
}

Entry short_array(std::string_view name, int32_t number, const std::vector<int16_t>& values) {
    std::vector<uint8_t> data;
    data.reserve(values.size() * 2);
    for (int16_t value : values) {
        put_be16(data, static_cast<uint16_t>(value));
    }
    // The count is in values and not bytes: three values give a count of 3 over 6 bytes of data.
    return raw_entry(name, number, kShortType, 2, static_cast<uint32_t>(values.size()),
                     std::move(data));
}

Entry short_value(std::string_view name, int32_t number, int16_t value) {
    return short_array(name, number, {value});
}

Entry long_value(std::string_view name, int32_t number, int32_t value) {
    std::vector<uint8_t> data;
    put_be32(data, static_cast<uint32_t>(value));
    return raw_entry(name, number, kLongType, 4, 1, std::move(data));
}

Entry byte_array(std::string_view name, int32_t number, std::vector<uint8_t> bytes) {
    // Read before the move below, since the order in which call arguments are evaluated would
    // otherwise decide whether `bytes` still has its size.
    const auto count = static_cast<uint32_t>(bytes.size());
    return raw_entry(name, number, kByteType, 1, count, std::move(bytes));
}

Entry char_array(std::string_view name, int32_t number, std::string_view text) {
    return raw_entry(name, number, kCharType, 1, static_cast<uint32_t>(text.size()),
                     std::vector<uint8_t>(text.begin(), text.end()));
}

Entry c_string(std::string_view name, int32_t number, std::string_view text) {
    std::vector<uint8_t> data(text.begin(), text.end());
    // The added zero can push a text out of the entry: "abc" makes 4 bytes and stays inside,
    // "abcd" makes 5 and gets a data block.
    data.push_back(0);
    const auto count = static_cast<uint32_t>(data.size());
    return raw_entry(name, number, kCStringType, 1, count, std::move(data));
}

Entry p_string(std::string_view name, int32_t number, std::string_view text) {
    // The braces make a vector of one byte, not a vector of that many bytes. A text of 300
    // characters gets the length byte 44, yet all 300 characters follow and the count is 301.
    std::vector<uint8_t> data = {static_cast<uint8_t>(text.size())};
    data.insert(data.end(), text.begin(), text.end());
    const auto count = static_cast<uint32_t>(data.size());
    return raw_entry(name, number, kPStringType, 1, count, std::move(data));
}

Entry date_value(std::string_view name, int32_t number, AbifDate date) {
    std::vector<uint8_t> data;
    put_date(data, date);
    return raw_entry(name, number, kDateType, 4, 1, std::move(data));
}

Entry time_value(std::string_view name, int32_t number, AbifTime time) {
    std::vector<uint8_t> data;
    put_time(data, time);
    return raw_entry(name, number, kTimeType, 4, 1, std::move(data));
}

// An empty list gives a count of 0 and no data, so the entry gets no block and its offset field is
// four zero bytes.
Entry peak_table(std::string_view name, int32_t number, const std::vector<PeakRecord>& peaks) {
    std::vector<uint8_t> data;
    data.reserve(peaks.size() * kPeakRecordSize);
    for (const PeakRecord& peak : peaks) {
        append(data, encode_peak(peak));
    }
    return raw_entry(name, number, kUserType, kPeakRecordSize, static_cast<uint32_t>(peaks.size()),
                     std::move(data));
}

Entry stat_entry(std::string_view name, int32_t number, const StatRecord& stat) {
    return raw_entry(name, number, kUserType, kStatRecordSize, 1, encode_stat(stat));
}

Entry scan_rates(std::string_view name, int32_t number, const std::vector<ScanRateRecord>& rates) {
    namespace r = capsift::scan_rate_record;
    std::vector<uint8_t> data;
    for (const ScanRateRecord& rate : rates) {
        // A new record for each rate starts from zeros, so nothing carries over from the one
        // before.
        RecordBytes out(kScanRateRecordSize);
        out.time(r::scantime, rate.scantime);
        out.be32(r::scanperiod, rate.scanperiod);
        out.be32(r::scanline, rate.scanline);
        data.insert(data.end(), out.bytes.begin(), out.bytes.end());
    }
    return raw_entry(name, number, kUserType, kScanRateRecordSize,
                     static_cast<uint32_t>(rates.size()), std::move(data));
}

Entry off_scale(std::string_view name, int32_t number, const std::vector<OffScaleRegion>& regions) {
    namespace r = capsift::off_scale_record;
    std::vector<uint8_t> data;
    for (const OffScaleRegion& region : regions) {
        RecordBytes out(kOffScaleRegionSize);
        out.be32(r::start, region.start);
        out.be32(r::stop, region.stop);
        data.insert(data.end(), out.bytes.begin(), out.bytes.end());
    }
    return raw_entry(name, number, kUserType, kOffScaleRegionSize,
                     static_cast<uint32_t>(regions.size()), std::move(data));
}

Entry ccdf_pair(std::string_view name, int32_t number, int16_t first, int16_t second) {
    Entry entry = short_array(name, number, {first, second});
    // Two 16-bit values are 4 bytes and would otherwise be held in the entry. The setting is only
    // read when the image is built, so changing it here is early enough.
    entry.storage = Storage::at_offset;
    return entry;
}

// Compares the whole stored name, not just the 4 bytes that get written, so "DATA" does not find
// an entry named "DATAX". The pointer refers into `image.entries` and is invalid once that vector
// reallocates.
Entry* find_entry(Image& image, std::string_view name, int32_t number) {
    for (Entry& entry : image.entries) {
        if (entry.name == name && entry.number == number) {
            return &entry;
        }
    }
    return nullptr;
}

std::vector<uint8_t> build(const Image& image) {
    uint64_t data_end = 0;
    // Offsets come first because the header, written before any data, already needs to know where
    // the directory starts.
    const std::vector<uint64_t> offsets = data_offsets(image, data_end);
    std::vector<uint8_t> out = header(count_in_directory(image), data_end);
    // Must append in the same order and with the same test as data_offsets, or the stored offsets
    // would point into the wrong blocks.
    for (const Entry& entry : image.entries) {
        if (!data_in_entry(entry)) {
            append(out, entry.data);
        }
    }
    // Two passes keep the counted records together right at `data_end`; the others follow behind
    // them. Entries placed at the file start match neither pass.
    for (Placement placement : {Placement::directory, Placement::after_directory}) {
        for (size_t i = 0; i < image.entries.size(); ++i) {
            if (image.entries[i].placement == placement) {
                append(out, entry_record(image.entries[i], offsets[i]));
            }
        }
    }
    append(out, image.trailer);
    for (size_t i = 0; i < image.entries.size(); ++i) {
        // The record covers the magic, the version and the first 22 bytes of the tdir entry; bytes
        // 28 to 33, the low half of the directory offset and the handle, remain. With several such
        // entries the last one stays.
        if (image.entries[i].placement == Placement::file_start) {
            const std::vector<uint8_t> record = entry_record(image.entries[i], offsets[i]);
            std::copy(record.begin(), record.end(), out.begin());
        }
    }
    // Comes after the records at the file start, so a patch can change those too.
    apply_patches(out, image.patches);
    // A cut only shortens: 0 gives an empty file, and a value at or beyond the end changes
    // nothing.
    if (image.cut_at && *image.cut_at < out.size()) {
        out.resize(*image.cut_at);
    }
    return out;
}

int write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 1;
    }
    // fwrite must not be handed the null data of an empty text.
    const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Closing flushes the buffer, so a full disk may show up only here. It runs after a short
    // write as well, to release the file.
    const int closed = std::fclose(file);
    return written == bytes.size() && closed == 0 ? 0 : 1;
}

}  // namespace support
