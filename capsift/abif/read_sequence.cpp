// SPDX-License-Identifier: MIT
// The read sequence of one sample: load, dye count, every decoder once in a fixed
// order (each sets the counts of its member). The file's bytes stay in the input buffer
// until the next load, which clears only what it does not cover.
// One implementation for both host byte orders; the two exported names are its
// instantiations. What a decoder finds missing or refuses is reported by the decoder
// and never stops the sequence.
#include "abif/read_sequence.h"

#include <bit>
#include <iterator>

#include "abif/directory_load.h"
#include "abif/dye_decoders.h"
#include "abif/input_buffer.h"
#include "abif/key_index.h"
#include "abif/peak_stat_decoders.h"
#include "abif/quiet_text_decoder.h"
#include "abif/search_keys.h"
#include "abif/tag_lookup.h"
#include "abif/trace_decoders.h"
#include "abif/tracking_machine_decoders.h"
#include "abif/validation_rules.h"
#include "run/message_print.h"
#include "run/messages.h"

namespace capsift {

namespace {

// Stores the Dye# value in `colorn`; 1 when it is missing, unreadable or outside
// 0..maximum.
template <std::endian order>
int16_t get_dyeCnt(int32_t count, const char* key, int32_t value_offset, int32_t& colorn,
                   int32_t maximum) {
    int64_t entry = 0;
    if (get_position_reverse_order(count, key, DYECNT_KEY_LENGTH, entry) != 0) {
        log_message(tagerror::not_found, tags[TAG_DYECNT]);
        return 1;
    }
    if (check_type(entry, count, TAG_DYECNT) != 0) {
        return 1;
    }
    colorn = host_i16<order>(entry + value_offset, count);
    if (colorn < 0 || colorn > maximum) {
        log_message(tagerror::too_many_colors, tags[TAG_DYECNT],
                    name_of(tagconstant::MAX_COLOR_NUMBER), maximum);
        return 1;
    }
    return 0;
}

template <std::endian order>
void read_dye_texts(int32_t count, Fsa& fsa) {
    int32_t dyes = fsa.colorn;
    get_ABI_Dye_data_string<order>(count, dyes, DYE_SDSM, fsa.dye_sdsm);
    get_ABI_Dye_data_string<order>(count, dyes, DYE_DYEN, fsa.dye_dyen);
    validate_DyeN_data(fsa.dye_dyen.data, dyes);
    get_ABI_Dye_data_string<order>(count, dyes, DYE_DYES, fsa.dye_dyes);
    get_ABI_Dye_data_string<order>(count, dyes, DYE_DYEZ, fsa.dye_dyez);
    get_ABI_Dye_data_string<order>(count, dyes, DYE_SMPL, fsa.dye_smpl);
}

template <std::endian order>
void read_dye_numbers(int32_t count, Fsa& fsa) {
    int32_t dyes = fsa.colorn;
    get_ABI_Dye_data_numbers_double_short<order>(count, dyes, DYE_CCDF, fsa.dye_ccdf);
    get_ABI_Dye_data_numbers_long<order>(count, dyes, DYE_AOFF, fsa.dye_aoff);
    get_ABI_Dye_data_numbers_short<order>(count, dyes, DYE_PK, fsa.dye_pk);
    get_ABI_Dye_data_numbers_short<order>(count, dyes, DYE_SDOK, fsa.dye_sdok);
    get_ABI_Dye_data_numbers_short<order>(count, dyes, DYE_SDNM, fsa.dye_sdnm);
}

template <std::endian order>
void read_per_dye_members(int32_t count, Fsa& fsa) {
    int32_t dyes = fsa.colorn;
    // A trace that is missing or refused has been reported by its lookup; the rest of the
    // sample is read all the same, and its files show what was read.
    static_cast<void>(get_raw_data<order>(count, dyes, fsa.raw_data));
    static_cast<void>(get_analysed_data<order>(count, dyes, fsa.analysed_data));
    get_ABI_peaks<order>(count, dyes, fsa.abi_peaks);
    get_ABI_stat<order>(count, dyes, fsa.stat);
    validate_ABI_stat(fsa.stat.data, dyes);
    get_ABI_ScanRate_data<order>(count, fsa.scanrate);
    get_ABI_OffScale_data<order>(count, dyes, fsa.offscale);
    get_ABI_Dye_sdic_data_byte_array<order>(count, dyes, fsa.dye_sdic);
    get_ABI_Dye_sdcs_data_byte_array<order>(count, dyes, fsa.dye_sdcs);
    read_dye_texts<order>(count, fsa);
    read_dye_numbers<order>(count, fsa);
}

template <std::endian order>
void count_dyes(Fsa& fsa) {
    FilenamesInfo& names = fsa.filenames;
    get_dyeCnt<order>(names.inputbytenumber, names.dyecnt, names.dyecntoffset, fsa.colorn,
                      fsa.maxcolorn);
    fsa.file_colorn = fsa.colorn;
    // A larger count has been reported; the record has rows for the first five dyes,
    // and those are decoded rather than thrown away.
    if (fsa.colorn > fsa.maxcolorn) {
        fsa.colorn = fsa.maxcolorn;
    }
}

// The load and the dye count, which every read begins with; the load's code.
template <std::endian order>
int16_t load_and_count_dyes(Fsa& fsa) {
    FilenamesInfo& names = fsa.filenames;
    int16_t loaded = read_ABI_file(names.input_filename, names.abif, names.inputbytenumber);
    if (loaded != 0 && loaded != LOADED_DAMAGED) {
        return loaded;
    }
    count_dyes<order>(fsa);
    return loaded;
}

template <std::endian order>
int16_t read_information_from_ABI_file(Fsa& fsa) {
    int16_t loaded = load_and_count_dyes<order>(fsa);
    if (loaded != 0 && loaded != LOADED_DAMAGED) {
        return loaded;
    }
    int32_t count = fsa.filenames.inputbytenumber;
    read_per_dye_members<order>(count, fsa);
    get_ABI_Tracking<order>(count, fsa.tracking);
    get_ABI_MachSpec<order>(count, fsa.machspec);
    get_ABI_MachOpCond<order>(count, fsa.capillary_data);
    get_quiet_text<order>(count, standardfilepattern, DYE_TEXT_SIZE, fsa.standard_file_name);
    get_quiet_text<order>(count, samplenamepattern, RECORDED_NAME_SIZE, fsa.recorded_name);
    return loaded;
}

template <std::endian order>
void read_names(Fsa& fsa, bool (*file_name_wanted)(const Fsa&)) {
    get_ABI_stat<order>(fsa.filenames.inputbytenumber, fsa.colorn, fsa.stat);
    if (file_name_wanted(fsa)) {
        get_quiet_text<order>(fsa.filenames.inputbytenumber, standardfilepattern, DYE_TEXT_SIZE,
                              fsa.standard_file_name);
    }
}

// The entries that read_names reads the data of: the STAT records and the StdF text.
inline constexpr EntryData name_entries[] = {
    {datastatpattern, static_cast<int32_t>(std::size(datastatpattern)), stat_record::SIZE},
    {&standardfilepattern, 1, DYE_TEXT_SIZE},
};

// From the directory alone where that reads what the whole file would; the record is as
// reset before each sample when it is read again whole.
template <std::endian order>
bool read_names_from_directory(Fsa& fsa, bool (*file_name_wanted)(const Fsa&)) {
    FilenamesInfo& names = fsa.filenames;
    if (!load_directory_part<order>(names.input_filename, names.abif, name_entries,
                                    static_cast<int>(std::size(name_entries)),
                                    names.inputbytenumber)) {
        return false;
    }
    count_dyes<order>(fsa);
    read_names<order>(fsa, file_name_wanted);
    if (!key_floor_reached()) {
        return true;
    }
    inic_filled_Fsa(fsa);
    return false;
}

template <std::endian order>
int16_t read_standard_names(Fsa& fsa, bool (*file_name_wanted)(const Fsa&)) {
    if (read_names_from_directory<order>(fsa, file_name_wanted)) {
        return 0;
    }
    int16_t loaded = load_and_count_dyes<order>(fsa);
    if (loaded != 0 && loaded != LOADED_DAMAGED) {
        return loaded;
    }
    read_names<order>(fsa, file_name_wanted);
    return loaded;
}

}  // namespace

int16_t read_standard_names_BIG_ENDIAN(Fsa& fsa, bool (*file_name_wanted)(const Fsa&)) {
    return read_standard_names<std::endian::big>(fsa, file_name_wanted);
}

int16_t read_standard_names_LITTLE_ENDIAN(Fsa& fsa, bool (*file_name_wanted)(const Fsa&)) {
    return read_standard_names<std::endian::little>(fsa, file_name_wanted);
}

int16_t read_information_from_ABI_file_BIG_ENDIAN(Fsa& fsa) {
    return read_information_from_ABI_file<std::endian::big>(fsa);
}

int16_t read_information_from_ABI_file_LITTLE_ENDIAN(Fsa& fsa) {
    return read_information_from_ABI_file<std::endian::little>(fsa);
}

}  // namespace capsift
