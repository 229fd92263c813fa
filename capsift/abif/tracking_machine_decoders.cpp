// SPDX-License-Identifier: MIT
// Decoding of the run metadata. Dates, times and the machine's numbers lie in the
// entry's data field and are taken without any extent test; the texts follow the
// shared text rules; the scan-rate and off-scale records are as many as the entry's
// data holds whole, with bytes past the file reading as zero.
#include "abif/tracking_machine_decoders.h"

#include "abif/search_keys.h"
#include "abif/tag_lookup.h"
#include "abif/text_entries.h"
#include "abif/validation_rules.h"
#include "record/limits.h"

namespace capsift {

namespace {

// Counts characters only: the data-size limit passed for an event is one more, 65, which leaves
// room for a leading length byte, and the destination needs 65 bytes to hold the closing zero as
// well.
inline constexpr int32_t EVENT_TEXT_CHARS = 64;

// The records that an entry's data holds whole, at most `capacity`. The element count
// cannot tell: instruments write one scan-rate record as twelve 1-byte elements or as
// one 12-byte element, and all off-scale regions of a dye as one element.
int32_t whole_records(int32_t data_size, int32_t record_size, int32_t capacity) {
    // Integer division drops a trailing partial record: 30 bytes of 12-byte records give 2, and
    // the last 6 bytes are ignored.
    int32_t records = data_size / record_size;
    // The capacity wins over what the file claims, since callers use the result directly as the
    // bound of their writing loops.
    return records < capacity ? records : capacity;
}

// The destinations are left as they were when the entry is missing.
template <std::endian order>
void search_Tracking_tag_read_date(int32_t count, int16_t key_index, int16_t tag_index,
                                   AbiDate& date) {
    // The search writes the position of the entry here, and it is meaningful only when the search
    // returns 0.
    int64_t entry = 0;
    if (search_entry(count, trackingpattern[key_index], tag_index, entry) != 0) {
        return;
    }
    // The date is packed into the entry's own data field, so it is read at a fixed distance from
    // the entry and no data offset is followed.
    date = host_date<order>(entry + ENTRY_DATA_FIELD, count);
}

// Unlike the date reader this is no template: input_time takes no byte order, so one version
// serves both variants.
void search_Tracking_tag_read_time(int32_t count, int16_t key_index, int16_t tag_index,
                                   AbiTime& time) {
    int64_t entry = 0;
    if (search_entry(count, trackingpattern[key_index], tag_index, entry) != 0) {
        return;
    }
    time = input_time(entry + ENTRY_DATA_FIELD, count);
}

// The event text is always taken from the data offset.
template <std::endian order>
void search_Tracking_tag_read_pstring(int32_t count, int16_t key_index, int16_t tag_index,
                                      char* event) {
    int64_t entry = 0;
    EntryFields f;
    // The order of the two tests matters: the positions are taken from the entry that the search
    // has just found. If either test fails, the event text stays as the caller had it.
    if (search_entry(count, trackingpattern[key_index], tag_index, entry) != 0 ||
        get_positions<order>(f, entry, count, EVENT_TEXT_CHARS + 1, tag_index) != 0) {
        return;
    }
    // The copy is bounded twice, by the end of the data and by the character limit, whichever
    // comes first.
    copy_entry_text(f.data_offset, f.data_end, f.data_size, count, EVENT_TEXT_CHARS,
                    TextBytes::as_stored, event);
}

// The key index picks both the search key and the tag index, counted from TAG_MACHSPEC_FIRST, so
// the keys and the tag indices must stay in the same order. A missing entry leaves the value
// untouched.
template <std::endian order>
void search_MachSpec_tag_read_long(int32_t count, int16_t key_index, int32_t& value) {
    int64_t entry = 0;
    if (search_entry(count, matchspecpattern[key_index], TAG_MACHSPEC_FIRST + key_index, entry) ==
        0) {
        value = entry_field<order>(entry, ENTRY_DATA_FIELD, count);
    }
}

// Reads two bytes from the start of the data field, where the long reader takes a whole field.
template <std::endian order>
void search_MachSpec_tag_read_short(int32_t count, int16_t key_index, int16_t& value) {
    int64_t entry = 0;
    if (search_entry(count, matchspecpattern[key_index], TAG_MACHSPEC_FIRST + key_index, entry) ==
        0) {
        value = host_i16<order>(entry + ENTRY_DATA_FIELD, count);
    }
}

// The width is deduced from the array passed in, so the limit follows the size of the field's
// declaration; a plain char pointer would not compile here.
template <std::endian order, int32_t width>
void search_MachSpec_tag_read_string_by_either_pointer_or_value(int32_t count, int16_t key_index,
                                                                char (&text)[width]) {
    int64_t entry = 0;
    int16_t tag_index = static_cast<int16_t>(TAG_MACHSPEC_FIRST + key_index);
    if (search_entry(count, matchspecpattern[key_index], tag_index, entry) == 0) {
        read_text_by_pointer_or_value<order>(count, entry, tag_index, width, TextBytes::normalised,
                                             text);
    }
}

}  // namespace

template <std::endian order>
void get_ABI_Tracking(int32_t count, Tracking& tracking) {
    // Declared outside the loop so that a date carries over to later slots. With only the first
    // and third dates present, slots 0 and 1 get the first and slots 2 and 3 the third. Before any
    // date is found the slots get zeros, and year 0 is then reported by the date rule.
    AbiDate date{};
    for (int16_t k = 0; k < TRACKING_EVENTS; ++k) {
        search_Tracking_tag_read_date<order>(count, TRACKING_DATE_KEYS + k, TAG_RUND, date);
        tracking.events[k].date = date;
    }
    // Carries over in the same way as the date, but separately, so one slot can combine its own
    // date with an earlier slot's time.
    AbiTime time{};
    for (int16_t k = 0; k < TRACKING_EVENTS; ++k) {
        search_Tracking_tag_read_time(count, TRACKING_TIME_KEYS + k, TAG_RUNT, time);
        tracking.events[k].time = time;
    }
    // Texts do not carry over: a missing or refused one leaves what its slot already held.
    for (int16_t k = 0; k < TRACKING_EVENTS; ++k) {
        search_Tracking_tag_read_pstring<order>(count, TRACKING_EVENT_KEYS + k, TAG_EVNT,
                                                tracking.events[k].event);
    }
    // Has to come last, because the ordering rules compare dates and times across slots. The
    // findings go to the log and are not returned to the caller.
    validate_Tracking_tag(tracking);
}

// Each field is looked up on its own, so an absent entry affects no other field. Nothing tells the
// caller which ones were found; a field not found keeps its earlier value.
template <std::endian order>
void get_ABI_MachSpec(int32_t count, MatchSpec& m) {
    search_MachSpec_tag_read_long<order>(count, MACHSPEC_InSc, m.InSc);
    search_MachSpec_tag_read_long<order>(count, MACHSPEC_InVt, m.InVt);
    search_MachSpec_tag_read_long<order>(count, MACHSPEC_Tmpr, m.Tmpr);
    search_MachSpec_tag_read_string_by_either_pointer_or_value<order>(count, MACHSPEC_MODL, m.MODL);
    search_MachSpec_tag_read_string_by_either_pointer_or_value<order>(count, MACHSPEC_TUBE, m.TUBE);
    search_MachSpec_tag_read_short<order>(count, MACHSPEC_LANE, m.LANE);
    search_MachSpec_tag_read_short<order>(count, MACHSPEC_LNTD, m.LNTD);
    search_MachSpec_tag_read_short<order>(count, MACHSPEC_NAVG, m.NAVG);
    search_MachSpec_tag_read_short<order>(count, MACHSPEC_OFFS, m.OFFS);
    search_MachSpec_tag_read_short<order>(count, MACHSPEC_TRKI, m.TRKI);
    search_MachSpec_tag_read_short<order>(count, MACHSPEC_NLNE, m.NLNE);
    search_MachSpec_tag_read_string_by_either_pointer_or_value<order>(count, MACHSPEC_MCHN, m.MCHN);
    search_MachSpec_tag_read_string_by_either_pointer_or_value<order>(count, MACHSPEC_DySN, m.DySN);
    search_MachSpec_tag_read_string_by_either_pointer_or_value<order>(count, MACHSPEC_CMNT, m.CMNT);
    search_MachSpec_tag_read_string_by_either_pointer_or_value<order>(count, MACHSPEC_StdA, m.StdA);
}

template <std::endian order>
void get_ABI_ScanRate_data(int32_t count, ClosedVector<ScanRate>& scanrate) {
    int64_t entry = 0;
    EntryFields f;
    // On a missing or refused entry both the size and the records keep their earlier contents.
    if (search_entry(count, scanratedatapattern, TAG_RATE, entry) != 0 ||
        get_simple_positions<order>(f, entry, count, MAX_SCAN_RATE_DATA_LENGTH, TAG_RATE) != 0) {
        return;
    }
    namespace r = scan_rate_record;
    // Based on the data size, so twelve 1-byte elements and one 12-byte element both give one
    // record.
    int32_t records = whole_records(f.data_size, r::SIZE, scanrate.maxsize);
    scanrate.size = records;
    for (int32_t k = 0; k < records; ++k) {
        // Widened before the multiplication, so that the product and the sum are computed in 64
        // bits.
        int64_t at = f.data_offset + static_cast<int64_t>(r::SIZE) * k;
        ScanRate& rate = scanrate.data[k];
        rate.scantime = input_time(at + r::scantime, count);
        rate.scanperiod = host_i32<order>(at + r::scanperiod, count);
        rate.scanline = host_i32<order>(at + r::scanline, count);
    }
}

template <std::endian order>
void get_ABI_OffScale_data(int32_t count, int32_t colorn, ClosedMatrix<OffsScale>& offscale) {
    // Stores the dye count as given; the rows actually visited are bounded by `dyes`, which also
    // takes the matrix's row capacity into account.
    offscale.rowsize = colorn;
    int32_t dyes = dyes_within(colorn, offscale.maxrowsize);
    for_each_found_entry(count, offscaledatapattern, dyes, TAG_OFFS, [&](int32_t d, int64_t entry) {
        EntryFields f;
        // Leaves only this call of the lambda: a refused dye is passed over, and `colsize` keeps
        // the value from an earlier dye.
        if (get_simple_positions<order>(f, entry, count, OFFS_DATA_LENGTH, TAG_OFFS) != 0) {
            return;
        }
        namespace r = off_scale_record;
        // A dye's regions lie back to back: 20 bytes of data hold two 8-byte regions and 4 bytes
        // that are not used.
        int32_t regions = whole_records(f.data_size, r::SIZE, offscale.maxcolsize);
        // Overwritten by every dye that is read: dyes with 3 and then 1 regions leave 1 here. The
        // count of each single row is passed to note_written below.
        offscale.colsize = regions;
        for (int32_t k = 0; k < regions; ++k) {
            int64_t at = f.data_offset + static_cast<int64_t>(r::SIZE) * k;
            offscale.data[d][k].start = host_i32<order>(at + r::start, count);
            offscale.data[d][k].stop = host_i32<order>(at + r::stop, count);
        }
        note_written(offscale, d, regions);
    });
}

// The template bodies are visible only in this source file, so other files can link only to the
// byte orders instantiated here. A new decoder needs its own pair of lines.
template void get_ABI_Tracking<std::endian::big>(int32_t, Tracking&);
template void get_ABI_Tracking<std::endian::little>(int32_t, Tracking&);
template void get_ABI_MachSpec<std::endian::big>(int32_t, MatchSpec&);
template void get_ABI_MachSpec<std::endian::little>(int32_t, MatchSpec&);
template void get_ABI_ScanRate_data<std::endian::big>(int32_t, ClosedVector<ScanRate>&);
template void get_ABI_ScanRate_data<std::endian::little>(int32_t, ClosedVector<ScanRate>&);
template void get_ABI_OffScale_data<std::endian::big>(int32_t, int32_t, ClosedMatrix<OffsScale>&);
template void get_ABI_OffScale_data<std::endian::little>(int32_t, int32_t,
                                                         ClosedMatrix<OffsScale>&);

}  // namespace capsift
