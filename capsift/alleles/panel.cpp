// SPDX-License-Identifier: MIT
// The reading of a panel text, line by line, without allocating. Every refusal names its
// line and what is wrong with it, since a lab writes its panel files by hand: a field that
// is missing or no number, a dye beyond the five, a ladder whose sizes do not rise, a
// designation that does not fit the repeat, a genotype of a locus the panel lacks.
#include "alleles/panel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "run/bounded_text.h"

namespace capsift {

namespace {

constexpr double LARGEST_BP = 2000;  // a ladder allele beyond is no STR fragment
constexpr int32_t LARGEST_THRESHOLD = 1000000;

// The next field of a tab-separated line, trimmed; the line loses it and its tab.
std::string_view next_field(std::string_view& line) {
    // A line without a further tab gives all that is left and becomes empty, so each later call
    // gives an empty field. The callers see a missing field at the end of a line as an empty one.
    size_t tab = line.find('\t');
    std::string_view field = line.substr(0, tab);
    line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
    return trim_blanks(field);
}

// The next blank-separated word; the text loses it.
std::string_view next_word(std::string_view& text) {
    // Only the space separates words, and a run of them counts as one. The blank after a word
    // stays in the text for the next call to skip; an empty word means that the text is used up.
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    size_t blank = text.find(' ');
    std::string_view word = text.substr(0, blank);
    text.remove_prefix(blank == std::string_view::npos ? text.size() : blank);
    return word;
}

// The number must take up the whole field: "12x" is refused although from_chars reads 12 from it.
// A minus sign passes, so callers test the lower bound themselves, and `value` may have been
// written even when the result is false.
bool read_int(std::string_view s, int32_t& value) {
    std::from_chars_result r = std::from_chars(s.data(), s.data() + s.size(), value);
    return !s.empty() && r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

bool read_number(std::string_view s, double& value) {
    // from_chars would also take "-1", "inf" and "nan"; the test of the first character keeps them
    // out. A number read here is therefore never negative, and the callers that allow 0 test only
    // the upper bound.
    if (s.empty() || !((s[0] >= '0' && s[0] <= '9') || s[0] == '.')) {
        return false;
    }
    std::from_chars_result r = std::from_chars(s.data(), s.data() + s.size(), value);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size() && std::isfinite(value);
}

bool control_byte(char c) {
    // Where char is signed, a byte from 0x80 up is negative and would pass for one below 0x20. The
    // cast keeps the bytes of UTF-8 letters out of the control range.
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

// A name fits, is not empty and holds no control byte (the genotype table and the run log
// show it as it is).
bool copy_name(std::string_view s, char* out, size_t size) {
    // Equal lengths are refused too, since the terminator needs the last byte of `out`. A refused
    // name leaves `out` as it was.
    if (s.empty() || s.size() >= size || std::any_of(s.begin(), s.end(), control_byte)) {
        return false;
    }
    std::memcpy(out, s.data(), s.size());
    out[s.size()] = '\0';
    return true;
}

// A refusal: `error` says why, `line` where, and quotes what was refused (its first
// QUOTED_BYTES, control bytes and those beyond ASCII shown as "?", since it goes to a
// terminal and the run log, and a cut may not split a character).
constexpr size_t QUOTED_BYTES = 60;

// Always returns 1, so that a caller can refuse and return in one statement; 0 means success
// throughout the reading.
int refuse(PanelError& error, int32_t line, const char* reason, std::string_view what = {}) {
    error.line = line;
    int n = std::snprintf(error.reason, sizeof error.reason, "%s", reason);
    // snprintf returns the length that the whole reason would have had, which can exceed the
    // buffer. The test below then skips the quote; it asks for room for the colon, the blank, one
    // quoted byte and the terminator.
    size_t at = n > 0 ? static_cast<size_t>(n) : 0;
    if (!what.empty() && at + 3 < sizeof error.reason) {
        error.reason[at++] = ':';
        error.reason[at++] = ' ';
        for (size_t k = 0; k < what.size() && k < QUOTED_BYTES && at + 1 < sizeof error.reason;
             ++k) {
            bool plain = !control_byte(what[k]) && static_cast<unsigned char>(what[k]) < 0x80;
            error.reason[at++] = plain ? what[k] : '?';
        }
        error.reason[at] = '\0';
    }
    return 1;
}

// The kit-wide settings seen so far; genotypes are resolved once every locus is read.
struct PendingGenotype {
    // Kept because the reading has gone on to the end of the text when the genotype is resolved,
    // and a refusal must still name the line where it stood.
    int32_t line;
    char locus[LOCUS_NAME_SIZE];
    // The field as written, such as "14,15": room for two designations, the comma and the
    // terminator.
    char alleles[2 * DESIGNATION_SIZE + 1];
};

struct Reading {
    Panel& panel;
    PanelError& error;
    int32_t line;
    PendingGenotype genotypes[MAX_LOCI];
    int32_t genotype_count;
    // Indexed as the panel's loci: whether the locus line gave a ratio of its own. The ratio
    // cannot tell this itself, since 0 is a valid one.
    bool own_stutter[MAX_LOCI];
};

// Needs locus.repeat_bp already set, because it decides which designations are valid. The count
// rises only after an allele has passed every test, so alleles[allele_count] is the slot being
// filled.
int read_ladder(Reading& r, std::string_view text, Locus& locus) {
    locus.allele_count = 0;
    for (std::string_view word = next_word(text); !word.empty(); word = next_word(text)) {
        size_t at = word.find('@');
        if (at == std::string_view::npos) {
            return refuse(r.error, r.line, "a ladder allele is not designation@bp", word);
        }
        if (locus.allele_count == MAX_LADDER_ALLELES) {
            return refuse(r.error, r.line, "more ladder alleles than a locus holds (64)");
        }
        LadderAllele& a = locus.alleles[locus.allele_count];
        if (!read_designation(word.substr(0, at), locus.repeat_bp, a.designation)) {
            return refuse(r.error, r.line, "not a designation of this locus", word);
        }
        if (!read_number(word.substr(at + 1), a.nominal_bp) || a.nominal_bp <= 0 ||
            a.nominal_bp > LARGEST_BP) {
            return refuse(r.error, r.line, "not a size in bp", word);
        }
        if (locus.allele_count > 0) {
            const LadderAllele& before = locus.alleles[locus.allele_count - 1];
            // Size and designation must both rise strictly. The ladder assignment and the bins
            // take the first and last allele as the ends of the locus, and the walk along the
            // ladder divides by differences of these sizes.
            if (!(a.nominal_bp > before.nominal_bp) ||
                designation_bp(a.designation, locus.repeat_bp) <=
                    designation_bp(before.designation, locus.repeat_bp)) {
                return refuse(r.error, r.line, "the ladder alleles are not in size order", word);
            }
        }
        ++locus.allele_count;
    }
    return locus.allele_count == 0 ? refuse(r.error, r.line, "a locus without ladder alleles") : 0;
}

// `rest` is what follows the ladder field. An empty or missing field is no fault: it leaves its
// flag false, and parse_panel fills in the panel's value at the end.
int read_optional_fields(Reading& r, std::string_view rest, Locus& locus, bool& own_stutter) {
    std::string_view stutter = next_field(rest);
    std::string_view threshold = next_field(rest);
    if (!trim_blanks(rest).empty()) {
        return refuse(r.error, r.line, "more fields than a locus line has", rest);
    }
    own_stutter = !stutter.empty();
    if (own_stutter && (!read_number(stutter, locus.stutter_ratio) || locus.stutter_ratio >= 1)) {
        return refuse(r.error, r.line, "the stutter ratio is no number from 0 to below 1", stutter);
    }
    locus.own_threshold = !threshold.empty();
    if (locus.own_threshold && (!read_int(threshold, locus.threshold) || locus.threshold < 1 ||
                                locus.threshold > LARGEST_THRESHOLD)) {
        return refuse(r.error, r.line, "the threshold is no whole number of RFU above 0",
                      threshold);
    }
    return 0;
}

int read_locus(Reading& r, std::string_view line) {
    Panel& p = r.panel;
    if (p.locus_count == MAX_LOCI) {
        return refuse(r.error, r.line, "more loci than a panel holds (32)");
    }
    // The locus is built in place in the first free slot and counts only once its whole line is
    // accepted.
    Locus& locus = p.loci[p.locus_count];
    // The caller's panel may hold an earlier reading. Above all control_count must start at 0, or
    // resolve_genotype would take the locus for one that has its genotype.
    locus = Locus{};
    std::string_view name = next_field(line);
    std::string_view dye = next_field(line);
    std::string_view repeat = next_field(line);
    std::string_view ladder = next_field(line);
    if (!copy_name(name, locus.name, sizeof locus.name)) {
        return refuse(r.error, r.line,
                      "the locus name is empty, longer than 31 bytes or holds a control byte",
                      name);
    }
    // The name is already in the new slot, but find_locus looks only at counted loci, so the locus
    // does not find itself.
    if (find_locus(p, name) >= 0) {
        return refuse(r.error, r.line, "a second line of the locus", name);
    }
    if (!read_int(dye, locus.dye) || locus.dye < 0 || locus.dye >= PANEL_DYES) {
        return refuse(r.error, r.line, "the dye is no number from 0 to 4", dye);
    }
    // A repeat of 0 marks a locus whose alleles are X and Y. It can only be written as "-"; the
    // digit 0 is refused below.
    if (repeat == "-") {
        locus.repeat_bp = 0;
    } else if (!read_int(repeat, locus.repeat_bp) || locus.repeat_bp < 1 ||
               locus.repeat_bp > MAX_REPEAT_BP) {
        return refuse(r.error, r.line, "the repeat is no number of bp from 1 to 9, nor \"-\"",
                      repeat);
    }
    // The ladder goes first, and the optional fields are read only if it was accepted, so that the
    // error keeps the first refusal.
    if (read_ladder(r, ladder, locus) != 0 ||
        read_optional_fields(r, line, locus, r.own_stutter[p.locus_count]) != 0) {
        return 1;
    }
    ++p.locus_count;
    return 0;
}

int read_setting(Reading& r, std::string_view name, std::string_view value, std::string_view rest) {
    Panel& p = r.panel;
    // #genotype alone has a field after its value; its branch takes that field and then tests for
    // surplus ones itself.
    bool one_value = trim_blanks(rest).empty() || name == "#genotype";
    if (!one_value) {
        return refuse(r.error, r.line, "more fields than the setting has", rest);
    }
    if (name == "#kit") {
        return copy_name(value, p.kit, sizeof p.kit)
                   ? 0
                   : refuse(r.error, r.line,
                            "the kit's name is empty, too long or holds a control byte", value);
    }
    if (name == "#control") {
        return copy_name(value, p.control_name, sizeof p.control_name)
                   ? 0
                   : refuse(r.error, r.line,
                            "the control's name is empty, too long or holds a control byte", value);
    }
    if (name == "#bin_window") {
        // Values are read straight into the panel and tested there, so a refused one stays in it:
        // the panel holds good only if parse_panel returns 0. A setting given twice takes the
        // later value.
        return read_number(value, p.bin_window) && p.bin_window > 0 && p.bin_window < 2
                   ? 0
                   : refuse(r.error, r.line,
                            "the bin window is no number of bp above 0 and below 2", value);
    }
    if (name == "#threshold") {
        return read_int(value, p.threshold) && p.threshold >= 1 && p.threshold <= LARGEST_THRESHOLD
                   ? 0
                   : refuse(r.error, r.line, "the threshold is no whole number of RFU above 0",
                            value);
    }
    if (name == "#stutter") {
        return read_number(value, p.stutter_ratio) && p.stutter_ratio < 1
                   ? 0
                   : refuse(r.error, r.line, "the stutter ratio is no number from 0 to below 1",
                            value);
    }
    if (name == "#genotype") {
        // With the table full the index falls back to 0, only to keep the reference inside the
        // array; the refusal below comes before anything is written.
        PendingGenotype& g = r.genotypes[r.genotype_count < MAX_LOCI ? r.genotype_count : 0];
        std::string_view alleles = next_field(rest);
        if (r.genotype_count == MAX_LOCI) {
            return refuse(r.error, r.line, "more genotypes than a panel has loci");
        }
        if (!copy_name(value, g.locus, sizeof g.locus) ||
            !copy_name(alleles, g.alleles, sizeof g.alleles) || !trim_blanks(rest).empty()) {
            return refuse(r.error, r.line, "a genotype is #genotype, a locus and its alleles");
        }
        g.line = r.line;
        ++r.genotype_count;
        return 0;
    }
    return refuse(r.error, r.line, "an unknown setting", name);
}

int resolve_genotype(Reading& r, const PendingGenotype& g) {
    int32_t at = find_locus(r.panel, g.locus);
    if (at < 0) {
        return refuse(r.error, g.line, "a genotype of a locus the panel lacks", g.locus);
    }
    Locus& locus = r.panel.loci[at];
    // The alleles' text is never empty, so each resolved genotype leaves at least one allele; a
    // count above 0 thus means an earlier line for this locus.
    if (locus.control_count > 0) {
        return refuse(r.error, g.line, "a second genotype of the locus", g.locus);
    }
    std::string_view text = g.alleles;
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string_view allele = text.substr(0, comma);
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
        Designation d{};
        // The count is tested first, so that one allele too many is refused before it could be
        // stored beyond the array.
        if (locus.control_count == MAX_CONTROL_ALLELES ||
            !read_designation(allele, locus.repeat_bp, d)) {
            return refuse(r.error, g.line, "a genotype is one or two designations of the locus",
                          g.alleles);
        }
        // Equal alleles are refused as well: a homozygous genotype is written once, as "14" and
        // not "14,14", and leaves control_count at 1.
        if (locus.control_count == 1 && designation_bp(d, locus.repeat_bp) <=
                                            designation_bp(locus.control[0], locus.repeat_bp)) {
            return refuse(r.error, g.line, "the genotype's alleles are not in size order",
                          g.alleles);
        }
        locus.control[locus.control_count++] = d;
    }
    return 0;
}

int read_line(Reading& r, std::string_view row) {
    if (row.empty()) {
        return 0;
    }
    if (row[0] == '#') {
        // The tab tells a setting from a comment. A comment that contains a tab is read as a
        // setting and refused as unknown.
        if (row.find('\t') == std::string_view::npos) {
            return 0;  // a comment
        }
        std::string_view name = next_field(row);
        std::string_view value = next_field(row);
        return read_setting(r, name, value, row);
    }
    return read_locus(r, row);
}

}  // namespace

// With a repeat of 4, "9.3" gives 9 repeats and 3 bp. "9.4" is refused, since the extra must stay
// below the repeat, and so is "9.03", since just one digit may follow the dot.
bool read_designation(std::string_view text, int32_t repeat_bp, Designation& out) {
    out = Designation{};
    if (repeat_bp == 0) {
        if (text != "X" && text != "Y") {
            return false;
        }
        out.repeats = text == "X" ? 0 : 1;
    } else {
        size_t dot = text.find('.');
        int32_t repeats = 0;
        int32_t extra = 0;
        if (!read_int(text.substr(0, dot), repeats) || repeats < 0 || repeats > 999 ||
            (dot != std::string_view::npos &&
             (!read_int(text.substr(dot + 1), extra) || extra < 1 || extra >= repeat_bp ||
              text.size() - dot != 2))) {
            return false;
        }
        // Leaves each length one spelling: "09" and "-0" would otherwise pass as 9 and 0. read_int
        // has already refused an empty first part, so text[0] exists.
        if (text[0] == '+' || text[0] == '-' || (text.size() > 1 && text[0] == '0')) {
            return false;
        }
        out.repeats = static_cast<int16_t>(repeats);
        out.extra_bp = static_cast<int16_t>(extra);
    }
    // The copy brings no terminator; the zeroed Designation above provides it.
    std::memcpy(out.text, text.data(), text.size());
    return true;
}

int32_t find_locus(const Panel& panel, std::string_view name) {
    for (int32_t i = 0; i < panel.locus_count; ++i) {
        if (name == panel.loci[i].name) {
            return i;
        }
    }
    return -1;
}

int parse_panel(std::string_view text, Panel& panel, PanelError& error) {
    panel.kit[0] = '\0';
    panel.control_name[0] = '\0';
    panel.bin_window = DEFAULT_BIN_WINDOW;
    panel.threshold = DEFAULT_THRESHOLD;
    panel.stutter_ratio = DEFAULT_STUTTER;
    panel.locus_count = 0;
    error.line = 0;
    error.reason[0] = '\0';
    Reading r{panel, error, 0, {}, 0, {}};
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);  // the byte-order mark that some editors write first
    }
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view row = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++r.line;
        // Without this, an empty line of a file with CRLF ends would not look empty and would be
        // read as a locus.
        if (!row.empty() && row.back() == '\r') {
            row.remove_suffix(1);
        }
        if (read_line(r, row) != 0) {
            return 1;
        }
    }
    if (panel.locus_count == 0) {
        return refuse(error, 0, "no locus");
    }
    // Resolved only now, so that a #genotype line may stand above the line of its locus.
    for (int32_t i = 0; i < r.genotype_count; ++i) {
        if (resolve_genotype(r, r.genotypes[i]) != 0) {
            return 1;
        }
    }
    // Done last, so that a kit-wide setting also reaches loci that stand above it. With #threshold
    // 50, a locus that gave 150 keeps 150 and one that gave none gets 50; the ladder assignment
    // then reads only the locus's value.
    for (int32_t i = 0; i < panel.locus_count; ++i) {
        Locus& locus = panel.loci[i];
        locus.stutter_ratio = r.own_stutter[i] ? locus.stutter_ratio : panel.stutter_ratio;
        locus.threshold = locus.own_threshold ? locus.threshold : panel.threshold;
    }
    return 0;
}

}  // namespace capsift
