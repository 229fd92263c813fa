// SPDX-License-Identifier: MIT
// Shared pieces of the sizing tests: a sizing record made as at the start of a run, and
// a sample read into a record from its file.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

#include "abif/read_sequence.h"
#include "abif/reader_fixture.h"
#include "sizing/sample_sizing.h"

namespace sizing_test {

struct SizingDeleter {
    void operator()(capsift::SizingWork* s) const {
        capsift::free_sizing_work(*s);
        delete s;
    }
};
using SizingPtr = std::unique_ptr<capsift::SizingWork, SizingDeleter>;

inline SizingPtr make_sizing() {
    SizingPtr s(new capsift::SizingWork{});
    EXPECT_EQ(capsift::make_sizing_work(*s), 0);
    return s;
}

// The sample at `file` read into a fresh record with its computed peaks made, the run
// log captured; null when it did not load.
inline reader_test::FsaPtr read_sample(const std::filesystem::path& file) {
    reader_test::FsaPtr f = reader_test::make_record();
    EXPECT_EQ(capsift::make_ComputedPeaks(f->computed_peaks), 0);
    std::snprintf(f->filenames.input_filename, sizeof f->filenames.input_filename, "%s",
                  file.string().c_str());
    reader_test::LogCapture log;
    if (capsift::read_information_from_ABI_file_LITTLE_ENDIAN(*f) != 0) {
        return nullptr;
    }
    return f;
}

inline capsift::SizingRequest automatic() {
    capsift::SizingRequest request{};
    request.automatic = true;
    return request;
}

}  // namespace sizing_test
