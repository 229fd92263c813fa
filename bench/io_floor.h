// SPDX-License-Identifier: MIT
// The floor of an extraction run, which no extractor can beat: the same sample files
// read and the same output bytes written from memory (open, write, close, nothing else),
// by one thread or shared out among N, and the pinning of the benchmark's own thread to N
// of the processors that it may use, which the threads it starts and the programs it runs
// inherit (what taskset does for a program it starts).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace bench {

// A file of a run's output, held in memory: its path relative to the working
// directory and its bytes.
struct OutputFile {
    std::filesystem::path path;
    std::vector<char> bytes;
};

// The file's bytes into `block`, as many as fit; the number read, or -1.
int64_t read_file(const std::filesystem::path& path, std::vector<char>& block);

// The whole file into `bytes`; false when it cannot be read.
bool load_file(const std::filesystem::path& path, std::vector<char>& bytes);

bool write_file(const std::filesystem::path& path, const std::vector<char>& bytes);

// One pass of the floor in `directory` by `threads` threads, each with a block of its own
// (`blocks` holds at least that many): every input read
// into a block, then every output file created with its bytes. One thread does it all
// in order; N threads take the same files one at a time from a shared counter, the
// inputs first. False when a file could not be read or written.
bool floor_pass(const std::vector<std::filesystem::path>& inputs,
                const std::vector<OutputFile>& outputs, const std::filesystem::path& directory,
                int threads, std::vector<std::vector<char>>& blocks);

// The processors the benchmark may use, in the system's numbering.
std::vector<int> usable_processors();

// Pins the calling thread to the first `count` usable processors (all of them when there
// are fewer); the number pinned to, or 0 when the system refused.
int pin_to_processors(int count);

}  // namespace bench
