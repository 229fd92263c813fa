// SPDX-License-Identifier: MIT
// The run's peak table ("-peaks"): a header, then one tab-separated line per peak of
// every sample of the run that was read, in the run's order: the peaks that capsift
// found, with "-size", or else the instrument's own peak table. Each line says whose
// peak it is (input, sample, well) and holds the peak as the sample's _CPeakData or
// _PeakData gives it; a field that does not apply is empty, so that every column reads
// as one type in a data-frame reader.
#pragma once

#include "batch/sample_texts.h"
#include "record/text_output.h"

namespace capsift {

// The header line.
void open_peak_table(TextOutput& out, const TextSettings& settings);

// The lines of the sample's peaks; none for a sample that was not read.
void write_sample_peaks(TextOutput& out, const TextSettings& settings, const SampleFacts& facts);

// Nothing follows the last line.
void close_peak_table(TextOutput& out, const TextSettings& settings);

}  // namespace capsift
