// SPDX-License-Identifier: MIT
// Decoding of the 230-byte STAT records. The entry's data offset is taken as it
// stands and nothing of the entry is checked: the record is always these 230 bytes,
// and those that lie outside the loaded bytes read as zero.
#include "abif/stat_decoder.h"

#include "abif/search_keys.h"
#include "abif/tag_lookup.h"

namespace capsift {

namespace {

inline constexpr int32_t NAME_FIELD_CHARS = 64;  // of a 65-byte name field
inline constexpr int32_t METHOD_FIELD_BYTES = 4;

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
    for (int32_t i = 0; i < METHOD_FIELD_BYTES; ++i) {
        text[i] = static_cast<char>(input_byte(at + i, count));
    }
    text[METHOD_FIELD_BYTES] = 0;
}

template <std::endian order>
void decode_stat(int64_t at, int32_t count, StatData& s) {
    s.hasAnalData = host_i16<order>(at + 0, count);
    s.wasSizeCalled = host_i16<order>(at + 2, count);
    s.analDate.year = host_i16<order>(at + 4, count);
    s.analDate.month = input_byte(at + 6, count);
    s.analDate.day = input_byte(at + 7, count);
    s.analTime.hour = input_byte(at + 8, count);
    s.analTime.minute = input_byte(at + 9, count);
    s.analTime.second = input_byte(at + 10, count);
    s.analTime.hsecond = input_byte(at + 11, count);
    s.fullRange = host_i16<order>(at + 12, count);
    s.analStartPt = host_i32<order>(at + 14, count);
    s.analStopPt = host_i32<order>(at + 18, count);
    s.baselined = host_i16<order>(at + 22, count);
    s.multicomped = host_i16<order>(at + 24, count);
    s.normalized = host_i16<order>(at + 26, count);
    s.smmothValue = host_i16<order>(at + 28, count);
    s.minPeakWith = host_i16<order>(at + 30, count);
    s.allSizes = host_i16<order>(at + 32, count);
    s.startSize = host_i16<order>(at + 34, count);
    s.stopSize = host_i16<order>(at + 36, count);
    copy_name_field(at + 38, count, s.paramName);
    copy_name_field(at + 103, count, s.stdName);
    s.dyeStdNum = host_i16<order>(at + 178, count);
    for (int32_t i = 0; i < PK_THRESHOLDS; ++i) {
        s.pkThresholds[i] = host_i16<order>(at + 180 + 2 * i, count);
    }
    copy_method_field(at + 212, count, s.sizeMethod);
    copy_method_field(at + 216, count, s.pkCorrMethod);
    s.corrLimit = host_i32<order>(at + 220, count);
    s.numDyeStdPks = host_i16<order>(at + 224, count);
    s.numDetStdPks = host_i16<order>(at + 226, count);
    s.numMatchedPks = host_i16<order>(at + 228, count);
}

}  // namespace

template <std::endian order>
void get_ABI_stat(int32_t count, int32_t colorn, StatData* stat, int32_t capacity) {
    int32_t dyes = dyes_within(colorn, capacity);
    for (int32_t d = 0; d < dyes; ++d) {
        int64_t entry = 0;
        if (search_entry(count, datastatpattern[d], TAG_STAT, entry) != 0) {
            continue;
        }
        decode_stat<order>(entry_field<order>(entry, ENTRY_DATA_FIELD, count), count, stat[d]);
    }
}

template void get_ABI_stat<std::endian::big>(int32_t, int32_t, StatData*, int32_t);
template void get_ABI_stat<std::endian::little>(int32_t, int32_t, StatData*, int32_t);

}  // namespace capsift
