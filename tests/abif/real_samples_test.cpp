// SPDX-License-Identifier: MIT
// The reader on real sample files written by genetic analysers, found below the
// folder named by CAPSIFT_REAL_SAMPLES. Each file must load without a fault and give
// the dye count, trace lengths, trace values and texts that a plain walk of its ABIF
// directory shows, under the reader's limits (a trace of 30000 values or more, a text
// too long for its field, or an entry of an encoded element type is refused and leaves
// its member empty). The run log names an encoded entry only in a file that has one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "abif/read_sequence.h"
#include "abif/reader_fixture.h"
#include "abif/search_keys.h"
#include "support/real_sample_files.h"
#include "support_tests/image_reading.h"

namespace {

namespace fs = std::filesystem;
using namespace capsift;
using support_test::Bytes;
using support_test::EntryView;

// The text before the first zero byte carries the signature.
bool has_signature(const Bytes& bytes) {
    auto zero = std::find(bytes.begin(), bytes.end(), 0);
    return std::string(bytes.begin(), zero).find("ABIF") != std::string::npos;
}

// The element types that the ABIF format leaves unassigned: encoded data.
bool encoded(const EntryView& e) {
    return e.type >= 20 && e.type <= 1023;
}

// The entry is of a readable type, its count is below the limit, its size below the
// size limit, and its data lies within the file.
bool fits(const EntryView& e, uint32_t limit, uint32_t size_limit, const Bytes& bytes) {
    const uint64_t size = bytes.size();
    bool small = e.count < limit && e.size < size_limit;
    bool in_entry = e.size <= 4;
    return !encoded(e) && small && (in_entry || uint64_t{e.field} + e.size <= size);
}

// Whether the directory holds an entry of an encoded type that the reader looks for.
bool has_encoded_decoded_entry(const Bytes& bytes) {
    bool found = false;
    for (const EntryView& e : support_test::directory(bytes)) {
        std::string key(bytes.begin() + e.at, bytes.begin() + e.at + KEY_LENGTH);
        bool decoded = e.name == "Dye#";
        for_each_search_key(
            [&](const SearchKey& k) { decoded |= key == std::string(k.text, KEY_LENGTH); });
        found |= decoded && encoded(e);
    }
    return found;
}

// The Dye# value as the directory holds it; nullopt without the entry.
std::optional<int16_t> directory_dye_count(const Bytes& bytes) {
    std::optional<EntryView> e = support_test::find_entry(bytes, "Dye#", 1);
    if (!e) {
        return std::nullopt;
    }
    return static_cast<int16_t>(support_test::be16(bytes, e->at + 20));
}

// The traces of dyes 0 to dyes-1 as the directory holds them; empty when one of them
// is missing or beyond the limit, as the trace decoders then stop.
std::vector<Bytes> directory_traces(const Bytes& bytes, const int (&numbers)[5], int32_t dyes) {
    std::vector<Bytes> traces;
    for (int32_t d = 0; d < dyes; ++d) {
        std::optional<EntryView> e = support_test::find_entry(bytes, "DATA", numbers[d]);
        if (!e || !fits(*e, MAX_DATA_LENGTH, 2 * MAX_DATA_LENGTH, bytes)) {
            return {};
        }
        traces.push_back(support_test::entry_data(bytes, *e));
    }
    return traces;
}

void expect_traces(const ClosedMatrix<int16_t>& m, const Bytes& bytes, const int (&numbers)[5],
                   int32_t dyes) {
    std::vector<Bytes> traces = directory_traces(bytes, numbers, dyes);
    EXPECT_EQ(m.rowsize, dyes);
    if (traces.empty()) {
        EXPECT_EQ(m.colsize, 0);
        return;
    }
    EXPECT_EQ(m.colsize, static_cast<int32_t>(
                             support_test::find_entry(bytes, "DATA", numbers[dyes - 1])->count));
    for (int32_t d = 0; d < dyes; ++d) {
        const Bytes& t = traces[static_cast<size_t>(d)];
        for (size_t i = 0; i + 1 < t.size(); i += 2) {
            auto value = static_cast<int16_t>(support_test::be16(t, i));
            ASSERT_EQ(m.data[d][i / 2], value) << "DATA " << numbers[d] << " value " << i / 2;
        }
    }
}

// The text of an entry as a field of `width` bytes shows it: the characters after the
// length byte of a length-prefixed text, up to the first zero, at most width-1 of
// them; empty when the entry is missing or too long for the field.
std::string directory_text(const Bytes& bytes, const char* name, int32_t number, uint32_t width) {
    std::optional<EntryView> e = support_test::find_entry(bytes, name, number);
    if (!e || !fits(*e, width, width, bytes)) {
        return "";
    }
    Bytes data = support_test::entry_data(bytes, *e);
    auto from = data.begin() + (e->type == support::kPStringType && !data.empty() ? 1 : 0);
    std::string text(from, std::find(from, data.end(), 0));
    return text.substr(0, width - 1);
}

// The number of whole records of `record_size` bytes in the entry's data, when it is
// of a readable type, its count and size are below the limit and its offset within
// the file; else 0.
int32_t directory_record_count(const Bytes& bytes, const char* name, int32_t number, uint32_t limit,
                               uint32_t record_size) {
    std::optional<EntryView> e = support_test::find_entry(bytes, name, number);
    bool accepted =
        e && !encoded(*e) && e->count < limit && e->size < limit && e->field <= bytes.size();
    return accepted ? static_cast<int32_t>(e->size / record_size) : 0;
}

void expect_as_the_directory_shows(const Fsa& f, const Bytes& bytes, const std::string& log) {
    std::optional<int16_t> dye_count = directory_dye_count(bytes);
    int32_t dyes = dye_count ? std::min<int32_t>(*dye_count, MAX_COLOR_NUMBER) : 0;
    bool refused = dye_count && (*dye_count < 0 || *dye_count > MAX_COLOR_NUMBER);
    EXPECT_EQ(f.colorn, dyes);
    EXPECT_EQ(log.find("The number of color (Dye#) is too large.") != std::string::npos, refused);
    expect_traces(f.raw_data, bytes, {1, 2, 3, 4, 105}, dyes);
    expect_traces(f.analysed_data, bytes, {9, 10, 11, 12, 205}, dyes);
    for (int32_t d = 0; d < dyes; ++d) {
        EXPECT_EQ(std::string(f.dye_dyen.data[d]), directory_text(bytes, "DyeN", d + 1, 65)) << d;
        EXPECT_EQ(std::string(f.dye_smpl.data[d]), directory_text(bytes, "SMPL", d + 1, 65)) << d;
    }
    EXPECT_EQ(std::string(f.machspec.MODL), directory_text(bytes, "MODL", 1, 5));
    EXPECT_EQ(std::string(f.machspec.MCHN), directory_text(bytes, "MCHN", 1, 16));
    EXPECT_EQ(f.scanrate.size, directory_record_count(bytes, "Rate", 1, 20, 12));
    int32_t regions = 0;
    for (int32_t d = 0; d < dyes; ++d) {
        int32_t n = directory_record_count(bytes, "OffS", d + 1, OFFS_DATA_LENGTH, 8);
        regions = n > 0 ? n : regions;
    }
    EXPECT_EQ(f.offscale.colsize, regions);
    EXPECT_EQ(log.find("is in a form that cannot be read.") != std::string::npos,
              has_encoded_decoded_entry(bytes));
}

TEST(RealSamples, LoadAndDecodeAsTheirDirectoryShows) {
    if (!fs::is_directory(CAPSIFT_REAL_SAMPLES)) {
        GTEST_SKIP() << "no folder of real sample files at " << CAPSIFT_REAL_SAMPLES
                     << " (set the CMake variable CAPSIFT_REAL_SAMPLES)";
    }
    std::vector<fs::path> files = support::real_sample_files(CAPSIFT_REAL_SAMPLES);
    if (files.empty()) {
        GTEST_SKIP() << "no real sample files below " << CAPSIFT_REAL_SAMPLES
                     << " (set the CMake variable CAPSIFT_REAL_SAMPLES)";
    }
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::string content = capsift_test::read_file(file);
        Bytes bytes(content.begin(), content.end());
        int16_t expected = has_signature(bytes) ? 0 : 3;
        auto f = reader_test::make_record();
        std::snprintf(f->filenames.input_filename, sizeof f->filenames.input_filename, "%s",
                      file.c_str());
        reader_test::LogCapture log;
        ASSERT_EQ(read_information_from_ABI_file_LITTLE_ENDIAN(*f), expected);
        if (expected == 0) {
            expect_as_the_directory_shows(*f, bytes, log.text());
        }
        // The variant of the other host order reads every number swapped here; it
        // must come through as safely.
        auto swapped = reader_test::make_record();
        std::snprintf(swapped->filenames.input_filename, sizeof swapped->filenames.input_filename,
                      "%s", file.c_str());
        EXPECT_EQ(read_information_from_ABI_file_BIG_ENDIAN(*swapped), expected);
    }
}

}  // namespace
