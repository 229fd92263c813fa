// SPDX-License-Identifier: MIT
// The computed peak file, through the writers' buffered text output.
#include "record/computed_peak_writer.h"

#include <algorithm>
#include <cstring>

#include "record/text_output.h"

namespace capsift {

namespace {

constexpr char header[] =
    "dye\tdye_name\tposition\theight\tbegin\tend\tarea\tsize\tstandard_size\n";
// With "-alleles", which reads it, every line ends in the peak's off-scale mark; a run
// without keeps the file's columns as they were.
constexpr char off_scale_header[] = "\toff_scale\n";

// The dye and its name lead every line of the dye. They are escaped and formatted once
// for the dye, into the block, and kept: each byte of the name takes at most four
// ("\xHH").
constexpr std::size_t LEADING_ROOM = DECIMAL_DIGITS_ROOM + 1 + 4 * DYE_TEXT_SIZE;

struct Leading {
    char text[LEADING_ROOM];
    std::size_t size;
};

void make_leading(TextOutput& out, int32_t dye, std::string_view dye_name, Leading& leading) {
    make_room(out, LEADING_ROOM);  // the block is not handed to the file while it is made
    const std::size_t start = out.used;
    put_signed(out, dye);
    put_char(out, '\t');
    put_escaped(out, dye_name);
    leading.size = out.used - start;
    std::memcpy(leading.text, out.block + start, leading.size);
    out.used = start;
}

// A tab, then the size with three decimals; nothing for a size that the peak does not have.
char* put_tab_size(char* at, double size) {
    *at++ = '\t';
    return size != NO_SIZE ? put_three_decimals_at(at, size) : at;
}

// Room of a line: the dye and its name, five integers, two sizes, the off-scale mark and
// their tabs, and the line's end.
constexpr std::size_t LINE_ROOM =
    LEADING_ROOM + 5 * (1 + DECIMAL_DIGITS_ROOM) + 2 * (1 + TEXT_OUTPUT_VALUE_ROOM) + 3;
static_assert(LINE_ROOM <= TEXT_OUTPUT_FIRST_PART);

// The room of the line is made once; the line goes straight into the block.
void put_peak(TextOutput& out, const Leading& leading, const ComputedPeak& p, bool off_scale) {
    const int64_t integers[] = {p.position, p.height, p.begin, p.end, p.area};
    make_room(out, LINE_ROOM);
    char* at = out.block + out.used;
    std::memcpy(at, leading.text, leading.size);
    at += leading.size;
    for (int64_t value : integers) {
        *at++ = '\t';
        at = put_decimal(at, value);
    }
    at = put_tab_size(at, p.size);
    at = put_tab_size(at, p.standard_size);
    if (off_scale) {
        *at++ = '\t';
        *at++ = p.off_scale ? '1' : '0';
    }
    *at++ = '\n';
    out.used = static_cast<std::size_t>(at - out.block);
}

}  // namespace

int write_out_computed_peaks(const char* path, const Fsa& fsa) {
    TextOutput out;
    if (open_text_output(out, path) != 0) {
        return 1;
    }
    const bool off_scale = fsa.parameters.abialleleout == 1;
    if (off_scale) {
        put_text(out, header, sizeof header - 2);
        put_literal(out, off_scale_header);
    } else {
        put_literal(out, header);
    }
    const ComputedPeaks& c = fsa.computed_peaks;
    const int32_t dyes = std::clamp(c.dyes, 0, MAX_COLOR_NUMBER);
    Leading leading;
    for (int32_t d = 0; d < dyes; ++d) {
        bool named = d < fsa.dye_dyen.rowsize && d < fsa.dye_dyen.maxrowsize;
        std::string_view name = named ? field_text(fsa.dye_dyen.data[d], DYE_TEXT_SIZE) : "";
        make_leading(out, d, name, leading);
        for (int32_t k = 0; k < std::clamp(c.counts[d], 0, PEAK_DATA_LENGTH); ++k) {
            put_peak(out, leading, c.rows[d][k], off_scale);
        }
    }
    return close_text_output(out);
}

}  // namespace capsift
