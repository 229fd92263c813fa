// SPDX-License-Identifier: MIT
// A sample's section of the run's report. Its status is the one that the plate view
// colours: a sample not read, damaged or incomplete as the summary table says; one that
// was read in a run that sizes but not sized; else extracted. The section carries what
// the script draws as data: the span of the drawing, each dye's reduced trace and the
// matched standard fragments (their sizes and heights) and, with "-alleles", the loci and
// their called alleles, in elements that the page does not show. A locus is shaded over
// the nominal sizes of its ladder alleles: the ladder's own sizes belong to the calling.
#include "batch/run_report.h"

#include <algorithm>
#include <string_view>

#include "alleles/panel.h"
#include "alleles/sample_calls.h"
#include "batch/genotype_table.h"
#include "batch/report_page.h"
#include "batch/report_traces.h"

namespace capsift {

namespace {

// The status of the plate view: its word in the page, and what the page says.
struct ReportStatus {
    // Written as the section's `data-status` attribute by put_opening. Two statuses can share a
    // word: skipped samples carry "not_loaded" too.
    const char* word;
    // The text a reader sees at the head of the facts line. put_facts writes it without escaping,
    // so it has to stay plain words free of markup characters.
    const char* told;
};

// The first condition that holds wins: what became of the file, then the sizing, then the calls.
// An incomplete sample that was also not sized is told as incomplete, and one that is neither
// sized nor free of calls to review is told as not sized.
ReportStatus report_status(const SampleFacts& facts, const TextSettings& settings) {
    switch (facts.status) {
        case SampleStatus::not_loaded:
            return {"not_loaded", "not loaded"};
        case SampleStatus::skipped:
            return {"not_loaded", "skipped"};
        case SampleStatus::damaged:
            return {"damaged", "damaged"};
        case SampleStatus::incomplete:
            return {"incomplete", "incomplete"};
        // Leaves the switch instead of returning, because an extracted sample can still be held
        // back by its sizing or its calls below. With sizing on and an outcome of poor_fit, for
        // instance, it ends as "not_sized".
        case SampleStatus::extracted:
            break;
    }
    if (settings.sizing && facts.fsa.computed_peaks.outcome != SizingOutcome::sized) {
        return {"not_sized", "not sized"};
    }
    if (facts.fsa.calls != nullptr &&
        sample_call_outcome(*facts.fsa.calls) == SampleCallOutcome::review) {
        return {"review", "calls to review"};
    }
    return {"extracted", "extracted"};
}

std::string_view recorded_name(const Fsa& fsa) {
    return field_text(fsa.recorded_name, RECORDED_NAME_SIZE);
}

std::string_view well(const Fsa& fsa) {
    return field_text(fsa.machspec.TUBE, sizeof fsa.machspec.TUBE);
}

// The name's row is checked against both row counts before it is read, since put_chart bounds its
// dyes by the rows of the trace and not by those of the names. A dye without a name row gets an
// empty name.
std::string_view dye_name(const Fsa& fsa, int32_t dye) {
    const bool named = dye < fsa.dye_dyen.rowsize && dye < fsa.dye_dyen.maxrowsize;
    return named ? field_text(fsa.dye_dyen.data[dye], DYE_TEXT_SIZE) : "";
}

// An attribute in double quotes, after a blank.
void put_attribute(TextOutput& out, std::string_view name, std::string_view value) {
    put_char(out, ' ');
    put_text(out, name.data(), name.size());
    put_literal(out, "=\"");
    // The value is escaped, the name above is not: names must be fixed literals that are valid in
    // a tag as they stand.
    put_html_escaped(out, value);
    put_char(out, '"');
}

// Leaves the section open; write_sample_report closes it after the log. For a sample that was not
// read, the name and the well are still written as attributes but empty, so that the set of
// attributes is the same for both kinds, and nothing is taken from those record fields.
void put_opening(TextOutput& out, const SampleFacts& facts, const ReportStatus& status, bool read) {
    const Fsa& fsa = facts.fsa;
    put_literal(out, "<section class=\"sample\"");
    put_attribute(out, "data-status", status.word);
    put_attribute(out, "data-dir", fsa.filenames.input_dir_fullpath);
    put_attribute(out, "data-file", facts.sample_name);
    put_attribute(out, "data-name", read ? recorded_name(fsa) : "");
    put_attribute(out, "data-well", read ? well(fsa) : "");
    put_char(out, '>');
}

void put_heading(TextOutput& out, const SampleFacts& facts, bool read) {
    const Fsa& fsa = facts.fsa;
    put_literal(out, "\n<h2>");
    // Directory and file name are written back to back with no separator between them, so the one
    // that parts them has to come with the directory's path.
    put_html_escaped(out, fsa.filenames.input_dir_fullpath);
    put_html_escaped(out, facts.sample_name);
    if (read && !recorded_name(fsa).empty()) {
        put_literal(out, "<span class=\"name\">");
        put_html_escaped(out, recorded_name(fsa));
        put_literal(out, "</span>");
    }
    if (read && !well(fsa).empty()) {
        put_literal(out, "<span class=\"wellname\">");
        put_html_escaped(out, well(fsa));
        put_literal(out, "</span>");
    }
    put_literal(out, "</h2>\n");
}

// Continues the facts line for a sample that was read in a run that sizes. With 14 of 16 fragments
// matched it adds ", 14/16 fragments"; with none expected the count is left out.
void put_standard_facts(TextOutput& out, const ComputedPeaks& c) {
    put_literal(out, " · standard ");
    const std::string_view standard = field_text(c.standard_name, STANDARD_NAME_SIZE);
    put_html_escaped(out, standard.empty() ? "none" : standard);
    if (c.expected > 0) {
        put_literal(out, ", ");
        put_signed(out, c.matched);
        put_char(out, '/');
        put_signed(out, c.expected);
        put_literal(out, " fragments");
    }
    // A poor fit has a fit to show as well, so it gets both its figure here and the reason below;
    // the other failed outcomes get the reason alone.
    if (c.outcome == SizingOutcome::sized || c.outcome == SizingOutcome::poor_fit) {
        put_literal(out, ", fit ");
        put_three_decimals(out, c.fit_bp);
        put_literal(out, " bp");
    }
    if (c.outcome != SizingOutcome::sized) {
        put_literal(out, ", not sized: ");
        // The outcome's value is the index, so SIZING_WORDS must keep the order of the
        // SizingOutcome values.
        std::string_view why = SIZING_WORDS[static_cast<int16_t>(c.outcome)];
        put_text(out, why.data(), why.size());
    }
}

void put_facts(TextOutput& out, const SampleFacts& facts, const TextSettings& settings,
               const ReportStatus& status, bool read) {
    const Fsa& fsa = facts.fsa;
    put_literal(out, "<p class=\"facts\"><span class=\"status\">");
    put_text(out, status.told, std::string_view(status.told).size());
    put_literal(out, "</span>");
    if (read) {
        const int32_t dyes = std::clamp(fsa.colorn, 0, MAX_COLOR_NUMBER);
        put_literal(out, " · ");
        put_html_escaped(out, field_text(fsa.machspec.MODL, sizeof fsa.machspec.MODL));
        put_char(out, ' ');
        put_html_escaped(out, field_text(fsa.machspec.MCHN, sizeof fsa.machspec.MCHN));
        put_literal(out, " · ");
        put_signed(out, dyes);
        // The length picks the plural: 4 characters write " dye" and 5 write " dyes", which also
        // serves a count of 0.
        put_text(out, " dyes", dyes == 1 ? 4 : 5);
        if (settings.sizing) {
            put_standard_facts(out, fsa.computed_peaks);
        }
    }
    put_literal(out, "</p>\n");
}

// The matched standard fragments: size and height of each.
void put_marks(TextOutput& out, const ComputedPeaks& c) {
    // The standard's dye indexes `counts` and `rows` below, so a negative one, or one past the
    // computed dyes, ends here and no element is written.
    if (c.standard_dye < 0 || c.standard_dye >= std::clamp(c.dyes, 0, MAX_COLOR_NUMBER)) {
        return;
    }
    put_literal(out, "<script type=\"text/x-marks\">");
    // Tells whether a mark has been written yet. `k == 0` would not do, because the first peaks
    // may be skipped: if peaks 0 and 1 have no standard size, peak 2 is written without a leading
    // blank.
    bool first = true;
    for (int32_t k = 0; k < std::clamp(c.counts[c.standard_dye], 0, PEAK_DATA_LENGTH); ++k) {
        const ComputedPeak& p = c.rows[c.standard_dye][k];
        // A peak in the standard's dye that was matched to no fragment is no mark.
        if (p.standard_size == NO_SIZE) {
            continue;
        }
        if (!first) {
            put_char(out, ' ');
        }
        first = false;
        put_three_decimals(out, p.standard_size);
        put_char(out, ' ');
        put_signed(out, p.height);
    }
    put_literal(out, "</script>\n");
}

void put_number_attribute(TextOutput& out, std::string_view name, double value) {
    put_char(out, ' ');
    put_text(out, name.data(), name.size());
    put_literal(out, "=\"");
    put_three_decimals(out, value);
    put_char(out, '"');
}

// The span of a locus that the drawing shades: its ladder alleles' nominal sizes, and half
// a repeat (3 bp without one) on either side.
void put_locus_span(TextOutput& out, const Locus& locus) {
    // Without ladder alleles there is nothing to span: the locus element is still written, but
    // without `data-from` and `data-to`.
    const int32_t alleles = std::clamp(locus.allele_count, 0, MAX_LADDER_ALLELES);
    if (alleles == 0) {
        return;
    }
    // With a 4 bp repeat the margin is 2 bp, so alleles from 100 to 140 bp are shaded from 98 to
    // 142.
    const double margin = locus.repeat_bp > 0 ? locus.repeat_bp / 2.0 : 3.0;
    // The first and the last allele are taken as the two ends, which relies on the panel holding a
    // locus's alleles in ascending nominal size.
    put_number_attribute(out, "data-from", locus.alleles[0].nominal_bp - margin);
    put_number_attribute(out, "data-to", locus.alleles[alleles - 1].nominal_bp + margin);
}

// The called alleles of a locus: their designations joined by commas.
void put_allele_list(TextOutput& out, const LocusCalls& calls) {
    for (int32_t a = 0; a < std::clamp(calls.allele_count, 0, MAX_CALLED_ALLELES); ++a) {
        if (a > 0) {
            put_char(out, ',');
        }
        // `alleles` holds indexes into the locus's `peaks`, not the peaks themselves; put_calls
        // follows the same step.
        const LocusPeak& peak = calls.peaks[calls.alleles[a]];
        put_html_escaped(out, field_text(peak.designation.text, DESIGNATION_SIZE));
    }
}

// The loci and the called alleles, for the drawing and the genotype table.
void put_calls(TextOutput& out, const Panel& panel, const SampleCalls& calls) {
    // Panel and calls are paired by position: locus `l` of one is locus `l` of the other. The
    // smaller count keeps both reads within their loci.
    for (int32_t l = 0; l < std::min(calls.locus_count, panel.locus_count); ++l) {
        const Locus& locus = panel.loci[l];
        const LocusCalls& c = calls.loci[l];
        put_literal(out, "<i class=\"locus\"");
        put_attribute(out, "data-name", field_text(locus.name, LOCUS_NAME_SIZE));
        put_literal(out, " data-dye=\"");
        put_signed(out, locus.dye);
        put_char(out, '"');
        put_locus_span(out, locus);
        put_attribute(out, "data-status", STATUS_WORDS[static_cast<int16_t>(c.status)]);
        put_literal(out, " data-alleles=\"");
        put_allele_list(out, c);
        put_literal(out, "\"></i>\n");
        // The called alleles come again, one element each after the locus's own, to carry the dye,
        // size and height that the joined list leaves out.
        for (int32_t a = 0; a < std::clamp(c.allele_count, 0, MAX_CALLED_ALLELES); ++a) {
            const LocusPeak& peak = c.peaks[c.alleles[a]];
            put_literal(out, "<b class=\"allele\" data-dye=\"");
            put_signed(out, peak.dye);
            put_char(out, '"');
            put_number_attribute(out, "data-size", peak.size);
            put_literal(out, " data-height=\"");
            put_signed(out, peak.height);
            put_char(out, '"');
            put_attribute(out, "data-text", field_text(peak.designation.text, DESIGNATION_SIZE));
            put_literal(out, "></b>\n");
        }
    }
}

void put_chart(TextOutput& out, const Fsa& fsa, const TextSettings& settings) {
    // What is asked for, not yet what is drawn: trace_span falls back to scans when a sized sample
    // has fewer than two matched fragments. From here on `span.sized` decides, so that unit, marks
    // and calls agree with the axis.
    const bool sized = settings.sizing && fsa.computed_peaks.outcome == SizingOutcome::sized;
    const TraceSpan span = trace_span(fsa, sized);
    put_literal(out, "<div class=\"ep\"");
    put_attribute(out, "data-unit", span.sized ? "bp" : "scan");
    put_literal(out, " data-from=\"");
    put_three_decimals(out, span.from);
    put_literal(out, "\" data-to=\"");
    put_three_decimals(out, span.to);
    put_literal(out, "\" data-columns=\"");
    put_signed(out, REPORT_COLUMNS);
    put_literal(out, "\">\n");
    TraceColumns columns;
    // Fills `columns`, which is left uninitialised above, and so must run before the first
    // put_reduced_trace. One placement serves the whole loop over the dyes.
    place_columns(fsa, span, columns);
    const ClosedMatrix<int16_t>& trace = drawn_trace(fsa);
    // Bounded by the rows the trace really has as well as by the recorded dye count. A record that
    // names 5 dyes over a trace of 4 rows gets 4 traces, although its facts line says 5.
    const int32_t dyes =
        std::min({std::clamp(fsa.colorn, 0, MAX_COLOR_NUMBER), trace.rowsize, trace.maxrowsize});
    for (int32_t d = 0; d < dyes; ++d) {
        put_literal(out, "<script type=\"text/x-trace\" data-dye=\"");
        put_signed(out, d);
        put_char(out, '"');
        put_attribute(out, "data-name", dye_name(fsa, d));
        put_char(out, '>');
        put_reduced_trace(out, fsa, columns, d);
        put_literal(out, "</script>\n");
    }
    // Marks, locus spans and allele sizes are in base pairs and have no place on an axis of scans.
    // The calls also need both the panel and the calls to be there.
    if (span.sized) {
        put_marks(out, fsa.computed_peaks);
        if (fsa.panel != nullptr && fsa.calls != nullptr) {
            put_calls(out, *fsa.panel, *fsa.calls);
        }
    }
    put_literal(out, "</div>\n");
}

void put_log(TextOutput& out, const RunLogCopy& log) {
    // A copy that was cut before it took any text still gets its element, so that the reader is
    // sent to the run log.
    if (log.used == 0 && !log.cut) {
        return;
    }
    put_literal(out, "<pre class=\"log\">");
    put_html_escaped(out, std::string_view(log.text, log.used));
    if (log.cut) {
        put_literal(out, "(more lines in the run log)\n");
    }
    put_literal(out, "</pre>\n");
}

}  // namespace

void open_run_report(TextOutput& out, const TextSettings& /*settings*/) {
    put_report_head(out);
}

// Writes one whole section, from its opening tag to its end. The status is worked out once and
// passed on, so that the attribute and the facts line cannot disagree. The chart needs a record
// that was read; the log is written for unread samples too, whose messages may be all there is to
// show.
void write_sample_report(TextOutput& out, const TextSettings& settings, const SampleFacts& facts) {
    const bool read = was_read(facts.status);
    const ReportStatus status = report_status(facts, settings);
    put_opening(out, facts, status, read);
    put_heading(out, facts, read);
    put_facts(out, facts, settings, status, read);
    if (read) {
        put_chart(out, facts.fsa, settings);
    }
    put_log(out, facts.log);
    put_literal(out, "</section>\n");
}

void close_run_report(TextOutput& out, const TextSettings& /*settings*/) {
    put_report_tail(out);
}

}  // namespace capsift
