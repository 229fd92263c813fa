// SPDX-License-Identifier: MIT
// The command line of capsift: the option table, the usage text, and the reading
// of the arguments into the run context and the run switches of main.
#pragma once

#include <cstdint>

#include "run/filenames_info.h"
#include "run/parameters.h"

namespace capsift {

// The option words, ended by an empty string; the position of a word is its option
// number. They come from the table of the options in options.cpp.
extern const char* const* const input_tokens;

// The usage text; line 0 takes the program name.
inline constexpr const char* help_msg_info[] = {
    "Usage: %s\n",
    " -iABI [F12_LADDER_Run_3100_1465_027_2002-10-03_198_12.fsa] /ABIfilename/\n",
    " -idpath [./] /input_dir_fullpath/\n",
    " -odpath [./] /output_dir_fullpath/\n",
    " -otrace [./trace.txt] /path+trace_filename/\n",
    " -olog [./log.txt] /path+log_filename/\n",
    " -ifext [.fsa] /input_file_extension/\n",
    " -ofext [.dat] /output_file_extension/\n",
    (" -files [1111111] vector size = 7 /abirawout abianalout abistatout abipeaksout abicapout "
     "abimtosout abidyeout/\n"),
    " -trnn [255] /trn split number/\n",
    " -traceoff /switch off trace file/\n",
    " -trn /trancheflag/\n",
    " -r /recursiveflag/\n",
    " -batch /batchflag/\n",
    " -help /help/\n",
    " -h /help/\n",
    "",
};

// The run switches of main, all off at start, and what main needs to know of the
// arguments that were not recognised.
struct RunSwitches {
    bool helpflag = false;
    bool batchflag = false;
    bool recursiveflag = false;
    bool trancheflag = false;
    bool strictflag = false;   // problems of the run show in the exit status
    bool versionflag = false;  // print the version instead of running
    int32_t unrecognized = 0;  // arguments reported as unrecognized
    int32_t refused = 0;       // option values refused (missing, empty or too long)
    int32_t threads = 1;       // "-j": samples extracted at the same time; 0: one per processor
};

// The most workers of a parallel run ("-j"); 0 asks for one per usable processor.
inline constexpr int32_t MAX_THREADS = 256;

// "-minheight": a height of a 16-bit trace. "-firstscan": a position of the longest trace.
inline constexpr int32_t MAX_PEAK_HEIGHT = 32767;
inline constexpr int32_t MAX_FIRST_SCAN = 30000;

// Prints the usage text to standard error, line 0 with the program name.
void get_help_msg_info(const char* program_name, const char* const* table);

// Reads the arguments after the program name into the settings and switches.
// Returns 1 when a malformed "-files" value must end the program at once.
[[nodiscard]] int read_arguments(int argc, const char* const* argv, FilenamesInfo& names,
                                 Parameters& settings, RunSwitches& switches);

}  // namespace capsift
