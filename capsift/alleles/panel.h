// SPDX-License-Identifier: MIT
// The panel of an STR kit: its loci, each in one dye with its repeat length and the alleles
// of the kit's allelic ladder in size order, and the kit-wide settings (the kit's name, the
// control DNA's genotype per locus, the bin window, the analytical threshold). A panel is
// read once per run, from a panel file or from the text of a built-in kit, by the same
// parser; it lives in fixed storage and is only read afterwards.
//
// A panel text is tab-separated, one locus a line:
//   locus  dye  repeat_bp  ladder  [stutter_ratio  [threshold]]
// `dye` numbers the dyes as capsift does (0, the file's first dye, to 4); `repeat_bp` is the
// repeat unit in base pairs, or "-" for Amelogenin; `ladder` is the ladder's alleles in size
// order, separated by blanks, each a designation and its approximate size ("9.3@187",
// "X@103"). A line that starts with "#" and holds a tab is a setting, its name before the
// first tab: "#kit", "#control" (the control DNA's name), "#genotype" (a locus and its
// control alleles, "8,9.3"), "#bin_window" (half the width of a bin, bp), "#threshold" (RFU),
// "#stutter" (the kit's stutter ratio). Any other line that starts with "#", and blank lines,
// are comments.
#pragma once

#include <cstdint>
#include <string_view>

namespace capsift {

inline constexpr int32_t MAX_LOCI = 32;            // loci of a panel
inline constexpr int32_t MAX_LADDER_ALLELES = 64;  // ladder alleles of a locus
inline constexpr int32_t LOCUS_NAME_SIZE = 32;     // terminator included
inline constexpr int32_t DESIGNATION_SIZE = 16;    // "13.3", "X", "42.2"; terminator included
inline constexpr int32_t KIT_NAME_SIZE = 64;       // the kit's and the control DNA's names
inline constexpr int32_t MAX_CONTROL_ALLELES = 2;  // a genotype: one or two alleles
inline constexpr int32_t PANEL_DYES = 5;           // dyes 0 to 4
inline constexpr int32_t MAX_REPEAT_BP = 9;        // the longest repeat unit taken
inline constexpr double DEFAULT_BIN_WINDOW = 0.5;  // bp each side of a bin's centre
inline constexpr int32_t DEFAULT_THRESHOLD = 50;   // RFU, the analytical threshold
inline constexpr double DEFAULT_STUTTER = 0.15;    // of the allele one repeat longer

// An allele's name: whole repeats and the base pairs beyond them ("9.3": 9 and 3), or
// Amelogenin's "X" and "Y" (a locus without repeat: `repeats` 0 for X, 1 for Y).
struct Designation {
    int16_t repeats;
    int16_t extra_bp;
    char text[DESIGNATION_SIZE];
};

struct LadderAllele {
    Designation designation;
    double nominal_bp;  // the panel's approximate size; real ladders sit up to ~12 bp away
};

struct Locus {
    char name[LOCUS_NAME_SIZE];
    int32_t dye;
    int32_t repeat_bp;  // 0 for Amelogenin
    int32_t allele_count;
    LadderAllele alleles[MAX_LADDER_ALLELES];  // in size order
    double stutter_ratio;                      // the line's, else the kit's
    int32_t threshold;                         // RFU: the line's, else the kit's
    bool own_threshold;                        // the line gave it
    int32_t control_count;                     // alleles of the control genotype; 0 when none
    Designation control[MAX_CONTROL_ALLELES];  // in size order; a homozygote once
};

struct Panel {
    char kit[KIT_NAME_SIZE];           // "#kit"; empty when the text names none
    char control_name[KIT_NAME_SIZE];  // "#control"; empty when none
    double bin_window;                 // "#bin_window", else DEFAULT_BIN_WINDOW
    int32_t threshold;                 // "#threshold", else DEFAULT_THRESHOLD
    double stutter_ratio;              // "#stutter", else DEFAULT_STUTTER
    int32_t locus_count;
    Locus loci[MAX_LOCI];  // in the text's order
};

// Why a panel text was refused, and on which line (from 1; 0 when the text as a whole).
struct PanelError {
    int32_t line;
    char reason[160];
};

// Reads `text` into `panel`. 0 when read; 1 when refused, `error` telling why and where
// (the panel is then unusable).
[[nodiscard]] int parse_panel(std::string_view text, Panel& panel, PanelError& error);

// The locus of that name, or -1.
int32_t find_locus(const Panel& panel, std::string_view name);

// Reads a designation of a locus with `repeat_bp` (0: "X" or "Y"); false when it is none.
bool read_designation(std::string_view text, int32_t repeat_bp, Designation& out);

// The designation's length in base pairs beyond zero repeats: repeats * repeat_bp + extra;
// for a locus without repeat, its order (X 0, Y 1).
inline int32_t designation_bp(const Designation& d, int32_t repeat_bp) {
    return repeat_bp > 0 ? d.repeats * repeat_bp + d.extra_bp : d.repeats;
}

inline bool same_designation(const Designation& a, const Designation& b) {
    return a.repeats == b.repeats && a.extra_bp == b.extra_bp;
}

}  // namespace capsift
