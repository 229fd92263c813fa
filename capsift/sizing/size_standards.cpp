// SPDX-License-Identifier: MIT
// The built-in size standards and the reading of their names. The fragment lists are
// those of the manufacturers' definitions; the GeneScan 500 definitions come with and
// without the 250 bp fragment, and the 340 bp fragment, which migrate anomalously.
#include "sizing/size_standards.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace capsift {

namespace {

// Sizes stand in ascending order in this list and in those below: fill copies them in table order,
// and median_gap takes the difference of neighbours as a gap.
constexpr double GS500[] = {35,  50,  75,  100, 139, 150, 160, 200,
                            250, 300, 340, 350, 400, 450, 490, 500};
constexpr double GS600[] = {20,  40,  60,  80,  100, 114, 120, 140, 160, 180, 200, 214,
                            220, 240, 250, 260, 280, 300, 314, 320, 340, 360, 380, 400,
                            414, 420, 440, 460, 480, 500, 514, 520, 540, 560, 580, 600};
constexpr double GS1200[] = {
    20,  30,  40,  60,  80,  100, 114, 120, 140,  160,  180,  200,  214,  220,  240,  250,  260,
    280, 300, 314, 320, 340, 360, 380, 400, 414,  420,  440,  460,  480,  500,  514,  520,  540,
    560, 580, 600, 614, 620, 640, 660, 680, 700,  714,  720,  740,  760,  780,  800,  820,  840,
    850, 860, 880, 900, 920, 940, 960, 980, 1000, 1020, 1040, 1060, 1080, 1100, 1120, 1160, 1200};
constexpr double GS400HD[] = {50,  60,  90,  100, 120, 150, 160, 180, 190, 200, 220,
                              240, 260, 280, 290, 300, 320, 340, 360, 380, 400};
constexpr double GS120[] = {15, 20, 25, 35, 50, 62, 80, 110, 120};
constexpr double ILS600[] = {60,  80,  100, 120, 140, 160, 180, 200, 225, 250, 275,
                             300, 325, 350, 375, 400, 425, 450, 475, 500, 550, 600};
constexpr double ILS500[] = {60,  65,  80,  100, 120, 140, 160, 180, 200, 225, 250,
                             275, 300, 325, 350, 375, 400, 425, 450, 475, 500};
// An array cannot have zero elements, so this one holds a single 0 that the empty span below never
// reaches.
constexpr double NONE[] = {0};
// The left-out sizes are looked up in the fragment lists by exact equality, so they have to be
// written with the same values.
constexpr double NO_250[] = {250};
constexpr double NO_250_340[] = {250, 340};

constexpr std::span<const double> none{NONE, 0};

// fill indexes this table with a Row, so a standard added, removed or moved here needs the same
// change in the enum.
constexpr BuiltInStandard STANDARDS[] = {
    {"GS500ROX", GS500, none, "GS500, GS 500.szs, GeneScan 500 ROX"},
    {"GS500ROX-250", GS500, NO_250, "GS 500-250.szs, GS500(-250), GeneScan 500 ROX -250"},
    {"GS500ROX-250-340", GS500, NO_250_340, "GS 500-250-340.szs, GS500(-250-340)"},
    {"GS500LIZ", GS500, none, "GS500 LIZ, GSLIZ500POP6.szs, GeneScan 500 LIZ"},
    {"GS500LIZ-250", GS500, NO_250, "GSLIZ500-250POP6.szs, GS500(-250)LIZ, GS500LIZ-250"},
    {"GS500LIZ-250-340", GS500, NO_250_340, "GSLIZ500-250-340POP6.szs, GS500(-250-340)LIZ"},
    {"GS600LIZ", GS600, none, "GS600 LIZ, GS600LIZ_POP7, GeneScan 600 LIZ v2.0"},
    {"GS1200LIZ", GS1200, none, "GS1200 LIZ, GeneScan 1200 LIZ"},
    {"GS400HD", GS400HD, none, "GS400HD ROX, GS400HD.szs, GeneScan 400HD"},
    {"GS120LIZ", GS120, none, "GS 120.szs, GS120 LIZ, GeneScan 120 LIZ"},
    {"ILS600", ILS600, none, "ILS 600, ILS600.szs"},
    {"ILS500", ILS500, none, "ILS 500, ILS500.szs"},
    {"CC5ILS500", ILS500, none, "CC5 ILS 500, Promega_CC5_ILS"},
};

// Rows of the table, by family; the GeneScan 500 rows come in threes (all, -250,
// -250-340), ROX before LIZ.
enum Row : int16_t {
    // pick_gs500_row adds 1 or 2 to this row or to GS500_LIZ to reach the variants, which
    // therefore must directly follow their full standard.
    GS500_ROX = 0,
    GS500_LIZ = 3,
    GS600_LIZ = 6,
    GS1200_LIZ,
    GS400_HD,
    GS120_LIZ,
    ILS_600,
    ILS_500,
    CC5_ILS_500,
    // A name that could not be read keeps this value. It is no index of the table, so
    // resolve_standard_name returns before fill when it sees it.
    UNKNOWN = -1,
};

// Counted before blanks are dropped, so blanks use up part of the 128.
constexpr int32_t MAX_NAME_READ = 128;     // characters of a name that are looked at
constexpr int32_t MAX_EXCLUDED = 8;        // "-K" fragments after the number
constexpr int32_t NUMBER_LIMIT = 1000000;  // larger numbers in a name are no sizes

// The name in capitals, blanks dropped.
struct Folded {
    char text[MAX_NAME_READ + 1];
    int32_t length;
};

// Only the letters a to z are raised; other characters stay as they are. The value-initialised
// buffer has one character more than can be read, so the text stays null-terminated.
Folded fold(std::string_view name) {
    Folded f{};
    for (char c : name.substr(0, MAX_NAME_READ)) {
        if (c == ' ' || c == '\t') {
            continue;
        }
        f.text[f.length++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return f;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

int32_t find(const Folded& f, std::string_view what, int32_t from = 0) {
    std::string_view text(f.text, static_cast<size_t>(f.length));
    size_t at = text.find(what, static_cast<size_t>(from));
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

// The number that starts at `at`, and the position after it; -1 without a digit.
int32_t read_number(const Folded& f, int32_t& at) {
    // On failure `at` does not move, so the caller can go on from the same character.
    if (at >= f.length || !is_digit(f.text[at])) {
        return -1;
    }
    int32_t value = 0;
    while (at < f.length && is_digit(f.text[at])) {
        // Holding the value at the limit on every digit keeps the multiplication within 32 bits
        // however long the run of digits is; the digits past the limit are still consumed.
        value = std::min(NUMBER_LIMIT, value * 10 + (f.text[at] - '0'));
        ++at;
    }
    return value;
}

// The first number at or after `at`, skipping letters and punctuation.
int32_t next_number(const Folded& f, int32_t& at) {
    // Without a digit `at` ends at the end of the name and the result is -1.
    while (at < f.length && !is_digit(f.text[at])) {
        ++at;
    }
    return read_number(f, at);
}

struct Reading {
    int16_t row = UNKNOWN;
    int32_t low = 0;  // range, 0 and 0 without one
    int32_t high = 0;
    int32_t excluded[MAX_EXCLUDED] = {};
    int32_t excluded_count = 0;
};

// "-250-340" or "(-250)" after the standard's number and its dye ("GS500ROX-250").
void read_exclusions(const Folded& f, int32_t at, Reading& r) {
    // Letters between number and exclusions are passed over, so "500ROX-250" and "500-250" read
    // alike. Any other character, such as the "_" of "GS600LIZ_POP7", ends the search with nothing
    // excluded.
    while (at < f.length && f.text[at] >= 'A' && f.text[at] <= 'Z') {
        ++at;
    }
    bool bracket = at < f.length && f.text[at] == '(';
    at += bracket ? 1 : 0;
    // A dash counts only with a digit right after it. For "(75-450)" the loop ends at once, since
    // a digit follows the bracket, and the text is left to read_range.
    while (at + 1 < f.length && f.text[at] == '-' && is_digit(f.text[at + 1]) &&
           r.excluded_count < MAX_EXCLUDED) {
        ++at;
        r.excluded[r.excluded_count++] = read_number(f, at);
    }
}

// "(A-B)" anywhere in the name.
void read_range(const Folded& f, Reading& r) {
    // Each opening bracket is tried until one holds a full range. In "GS500(-250)(75-450)" the
    // first has no number after it and is passed over, and the second gives 75 to 450.
    for (int32_t open = find(f, "("); open >= 0; open = find(f, "(", open + 1)) {
        int32_t at = open + 1;
        int32_t low = read_number(f, at);
        if (low < 0 || at >= f.length || f.text[at] != '-') {
            continue;
        }
        ++at;
        int32_t high = read_number(f, at);
        // A missing upper number reads as -1 and fails this test too, as does a range written
        // backwards.
        if (high > low && at < f.length && f.text[at] == ')') {
            r.low = low;
            r.high = high;
            return;
        }
    }
}

// A first number of 500 or 600 is the standard itself and whatever number follows is ignored;
// otherwise two rising numbers are needed, or the row stays UNKNOWN.
void read_ils(const Folded& f, int32_t at, Reading& r) {
    int32_t first = next_number(f, at);
    int32_t after = at;
    int32_t second = after < f.length ? next_number(f, after) : -1;
    if (first == 500 || first == 600) {
        r.row = first == 500 ? ILS_500 : ILS_600;
    } else if (first > 0 && second > first) {
        // "ILS80_500": the range, and the standard that reaches its top.
        r.row = second <= 500 ? ILS_500 : ILS_600;
        r.low = first;
        r.high = second;
    }
}

void read_genescan(const Folded& f, int32_t at, Reading& r) {
    int32_t number = next_number(f, at);
    // Looked for in the whole name, because the dye may stand before the number ("GSLIZ500") or
    // after the exclusions ("GS500(-250)LIZ").
    bool liz = find(f, "LIZ") >= 0;
    switch (number) {
        case 120:
            r.row = GS120_LIZ;
            break;
        case 400:
            r.row = GS400_HD;
            break;
        case 500:
            r.row = liz ? GS500_LIZ : GS500_ROX;
            break;
        case 600:
            r.row = GS600_LIZ;
            break;
        case 1200:
            r.row = GS1200_LIZ;
            break;
        // The whole number has to match, so "GS5000" is unknown, as is a name without a number
        // (-1).
        default:
            return;
    }
    read_exclusions(f, at, r);
}

Reading read_name(const Folded& f) {
    Reading r;
    // This test comes before the one for "ILS", which "CC5 ILS 500" contains as well and which
    // would give the plain ILS500 row.
    if (find(f, "CC5") >= 0) {
        r.row = CC5_ILS_500;
    } else if (int32_t ils = find(f, "ILS"); ils >= 0) {
        read_ils(f, ils + 3, r);
    } else if (int32_t gs = find(f, "GS"); gs >= 0) {
        read_genescan(f, gs + 2, r);
    } else if (int32_t genescan = find(f, "GENESCAN"); genescan >= 0) {
        read_genescan(f, genescan + 8, r);
    }
    // A range that read_ils took from a name like "ILS80_500" is kept; only without one are the
    // brackets searched.
    if (r.row != UNKNOWN && r.low == 0) {
        read_range(f, r);
    }
    return r;
}

bool listed(std::span<const double> sizes, double size) {
    return std::find(sizes.begin(), sizes.end(), size) != sizes.end();
}

// A GeneScan 500 name that leaves out 250, or 250 and 340, names its own row; the
// other exclusions stay exclusions.
void pick_gs500_row(Reading& r) {
    if (r.row != GS500_ROX && r.row != GS500_LIZ) {
        return;
    }
    auto excluded = std::span<const int32_t>(r.excluded, static_cast<size_t>(r.excluded_count));
    bool no250 = std::find(excluded.begin(), excluded.end(), 250) != excluded.end();
    bool no340 = std::find(excluded.begin(), excluded.end(), 340) != excluded.end();
    // 340 alone has no row of its own: "GS500-340" stays on the full standard, and fill drops the
    // fragment and names the result "GS500ROX-340".
    if (no250) {
        r.row = static_cast<int16_t>(r.row + (no340 ? 2 : 1));
    }
}

void append(char* name, int32_t& length, std::string_view text) {
    for (char c : text) {
        // Text that does not fit is cut off without notice, leaving room for the terminating null.
        if (length + 1 < STANDARD_NAME_SIZE) {
            name[length++] = c;
        }
    }
    name[length] = 0;
}

void append_number(char* name, int32_t& length, int32_t value) {
    char digits[12];
    int32_t n = 0;
    // Digits come out last first and are reversed below; the loop runs at least once, so 0 is
    // written as "0". The value must not be negative.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 11);
    std::reverse(digits, digits + n);
    append(name, length, std::string_view(digits, static_cast<size_t>(n)));
}

// Builds the name and fragments from the row, the exclusions and the range. "GS500LIZ-139(75-450)"
// keeps that name and 11 sizes, lists 139 as left out, and counts two fragments below the range
// (35, 50) and two above (490, 500).
void fill(const Reading& r, StandardFragments& out) {
    const BuiltInStandard& standard = STANDARDS[r.row];
    auto excluded = std::span<const int32_t>(r.excluded, static_cast<size_t>(r.excluded_count));
    int32_t length = 0;
    out.name[0] = 0;
    append(out.name, length, standard.name);
    for (int32_t k : excluded) {
        // Exclusions already in the row's own name are not written again, and those that are no
        // fragment of the standard are not written at all.
        if (!listed(standard.left_out, k) && listed(standard.fragments, k)) {
            append(out.name, length, "-");
            append_number(out.name, length, k);
        }
    }
    if (r.high > 0) {
        append(out.name, length, "(");
        append_number(out.name, length, r.low);
        append(out.name, length, "-");
        append_number(out.name, length, r.high);
        append(out.name, length, ")");
    }
    out.count = 0;
    out.left_out_count = 0;
    out.below_range = 0;
    out.above_range = 0;
    for (double size : standard.fragments) {
        bool dropped = listed(standard.left_out, size) ||
                       std::find(excluded.begin(), excluded.end(), static_cast<int32_t>(size)) !=
                           excluded.end();
        bool in_range = r.high == 0 || (size >= r.low && size <= r.high);
        // The range is tested first, so an excluded fragment outside it is counted as below or
        // above and not listed as left out.
        if (!in_range) {
            out.below_range += size < r.low ? 1 : 0;
            out.above_range += size > r.high ? 1 : 0;
            continue;
        }
        if (!dropped) {
            out.sizes[out.count++] = size;
        } else if (out.left_out_count < MAX_LEFT_OUT) {
            out.left_out[out.left_out_count++] = size;
        }
    }
}

// Each a name of the table; ILS500 stands for CC5ILS500, and GeneScan 500 ROX for its
// LIZ twin (the same fragments).
constexpr std::string_view DETECTABLE[] = {"GS500ROX-250", "GS600LIZ", "GS1200LIZ", "GS400HD",
                                           "GS120LIZ",     "ILS600",   "ILS500"};

}  // namespace

std::span<const BuiltInStandard> built_in_standards() {
    return STANDARDS;
}

double median_gap(const StandardFragments& standard) {
    double gaps[MAX_STANDARD_FRAGMENTS];
    int32_t n = 0;
    for (int32_t f = 0; f + 1 < standard.count && f + 1 < MAX_STANDARD_FRAGMENTS; ++f) {
        gaps[n++] = standard.sizes[f + 1] - standard.sizes[f];
    }
    // With an even number of gaps this takes the upper of the middle two: the eight gaps of GS120
    // (5, 5, 10, 15, 12, 18, 30, 10) give 12. Fewer than two fragments give 0.
    std::nth_element(gaps, gaps + n / 2, gaps + n);
    return n > 0 ? gaps[n / 2] : 0;
}

std::span<const std::string_view> detectable_standards() {
    return DETECTABLE;
}

int16_t resolve_standard_name(std::string_view name, StandardFragments& out) {
    return resolve_standard_name(name, 0, out);
}

// Works on the reading before pick_gs500_row, so the row is still one of the two full ones and the
// exclusions tell the variants apart. A GeneScan 500 name without either exclusion gives 0, not
// -1.
int16_t anomalous_left_out(std::string_view name) {
    Reading r = read_name(fold(name));
    if (r.row != GS500_ROX && r.row != GS500_LIZ) {
        return -1;
    }
    int16_t left_out = 0;
    for (int32_t k = 0; k < r.excluded_count; ++k) {
        left_out |= r.excluded[k] == 250 ? WITHOUT_250 : r.excluded[k] == 340 ? WITHOUT_340 : 0;
    }
    return left_out;
}

int16_t resolve_standard_name(std::string_view name, uint8_t also, StandardFragments& out) {
    Reading r = read_name(fold(name));
    if (r.row == UNKNOWN) {
        // `out` is left untouched for an unknown name.
        return 1;
    }
    bool gs500 = r.row == GS500_ROX || r.row == GS500_LIZ;
    for (int32_t size : {250, 340}) {
        uint8_t bit = size == 250 ? WITHOUT_250 : WITHOUT_340;
        // The extra fragments join the name's own exclusions before the row is picked, so
        // "GS500ROX" with WITHOUT_250 resolves to the "GS500ROX-250" row. For other standards
        // `also` has no effect.
        if (gs500 && (also & bit) != 0 && r.excluded_count < MAX_EXCLUDED) {
            r.excluded[r.excluded_count++] = size;
        }
    }
    pick_gs500_row(r);
    fill(r, out);
    return 0;
}

}  // namespace capsift
