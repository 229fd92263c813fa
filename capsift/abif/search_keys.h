// SPDX-License-Identifier: MIT
// The search keys of the ABIF directory entries that the reader decodes, and the
// positions of their names in the `tags` table of the message catalogue (checked
// against that table when this header is compiled).
//
// An ABIF directory entry is 28 bytes, every number big-endian:
//
//   0  tag name (4 characters)      12  number of elements (32-bit)
//   4  tag number (32-bit)          16  data size in bytes (32-bit)
//   8  element type (16-bit)        20  data offset, or the data itself when it
//  10  element size (16-bit)            takes 4 bytes or less (left-aligned)
//                                   24  data handle (32-bit)
//
// A search key is the first 8 bytes of an entry: the tag name and the tag number.
// The reader finds an entry by searching the loaded file for its key from the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "run/messages.h"

namespace capsift {

inline constexpr int KEY_LENGTH = 8;

// The 8 key bytes and a terminating zero.
struct SearchKey {
    char text[KEY_LENGTH + 1];
};

constexpr SearchKey make_key(const char (&name)[5], uint32_t number) {
    SearchKey key{};
    for (int i = 0; i < 4; ++i) {
        key.text[i] = name[i];
    }
    for (int i = 0; i < 4; ++i) {
        key.text[4 + i] = static_cast<char>((number >> (24 - 8 * i)) & 0xFF);
    }
    key.text[KEY_LENGTH] = 0;
    return key;
}

// Positions in `tags`: the names that the decoders put into their messages.
inline constexpr int16_t TAG_ABIF = 0;
inline constexpr int16_t TAG_ANAL = 1;
inline constexpr int16_t TAG_RAW = 2;
inline constexpr int16_t TAG_PEAK = 3;
inline constexpr int16_t TAG_STAT = 4;
inline constexpr int16_t TAG_MACHOPCOND = 5;
inline constexpr int16_t TAG_MACHSPEC_FIRST = 6;  // InSc; the MachSpec names follow in key order
inline constexpr int16_t TAG_RUND = 21;
inline constexpr int16_t TAG_RUNT = 22;
inline constexpr int16_t TAG_EVNT = 23;
inline constexpr int16_t TAG_DYE_FIRST =
    24;  // AOFF; the dye names follow in the row order of dyedatapattern
inline constexpr int16_t TAG_OFFS = 36;
inline constexpr int16_t TAG_RATE = 37;
inline constexpr int16_t TAG_DYECNT = 38;

inline constexpr SearchKey datarawpattern[] = {
    make_key("DATA", 1), make_key("DATA", 2),   make_key("DATA", 3),
    make_key("DATA", 4), make_key("DATA", 105),
};

inline constexpr SearchKey dataanalpattern[] = {
    make_key("DATA", 9),  make_key("DATA", 10),  make_key("DATA", 11),
    make_key("DATA", 12), make_key("DATA", 205),
};

inline constexpr SearchKey datamachopcondpattern[] = {
    make_key("DATA", 5),
    make_key("DATA", 6),
    make_key("DATA", 7),
    make_key("DATA", 8),
};

inline constexpr SearchKey datapeakpattern[] = {
    make_key("PEAK", 1), make_key("PEAK", 2), make_key("PEAK", 3),
    make_key("PEAK", 4), make_key("PEAK", 5),
};

inline constexpr SearchKey datastatpattern[] = {
    make_key("STAT", 1), make_key("STAT", 2), make_key("STAT", 3),
    make_key("STAT", 4), make_key("STAT", 5),
};

inline constexpr SearchKey scanratedatapattern = make_key("Rate", 1);

// The file name of the size standard; read without a message when it is missing, for
// the sizing of fragments alone.
inline constexpr SearchKey standardfilepattern = make_key("StdF", 1);

// The sample's name as it was entered at the instrument; read without a message when it
// is missing, for the summary table and the run's report alone.
inline constexpr SearchKey samplenamepattern = make_key("SpNm", 1);

inline constexpr SearchKey offscaledatapattern[] = {
    make_key("OffS", 1), make_key("OffS", 2), make_key("OffS", 3),
    make_key("OffS", 4), make_key("OffS", 5),
};

// RUND 1-4 (dates), RUNT 1-4 (times), EVNT 1-4 (event texts).
inline constexpr SearchKey trackingpattern[] = {
    make_key("RUND", 1), make_key("RUND", 2), make_key("RUND", 3), make_key("RUND", 4),
    make_key("RUNT", 1), make_key("RUNT", 2), make_key("RUNT", 3), make_key("RUNT", 4),
    make_key("EVNT", 1), make_key("EVNT", 2), make_key("EVNT", 3), make_key("EVNT", 4),
};
inline constexpr int TRACKING_DATE_KEYS = 0;
inline constexpr int TRACKING_TIME_KEYS = 4;
inline constexpr int TRACKING_EVENT_KEYS = 8;

// Key index i is named by `tags`[TAG_MACHSPEC_FIRST + i].
inline constexpr SearchKey matchspecpattern[] = {
    make_key("InSc", 1), make_key("InVt", 1), make_key("Tmpr", 1), make_key("MCHN", 1),
    make_key("DySN", 1), make_key("CMNT", 1), make_key("StdA", 1), make_key("MODL", 1),
    make_key("TUBE", 1), make_key("LANE", 1), make_key("LNTD", 1), make_key("NAVG", 1),
    make_key("OFFS", 1), make_key("TRKI", 1), make_key("NLNE", 1),
};

enum MachSpecKey : int16_t {
    MACHSPEC_InSc = 0,
    MACHSPEC_InVt,
    MACHSPEC_Tmpr,
    MACHSPEC_MCHN,
    MACHSPEC_DySN,
    MACHSPEC_CMNT,
    MACHSPEC_StdA,
    MACHSPEC_MODL,
    MACHSPEC_TUBE,
    MACHSPEC_LANE,
    MACHSPEC_LNTD,
    MACHSPEC_NAVG,
    MACHSPEC_OFFS,
    MACHSPEC_TRKI,
    MACHSPEC_NLNE,
};

// Twelve rows of five keys, one per dye: row r holds tag numbers 1 to 5 at indexes
// 5r to 5r+4, and is named by `tags`[TAG_DYE_FIRST + r].
inline constexpr int DYE_KEY_ROWS = 12;
inline constexpr int DYE_KEYS_PER_ROW = 5;

enum DyeKeyRow : int16_t {
    DYE_AOFF = 0,
    DYE_CCDF,
    DYE_PK,
    DYE_SDOK,
    DYE_SDNM,
    DYE_SDIC,
    DYE_SDCS,
    DYE_SDSM,
    DYE_DYEN,
    DYE_DYES,
    DYE_DYEZ,
    DYE_SMPL,
};

struct DyeKeyTable {
    SearchKey keys[DYE_KEY_ROWS * DYE_KEYS_PER_ROW];
};

constexpr DyeKeyTable make_dye_keys() {
    constexpr const char names[DYE_KEY_ROWS][5] = {"AOFF", "CCDF", "PK_#", "SdOk", "SdNm", "SdIC",
                                                   "SdCs", "SdSM", "DyeN", "DyeS", "DyeZ", "SMPL"};
    DyeKeyTable table{};
    for (int row = 0; row < DYE_KEY_ROWS; ++row) {
        for (int dye = 0; dye < DYE_KEYS_PER_ROW; ++dye) {
            table.keys[DYE_KEYS_PER_ROW * row + dye] =
                make_key(names[row], static_cast<uint32_t>(dye + 1));
        }
    }
    return table;
}

inline constexpr DyeKeyTable dyedatapattern = make_dye_keys();

// The key of the dye count: the tag name alone.
inline constexpr char dyecntpattern[] = "Dye#";
inline constexpr int DYECNT_KEY_LENGTH = 4;

template <class Visit, std::size_t N>
constexpr void visit_keys(const SearchKey (&keys)[N], Visit& visit) {
    for (const SearchKey& key : keys) {
        visit(key);
    }
}

// Calls `visit` with every 8-byte key of the tables above, table by table.
template <class Visit>
constexpr void for_each_search_key(Visit visit) {
    visit_keys(datarawpattern, visit);
    visit_keys(dataanalpattern, visit);
    visit_keys(datamachopcondpattern, visit);
    visit_keys(datapeakpattern, visit);
    visit_keys(datastatpattern, visit);
    visit(scanratedatapattern);
    visit_keys(offscaledatapattern, visit);
    visit_keys(trackingpattern, visit);
    visit_keys(matchspecpattern, visit);
    visit_keys(dyedatapattern.keys, visit);
    visit(standardfilepattern);
    visit(samplenamepattern);
}

// First key index of a dye row, and the name of its entries in messages.
constexpr int16_t first_dye_key(DyeKeyRow row) {
    return static_cast<int16_t>(DYE_KEYS_PER_ROW * row);
}
constexpr int16_t dye_tag_index(DyeKeyRow row) {
    return static_cast<int16_t>(TAG_DYE_FIRST + static_cast<int16_t>(row));
}

// The tag positions against the `tags` table: a key's name is its tag name followed
// by "_PATTERN" (with "MACHSPEC_" before it for the machine entries), so that the
// positions above and the order of `tags` cannot drift apart.
constexpr bool tag_is(int16_t tag_index, std::initializer_list<std::string_view> parts) {
    std::string_view text = tags[tag_index];
    for (std::string_view part : parts) {
        if (!text.starts_with(part)) {
            return false;
        }
        text.remove_prefix(part.size());
    }
    return text.empty();
}

constexpr std::string_view tag_name(const SearchKey& key) {
    return std::string_view(key.text, 4);
}

constexpr bool tag_positions_follow_the_tags_table() {
    bool same = tag_is(TAG_ABIF, {"ABIF"}) && tag_is(TAG_ANAL, {"ANAL_PATTERN"}) &&
                tag_is(TAG_RAW, {"RAW_PATTERN"}) &&
                tag_is(TAG_PEAK, {tag_name(datapeakpattern[0]), "_PATTERN"}) &&
                tag_is(TAG_STAT, {tag_name(datastatpattern[0]), "_PATTERN"}) &&
                tag_is(TAG_MACHOPCOND, {"MACHOPCOND_PATTERN"}) &&
                tag_is(TAG_RUND, {tag_name(trackingpattern[TRACKING_DATE_KEYS]), "_PATTERN"}) &&
                tag_is(TAG_RUNT, {tag_name(trackingpattern[TRACKING_TIME_KEYS]), "_PATTERN"}) &&
                tag_is(TAG_EVNT, {tag_name(trackingpattern[TRACKING_EVENT_KEYS]), "_PATTERN"}) &&
                tag_is(TAG_OFFS, {tag_name(offscaledatapattern[0]), "_PATTERN"}) &&
                tag_is(TAG_RATE, {tag_name(scanratedatapattern), "_PATTERN"}) &&
                tag_is(TAG_DYECNT, {dyecntpattern});
    for (std::size_t i = 0; i < std::size(matchspecpattern); ++i) {
        same = same && tag_is(static_cast<int16_t>(TAG_MACHSPEC_FIRST + i),
                              {"MACHSPEC_", tag_name(matchspecpattern[i]), "_PATTERN"});
    }
    for (int16_t row = 0; row < DYE_KEY_ROWS; ++row) {
        const SearchKey& key = dyedatapattern.keys[first_dye_key(static_cast<DyeKeyRow>(row))];
        same =
            same && tag_is(dye_tag_index(static_cast<DyeKeyRow>(row)), {tag_name(key), "_PATTERN"});
    }
    return same && TAG_DYECNT + 1 == static_cast<int16_t>(std::size(tags));
}
static_assert(tag_positions_follow_the_tags_table());

}  // namespace capsift
