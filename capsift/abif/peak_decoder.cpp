// SPDX-License-Identifier: MIT
// Decoding of the peak records of the PEAK entries. The number of records comes from
// the data size alone (whole 96-byte records); the element count is only checked.
// Bytes of a record that lie past the loaded bytes read as zero.
#include "abif/peak_decoder.h"

#include "abif/search_keys.h"
#include "abif/tag_lookup.h"
#include "record/limits.h"

namespace capsift {

namespace {

template <std::endian order>
void decode_peak(int64_t at, int32_t count, ABIPeakUnit& peak) {
    namespace r = peak_record;
    peak.position = host_i32<order>(at + r::position, count);
    peak.height = host_i16<order>(at + r::height, count);
    peak.beginPos = host_i32<order>(at + r::beginPos, count);
    peak.endPos = host_i32<order>(at + r::endPos, count);
    peak.beginHI = host_i16<order>(at + r::beginHI, count);
    peak.endHI = host_i16<order>(at + r::endHI, count);
    peak.area = host_i32<order>(at + r::area, count);
    peak.volume = host_i32<order>(at + r::volume, count);
    peak.fragSize = host_f32<order>(at + r::fragSize, count);
    peak.isEdited = host_i16<order>(at + r::isEdited, count);
    for (int32_t i = 0; i < r::LABEL_BYTES; ++i) {
        peak.label[i] = filter_label_byte(input_byte(at + r::label + i, count));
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

}  // namespace capsift
