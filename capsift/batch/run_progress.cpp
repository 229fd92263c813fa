// SPDX-License-Identifier: MIT
// The progress line and the closing line. Both are made in a small buffer on the stack
// from the run's counts, by functions that take the time and the terminal's width as
// arguments (so that tests can give them), and handed to the terminal line of run/, which
// standard output's messages clear. The clock is read only when a sample is finished and
// a line may be drawn: a run whose standard error is no terminal only counts.
#include "batch/run_progress.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <numeric>
#include <string_view>

#include "run/terminal_line.h"
#include "system/file_services.h"

namespace capsift {

namespace {

using Clock = std::chrono::steady_clock;

// Ten drawings a second at most.
constexpr Clock::duration kDrawingInterval = std::chrono::milliseconds(100);
// The width taken when the terminal does not tell its own.
constexpr int kUsualColumns = 80;
// Room for a line: a terminal's width, or the closing line with two paths of a full
// path buffer each.
constexpr std::size_t kLineRoom = 1024;

struct Progress {
    RunTally tally;
    bool drawing = false;  // standard error is a terminal
    Clock::time_point start;
    Clock::time_point drawn;  // when the line was last drawn
};

Progress progress;

constexpr const char* kPartWords[kClosingParts] = {"extracted", "incomplete", "not loaded",
                                                   "damaged", "skipped"};

// The part of the closing line that counts a status. Every status has one: a status
// that is added without it stops the build here (the switch has no default).
constexpr std::size_t part_of(SampleStatus status) {
    switch (status) {
        case SampleStatus::extracted:
            return 0;
        case SampleStatus::incomplete:
            return 1;
        case SampleStatus::not_loaded:
            return 2;
        case SampleStatus::damaged:
            return 3;
        case SampleStatus::skipped:
            return 4;
    }
    return 0;
}

// A line being put together; what does not fit the room is left out.
struct Line {
    char* out;
    std::size_t capacity;
    std::size_t size = 0;
};

void add(Line& line, std::string_view text) {
    std::size_t room = line.capacity - line.size;
    std::size_t taken = text.size() < room ? text.size() : room;
    text.copy(line.out + line.size, taken);
    line.size += taken;
}

void add_number(Line& line, int64_t value) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    add(line, {digits, static_cast<std::size_t>(end - digits)});
}

// A count and a noun, the noun's plural after any count but one.
void add_count(Line& line, int64_t count, std::string_view one, std::string_view many) {
    add_number(line, count);
    add(line, " ");
    add(line, count == 1 ? one : many);
}

// What became of the samples' alleles: the called ones and those to review always, the
// ladders and the samples without a ladder where there are any; nothing in a run that
// called none. The samples whose alleles could not be called for want of sizes are those
// that the line has told already, as not loaded or not sized, and are not told twice.
void add_calls(Line& line, const CallTally& calls) {
    struct Part {
        std::string_view one;
        std::string_view many;
    };
    constexpr Part parts[] = {{"called", "called"},
                              {"to review", "to review"},
                              {"ladder", "ladders"},
                              {"without a ladder", "without a ladder"}};
    static_assert(std::size(parts) == static_cast<std::size_t>(SampleCallOutcome::not_sized) &&
                  std::size(parts) + 1 == std::size(CallTally{}.samples));
    int64_t counted = 0;
    for (int64_t n : calls.samples) {
        counted += n;
    }
    if (counted == 0) {
        return;
    }
    add(line, "; alleles: ");
    for (std::size_t part = 0; part < std::size(parts); ++part) {
        if (part < 2 || calls.samples[part] > 0) {
            add(line, part == 0 ? "" : ", ");
            add_count(line, calls.samples[part], parts[part].one, parts[part].many);
        }
    }
}

// A duration as m:ss, or h:mm:ss from an hour on.
void add_duration(Line& line, double seconds) {
    auto whole = static_cast<int64_t>(seconds < 0 ? 0 : seconds);
    int64_t hours = whole / 3600;
    int64_t minutes = whole / 60 % 60;
    int64_t rest = whole % 60;
    if (hours > 0) {
        add_number(line, hours);
        add(line, minutes < 10 ? ":0" : ":");
    }
    add_number(line, minutes);
    add(line, rest < 10 ? ":0" : ":");
    add_number(line, rest);
}

// Samples a second: whole numbers from ten on, one decimal below.
void add_rate(Line& line, double rate) {
    if (rate >= 10) {
        add_number(line, static_cast<int64_t>(rate + 0.5));
    } else {
        auto tenths = static_cast<int64_t>(rate * 10 + 0.5);
        add_number(line, tenths / 10);
        add(line, ".");
        add_number(line, tenths % 10);
    }
    add(line, " samples/s");
}

// Joins a part to the line, after ", ", when the whole of it fits; the first part of a
// line is cut to fit. Returns whether it was joined whole.
bool join_part(Line& line, const Line& part) {
    if (line.size == 0) {
        add(line, {part.out, part.size});
        return part.size <= line.capacity;
    }
    if (line.size + 2 + part.size > line.capacity) {
        return false;
    }
    add(line, ", ");
    add(line, {part.out, part.size});
    return true;
}

void draw(Clock::time_point now) {
    char text[kLineRoom];
    double seconds = std::chrono::duration<double>(now - progress.start).count();
    std::size_t size =
        format_progress_line(text, sizeof text, progress.tally, seconds, standard_error_columns());
    show_terminal_line({text, size});
    progress.drawn = now;
}

}  // namespace

