// SPDX-License-Identifier: MIT
// The open texts, one row of writers each, and where a sample's part goes: the text's
// file through its own block on the run's first thread, a worker's block on a worker.
// Nothing here allocates per sample; a worker's blocks are made once at its start.
#include "batch/sample_texts.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "batch/genotype_table.h"
#include "batch/peak_table.h"
#include "batch/run_report.h"
#include "batch/table_file.h"

namespace capsift {

namespace {

struct RunText {
    char (FilenamesInfo::*path)[TEXT_BUFFER_SIZE];  // empty: not written
    bool shows_log;                                 // a sample's part shows its run-log lines
    void (*open)(TextOutput& out, const TextSettings& settings);
    void (*sample)(TextOutput& out, const TextSettings& settings, const SampleFacts& facts);
    void (*close)(TextOutput& out, const TextSettings& settings);
};

constexpr RunText run_texts[] = {
    {&FilenamesInfo::peaks_filename, false, open_peak_table, write_sample_peaks, close_peak_table},
    {&FilenamesInfo::genotypes_filename, false, open_genotype_table, write_sample_genotypes,
     close_genotype_table},
    {&FilenamesInfo::report_filename, true, open_run_report, write_sample_report, close_run_report},
};
static_assert(std::size(run_texts) == RUN_TEXT_COUNT);

struct OpenTexts {
    TableFile files[RUN_TEXT_COUNT];
    bool open[RUN_TEXT_COUNT];
    TextSettings settings;
    // The run's first thread's blocks and copy of its sample's run-log lines.
    char blocks[RUN_TEXT_COUNT][TEXT_OUTPUT_BLOCK];
    char log_text[SAMPLE_LOG_ROOM];
    RunLogCopy log;
};

OpenTexts texts;
thread_local CollectedSampleTexts* collecting = nullptr;

bool any_open() {
    return std::find(std::begin(texts.open), std::end(texts.open), true) != std::end(texts.open);
}

// Whether an open text shows the samples' run-log lines, which are then copied.
bool log_shown() {
    for (int t = 0; t < RUN_TEXT_COUNT; ++t) {
        if (texts.open[t] && run_texts[t].shows_log) {
            return true;
        }
    }
    return false;
}

// A worker's full block: what it holds is committed in the run's order.
void drain_collected(TextOutput& /*full*/) {
    collecting->make_room(collecting->owner);
}

// The run-log copy that the calling thread fills.
RunLogCopy& thread_log() {
    return collecting != nullptr ? collecting->log : texts.log;
}

}  // namespace

int open_sample_texts(const FilenamesInfo& names, bool sizing, bool alleles) {
    texts.settings = {sizing, alleles};
    for (int t = 0; t < RUN_TEXT_COUNT; ++t) {
        const char* path = names.*run_texts[t].path;
        texts.open[t] = false;
        if (path[0] == '\0') {
            continue;
        }
        if (open_table_file(texts.files[t], path, texts.blocks[t]) != 0) {
            return 1;
        }
        texts.open[t] = true;
        run_texts[t].open(texts.files[t].out, texts.settings);
        end_table_lines(texts.files[t]);
    }
    if (log_shown()) {
        texts.log = {texts.log_text, SAMPLE_LOG_ROOM, 0, false};
        copy_run_log(&texts.log);
    }
    return 0;
}

bool sample_texts_open() {
    return any_open();
}

void begin_sample_texts() {
    RunLogCopy& log = thread_log();
    log.used = 0;
    log.cut = false;
}

void write_sample_texts(const Fsa& fsa, const char* sample_name, const SampleOutcome& outcome) {
    const SampleFacts facts{fsa, sample_name, outcome.status, thread_log()};
    for (int t = 0; t < RUN_TEXT_COUNT; ++t) {
        if (!texts.open[t]) {
            continue;
        }
        if (collecting != nullptr) {
            run_texts[t].sample(collecting->parts[t], texts.settings, facts);
        } else if (table_written(texts.files[t])) {
            run_texts[t].sample(texts.files[t].out, texts.settings, facts);
            end_table_lines(texts.files[t]);
        }
    }
}

bool make_collected_sample_texts(CollectedSampleTexts& collected) {
    bool made = true;
    for (int t = 0; t < RUN_TEXT_COUNT; ++t) {
        char* block = nullptr;
        if (texts.open[t]) {
            block = static_cast<char*>(std::malloc(TEXT_OUTPUT_BLOCK));
            made = made && block != nullptr;
        }
        collected.parts[t] = {nullptr, "", 0, block, TEXT_OUTPUT_BLOCK, drain_collected};
    }
    char* log_text = nullptr;
    if (log_shown()) {
        log_text = static_cast<char*>(std::malloc(SAMPLE_LOG_ROOM));
        made = made && log_text != nullptr;
    }
    collected.log = {log_text, log_text != nullptr ? SAMPLE_LOG_ROOM : 0, 0, false};
    return made;
}

void free_collected_sample_texts(CollectedSampleTexts& collected) {
    for (TextOutput& part : collected.parts) {
        std::free(part.block);
        part.block = nullptr;
    }
    std::free(collected.log.text);
    collected.log.text = nullptr;
}

void collect_sample_texts(CollectedSampleTexts* collected) {
    collecting = collected;
    RunLogCopy* log = collected != nullptr ? &collected->log : &texts.log;
    copy_run_log(log->text != nullptr ? log : nullptr);
}

void commit_sample_texts(CollectedSampleTexts& collected, bool drop) {
    for (int t = 0; t < RUN_TEXT_COUNT; ++t) {
        TextOutput& part = collected.parts[t];
        if (!drop && texts.open[t] && table_written(texts.files[t])) {
            put_text(texts.files[t].out, part.block, part.used);
        }
        part.used = 0;
    }
}

void end_committed_sample_texts() {
    for (int t = 0; t < RUN_TEXT_COUNT; ++t) {
        if (texts.open[t] && table_written(texts.files[t])) {
            end_table_lines(texts.files[t]);
        }
    }
}

int close_sample_texts() {
    int failed = 0;
    for (int t = 0; t < RUN_TEXT_COUNT; ++t) {
        if (!texts.open[t]) {
            continue;
        }
        if (table_written(texts.files[t])) {
            run_texts[t].close(texts.files[t].out, texts.settings);
            end_table_lines(texts.files[t]);
        }
        failed |= close_table_file(texts.files[t]);
        texts.open[t] = false;
    }
    copy_run_log(nullptr);
    return failed;
}

}  // namespace capsift
