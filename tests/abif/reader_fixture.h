// SPDX-License-Identifier: MIT
// Shared pieces of the reader tests: a sample record made and emptied as at start, a
// loaded input buffer built from an ABIF image, and a capture of the run log.
#pragma once

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "abif/input_buffer.h"
#include "record/fsa.h"
#include "run/message_print.h"
#include "support/abif_builder.h"
#include "support/program_run.h"

namespace reader_test {

// Points the run log at a temporary file for the life of the capture.
class LogCapture {
  public:
    LogCapture() : previous_(capsift::outlog) { capsift::outlog = std::tmpfile(); }
    ~LogCapture() {
        std::fclose(capsift::outlog);
        capsift::outlog = previous_;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything written so far.
    std::string text() const {
        std::fflush(capsift::outlog);
        long size = std::ftell(capsift::outlog);
        std::string out(static_cast<size_t>(size), '\0');
        std::rewind(capsift::outlog);
        size_t got = std::fread(out.data(), 1, out.size(), capsift::outlog);
        out.resize(got);
        std::fseek(capsift::outlog, 0, SEEK_END);
        return out;
    }

  private:
    std::FILE* previous_;
};

// The run log text without its "Couldn't find" lines.
inline std::string without_missing_tags(const std::string& text) {
    std::string kept;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, end - start);
        if (line.rfind("Couldn't find", 0) != 0) {
            kept += line;
        }
        start = end;
    }
    return kept;
}

// Puts bytes into the input buffer as a load would, clearing what an earlier test
// left; returns the loaded byte count.
inline int32_t load_bytes(const std::vector<uint8_t>& bytes) {
    return capsift::load_input_bytes(bytes.data(), static_cast<int64_t>(bytes.size()));
}

inline int32_t load_image(const support::Image& image) {
    return load_bytes(support::build(image));
}

// The entry with its element count or data size field overridden.
inline support::Entry with_count(support::Entry entry, int64_t count) {
    entry.count_field = count;
    return entry;
}

inline support::Entry with_size(support::Entry entry, int64_t size) {
    entry.size_field = size;
    return entry;
}

// The record as it is at the start of a run.
struct FsaDeleter {
    void operator()(capsift::Fsa* f) const {
        capsift::free_Fsa(*f);
        delete f;
    }
};
using FsaPtr = std::unique_ptr<capsift::Fsa, FsaDeleter>;

inline FsaPtr make_record() {
    FsaPtr f(new capsift::Fsa{});
    EXPECT_EQ(capsift::make_Fsa(*f), 0);
    capsift::inic_Fsa(*f);
    return f;
}

// Writes the bytes to `file` and names it as the record's current sample.
inline void set_sample_file(capsift::Fsa& f, const std::filesystem::path& file,
                            const std::vector<uint8_t>& bytes) {
    support::write_file(file, bytes);
    std::snprintf(f.filenames.input_filename, sizeof f.filenames.input_filename, "%s",
                  file.c_str());
}

}  // namespace reader_test