int64_t samples_finished(const RunTally& tally) {
    return std::accumulate(std::begin(tally.finished), std::end(tally.finished), int64_t{0});
}

int64_t samples_with_a_problem(const RunTally& tally) {
    return samples_finished(tally) - tally.finished[part_of(SampleStatus::extracted)] +
           tally.extracted_not_sized;
}

void begin_run_progress(RunShape shape) {
    progress = Progress{};
    progress.tally.shape = shape;
    progress.drawing = standard_error_is_terminal();
    if (progress.drawing) {
        progress.start = Clock::now();
        progress.drawn = progress.start;
    }
}

void progress_samples_found(int64_t count) {
    progress.tally.found += count;
}

void progress_sample_finished_undrawn(FinishedSample sample) {
    ++progress.tally.finished[part_of(sample.status)];
    if (sample.not_sized) {
        ++progress.tally.not_sized;
        progress.tally.extracted_not_sized += sample.status == SampleStatus::extracted ? 1 : 0;
    }
}

void progress_sample_finished(FinishedSample sample) {
    progress_sample_finished_undrawn(sample);
    if (!progress.drawing) {
        return;
    }
    Clock::time_point now = Clock::now();
    if (now - progress.drawn >= kDrawingInterval) {
        draw(now);
    }
}

void progress_directory_problem() {
    ++progress.tally.directories;
}

const RunTally& run_tally() {
    return progress.tally;
}

void end_run_progress(bool always, const char* log_path, const char* summary_path) {
    clear_terminal_line();
    if (!progress.drawing && !always) {
        return;
    }
    char text[kLineRoom + 1];
    const CallTally calls = call_tally();
    std::size_t size =
        format_closing_line(text, sizeof text - 1, progress.tally, log_path, summary_path, &calls);
    text[size++] = '\n';
    std::fwrite(text, 1, size, stderr);
    std::fflush(stderr);
}

std::size_t format_progress_line(char* out, std::size_t capacity, const RunTally& tally,
                                 double seconds, int columns) {
    std::size_t limit = static_cast<std::size_t>(columns > 0 ? columns : kUsualColumns) - 1;
    Line line{out, limit < capacity ? limit : capacity};
    int64_t finished = samples_finished(tally);
    // Each part is made in `text`, then joined to the line if it fits.
    char text[128];
    Line part{text, sizeof text};
    add(part, "capsift: ");
    add_number(part, finished);
    add(part, " of ");
    add_count(part, tally.found, "sample", "samples");
    if (tally.shape == RunShape::tree) {
        add(part, " found so far");
    }
    join_part(line, part);

    part.size = 0;
    add_number(part, samples_with_a_problem(tally));
    add(part, " with a problem");
    bool fits = join_part(line, part);

    double rate = seconds > 0 ? static_cast<double>(finished) / seconds : 0;
    part.size = 0;
    add_rate(part, rate);
    fits = fits && join_part(line, part);

    part.size = 0;
    add_duration(part, seconds);
    add(part, " elapsed");
    fits = fits && join_part(line, part);

    if (fits && tally.shape != RunShape::tree && rate > 0 && tally.found >= finished) {
        part.size = 0;
        add_duration(part, static_cast<double>(tally.found - finished) / rate);
        add(part, " left");
        join_part(line, part);
    }
    return line.size;
}

std::size_t format_closing_line(char* out, std::size_t capacity, const RunTally& tally,
                                const char* log_path, const char* summary_path,
                                const CallTally* calls) {
    Line line{out, capacity};
    int64_t finished = samples_finished(tally);
    add(line, "capsift: ");
    add_count(line, finished, "sample", "samples");
    add(line, ": ");
    if (finished == 0) {
        add(line, "no sample found to process");
    } else {
        // The extracted ones always, the others where there are any.
        for (std::size_t part = 0; part < kClosingParts; ++part) {
            if (part == 0 || tally.finished[part] > 0) {
                add(line, part == 0 ? "" : ", ");
                add_number(line, tally.finished[part]);
                add(line, " ");
                add(line, kPartWords[part]);
            }
        }
        if (tally.not_sized > 0) {
            add(line, ", ");
            add_number(line, tally.not_sized);
            add(line, " not sized");
        }
    }
    if (tally.directories > 0) {
        add(line, "; ");
        add_count(line, tally.directories, "directory", "directories");
        add(line, " not opened or not visited");
    }
    if (calls != nullptr) {
        add_calls(line, *calls);
    }
    add(line, "; run log ");
    add(line, log_path);
    if (summary_path[0] != '\0') {
        add(line, "; summary ");
        add(line, summary_path);
    }
    return line.size;
}

}  // namespace capsift
