// SPDX-License-Identifier: MIT
// Running the real programs in the tests: fork, redirect the standard streams into
// files of a private directory, exec without a shell, wait, read the streams back.
#include "support/program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace capsift_test {

namespace {

void exec_child(const std::filesystem::path& program, const std::vector<std::string>& args,
                const std::filesystem::path& working_directory, const std::string& argv0,
                const std::filesystem::path& out_file, const std::filesystem::path& err_file) {
    int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(working_directory.c_str()) != 0) {
        ::_exit(127);
    }
    std::vector<char*> argv;
    std::string first = argv0.empty() ? program.string() : argv0;
    argv.push_back(first.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

}  // namespace

ProgramResult run_program(const std::filesystem::path& program,
                          const std::vector<std::string>& args,
                          const std::filesystem::path& working_directory,
                          const std::string& argv0) {
    TempDir streams;
    std::filesystem::path out_file = streams.path() / "stdout";
    std::filesystem::path err_file = streams.path() / "stderr";
    ProgramResult result;
    pid_t child = ::fork();
    if (child == 0) {
        exec_child(program, args, working_directory, argv0, out_file, err_file);
    }
    int wait_status = 0;
    if (child > 0 && ::waitpid(child, &wait_status, 0) == child && WIFEXITED(wait_status)) {
        result.status = WEXITSTATUS(wait_status);
    }
    result.out = read_file(out_file);
    result.err = read_file(err_file);
    return result;
}

TempDir::TempDir() {
    std::error_code no_temp;
    std::filesystem::path base = std::filesystem::temp_directory_path(no_temp);
    std::string pattern =
        ((no_temp ? std::filesystem::path("/tmp") : base) / "capsift-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    path_ = made != nullptr ? std::filesystem::path(made) : std::filesystem::path();
}

TempDir::~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) {
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace capsift_test
