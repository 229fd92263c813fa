// SPDX-License-Identifier: MIT
// The allele file of a sample ("_Alleles", with "-alleles"): a header, then one
// tab-separated line per peak that falls into a locus of the panel, locus by locus in the
// panel's order and by size within a locus, with what became of it: "called", or why not
// ("below_threshold", "stutter", "minus_a", "pull_up", "spike", "minor", "no_bin"), so that
// a person can check every decision, and a plot can mark the called alleles at their
// positions. It is a writer of the record's output-file table whose data, the calls, live
// above the record.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "alleles/panel.h"
#include "alleles/sample_calls.h"
#include "record/output_files.h"
#include "record/text_output.h"

namespace capsift {

namespace {

constexpr char header[] =
    "locus\tdye\tposition\tsize\theight\tdesignation\tcall\toff_ladder\toff_scale\n";

// The locus and its tab lead every line of the locus: escaped once for the locus, and
// copied for each of its peaks (each byte of a name takes at most four, "\xHH").
struct Leading {
    char text[4 * LOCUS_NAME_SIZE + 1];
    std::size_t size;
};

void make_leading(TextOutput& out, std::string_view locus, Leading& leading) {
    make_room(out, sizeof leading.text);  // the block is not handed to the file meanwhile
    const std::size_t start = out.used;
    put_escaped(out, locus);
    put_char(out, '\t');
    leading.size = out.used - start;
    std::memcpy(leading.text, out.block + start, leading.size);
    out.used = start;
}

void put_peak_line(TextOutput& out, const Leading& leading, const LocusPeak& peak) {
    put_text(out, leading.text, leading.size);
    put_signed(out, peak.dye);
    put_char(out, '\t');
    put_signed(out, peak.position);
    put_char(out, '\t');
    put_three_decimals(out, peak.size);
    put_char(out, '\t');
    put_signed(out, peak.height);
    put_char(out, '\t');
    if (peak.designated) {
        put_escaped(out, field_text(peak.designation.text, DESIGNATION_SIZE));
    }
    put_char(out, '\t');
    const std::string_view decision = DECISION_WORDS[static_cast<int16_t>(peak.decision)];
    put_text(out, decision.data(), decision.size());
    put_char(out, '\t');
    put_char(out, peak.off_ladder ? '1' : '0');
    put_char(out, '\t');
    put_char(out, peak.off_scale ? '1' : '0');
    put_char(out, '\n');
}

}  // namespace

int write_alleles_file(const char* path, const Fsa& fsa) {
    TextOutput out;
    if (open_text_output(out, path) != 0) {
        return 1;
    }
    put_literal(out, header);
    if (fsa.panel != nullptr && fsa.calls != nullptr) {
        const Panel& panel = *fsa.panel;
        const SampleCalls& calls = *fsa.calls;
        for (int32_t l = 0; l < calls.locus_count && l < panel.locus_count; ++l) {
            Leading leading;
            make_leading(out, field_text(panel.loci[l].name, LOCUS_NAME_SIZE), leading);
            const LocusCalls& locus_calls = calls.loci[l];
            for (int32_t p = 0; p < locus_calls.peak_count && p < MAX_LOCUS_PEAKS; ++p) {
                put_peak_line(out, leading, locus_calls.peaks[p]);
            }
        }
    }
    return close_text_output(out);
}

}  // namespace capsift
