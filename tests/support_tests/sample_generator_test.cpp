// SPDX-License-Identifier: MIT
// Tests of the synthetic sample generator and the run-folder writer: every key the reader looks
// for is present and within the reader's limits, traces and peak tables agree, run events are in
// order, sizes match real 3100 to 3500 files, and run folders are named and grouped like real ones.
#include "support/sample_generator.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "image_reading.h"
#include "support/program_run.h"

namespace {

using support_test::be16;
using support_test::be32;
using support_test::Bytes;
using support_test::EntryView;

// A directory key: the four-character name and the number that tells entries of the same name
// apart.
struct Key {
    std::string name;
    int32_t number;
};

// Every key the reader searches for in a sample of `dye_count` dyes, "Dye#" aside.
std::vector<Key> reader_keys(int dye_count) {
    // Each dye adds 17 keys, two traces and 15 others, and the rest are 4 + 12 + 16 = 32. That
    // makes 100 keys for four dyes and 117 for five.
    std::vector<Key> keys;
    for (int dye = 1; dye <= dye_count; ++dye) {
        // The raw trace is DATA 1 to 4 and the analysed one DATA 9 to 12. The fifth dye cannot
        // continue these, as DATA 5 to 8 are the capillary channels, and uses 105 and 205.
        keys.push_back({"DATA", dye < 5 ? dye : 105});
        keys.push_back({"DATA", dye < 5 ? dye + 8 : 205});
        for (const char* name : {"PEAK", "STAT", "OffS", "AOFF", "CCDF", "PK_#", "SdOk", "SdNm",
                                 "SdIC", "SdCs", "SdSM", "DyeN", "DyeS", "DyeZ", "SMPL"}) {
            keys.push_back({name, dye});
        }
    }
    for (int number : {5, 6, 7, 8}) {
        keys.push_back({"DATA", number});
    }
    for (int number = 1; number <= 4; ++number) {
        for (const char* name : {"RUND", "RUNT", "EVNT"}) {
            keys.push_back({name, number});
        }
    }
    for (const char* name : {"InSc", "InVt", "Tmpr", "MCHN", "DySN", "CMNT", "StdA", "MODL", "TUBE",
                             "LANE", "LNTD", "NAVG", "OFFS", "TRKI", "NLNE", "Rate"}) {
        keys.push_back({name, 1});
    }
    return keys;
}

// The 8 bytes of the key as they stand in a file, in the type that occurrences takes.
Bytes key_of(const Key& key) {
    const auto bytes = support::key_bytes(key.name, key.number);
    return Bytes(bytes.begin(), bytes.end());
}

// Options that are not passed here keep their defaults, so equal arguments must give equal bytes.
Bytes sample(int dye_count, int scan_count, uint64_t seed) {
    support::SampleOptions options;
    options.dye_count = dye_count;
    options.scan_count = scan_count;
    options.seed = seed;
    return support::generate_sample(options);
}

// Reports a missing entry and goes on with a zeroed view, because the ASSERT macros cannot be used
// in a function that returns a value. Later failures in the same test may only follow from that
// first one.
EntryView entry(const Bytes& bytes, const std::string& name, int32_t number) {
    const auto found = support_test::find_entry(bytes, name, number);
    EXPECT_TRUE(found.has_value()) << name << " " << number;
    return found.value_or(EntryView{});
}

// Keys are counted over the whole image, not just the directory. A reader that searches for the
// bytes must not meet them by chance in a trace or a text either.
TEST(SampleGenerator, HasEveryKeyOnceAndNoKeyOfAnAbsentDye) {
    for (int dye_count : {4, 5}) {
        SCOPED_TRACE(dye_count);
        const Bytes bytes = sample(dye_count, 3000, 7);
        const std::vector<Key> keys = reader_keys(dye_count);
        EXPECT_EQ(keys.size(), dye_count == 5 ? 117u : 100u);
        for (const Key& key : keys) {
            EXPECT_EQ(support_test::occurrences(bytes, key_of(key)), 1u)
                << key.name << " " << key.number;
        }
        // Searched by name alone, without the number, so these four bytes may not occur anywhere
        // else.
        EXPECT_EQ(support_test::occurrences(bytes, {'D', 'y', 'e', '#'}), 1u);
        // The dye count is a short held in the entry, whose data field starts at byte 20.
        EXPECT_EQ(be16(bytes, entry(bytes, "Dye#", 1).at + 20), dye_count);
        // One more than the list, for Dye#. Together with the counts above this rules out entries
        // that the list does not name.
        EXPECT_EQ(support_test::directory(bytes).size(), keys.size() + 1);
        if (dye_count == 4) {
            for (const Key& absent : reader_keys(5)) {
                // Picks the keys that only a fifth dye has. DATA 5 is left out because it is a
                // capillary channel and present in both kinds of sample, while DATA 105 and 205
                // are caught by their numbers.
                if ((absent.number == 5 && absent.name != "DATA") || absent.number >= 105) {
                    EXPECT_EQ(support_test::occurrences(bytes, key_of(absent)), 0u) << absent.name;
                }
            }
        }
    }
}

TEST(SampleGenerator, EntriesFitTheReaderLimits) {
    // The longest trace that the generator accepts: 14,999 scans take 29,998 bytes, just under the
    // limit of 30,000 checked below.
    const Bytes bytes = sample(5, 14999, 3);
    for (const EntryView& e : support_test::directory(bytes)) {
        SCOPED_TRACE(e.name + " " + std::to_string(e.number));
        if (e.size > 4) {
            EXPECT_LE(uint64_t{e.field} + e.size, bytes.size());
        }
        // The numbers 5 to 8 are the capillary channels, which have far fewer points than the
        // traces of the dyes; every other DATA entry is a trace.
        if (e.name == "DATA" && (e.number < 5 || e.number > 8)) {
            EXPECT_EQ(e.count, 14999u);
            EXPECT_LT(e.size, 30000u);
        } else if (e.name == "DATA") {
            EXPECT_EQ(e.size, 2 * e.count);
            EXPECT_LT(e.count, 500u);
        } else if (e.name == "PEAK") {
            EXPECT_EQ(e.size, 96 * e.count);
            EXPECT_GT(e.count, 0u);
        } else if (e.name == "STAT") {
            EXPECT_EQ(e.size, 230u);
        } else if (e.name == "Rate") {
            EXPECT_EQ(e.count, 1u);
            EXPECT_EQ(e.size, 12u);
        } else if (e.name == "OffS") {
            EXPECT_EQ(e.size, 8 * e.count);
            EXPECT_GT(e.count, 0u);
        } else if (e.name == "SdIC" || e.name == "SdCs") {
            EXPECT_LT(e.size, 500u);
        } else if (std::set<std::string>{"SdSM", "DySN", "CMNT", "StdA", "MODL", "TUBE"}.count(
                       e.name)) {
            EXPECT_LE(e.size, 4u);  // texts of 4 characters at most, held in the entry
        } else if (e.name == "MCHN") {
            EXPECT_LT(e.size, 16u);
        } else if (e.name == "EVNT") {
            // At 4 bytes or less the data would be held in the entry, and its text would be taken
            // for an offset.
            EXPECT_GT(e.size, 4u);  // taken from the data offset whatever the size
            EXPECT_LE(e.size, 64u);
        } else if (e.name == "CCDF") {
            // The size is 4, yet the field holds an offset. The general check above skips entries
            // of this size, so the bounds are checked here.
            EXPECT_EQ(e.size, 4u);
            EXPECT_LE(e.field + 4ULL, bytes.size());
        }
    }
}

// The peak table is read straight from the bytes, as records of 96 bytes, and each height is
// compared with the analysed trace at the peak's scan.
TEST(SampleGenerator, PeakTablesMatchTheAnalysedTraces) {
    const Bytes bytes = sample(5, 6000, 11);
    for (int dye = 1; dye <= 5; ++dye) {
        SCOPED_TRACE(dye);
        const EntryView peaks = entry(bytes, "PEAK", dye);
        const EntryView trace = entry(bytes, "DATA", dye < 5 ? dye + 8 : 205);
        EXPECT_EQ(be16(bytes, entry(bytes, "PK_#", dye).at + 20), peaks.count);
        // Starts below zero so that a first peak at scan 0 would still count as ascending.
        int32_t previous = -1;
        for (uint32_t k = 0; k < peaks.count; ++k) {
            const uint64_t record = peaks.field + 96ULL * k;
            const auto position = static_cast<int32_t>(be32(bytes, record));
            // These two stop the test, since the position is used below as an index into the
            // trace.
            ASSERT_GT(position, previous);
            ASSERT_LT(position, 6000);
            const auto height = static_cast<int16_t>(be16(bytes, record + 4));
            // Trace values are 2 bytes each, so scan p lies at 2 * p. Both sides are read as
            // signed numbers.
            EXPECT_EQ(static_cast<int16_t>(be16(bytes, trace.field + 2ULL * position)), height);
            EXPECT_GT(height, 100);
            EXPECT_LT(static_cast<int32_t>(be32(bytes, record + 6)), position);   // beginPos
            EXPECT_GT(static_cast<int32_t>(be32(bytes, record + 10)), position);  // endPos
            EXPECT_NE(bytes[record + 32], 0);                                     // a label
            previous = position;
        }
    }
}

// Reads a date and a time that are held in their entries, from byte 20 on: two bytes for the year,
// then single bytes down to the hundredths. The tuple runs from the largest unit to the smallest,
// so comparing two of them orders them in time.
std::tuple<int, int, int, int, int, int, int> moment_at(const Bytes& bytes, const EntryView& date,
                                                        const EntryView& time) {
    const uint64_t d = date.at + 20;
    const uint64_t t = time.at + 20;
    return {static_cast<int16_t>(be16(bytes, d)),
            bytes[d + 2],
            bytes[d + 3],
            bytes[t],
            bytes[t + 1],
            bytes[t + 2],
            bytes[t + 3]};
}

TEST(SampleGenerator, RunEventsAreInOrderAndDatesPlausible) {
    for (uint64_t seed : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(seed);
        support::RunFolderOptions options;
        options.seed = seed;
        const auto planned = support::plan_run_folder(options);
        // Only the first sample of each plan is generated; the seeds provide the variety.
        const Bytes bytes = support::generate_sample(planned.at(0).options);
        std::vector<std::tuple<int, int, int, int, int, int, int>> events;
        // The pairs are stored by key number, which is not their order in time: number 3 comes
        // before number 2.
        for (int k = 1; k <= 4; ++k) {
            events.push_back(moment_at(bytes, entry(bytes, "RUND", k), entry(bytes, "RUNT", k)));
        }
        // electrophoresis start <= collection start <= electrophoresis stop <= collection stop
        EXPECT_LE(events[0], events[2]);
        EXPECT_LE(events[2], events[1]);
        EXPECT_LE(events[1], events[3]);
        // The STAT record is larger than 4 bytes, so the field is its offset. The analysis date is
        // at byte 4 of the record and the time at byte 8.
        const uint64_t stat = entry(bytes, "STAT", 1).field;
        const auto year = static_cast<int16_t>(be16(bytes, stat + 4));
        EXPECT_GE(year, 2002);
        EXPECT_LE(year, 2024);
        EXPECT_GE(bytes[stat + 6], 1);
        EXPECT_LE(bytes[stat + 6], 12);
        EXPECT_LT(bytes[stat + 8], 24);
        // Only the days are compared: the analysis may fall on the day on which collection stopped
        // or on a later one.
        EXPECT_GE(std::make_tuple(year, int{bytes[stat + 6]}, int{bytes[stat + 7]}),
                  std::make_tuple(std::get<0>(events[3]), std::get<1>(events[3]),
                                  std::get<2>(events[3])));
    }
}

// An override set between sample_image and build reaches the file, but changes only the size that
// the entry states. The trace keeps its bytes, so the file is as long as the one generated from
// the same options.
TEST(SampleGenerator, SampleImageCanBeEditedBeforeBuilding) {
    support::SampleOptions options;
    options.dye_count = 4;
    support::Image image = support::sample_image(options);
    // With four dyes there is no DATA 105, and a search for an absent key gives a null pointer.
    EXPECT_EQ(support::find_entry(image, "DATA", 105), nullptr);
    support::Entry* trace = support::find_entry(image, "DATA", 3);
    ASSERT_NE(trace, nullptr);
    trace->size_field = 30000;
    const Bytes bytes = support::build(image);
    EXPECT_EQ(entry(bytes, "DATA", 3).size, 30000u);
    EXPECT_EQ(bytes.size(), support::generate_sample(options).size());
}

TEST(SampleGenerator, SameSeedSameBytes) {
    EXPECT_EQ(sample(5, 2000, 42), sample(5, 2000, 42));
    // A different seed must change the bytes, or the check above would also pass for a generator
    // that ignores it.
    EXPECT_NE(sample(5, 2000, 42), sample(5, 2000, 43));
}

// The benchmark runs 200 samples of 5,000 to 14,999 scans, sized like real 3100 to 3500 files.
TEST(SampleGenerator, BenchmarkSizedSamplesAreFrom100To350KB) {
    // The traces make up most of the size: two per dye with 2 bytes per scan. Four dyes of 5,000
    // scans give 80,000 bytes and five of 14,999 give 299,980, so the peak tables and other
    // entries must add at least 22,400 bytes to the first and at most 50,020 to the second.
    for (int dye_count : {4, 5}) {
        for (int scan_count : {5000, 9000, 14999}) {
            for (uint64_t seed : {1, 2, 3}) {
                SCOPED_TRACE(std::to_string(dye_count) + " dyes, " + std::to_string(scan_count) +
                             " scans, seed " + std::to_string(seed));
                const size_t size = sample(dye_count, scan_count, seed).size();
                // The lower bound counts in units of 1024 bytes and the upper in units of 1000, so
                // the range is 102,400 to 350,000 bytes.
                EXPECT_GE(size, 100u * 1024);
                EXPECT_LE(size, 350u * 1000);
            }
        }
    }
}

TEST(SampleGenerator, AddSecondsCarriesAcrossDaysMonthsAndYears) {
    struct Case {
        support::Moment from;
        int64_t seconds;
        support::Moment to;
    };
    // The first case adds 1 hour, 1 minute and 1 second and keeps the 7 hundredths. The others
    // cross a month end, the end of February in a leap year and in a common year, and a year end,
    // go back by one second, and pass over a whole month: 40 days after 1 January is 10 February.
    const Case cases[] = {
        {{{2003, 5, 14}, {9, 12, 30, 7}}, 3600 + 61, {{2003, 5, 14}, {10, 13, 31, 7}}},
        {{{2003, 5, 31}, {23, 59, 59, 0}}, 1, {{2003, 6, 1}, {0, 0, 0, 0}}},
        {{{2004, 2, 28}, {23, 0, 0, 0}}, 3600, {{2004, 2, 29}, {0, 0, 0, 0}}},
        {{{2003, 2, 28}, {23, 0, 0, 0}}, 3600, {{2003, 3, 1}, {0, 0, 0, 0}}},
        {{{2024, 12, 31}, {22, 0, 0, 0}}, 7200, {{2025, 1, 1}, {0, 0, 0, 0}}},
        {{{2003, 1, 1}, {0, 0, 0, 0}}, -1, {{2002, 12, 31}, {23, 59, 59, 0}}},
        {{{2003, 1, 1}, {0, 0, 0, 0}}, 40 * 86400, {{2003, 2, 10}, {0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const support::Moment got = support::add_seconds(c.from, c.seconds);
        EXPECT_EQ(std::make_tuple(got.date.year, got.date.month, got.date.day, got.time.hour,
                                  got.time.minute, got.time.second, got.time.hsecond),
                  std::make_tuple(c.to.date.year, c.to.date.month, c.to.date.day, c.to.time.hour,
                                  c.to.time.minute, c.to.time.second, c.to.time.hsecond));
    }
}

// Group of a file name by its tokens, first match wins: ladder, positive, negative, profile.
std::string group_of(const std::string& name) {
    // Both ladder kits fall into one group.
    if (name.find("PPLUSLADDER") != std::string::npos ||
        name.find("COFILERLADDER") != std::string::npos) {
        return "ladder";
    }
    if (name.find("(+)CNTL") != std::string::npos) {
        return "positive";
    }
    // Every name without one of the tokens counts as a profile, so a control with a misspelt token
    // would raise the number of profiles expected below.
    return name.find("(-)CNTL") != std::string::npos ? "negative" : "profile";
}

TEST(RunFolder, PlanHasEveryGroupAndUniqueInstrumentStyleNames) {
    support::RunFolderOptions options;
    options.sample_count = 40;
    const auto planned = support::plan_run_folder(options);
    ASSERT_EQ(planned.size(), 40u);
    std::set<std::string> names;
    std::map<std::string, int> groups;
    std::set<int> dye_counts;
    for (const support::FolderSample& s : planned) {
        // A set drops duplicates, so 40 names at the end mean that no two samples share a file
        // name.
        names.insert(s.file_name);
        ++groups[group_of(s.file_name)];
        dye_counts.insert(s.options.dye_count);
        // rfind with position 0 looks only at the start, so this tests for a prefix. It ties the
        // file name to the well and the sample name written into the same sample.
        EXPECT_EQ(s.file_name.rfind(s.options.well + "_" + s.options.sample_name + "_Run_3100_", 0),
                  0u);
        EXPECT_EQ(s.file_name.substr(s.file_name.size() - 4), ".fsa");
        EXPECT_GE(s.options.scan_count, options.min_scans);
        EXPECT_LE(s.options.scan_count, options.max_scans);
        EXPECT_GE(s.options.capillary, 1);
        EXPECT_LE(s.options.capillary, 16);
    }
    EXPECT_EQ(names.size(), 40u);
    // The four groups add up to the 40 samples: 6 + 3 + 3 + 28.
    EXPECT_EQ(groups["ladder"], 6);
    EXPECT_EQ(groups["positive"], 3);
    EXPECT_EQ(groups["negative"], 3);
    EXPECT_EQ(groups["profile"], 28);
    // The default share of five-dye samples must give a mix, with both kinds present among the 40.
    EXPECT_EQ(dye_counts, (std::set<int>{4, 5}));
    // The 16 characters are the well, the ladder's name and the two underscores around them.
    EXPECT_EQ(planned[0].file_name.substr(0, 16), "A01_PPLUSLADDER_");
    // The ninth sample is in A02, so the first column is used up after eight samples, one for each
    // of the rows A to H.
    EXPECT_EQ(planned[8].options.well, "A02");
}

TEST(RunFolder, WritesTheFilesItReportsIntoNewNestedDirectories) {
    const capsift_test::TempDir scratch;
    // None of the three levels exists yet, so the writer has to create them all.
    const std::filesystem::path directory = scratch.path() / "nested" / "run" / "folder";
    support::RunFolderOptions options;
    options.min_scans = 100;
    options.max_scans = 300;
    std::vector<support::WrittenFile> written;
    ASSERT_EQ(support::generate_run_folder(directory, options, written), 0);
    ASSERT_EQ(written.size(), 8u);
    // Planning again with the same options must give the same plan, which lets the files be
    // checked without keeping the plan that the writer used.
    const auto planned = support::plan_run_folder(options);
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(written[i].file_name, planned[i].file_name);
        EXPECT_EQ(std::filesystem::file_size(directory / written[i].file_name), written[i].size);
        // Generating the sample once more gives the expected size, independent of what was written
        // to disk.
        EXPECT_EQ(written[i].size, support::generate_sample(planned[i].options).size());
    }
}

TEST(RunFolder, RefusesUnusableOptionsAndUnwritableDirectories) {
    struct Case {
        int samples, min_scans, max_scans, five_dye_percent;
    };
    // Each row breaks one rule: a negative sample count, no scans at all, a minimum above the
    // maximum, more than 14,999 scans, and a share above 100 percent.
    const Case refused[] = {{-1, 100, 200, 50},
                            {8, 0, 200, 50},
                            {8, 300, 200, 50},
                            {8, 100, 15000, 50},
                            {8, 100, 200, 101}};
    const capsift_test::TempDir scratch;
    std::vector<support::WrittenFile> written;
    for (const Case& c : refused) {
        // The values are assigned by position, so the first four members of RunFolderOptions must
        // stay in this order.
        support::RunFolderOptions options{c.samples, c.min_scans, c.max_scans, c.five_dye_percent};
        EXPECT_EQ(support::check_run_folder_options(options), 2);
        EXPECT_EQ(support::generate_run_folder(scratch.path() / "refused", options, written), 2);
    }
    // The options are checked before anything touches the disk, so a refused call leaves no
    // directory behind.
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "refused"));
    const std::filesystem::path file = scratch.path() / "file";
    ASSERT_EQ(support::write_file(file, {1}), 0);
    support::RunFolderOptions small;
    // These options are valid, so the result 1 can only come from the directory, which cannot be
    // created below a regular file.
    small.min_scans = small.max_scans = 50;
    EXPECT_EQ(support::generate_run_folder(file / "below", small, written), 1);
    // The same list went through all the failed calls, and none of them may have reported a file.
    EXPECT_TRUE(written.empty());
}

}  // namespace
