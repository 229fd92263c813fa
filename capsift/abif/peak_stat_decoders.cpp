// SPDX-License-Identifier: MIT
// Decoding of the PEAK and STAT records. The number of peak records comes from the
// data size alone (whole 96-byte records); the element count is only checked. The
// STAT entry's data offset is taken as it stands and nothing of the entry is
// checked: the record is always its 230 bytes. Bytes of a record that lie past the
// loaded bytes read as zero.
#include "abif/peak_stat_decoders.h"

#include "abif/search_keys.h"
#include "abif/tag_lookup.h"
#include "record/limits.h"

namespace capsift {

namespace {

// The fields of a record copied out of the input buffer, as the variant of `order`
// reads them.
template <std::endian order>
int16_t i16_at(const uint8_t* bytes) {
    return static_cast<int16_t>(as_host_order<order>(be16_at(bytes)));
}

template <std::endian order>
int32_t i32_at(const uint8_t* bytes) {
    return static_cast<int32_t>(as_host_order<order>(be32_at(bytes)));
}

// The record is copied out first, so that its fields are plain reads of memory: a
// record that is not all loaded reads as zero past the loaded bytes, as the bounded
// reads give it.
template <std::endian order>
void decode_peak(int64_t at, int32_t count, ABIPeakUnit& peak) {
    namespace r = peak_record;
    uint8_t b[r::SIZE];
    copy_input_bytes(at, r::SIZE, count, b);
    peak.position = i32_at<order>(b + r::position);
    peak.height = i16_at<order>(b + r::height);
    peak.beginPos = i32_at<order>(b + r::beginPos);
    peak.endPos = i32_at<order>(b + r::endPos);
    peak.beginHI = i16_at<order>(b + r::beginHI);
    peak.endHI = i16_at<order>(b + r::endHI);
    peak.area = i32_at<order>(b + r::area);
    peak.volume = i32_at<order>(b + r::volume);
    peak.fragSize = std::bit_cast<float>(as_host_order<order>(be32_at(b + r::fragSize)));
    peak.isEdited = i16_at<order>(b + r::isEdited);
    for (int32_t i = 0; i < r::LABEL_BYTES; ++i) {
        peak.label[i] = filter_label_byte(b[r::label + i]);
    }
    peak.label[r::LABEL_BYTES] = 0;
}

}  // namespace

template <std::endian order>
void get_ABI_peaks(int32_t count, int32_t colorn, ABI_peaks_2D_global_structure& peaks) {
    peaks.colorn = colorn;
    int32_t dyes = dyes_within(colorn, peaks.maxcolorn);
    for_each_found_entry(count, datapeakpattern, dyes, TAG_PEAK, [&](int32_t d, int64_t entry) {
        EntryFields f;
        if (get_peak_positions<order>(f, entry, count, PEAK_DATA_LENGTH, TAG_PEAK) != 0) {
            return;
        }
        int32_t records = f.record_count < peaks.maxsize ? f.record_count : peaks.maxsize;
        peaks.sizes[d] = records;
        for (int32_t k = 0; k < records; ++k) {
            int64_t at = f.data_offset + static_cast<int64_t>(peak_record::SIZE) * k;
            decode_peak<order>(at, count, peaks.data[d][k]);
        }
    });
}

template void get_ABI_peaks<std::endian::big>(int32_t, int32_t, ABI_peaks_2D_global_structure&);
template void get_ABI_peaks<std::endian::little>(int32_t, int32_t, ABI_peaks_2D_global_structure&);

namespace {

inline constexpr int32_t NAME_FIELD_CHARS = stat_record::NAME_BYTES - 1;

// Copies up to 64 characters of a name field, up to its first zero, and ends the text;
// the last byte of the 65-byte destination is always zero.
void copy_name_field(int64_t at, int32_t count, char* text) {
    int32_t n = 0;
    for (; n < NAME_FIELD_CHARS; ++n) {
        uint8_t byte = input_byte(at + n, count);
        if (byte == 0) {
            break;
        }
        text[n] = static_cast<char>(byte);
    }
    text[n] = 0;
    text[NAME_FIELD_CHARS] = 0;
}

// The four bytes as they are, then a terminator.
void copy_method_field(int64_t at, int32_t count, char* text) {
    for (int32_t i = 0; i < stat_record::METHOD_BYTES; ++i) {
        text[i] = static_cast<char>(input_byte(at + i, count));
    }
    text[stat_record::METHOD_BYTES] = 0;
}

template <std::endian order>
void decode_stat(int64_t at, int32_t count, StatData& s) {
    namespace r = stat_record;
    s.hasAnalData = host_i16<order>(at + r::hasAnalData, count);
    s.wasSizeCalled = host_i16<order>(at + r::wasSizeCalled, count);
    s.analDate = host_date<order>(at + r::analDate, count);
    s.analTime = input_time(at + r::analTime, count);
    s.fullRange = host_i16<order>(at + r::fullRange, count);
    s.analStartPt = host_i32<order>(at + r::analStartPt, count);
    s.analStopPt = host_i32<order>(at + r::analStopPt, count);
    s.baselined = host_i16<order>(at + r::baselined, count);
    s.multicomped = host_i16<order>(at + r::multicomped, count);
    s.normalized = host_i16<order>(at + r::normalized, count);
    s.smmothValue = host_i16<order>(at + r::smmothValue, count);
    s.minPeakWith = host_i16<order>(at + r::minPeakWith, count);
    s.allSizes = host_i16<order>(at + r::allSizes, count);
    s.startSize = host_i16<order>(at + r::startSize, count);
    s.stopSize = host_i16<order>(at + r::stopSize, count);
    copy_name_field(at + r::paramName, count, s.paramName);
    copy_name_field(at + r::stdName, count, s.stdName);
    s.dyeStdNum = host_i16<order>(at + r::dyeStdNum, count);
    for (int32_t i = 0; i < PK_THRESHOLDS; ++i) {
        s.pkThresholds[i] = host_i16<order>(at + r::pkThresholds + 2 * i, count);
    }
    copy_method_field(at + r::sizeMethod, count, s.sizeMethod);
    copy_method_field(at + r::pkCorrMethod, count, s.pkCorrMethod);
    s.corrLimit = host_i32<order>(at + r::corrLimit, count);
    s.numDyeStdPks = host_i16<order>(at + r::numDyeStdPks, count);
    s.numDetStdPks = host_i16<order>(at + r::numDetStdPks, count);
    s.numMatchedPks = host_i16<order>(at + r::numMatchedPks, count);
}

}  // namespace

template <std::endian order>
void get_ABI_stat(int32_t count, int32_t colorn, ClosedVector<StatData>& stat) {
    stat.size = colorn;
    for_each_found_entry(count, datastatpattern, dyes_within(colorn, stat.maxsize), TAG_STAT,
                         [&](int32_t d, int64_t entry) {
                             decode_stat<order>(entry_field<order>(entry, ENTRY_DATA_FIELD, count),
                                                count, stat.data[d]);
                         });
}

template void get_ABI_stat<std::endian::big>(int32_t, int32_t, ClosedVector<StatData>&);
template void get_ABI_stat<std::endian::little>(int32_t, int32_t, ClosedVector<StatData>&);

}  // namespace capsift
