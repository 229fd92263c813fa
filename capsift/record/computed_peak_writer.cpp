// SPDX-License-Identifier: MIT
// The computed peak file, through the writers' buffered text output.
#include "record/computed_peak_writer.h"

#include <algorithm>

#include "record/text_output.h"

namespace capsift {

namespace {

constexpr char header[] =
    "dye\tdye_name\tposition\theight\tbegin\tend\tarea\tsize\tstandard_size\n";

void put_tab_signed(TextOutput& out, int64_t value) {
    put_char(out, '\t');
    put_signed(out, value);
}

void put_tab_size(TextOutput& out, double size) {
    put_char(out, '\t');
    if (size != NO_SIZE) {
        put_three_decimals(out, size);
    }
}

void put_peak(TextOutput& out, int32_t dye, std::string_view dye_name, const ComputedPeak& p) {
    put_signed(out, dye);
    put_char(out, '\t');
    put_escaped(out, dye_name);
    put_tab_signed(out, p.position);
    put_tab_signed(out, p.height);
    put_tab_signed(out, p.begin);
    put_tab_signed(out, p.end);
    put_tab_signed(out, p.area);
    put_tab_size(out, p.size);
    put_tab_size(out, p.standard_size);
    put_char(out, '\n');
}

}  // namespace

int write_out_computed_peaks(const char* path, const Fsa& fsa) {
    TextOutput out;
    if (open_text_output(out, path) != 0) {
        return 1;
    }
    put_literal(out, header);
    const ComputedPeaks& c = fsa.computed_peaks;
    const int32_t dyes = std::clamp(c.dyes, 0, MAX_COLOR_NUMBER);
    for (int32_t d = 0; d < dyes; ++d) {
        bool named = d < fsa.dye_dyen.rowsize && d < fsa.dye_dyen.maxrowsize;
        std::string_view name = named ? field_text(fsa.dye_dyen.data[d], DYE_TEXT_SIZE) : "";
        for (int32_t k = 0; k < std::clamp(c.counts[d], 0, PEAK_DATA_LENGTH); ++k) {
            put_peak(out, d, name, c.rows[d][k]);
        }
    }
    return close_text_output(out);
}

}  // namespace capsift
