// SPDX-License-Identifier: MIT
// The run's report ("-report"): one self-contained HTML page of the whole run, written in
// the same pass as the rest. Each sample has a section: its status, its size standard
// and fit, its traces reduced for drawing with the matched standard fragments, and its
// run-log lines; the page's script draws the plate view and the electropherograms from
// them. Every text of a sample is escaped, so that none can become markup.
#pragma once

#include "batch/sample_texts.h"
#include "record/text_output.h"

namespace capsift {

// The page's head.
void open_run_report(TextOutput& out, const TextSettings& settings);

// The sample's section.
void write_sample_report(TextOutput& out, const TextSettings& settings, const SampleFacts& facts);

// The page's end: the plate view and the script.
void close_run_report(TextOutput& out, const TextSettings& settings);

}  // namespace capsift
