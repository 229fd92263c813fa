// SPDX-License-Identifier: MIT
// Runs a program of the project, as a user would, in a given working directory and
// collects its exit status, standard output and standard error.
#pragma once

#include <filesystem>
#include <functional>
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

// Runs `program` as run_program does, but with standard output a small pipe that is not
// read until the program has filled it, so that the program waits on it at a moment the
// test knows: while it prints more than the pipe and its own buffer hold. Then
// `meanwhile` runs, and the output is read to its end. `held` tells whether the program
// was held (else `meanwhile` did not run: the program ended or 30 seconds passed).
struct HeldResult {
    ProgramResult result;
    bool held = false;
};
HeldResult run_program_held(const std::filesystem::path& program,
                            const std::vector<std::string>& args,
                            const std::filesystem::path& working_directory,
                            const std::function<void()>& meanwhile);

// An unprivileged user for the cases that rest on permission bits when the tests run as
// root: the user and group number 65534 ("nobody" on most systems), which needs no entry
// in the user database to be taken.
inline constexpr unsigned kUnprivilegedId = 65534;

// Runs `program` as run_program does, as the unprivileged user (the calling process
// must be root); the working directory must be reachable by that user.
ProgramResult run_program_unprivileged(const std::filesystem::path& program,
                                       const std::vector<std::string>& args,
                                       const std::filesystem::path& working_directory);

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
