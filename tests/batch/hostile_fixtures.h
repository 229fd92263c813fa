// SPDX-License-Identifier: MIT
// Helpers of the tests of capsift in hostile folders: generated samples, a small full
// file system, runs held at a known moment and the skip of cases that rest on
// permission bits.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "batch_fixtures.h"
#include "sample_outputs.h"

namespace batch_test {

inline const std::vector<std::string> kOutputSuffixes = {
    "_StatData.dat", "_PeakData.dat", "_ScanData.dat", "_RawData.dat",
    "_CapData.dat",  "_MtoData.dat",  "_DyeData.dat"};

// A case that rests on permission bits is skipped, with a note, when running as root.
inline bool skipped_as_root(const char* what) {
    if (geteuid() != 0) {
        return false;
    }
    std::cout << "skipped as root, whom permission bits do not stop: " << what << "\n";
    return true;
}

inline std::vector<uint8_t> sample_bytes(uint64_t seed) {
    support::SampleOptions options;
    options.scan_count = 300;
    options.seed = seed;
    return support::generate_sample(options);
}

inline void put_sample(const fs::path& file, uint64_t seed) {
    fs::create_directories(file.parent_path());
    support::write_file(file, sample_bytes(seed));
}

// The run-log lines of the seven writers that could not open their files.
inline std::string unopenable_outputs(const std::string& directory, const std::string& base) {
    std::string lines;
    for (const std::string& suffix : kOutputSuffixes) {
        lines += "Cannot open " + directory + base + suffix + " output file.\n";
    }
    return lines;
}

inline std::string log_without_time_stamps(const fs::path& working_directory) {
    return without_time_stamps(capsift_test::read_file(working_directory / "log.txt"));
}

// A folder that a run lists while it waits on its standard output (see run_held):
// more entries that are no sample files than a pipe and the program's own buffer take
// the lines of.
inline void crowd(const fs::path& folder) {
    fs::create_directories(folder);
    const std::string long_name(200, 'n');
    for (int i = 0; i < 400; ++i) {
        capsift_test::write_file(folder / ("note_" + std::to_string(i) + long_name + ".txt"), "");
    }
}

// capsift held while it lists a crowded folder: `meanwhile` runs then.
inline capsift_test::ProgramResult run_held(const std::vector<std::string>& args,
                                            const fs::path& working_directory,
                                            const std::function<void()>& meanwhile) {
    capsift_test::HeldResult held =
        capsift_test::run_program_held(CAPSIFT_BINARY, args, working_directory, meanwhile);
    EXPECT_TRUE(held.held) << "capsift was never held on its standard output";
    return held.result;
}

// For a case that rests on permission bits: when the tests run as root, whom those bits
// do not stop, the tree `owned` (the test's temporary directory) is handed to the
// unprivileged user and capsift runs as that user; otherwise it runs as the test does.
inline capsift_test::ProgramResult run_capsift_bound_by_permissions(
    const std::vector<std::string>& args, const fs::path& working_directory,
    const fs::path& owned) {
    if (geteuid() != 0) {
        return run_capsift(args, working_directory);
    }
    const unsigned id = capsift_test::kUnprivilegedId;
    EXPECT_EQ(::lchown(owned.c_str(), id, id), 0);
    for (const auto& entry : fs::recursive_directory_iterator(owned)) {
        EXPECT_EQ(::lchown(entry.path().c_str(), id, id), 0) << entry.path();
    }
    return capsift_test::run_program_unprivileged(CAPSIFT_BINARY, args, working_directory);
}

// A small file system mounted at a directory and filled to its last page (or to all but
// `pages_left` pages), so that no file on it can grow. Mounting needs the rights to;
// where they are missing, nothing is mounted and `mounted()` says so.
class FullFileSystem {
  public:
    explicit FullFileSystem(const fs::path& directory) : directory_(directory) {
        fs::create_directories(directory);
        mounted_ = ::mount("tmpfs", directory.c_str(), "tmpfs", 0, "size=256k,mode=0777") == 0;
    }
    ~FullFileSystem() {
        if (mounted_) {
            ::umount2(directory_.c_str(), MNT_DETACH);
        }
    }
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;
    bool mounted() const { return mounted_; }
    // Fills what is left; call it once the files the test needs there are in place.
    void fill(int pages_left = 0) const {
        const fs::path kept = directory_ / "kept free";
        if (pages_left > 0) {
            capsift_test::write_file(kept, std::string(4096 * pages_left, 'k'));
        }
        int fd = ::open((directory_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string block(4096, 'f');
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
        std::error_code ignored;
        fs::remove(kept, ignored);
    }

  private:
    fs::path directory_;
    bool mounted_ = false;
};

}  // namespace batch_test
