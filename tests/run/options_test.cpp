// SPDX-License-Identifier: MIT
// The option reader over a table of command lines: the settings and switches it
// leaves, the messages it prints, and when it ends the run.
#include "run/options.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "run/bounded_text.h"
#include "run/file_names.h"

namespace capsift {
namespace {

// Everything that one reading leaves behind, kept together so that a test can check settings,
// messages and result after the call.
struct Reading {
    FilenamesInfo names;
    Parameters settings;
    RunSwitches switches;
    int result;
    std::string out;
};

Reading read(std::vector<std::string> args) {
    Reading r{};
    // The defaults are set before the arguments are read, since a refused value must leave its
    // setting as it was and the tests compare with these defaults.
    inic_FilenamesInfo(r.names);
    standardize_path_in_FilenamesInfo(r.names);
    inic_Parameters(r.settings);
    // The pointers refer to the strings in args, which is this function's own copy and outlives
    // the call. The first entry is the program name, which the reader passes over without a
    // message.
    std::vector<const char*> argv{"capsift"};
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    testing::internal::CaptureStdout();
    r.result =
        read_arguments(static_cast<int>(argv.size()), argv.data(), r.names, r.settings, r.switches);
    // Text still held in the stdio buffer has to be flushed before the capture ends, or it would
    // be missing from the result.
    std::fflush(stdout);
    r.out = testing::internal::GetCapturedStdout();
    return r;
}

std::string flags(const Parameters& p) {
    std::string s;
    // The order is that of the characters in the "-files" value, so a flag string can be compared
    // directly with what was given. Each flag must be 0 or 1 to give one digit.
    for (int16_t f : {p.abirawout, p.abianalout, p.abistatout, p.abipeaksout, p.abicapout,
                      p.abimtosout, p.abidyeout}) {
        s += static_cast<char>('0' + f);
    }
    return s;
}

TEST(OptionsTest, ValuesGoToTheirSettings) {
    // "data" gets a slash while "out/" does not get a second one. The extension ".abc" must also
    // update the stored length to 4, and "12abc" is read up to its first non-digit.
    Reading r = read({"-iABI", "x.fsa", "-idpath", "data", "-odpath", "out/", "-otrace", "t.txt",
                      "-ifext", ".abc", "-ofext", ".txt", "-trnn", "12abc"});
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_STREQ(r.names.ABI_filename, "x.fsa");
    EXPECT_STREQ(r.names.input_dir_fullpath, "data/");
    EXPECT_STREQ(r.names.output_dir_fullpath, "out/");
    EXPECT_STREQ(r.names.trace_filename, "t.txt");
    EXPECT_STREQ(r.names.input_file_extension, ".abc");
    EXPECT_EQ(r.names.input_file_extension_length, 4);
    EXPECT_STREQ(r.names.output_file_extension, ".txt");
    EXPECT_EQ(r.names.maxtrnnumber, 12);
}

struct FilesCase {
    std::vector<std::string> args;
    int result;
    std::string flags;
    std::string out;
};

TEST(OptionsTest, FilesFlags) {
    // A character other than 1 clears its flag, as the "x" in the second place does. A later
    // "-files" does not set a cleared flag again: "0111111" followed by "1111111" leaves
    // "0111111". An option word as the value is reported as missing and then also fails the length
    // check, with result 1, whereas "-files" at the end of the line is only reported.
    const FilesCase cases[] = {
        {{"-files", "1010101"}, 0, "1010101", ""},
        {{"-files", "1x11111"}, 0, "1011111", ""},
        {{"-files", "0111111", "-files", "1111111"}, 0, "0111111", ""},
        {{"-files", "111111"}, 1, "1111111", "The string of filenames flag is different.\n"},
        {{"-files", "-r"},
         1,
         "1111111",
         "Value of the argument -files is missing.\nThe string of filenames flag is different.\n"},
        {{"-files"}, 0, "1111111", "Value of the argument -files is missing.\n"},
    };
    for (const FilesCase& c : cases) {
        Reading r = read(c.args);
        EXPECT_EQ(r.result, c.result) << c.args[0] << " " << c.args.size();
        EXPECT_EQ(flags(r.settings), c.flags) << c.args.size();
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(OptionsTest, MalformedFilesEndsReadingAtOnce) {
    // The value has two characters in place of seven, so reading stops there: "-bogus" gets no
    // message and "-batch" is not set.
    Reading r = read({"-files", "11", "-bogus", "-batch"});
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.out, "The string of filenames flag is different.\n");
    EXPECT_FALSE(r.switches.batchflag);
}

TEST(OptionsTest, OptionWordAsValueIsConsumedAndRefused) {
    // The option word after "-iABI" is used up as its refused value. It is not read again as an
    // option, so the batch switch stays off.
    Reading r = read({"-iABI", "-batch"});
    EXPECT_EQ(r.out, "Value of the argument -iABI is missing.\n");
    EXPECT_STREQ(r.names.ABI_filename, "F12_LADDER_Run_3100_1465_027_2002-10-03_198_12.fsa");
    EXPECT_FALSE(r.switches.batchflag);
}

TEST(OptionsTest, UnrecognisedArgumentsAreExactAndCaseSensitive) {
    // "-olog" is not an option word, so the reader does not take "mylog.txt" as its value and
    // reports it separately. The empty argument is reported too, which leaves two blanks in its
    // message.
    Reading r = read({"-olog", "mylog.txt", "-R", "-Batch", "--r", ""});
    EXPECT_EQ(r.out,
              "Unrecognized -olog argument.\nUnrecognized mylog.txt argument.\n"
              "Unrecognized -R argument.\nUnrecognized -Batch argument.\n"
              "Unrecognized --r argument.\nUnrecognized  argument.\n");
    EXPECT_FALSE(r.switches.recursiveflag || r.switches.batchflag);
}

TEST(OptionsTest, SwitchesStaySet) {
    Reading r = read({"-trn", "-r", "-batch", "-traceoff", "-h"});
    EXPECT_TRUE(r.switches.trancheflag && r.switches.recursiveflag && r.switches.batchflag);
    EXPECT_TRUE(r.switches.helpflag);
    // This setting runs against its name: "-traceoff" stores 0, and 0 means that no trace is
    // written.
    EXPECT_EQ(r.settings.traceoff, 0);
    EXPECT_TRUE(read({"-help"}).switches.helpflag);
}

TEST(OptionsTest, TrnnConvertsLikeAtolAndClamps) {
    // Leading blanks, a sign and trailing letters are accepted, and a text without digits gives 0.
    // A number beyond 32 bits is held at the nearest limit: 99999999999 gives 2147483647 and does
    // not wrap round.
    const std::pair<const char*, int32_t> cases[] = {
        {"12abc", 12},
        {"  -7", -7},
        {"+3", 3},
        {"abc", 0},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
    };
    for (auto [text, expected] : cases) {
        EXPECT_EQ(read({"-trnn", text}).names.maxtrnnumber, expected) << text;
    }
}

TEST(OptionsTest, ValuesThatDoNotFitAreRefusedWholly) {
    std::string long_path(254, 'd');  // no room left for the appended "/"
    // Each value is one character too long for its setting: ".fsaa" has five where four fit, and a
    // file name of 255 leaves no room for the closing null.
    Reading r = read({"-idpath", long_path, "-ifext", ".fsaa", "-iABI", std::string(255, 'x')});
    EXPECT_EQ(r.out,
              "Value of the argument -idpath is too long.\nValue of the argument -ifext is too "
              "long.\nValue of the argument -iABI is too long.\n");
    // A refused value must not be stored in part. The default texts stay, and so does the
    // extension length that belongs to them.
    EXPECT_STREQ(r.names.input_dir_fullpath, "./");
    EXPECT_STREQ(r.names.input_file_extension, ".fsa");
    EXPECT_EQ(r.names.input_file_extension_length, 4);
    EXPECT_STREQ(r.names.ABI_filename, "F12_LADDER_Run_3100_1465_027_2002-10-03_198_12.fsa");

    // The longest directory that fits: 253 characters, the added slash and the closing null take
    // 255 bytes. With 254 characters it would be 256, which is refused above.
    std::string fits(253, 'd');
    EXPECT_EQ(std::string(read({"-odpath", fits}).names.output_dir_fullpath), fits + "/");
}

TEST(OptionsTest, EmptyDirectoryIsRefusedLikeAMissingValue) {
    // With the slash added, an empty value would name the root directory, so it is refused and
    // "./" stays.
    Reading r = read({"-idpath", "", "-odpath", ""});
    EXPECT_EQ(r.out,
              "Value of the argument -idpath is missing.\nValue of the argument -odpath is "
              "missing.\n");
    EXPECT_STREQ(r.names.input_dir_fullpath, "./");
    EXPECT_STREQ(r.names.output_dir_fullpath, "./");
}

// One command line that is run for each of the six options, with the option's word put in for "W".
struct NonEmptyValueCase {
    std::vector<std::string> args;  // "W" stands for the option word
    std::string value;
    std::string out;  // "W" stands for the option word
    bool batch;
};

std::string with_word(std::string text, const std::string& word) {
    // The search goes on behind the inserted word, so a "W" within the word itself would not be
    // replaced again and the loop comes to an end. Every capital W in a message is replaced, so
    // the expected texts may hold it only as the placeholder.
    for (size_t at = text.find('W'); at != std::string::npos; at = text.find('W', at)) {
        text.replace(at, 1, word);
        at += word.size();
    }
    return text;
}

// "-summary", "-size", "-peaks", "-alleles", "-genotypes" and "-ladder" take a value that must
// not be empty.
TEST(OptionsTest, SummaryNameAndSizeStandardAreReadAndRefusedLikeTheOtherValues) {
    // The last of two values wins. An option word is used up when it stands as a value: after
    // "-iABI" it is refused, and "t.tsv" is then left over as an unrecognized argument. The
    // refused cases expect an empty value because these names start out empty.
    const NonEmptyValueCase cases[] = {
        {{"W", "t.tsv", "-batch"}, "t.tsv", "", true},
        {{"W", "a.tsv", "W", "b.tsv"}, "b.tsv", "", false},
        {{"W", "-batch"}, "", "Value of the argument W is missing.\n", false},
        {{"-iABI", "W", "t.tsv"},
         "",
         "Value of the argument -iABI is missing.\nUnrecognized t.tsv argument.\n",
         false},
        {{"W"}, "", "Value of the argument W is missing.\n", false},
        {{"W", ""}, "", "Value of the argument W is missing.\n", false},
        {{"W", std::string(255, 's')}, "", "Value of the argument W is too long.\n", false},
    };
    // The pointers to members let one loop check a different field for each option. They require
    // all six fields to be arrays of the same size.
    const std::pair<std::string, char(FilenamesInfo::*)[TEXT_BUFFER_SIZE]> options[] = {
        {"-summary", &FilenamesInfo::summary_filename},
        {"-size", &FilenamesInfo::size_standard},
        {"-peaks", &FilenamesInfo::peaks_filename},
        {"-alleles", &FilenamesInfo::allele_panel},
        {"-genotypes", &FilenamesInfo::genotypes_filename},
        {"-ladder", &FilenamesInfo::ladder_filename},
    };
    for (const auto& [word, field] : options) {
        for (const NonEmptyValueCase& c : cases) {
            std::vector<std::string> args;
            for (const std::string& arg : c.args) {
                // Only an argument that is exactly "W" is replaced, unlike in the messages, where
                // it is found inside the text.
                args.push_back(arg == "W" ? word : arg);
            }
            Reading r = read(args);
            EXPECT_EQ(r.result, 0);
            EXPECT_EQ(r.names.*field, c.value) << word << " " << c.args.size();
            EXPECT_EQ(r.out, with_word(c.out, word));
            EXPECT_EQ(r.switches.batchflag, c.batch);
        }
    }
}

struct ThreadsCase {
    std::vector<std::string> args;
    int32_t threads;
    std::string out;
};

// "-j" takes a number of workers from 0 (one per processor) to 256, in decimal digits
// alone; anything else is refused with its message and leaves the number as it was.
TEST(OptionsTest, ThreadCountIsReadAndRefusedLikeTheOtherValues) {
    const std::string out_of_range = "Value of the argument -j is not a number from 0 to 256.\n";
    // Without the option the number is 1. Leading zeros are allowed, so "007" gives 7, but a sign
    // or a blank is refused, unlike for "-trnn". The value of twenty nines is too large even for
    // 64 bits and must be refused, not wrapped into the range. After "4" and then "x" the number
    // stays 4 and does not go back to 1.
    const ThreadsCase cases[] = {
        {{}, 1, ""},
        {{"-j", "4"}, 4, ""},
        {{"-j", "0"}, 0, ""},
        {{"-j", "256"}, 256, ""},
        {{"-j", "007"}, 7, ""},
        {{"-j", "8", "-j", "2"}, 2, ""},
        {{"-j", "257"}, 1, out_of_range},
        {{"-j", "99999999999999999999"}, 1, out_of_range},
        {{"-j", "-1"}, 1, out_of_range},
        {{"-j", "+4"}, 1, out_of_range},
        {{"-j", " 4"}, 1, out_of_range},
        {{"-j", "4x"}, 1, out_of_range},
        {{"-j", ""}, 1, out_of_range},
        {{"-j", "4", "-j", "x"}, 4, out_of_range},
        {{"-j", "-batch"}, 1, "Value of the argument -j is missing.\n"},
        {{"-j"}, 1, "Value of the argument -j is missing.\n"},
    };
    for (const ThreadsCase& c : cases) {
        Reading r = read(c.args);
        const std::string line = c.args.empty() ? "" : c.args.back();
        EXPECT_EQ(r.result, 0) << line;
        EXPECT_EQ(r.switches.threads, c.threads) << line;
        EXPECT_EQ(r.out, c.out) << line;
        // This matters for "-j" followed by "-batch": the word is used up as the refused value and
        // must not set its switch.
        EXPECT_FALSE(r.switches.batchflag) << line;
    }
}

struct PeakOptionCase {
    std::vector<std::string> args;
    int32_t min_height;
    int32_t first_scan;
    std::string out;
};

// "-minheight" (1 to 32767 RFU) and "-firstscan" (0 to 30000) are read as "-j" is.
TEST(OptionsTest, PeakHeightAndFirstScanAreReadAndRefusedLikeTheThreadCount) {
    const std::string height =
        "Value of the argument -minheight is not a number from 1 to 32767.\n";
    const std::string scan = "Value of the argument -firstscan is not a number from 0 to 30000.\n";
    // The height of 0 in the first case lies outside the accepted range of 1 to 32767, so it can
    // only mean that no height was given. A first scan of 0 is both the default and an accepted
    // value. The limits are tested on both sides: 32767 is taken and 32768 refused, 30000 is taken
    // and 30001 refused.
    const PeakOptionCase cases[] = {
        {{}, 0, 0, ""},
        {{"-minheight", "150", "-firstscan", "1200"}, 150, 1200, ""},
        {{"-minheight", "32767", "-firstscan", "30000"}, 32767, 30000, ""},
        {{"-firstscan", "0"}, 0, 0, ""},
        {{"-minheight", "0"}, 0, 0, height},
        {{"-minheight", "32768"}, 0, 0, height},
        {{"-minheight", "50", "-minheight", "5x"}, 50, 0, height},
        {{"-firstscan", "30001"}, 0, 0, scan},
        {{"-firstscan", "-5"}, 0, 0, scan},
        {{"-firstscan", "-batch"}, 0, 0, "Value of the argument -firstscan is missing.\n"},
    };
    for (const PeakOptionCase& c : cases) {
        Reading r = read(c.args);
        const std::string line = c.args.empty() ? "" : c.args.back();
        // A refused number does not end the reading, unlike a malformed "-files" value.
        EXPECT_EQ(r.result, 0) << line;
        EXPECT_EQ(r.settings.min_peak_height, c.min_height) << line;
        EXPECT_EQ(r.settings.first_scan, c.first_scan) << line;
        EXPECT_EQ(r.out, c.out) << line;
        // A missing value counts as refused just as one out of range does. No case here has more
        // than one refusal, so the count is 0 or 1.
        EXPECT_EQ(r.switches.refused, c.out.empty() ? 0 : 1) << line;
    }
}

TEST(OptionsTest, StrictVersionAndLongHelpAreSwitchesAndUnrecognizedArgumentsAreCounted) {
    Reading r = read({"-x", "-strict", "--version", "-y"});
    EXPECT_TRUE(r.switches.strictflag && r.switches.versionflag);
    EXPECT_FALSE(r.switches.helpflag);
    // "-x" and "-y" stand on either side of known words, so the count must go on across them and
    // leave the known words out.
    EXPECT_EQ(r.switches.unrecognized, 2);
    EXPECT_TRUE(read({"-version"}).switches.versionflag);
    // "--help" is answered before the arguments are read, so reading passes over it.
    EXPECT_FALSE(read({"--help"}).switches.helpflag);
    EXPECT_EQ(read({"-batch"}).switches.unrecognized, 0);
}

TEST(OptionsTest, TableLookups) {
    // The result is the word's position in the table, counted from 0. Putting a new word in front
    // of "-h" would move it from 13 and break this check.
    EXPECT_EQ(get_valid_token("-h", input_tokens), 13);
    EXPECT_EQ(get_valid_token("-iABI", input_tokens), 0);
    // The empty string marks the end of a table, so it is never found as an entry, not even in a
    // table that holds nothing else.
    EXPECT_EQ(get_valid_token("", input_tokens), -1);
    const char* const empty_table[] = {""};
    EXPECT_EQ(search_string("", empty_table), -1);
    const char* const names[] = {"Bn Joda", "PAT", "UND", "ER", ""};
    EXPECT_EQ(search_string("ER", names), 3);
    // The whole text has to match; the trailing blank is enough to make "PAT " a different word.
    EXPECT_EQ(search_string("PAT ", names), -1);
}

TEST(OptionsTest, HostByteOrderIsLittleEndianHere) {
    Parameters p{};
    endian_checking(p);
    // The expected value is taken from the compiler's own knowledge of the target, so the check
    // holds on hosts of either byte order: 1 for big-endian, 0 for little-endian.
    EXPECT_EQ(p.endian, std::endian::native == std::endian::big ? 1 : 0);
}

}  // namespace
}  // namespace capsift
