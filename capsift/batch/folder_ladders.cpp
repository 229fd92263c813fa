// SPDX-License-Identifier: MIT
// The run folder's ladders, grouped by the instrument run they come from, and the choice
// of bins for a sample. Two files come from one run when they name the same instrument
// and the same start of the run; labs copy runs together into one folder, and a sample is
// best called against the ladders that ran with it.
#include "batch/folder_ladders.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "record/text_output.h"

namespace capsift {

namespace {

// Days from 0000-03-01 to the date, so that differences of dates are days.
int64_t day_number(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = year / 400;
    const int64_t of_era = year - era * 400;
    const int64_t of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    return era * 146097 + of_era * 365 + of_era / 4 - of_era / 100 + of_year;
}

bool same_run(const InstrumentRun& a, const InstrumentRun& b) {
    return a.start == b.start && std::strcmp(a.instrument, b.instrument) == 0;
}

int32_t find_run(const FolderLadders& folder, const InstrumentRun& run) {
    for (int32_t r = 0; r < folder.run_count; ++r) {
        if (same_run(folder.runs[r].run, run)) {
            return r;
        }
    }
    return -1;
}

// The run with usable bins nearest in time to `run`, the first of equals; -1 when none.
int32_t nearest_usable_run(const FolderLadders& folder, const InstrumentRun& run) {
    int32_t nearest = -1;
    int64_t distance = 0;
    for (int32_t r = 0; r < folder.run_count; ++r) {
        if (folder.runs[r].bins.ladders == 0) {
            continue;
        }
        const int64_t d = std::llabs(folder.runs[r].run.start - run.start);
        if (nearest < 0 || d < distance) {
            nearest = r;
            distance = d;
        }
    }
    return nearest;
}

bool is_letter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool is_lower(char c) {
    return std::islower(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

bool calls_as_ladder(std::string_view name, SampleGroup group) {
    if (group == SampleGroup::ladder) {
        return true;
    }
    constexpr std::string_view word = "ladder";
    for (std::size_t at = 0; at + word.size() <= name.size(); ++at) {
        std::size_t k = 0;
        while (k < word.size() &&
               std::tolower(static_cast<unsigned char>(name[at + k])) == word[k]) {
            ++k;
        }
        // A word of its own ("COfiler_LADDER", "Identifiler LADDER", "CofilerLadder"), not
        // a part of one ("bladder", "BLADDER").
        const bool starts_word =
            at == 0 || !is_letter(name[at - 1]) || (is_lower(name[at - 1]) && name[at] == 'L');
        if (k == word.size() && starts_word) {
            return true;
        }
    }
    return false;
}

InstrumentRun instrument_run(const Fsa& fsa) {
    InstrumentRun run{};
    const std::string_view instrument = field_text(fsa.machspec.MCHN, sizeof fsa.machspec.MCHN);
    std::memcpy(run.instrument, instrument.data(),
                std::min(instrument.size(), sizeof run.instrument - 1));
    const TrackingEvent& start = fsa.tracking.events[0];
    if (start.date.year > 0) {
        run.start = day_number(start.date.year, start.date.month, start.date.day) * 86400 +
                    start.time.hour * 3600 + start.time.minute * 60 + start.time.second;
    }
    return run;
}

void start_folder(FolderLadders& folder) {
    folder.count = 0;
    folder.run_count = 0;
}

int32_t take_ladder_slot(FolderLadders& folder) {
    if (folder.count == MAX_FOLDER_LADDERS) {
        return -1;
    }
    folder.assigned[folder.count] = false;
    return folder.count++;
}

void make_folder_bins(const Panel& panel, FolderLadders& folder) {
    for (int32_t k = 0; k < folder.count; ++k) {
        int32_t r = folder.assigned[k] ? find_run(folder, folder.ladder_runs[k]) : -1;
        if (folder.assigned[k] && r < 0 && folder.run_count < MAX_FOLDER_RUNS) {
            r = folder.run_count++;
            folder.runs[r].run = folder.ladder_runs[k];
        }
        folder.run_of[k] = r;
    }
    const LadderAssignment* of_run[MAX_FOLDER_LADDERS];
    for (int32_t r = 0; r < folder.run_count; ++r) {
        int32_t n = 0;
        for (int32_t k = 0; k < folder.count; ++k) {
            if (folder.run_of[k] == r) {
                of_run[n++] = &folder.assignments[k];
            }
        }
        folder.runs[r].ladders = n;
        make_bins(panel, of_run, n, folder.runs[r].bins);
    }
}

const Bins* bins_for(const FolderLadders& folder, const InstrumentRun& run, const Bins* given,
                     uint16_t& flags) {
    const int32_t own = find_run(folder, run);
    if (own >= 0 && folder.runs[own].bins.ladders > 0) {
        return &folder.runs[own].bins;
    }
    if (own >= 0) {
        flags |= FLAG_LADDER_REFUSED;
    }
    const int32_t nearest = nearest_usable_run(folder, run);
    if (nearest < 0 && folder.run_count > 0) {
        // Ladders were there, and every one was refused.
        flags |= FLAG_LADDER_REFUSED;
    }
    const Bins* other = nearest >= 0 ? &folder.runs[nearest].bins : given;
    if (other != nullptr) {
        flags |= FLAG_OTHER_RUN_LADDER;
    }
    return other;
}

}  // namespace capsift
