// SPDX-License-Identifier: MIT
// Runs a program of the project, as a user would, in a given working directory and
// collects its exit status, standard output and standard error.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/abif_builder.h"

namespace capsift_test {

struct ProgramResult {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs `program` with `args` (argv[0] is `argv0`, or the program path when empty)
// in `working_directory`, without a shell, and waits for it.
ProgramResult run_program(const std::filesystem::path& program,
                          const std::vector<std::string>& args,
                          const std::filesystem::path& working_directory,
                          const std::string& argv0 = "");

// A fresh, empty directory of its own below the system's temporary directory,
// removed again when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The whole content of a file, or an empty text when it cannot be read.
std::string read_file(const std::filesystem::path& file);

// Files are written with the one writer of the test support; the name is kept here
// for the tests that spell it with this namespace.
using support::write_file;

}  // namespace capsift_test
