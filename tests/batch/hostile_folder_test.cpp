// SPDX-License-Identifier: MIT
// capsift in a shared, group-writable lab folder where someone plants things: links,
// FIFOs, sockets and device nodes in place of the files and directories whose names
// capsift chooses or of the sample files it lists, the run's own files named as one,
// an output directory inside the input tree, closed standard streams, a folder that
// can be listed but not entered, cut-short sample files and names that are no UTF-8.
// Each case gives its message and status, and nothing is written through what was
// planted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "hostile_fixtures.h"
#include "summary_rows.h"

namespace batch_test {
namespace {

using capsift_test::read_file;
using capsift_test::TempDir;
using capsift_test::write_file;

// Written to the planted target before a run and compared with the file afterwards. Because the
// text is not empty, a run that merely emptied the target would show as well as one that wrote to
// it.
const std::string kVictim = "another user's file\n";

// Makes a FIFO, a socket or a character device at path; false when this system or user
// cannot (a device node needs the right to make one).
bool make_fifo(const fs::path& path) {
    // Fails when the name is taken or its folder is missing, so a case must create the parent
    // folder before it calls this.
    return ::mkfifo(path.c_str(), 0666) == 0;
}

bool make_socket(const fs::path& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (fd < 0 || text.size() >= sizeof address.sun_path) {
        return false;
    }
    // The address was zero-initialised and the text is shorter than the array, so a zero byte
    // follows the copied path. A path exactly as long as the array is turned away above, because
    // it would leave no room for that byte.
    std::copy(text.begin(), text.end(), address.sun_path);
    // The socket file stays when the descriptor is closed.
    bool made = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return made;
}

// Device 1, 3 is the null device on Linux. Making a node takes a privilege that ordinary users
// lack, so there this returns false and run_folder_cases skips the case with its note instead of
// failing it.
bool make_null_device(const fs::path& path) {
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

// One row of a table that run_folder_cases works through. The row gives the command line, lays the
// hostile folder in arrange, and states what the run must return, print and log. Paths in args are
// relative, since capsift is started in the case's own temporary folder, the same one that arrange
// and check receive as wd.
struct FolderCase {
    const char* what;
    std::vector<std::string> args;
    // Lays the working directory; false when the case cannot be laid here (it is then
    // skipped, with a note).
    std::function<bool(const fs::path& wd)> arrange;
    // In these tables 1 goes with a run refused at its start, and 0 with a run that went on, even
    // if it lost some outputs or could not load an input.
    int status;
    std::string out;  // standard output without the time stamps; "*" for any
    std::string log;  // the run log without the time stamps; "-" for none (no regular file)
    // May be nullptr when status, output and log already say enough; run_folder_cases tests it
    // before the call, since calling an empty std::function throws.
    std::function<void(const fs::path& wd)> check;  // what else must hold
};

// Pairs with victim_untouched: the first is called in arrange, the second in check. Links made to
// "victim" are relative, so they resolve from the folder that holds the link.
void plant_victim(const fs::path& wd) {
    write_file(wd / "victim", kVictim);
}

void victim_untouched(const fs::path& wd) {
    EXPECT_EQ(read_file(wd / "victim"), kVictim);
}

// The summary status of an input in the table "s.tsv".
std::string status_of(const fs::path& wd, const std::string& input) {
    // Works only for a run given "-summary s.tsv" in wd. The input is named as capsift prints it,
    // with the input directory in front, as in "in/s.fsa".
    return find_row(read_table(wd / "s.tsv"), input)[STATUS];
}

// Expected from a "-batch" run that finds no output directory. Cases that create "out" in arrange
// expect no such line, so the choice between this and an empty string follows from what arrange
// did.
const std::string kMakeOut = "Cannot open directory but try to make: out/\n";

// Covers both kinds of name. A name capsift picks itself (run log, default trace file, output
// files, mirrored and tranche directories) is refused when a link, FIFO or device stands there. A
// name the user gave with "-otrace" or "-summary" may lead to a device or through a link, which
// the last two cases hold fast. A run log or trace file that is refused ends the run with status
// 1, while a refused output file or directory costs only the outputs that belong there.
std::vector<FolderCase> chosen_name_cases() {
    return {
        {"a link at the run log",
         {"-batch", "-idpath", "in", "-odpath", "out"},
         [](const fs::path& wd) {
             plant_victim(wd);
             fs::create_symlink("victim", wd / "log.txt");
             return true;
         },
         1,
         "Cannot open ./log.txt output file.\n",
         "-",
         [](const fs::path& wd) {
             victim_untouched(wd);
             // The run must end before it makes the output directory, so a refused run log leaves
             // no half-started work behind.
             EXPECT_FALSE(fs::exists(wd / "out"));
         }},
        {"a dangling link at the run log",
         {"-batch", "-idpath", "in", "-odpath", "out"},
         [](const fs::path& wd) {
             // The target does not exist, so an open that followed the link and was allowed to
             // create files would bring "made" into being. The check looks for exactly that.
             fs::create_symlink("made", wd / "log.txt");
             return true;
         },
         1,
         "Cannot open ./log.txt output file.\n",
         "-",
         [](const fs::path& wd) { EXPECT_FALSE(fs::exists(wd / "made")); }},
        {"a FIFO at the run log",
         {"-batch", "-idpath", "in", "-odpath", "out"},
         [](const fs::path& wd) { return make_fifo(wd / "log.txt"); },
         1,
         "Cannot open ./log.txt output file.\n",
         "-",
         [](const fs::path& wd) { EXPECT_TRUE(fs::is_fifo(wd / "log.txt")); }},
        {"a link at the default trace file",
         {"-batch", "-idpath", "in", "-odpath", "out"},
         [](const fs::path& wd) {
             plant_victim(wd);
             fs::create_symlink("victim", wd / "trace.txt");
             return true;
         },
         1,
         "Cannot open ./trace.txt output file.\n",
         "-",
         victim_untouched},
        {"a FIFO at the default trace file",
         {"-batch", "-idpath", "in", "-odpath", "out"},
         [](const fs::path& wd) { return make_fifo(wd / "trace.txt"); },
         1,
         "Cannot open ./trace.txt output file.\n",
         "-",
         nullptr},
        {"a FIFO at an output file",
         {"-batch", "-idpath", "in", "-odpath", "out", "-summary", "s.tsv"},
         [](const fs::path& wd) {
             // The folder must exist before the FIFO can be made in it, and its presence is also
             // why no message about making "out/" is expected. Nobody reads this FIFO, so a plain
             // blocking open for writing would wait without end.
             fs::create_directories(wd / "out");
             return make_fifo(wd / "out" / "s_RawData.dat");
         },
         0,
         "",
         "Cannot open out/s_RawData.dat output file.\n",
         [](const fs::path& wd) {
             EXPECT_TRUE(fs::is_fifo(wd / "out" / "s_RawData.dat"));
             // The sample loaded but one of its seven outputs was lost, so its row reads
             // "incomplete" although the run itself returns 0.
             EXPECT_EQ(status_of(wd, "in/s.fsa"), "incomplete");
             // The other six outputs must equal those of an undisturbed run; the suffix passed
             // last names the one left out of the comparison.
             expect_outputs_as_alone(wd / "out", "s", outputs_run_alone(sample_bytes(1)),
                                     {"_RawData.dat"});
         }},
        {"a device node at an output file",
         {"-batch", "-idpath", "in", "-odpath", "out"},
         [](const fs::path& wd) {
             fs::create_directories(wd / "out");
             return make_null_device(wd / "out" / "s_PeakData.dat");
         },
         0,
         "",
         "Cannot open out/s_PeakData.dat output file.\n",
         [](const fs::path& wd) {
             // Still being a device shows that the node was not replaced by a regular file of the
             // same name.
             EXPECT_TRUE(fs::is_character_file(wd / "out" / "s_PeakData.dat"));
         }},
        {"a link in place of a directory that the walk mirrors",
         {"-r", "-idpath", "in", "-odpath", "out"},
         [](const fs::path& wd) {
             // A second sample one folder down makes the walk need "out/a", the place of the link.
             // The sample at the top, in/s.fsa, writes to "out/" itself, and the log holds lines
             // for t only, so it is not affected.
             put_sample(wd / "in" / "a" / "t.fsa", 2);
             fs::create_directories(wd / "out");
             fs::create_directories(wd / "elsewhere");
             // The target is relative to the link's folder: from "out" it leads to wd/elsewhere.
             // That is a real, writable directory, so following the link would succeed and leave
             // files there, which the check for an empty folder would catch.
             fs::create_directory_symlink("../elsewhere", wd / "out" / "a");
             return true;
         },
         0,
         "a\n"
         "Cannot open directory but try to make: out/a/\n"
         "Cannot create directory: out/a/\n",
         unopenable_outputs("out/a/", "t"),
         [](const fs::path& wd) { EXPECT_TRUE(fs::is_empty(wd / "elsewhere")); }},
        {"a link in place of a tranche directory",
         {"-trn", "-idpath", "in", "-odpath", "out"},
         [](const fs::path& wd) {
             fs::create_directories(wd / "out");
             fs::create_directories(wd / "elsewhere");
             // The tranche mode puts s.fsa into TRNdirData1 under the base name s_1, so the first
             // lost output is logged as "Cannot open out/TRNdirData1/s_1_StatData.dat output
             // file."
             fs::create_directory_symlink("../elsewhere", wd / "out" / "TRNdirData1");
             return true;
         },
         0,
         "Cannot open directory but try to make: out/TRNdirData1/\n"
         "Cannot create directory: out/TRNdirData1/\n",
         unopenable_outputs("out/TRNdirData1/", "s_1"),
         [](const fs::path& wd) { EXPECT_TRUE(fs::is_empty(wd / "elsewhere")); }},
        {"a user's trace file on the null device",
         {"-batch", "-idpath", "in", "-odpath", "out", "-otrace", "/dev/null"},
         [](const fs::path&) { return fs::exists("/dev/null"); },
         0,
         kMakeOut,
         "",
         [](const fs::path& wd) {
             expect_outputs_as_alone(wd / "out", "s", outputs_run_alone(sample_bytes(1)));
         }},
        {"a user's summary table through a link",
         {"-batch", "-idpath", "in", "-odpath", "out", "-summary", "link.tsv"},
         [](const fs::path& wd) {
             // The link dangles when the run starts, so the table can appear in target.tsv only if
             // capsift creates the file through the link.
             fs::create_symlink("target.tsv", wd / "link.tsv");
             return true;
         },
         0,
         kMakeOut,
         "",
         [](const fs::path& wd) {
             EXPECT_EQ(find_row(read_table(wd / "target.tsv"), "in/s.fsa")[STATUS], "extracted");
         }},
    };
}

// Each case gives two of the run's own files (run log, trace file, summary table) one identity, by
// spelling or by a link. The refusal must come before any of them is opened for writing, because
// opening the trace file empties it.
std::vector<FolderCase> same_file_cases() {
    auto nothing_touched = [](const fs::path& wd) {
        // The default trace file keeps its earlier text, even in the cases that name another trace
        // file, and no output directory appears.
        EXPECT_EQ(read_file(wd / "trace.txt"), "an earlier trace\n");
        EXPECT_FALSE(fs::exists(wd / "out"));
    };
    auto earlier_trace = [](const fs::path& wd) {
        write_file(wd / "trace.txt", "an earlier trace\n");
        return true;
    };
    return {
        {"the summary table named as the run log",
         {"-batch", "-idpath", "in", "-odpath", "out", "-summary", "log.txt"},
         earlier_trace,
         1,
         "The files log.txt and ./log.txt are the same file.\n",
         "-",
         nothing_touched},
        {"the trace file named as the run log",
         {"-batch", "-idpath", "in", "-odpath", "out", "-otrace", "./log.txt"},
         earlier_trace,
         1,
         "The files ./log.txt and ./log.txt are the same file.\n",
         "-",
         nothing_touched},
        {"the summary table and the trace file named as one",
         {"-batch", "-idpath", "in", "-odpath", "out", "-otrace", "t.txt", "-summary", ".//t.txt"},
         earlier_trace,
         1,
         "The files .//t.txt and t.txt are the same file.\n",
         "-",
         [=](const fs::path& wd) {
             nothing_touched(wd);
             // Neither spelling exists beforehand, so ".//t.txt" and "t.txt" have to be recognised
             // as one file without leaving a file behind.
             EXPECT_FALSE(fs::exists(wd / "t.txt"));
         }},
        {"the summary table a link to an earlier run log",
         {"-batch", "-idpath", "in", "-odpath", "out", "-summary", "s.tsv"},
         [=](const fs::path& wd) {
             write_file(wd / "log.txt", "an earlier run log\n");
             // Here the names differ and only the link makes them one file. The earlier run log
             // must keep its line, which is why this case expects a log text instead of "-".
             fs::create_symlink("log.txt", wd / "s.tsv");
             // The helper lambdas are captured by copy, since the returned cases outlive the
             // locals of this function; a reference to them would dangle by the time arrange runs.
             return earlier_trace(wd);
         },
         1,
         "The files s.tsv and ./log.txt are the same file.\n",
         "an earlier run log\n",
         nothing_touched},
    };
}

// Inputs that are no regular files must be turned away without waiting or reading: a FIFO without
// a writer would block a plain open, and /dev/zero has no end. The rule looks at what a link leads
// to, so a link to a real sample is extracted like the sample itself.
std::vector<FolderCase> input_cases() {
    // Builds a check for one input. The lambda keeps only the pointer, which stays valid because
    // the callers pass string literals.
    auto not_loaded = [](const char* input) {
        return [input](const fs::path& wd) { EXPECT_EQ(status_of(wd, input), "not_loaded"); };
    };
    const std::vector<std::string> batch = {"-batch", "-idpath",  "in",   "-odpath",
                                            "out",    "-summary", "s.tsv"};
    return {
        {"a FIFO among the samples", batch,
         [](const fs::path& wd) { return make_fifo(wd / "in" / "p.fsa"); }, 0, kMakeOut,
         "Cannot open in/p.fsa input file.\n", not_loaded("in/p.fsa")},
        {"a link to a FIFO among the samples", batch,
         [](const fs::path& wd) {
             // The link is made first and dangles until the FIFO is created in the next step; only
             // the result of that step decides whether the case can be laid.
             fs::create_symlink("../pipe", wd / "in" / "p.fsa");
             return make_fifo(wd / "pipe");
         },
         0, kMakeOut, "Cannot open in/p.fsa input file.\n", not_loaded("in/p.fsa")},
        {"a socket among the samples", batch,
         [](const fs::path& wd) { return make_socket(wd / "in" / "p.fsa"); }, 0, kMakeOut,
         "Cannot open in/p.fsa input file.\n", not_loaded("in/p.fsa")},
        {"a link to a device among the samples", batch,
         [](const fs::path& wd) {
             fs::create_symlink("/dev/zero", wd / "in" / "p.fsa");
             return fs::exists("/dev/zero");
         },
         0, kMakeOut, "Cannot open in/p.fsa input file.\n", not_loaded("in/p.fsa")},
        {"a link to a sample is read", batch,
         [](const fs::path& wd) {
             put_sample(wd / "elsewhere" / "t.fsa", 2);
             fs::create_symlink("../elsewhere/t.fsa", wd / "in" / "t.fsa");
             return true;
         },
         0, kMakeOut, "",
         [](const fs::path& wd) {
             expect_outputs_as_alone(wd / "out", "t", outputs_run_alone(sample_bytes(2)));
         }},
        {"a FIFO as the single sample file",
         {"-iABI", "p.fsa", "-idpath", "in", "-odpath", "out"},
         [](const fs::path& wd) { return make_fifo(wd / "in" / "p.fsa"); },
         0,
         "",
         "Cannot open in/p.fsa input file.\n",
         nullptr},
    };
}

// Runs every case in a fresh temporary folder, so nothing planted for one can reach the next. The
// order is fixed: the common sample, then arrange, then the run, then the comparisons, and the
// case's own check last.
void run_folder_cases(const std::vector<FolderCase>& cases) {
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir temp;
        const fs::path& wd = temp.path();
        // Laid before arrange, so the "in" folder exists for cases that plant something in it, and
        // each run has one ordinary sample to extract.
        put_sample(wd / "in" / "s.fsa", 1);
        if (!c.arrange(wd)) {
            std::cout << "skipped, cannot be laid here: " << c.what << "\n";
            // Moves on to the next case. GTEST_SKIP would return from this function and drop the
            // remaining cases as well.
            continue;
        }

        auto result = run_capsift(c.args, wd);

        EXPECT_EQ(result.status, c.status);
        if (c.out != "*") {
            EXPECT_EQ(without_time_stamps(result.out), c.out);
        }
        if (c.log == "-") {
            // Looks at the entry itself, not at what it leads to. With log.txt linked to the
            // victim, a check that follows links would find the regular file "victim" and fail
            // although no run log was made.
            EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(wd / "log.txt")));
        } else {
            EXPECT_EQ(log_without_time_stamps(wd), c.log);
        }
        if (c.check) {
            c.check(wd);
        }
    }
}

TEST(HostileFolder, NamesThatCapsiftChoosesAreNeverOpenedThroughWhatWasPlantedThere) {
    run_folder_cases(chosen_name_cases());
}

TEST(HostileFolder, TheRunsOwnFilesNamedAsOneAreRefusedBeforeAnyFileIsTouched) {
    run_folder_cases(same_file_cases());
}

TEST(HostileFolder, InputsThatAreNoRegularFilesAreNotReadAndLinksToSamplesAre) {
    run_folder_cases(input_cases());
}

// The summary table written to standard output, a pipe as in "capsift ... | reader",
// holds the sample's line.
TEST(HostileFolder, ASummaryTableOnStandardOutputHoldsTheSamplesLine) {
    TempDir temp;
    put_sample(temp.path() / "in" / "s.fsa", 1);

    // Called directly rather than through run_held, which expects the program to have been stopped
    // by a full pipe. The few lines of this run need not fill one, so the action is empty and
    // whether it was held is not asked.
    auto result = capsift_test::run_program_held(
                      CAPSIFT_BINARY,
                      {"-batch", "-idpath", "in", "-odpath", "out", "-summary", "/dev/stdout"},
                      temp.path(), [] {})
                      .result;

    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find(kHeader), std::string::npos);
    // The tabs on both sides make this match whole neighbouring fields: the input, its raw data
    // file and its status.
    EXPECT_NE(result.out.find("\tin/s.fsa\tout/s_RawData.dat\textracted\t"), std::string::npos);
}

// Standard streams closed at start are opened on the null device first: no message
// meant for standard output reaches the run log, whose descriptor would otherwise
// take the number of standard output.
TEST(HostileFolder, ClosedStandardStreamsSendNothingIntoTheRunLog) {
    TempDir temp;
    put_sample(temp.path() / "in" / "s.fsa", 1);
    // An entry that is no sample file makes the listing print a line, so the run has something to
    // say on the closed standard output.
    write_file(temp.path() / "in" / "notes.txt", "");

    // The shell closes descriptors 0, 1 and 2 and then replaces itself with capsift, whose path
    // arrives as $0 and whose options arrive as "$@". The status checked is therefore that of
    // capsift.
    auto result =
        capsift_test::run_program("/bin/sh",
                                  {"-c", "exec \"$0\" \"$@\" <&- >&- 2>&-", CAPSIFT_BINARY,
                                   "-batch", "-idpath", "in", "-odpath", "out", "-x"},
                                  temp.path());

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(log_without_time_stamps(temp.path()), "");
    expect_outputs_as_alone(temp.path() / "out", "s", outputs_run_alone(sample_bytes(1)));
}

// An output directory inside the input tree is not walked as input, by any path that
// leads to it, in either tree mode, however often the run is repeated; the directory
// being mirrored onto itself is walked as before.
TEST(HostileFolder, AnOutputDirectoryInsideTheInputTreeIsNotWalked) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> traced;  // the trace of each run
        std::vector<std::string> absent;  // paths that no run may make
    };
    const Case cases[] = {
        {"recursive, the output below the input",
         {"-r", "-idpath", ".", "-odpath", "extracted"},
         {"s.fsa", "t.fsa"},
         {"extracted/extracted", "extracted/a/extracted"}},
        {"recursive, the output named by another path",
         {"-r", "-idpath", "./", "-odpath", "./a/../extracted/"},
         {"s.fsa", "t.fsa"},
         {"extracted/extracted"}},
        {"tranche, the output the input itself",
         {"-trn", "-idpath", ".", "-odpath", "."},
         {"s.fsa", "t.fsa"},
         {"TRNdirData1/TRNdirData1", "TRNdirData2"}},
        {"tranche, the output below the input",
         {"-trn", "-idpath", ".", "-odpath", "extracted"},
         {"s.fsa", "t.fsa"},
         {"extracted/TRNdirData2"}},
        {"recursive, the input mirrored onto itself",
         {"-r", "-idpath", ".", "-odpath", "."},
         {"s.fsa", "t.fsa"},
         {"a/a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir temp;
        put_sample(temp.path() / "s.fsa", 1);
        put_sample(temp.path() / "a" / "t.fsa", 2);
        std::vector<std::string> args = c.args;
        // The options "-strict" and "-summary" make an extra visit visible: each sample has one
        // row, and a problem met on the way would change the status. The table lies in the root of
        // the tree, next to s.fsa.
        args.insert(args.end(), {"-strict", "-traceoff", "-summary", "../s.tsv"});
        fs::create_directories(temp.path() / "wd");
        // The cases are written relative to the root of the tree, but the run starts in its
        // subfolder "wd", which keeps the run log out of the root. So "." becomes "..", "./"
        // becomes "../", "extracted" becomes "../extracted", and "./a/../extracted/" becomes
        // ".././a/../extracted/". Options and "../s.tsv" match none of the tests and stay as they
        // are.
        for (std::string& arg : args) {
            arg = arg == "." ? ".." : arg == "./" ? "../" : arg;
            if (arg == "extracted" || arg.starts_with("./a/")) {
                arg = "../" + arg;
            }
        }
        // The second run is the telling one: the output directory now exists and holds the first
        // run's files, so a walk that entered it would mirror it into itself.
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            auto result = run_capsift(args, temp.path() / "wd");
            EXPECT_EQ(result.status, 0) << result.out;
            const std::vector<Row> rows = read_table(temp.path() / "s.tsv");
            // Two samples must give two rows after both runs, which also requires the second run
            // to start the table afresh instead of adding to it.
            EXPECT_EQ(rows.size(), c.traced.size());
            for (const std::string& path : c.absent) {
                EXPECT_FALSE(fs::exists(temp.path() / path)) << path;
            }
        }
    }
}

// A folder that can be listed but not entered (as after "chmod -R 644"): each entry
// gets its message and its summary line, and "-strict" counts them.
TEST(HostileFolder, EntriesThatCannotBeExaminedHaveTheirSummaryLines) {
    TempDir temp;
    put_sample(temp.path() / "in" / "closed" / "s.fsa", 1);
    put_sample(temp.path() / "in" / "closed" / "t.fsa", 2);
    // Mode 0644 leaves read permission but no search permission: the names can be listed, while
    // examining any entry by its path fails. Both samples must be in place before this step.
    fs::permissions(temp.path() / "in" / "closed", fs::perms(0644));
    std::vector<std::string> args = {"-batch", "-idpath",  "in/closed", "-odpath",
                                     "out",    "-summary", "s.tsv",     "-strict"};

    auto result = run_capsift_bound_by_permissions(args, temp.path(), temp.path());

    // Done before the expectations, so the folder can be entered again and its files removed
    // whatever the checks find.
    fs::permissions(temp.path() / "in" / "closed", fs::perms::owner_all);
    EXPECT_EQ(result.status, 2);
    const std::string out = without_time_stamps(result.out);
    for (const char* name : {"s.fsa", "t.fsa"}) {
        EXPECT_NE(out.find("Stat error in in/closed/" + std::string(name) + ".\n"),
                  std::string::npos)
            << out;
        // The entries were never opened, so they count as "skipped" rather than "not_loaded", yet
        // each still has a row and "-strict" turns the run's status into 2.
        EXPECT_EQ(status_of(temp.path(), "in/closed/" + std::string(name)), "skipped");
    }
}

// Cut-short copies of a sample (a transfer that stopped) and a few bytes that begin with
// the signature are named damaged: their message in the run log, what they hold
// extracted, their status, and "-strict" counts them.
TEST(HostileFolder, CutShortSampleFilesAreDamaged) {
    TempDir temp;
    const std::vector<uint8_t> whole = sample_bytes(1);
    // The lengths cover the start, the middle and the near end of a sample. For one of 50,000
    // bytes they would be 500, 25,000, 49,000 and 10. Multiplying by 98 before dividing matters,
    // since 98 / 100 is 0 in integer arithmetic.
    const std::vector<std::size_t> cuts = {whole.size() / 100, whole.size() / 2,
                                           whole.size() * 98 / 100, 10};
    std::vector<std::string> names;
    fs::create_directories(temp.path() / "in");
    for (std::size_t cut : cuts) {
        names.push_back("cut" + std::to_string(cut) + ".fsa");
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<long>(cut));
        support::write_file(temp.path() / "in" / names.back(), bytes);
    }
    support::write_file(temp.path() / "in" / "whole.fsa", whole);

    auto result = run_capsift(
        {"-batch", "-idpath", "in", "-odpath", "out", "-summary", "s.tsv", "-strict"}, temp.path());

    EXPECT_EQ(result.status, 2);
    const std::string log = log_without_time_stamps(temp.path());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_NE(log.find("The in/" + name + " input file is cut short.\n"), std::string::npos);
        EXPECT_EQ(status_of(temp.path(), "in/" + name), "damaged");
        // Even the 10-byte file must leave its raw data file, so damage reported in the log does
        // not stop the writers.
        EXPECT_TRUE(
            fs::exists(temp.path() / "out" / (fs::path(name).stem().string() + "_RawData.dat")));
    }
    // The complete sample in the same run guards against a check that calls every file damaged.
    EXPECT_EQ(status_of(temp.path(), "in/whole.fsa"), "extracted");
}

// A summary table on a file system that fills during the run keeps only whole lines:
// the line that did not fit is taken back, and the run fails.
TEST(HostileFolder, ASummaryTableOnAFullFileSystemKeepsOnlyWholeLines) {
    TempDir temp;
    fs::create_directories(temp.path() / "in");
    // Empty files give a row each without costing time for extraction, and the long names make the
    // rows wide. One free page has 4096 bytes, about 68 for each of 60 rows, so wider rows cannot
    // all fit.
    for (int i = 0; i < 60; ++i) {
        write_file(temp.path() / "in" / ("sample_with_a_long_name_" + std::to_string(i) + ".fsa"),
                   "");
    }
    FullFileSystem full(temp.path() / "full");
    // Must come before fill: without the mount the folder lies on the ordinary disk, and fill
    // would go on writing until that disk was full.
    if (!full.mounted()) {
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    }
    // Leaves a single page for the table. The run log and the output directory lie outside this
    // file system, so the table is the one file that runs out of room.
    full.fill(1);

    auto result = run_capsift(
        {"-batch", "-traceoff", "-idpath", "in", "-odpath", "out", "-summary", "full/s.tsv"},
        temp.path());

    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_TRUE(result.out.ends_with("Error writing full/s.tsv file.\n")) << result.out;
    const std::string table = read_file(temp.path() / "full" / "s.tsv");
    // Ends the test here if nothing was written, because back() on an empty string is undefined.
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table.back(), '\n');
    const std::vector<Row> rows = read_table(temp.path() / "full" / "s.tsv");
    EXPECT_GT(rows.size(), 0u);
    // At least one row and fewer than 60 shows that the space ran out in the middle of the table,
    // so the newline at its end really tests the removal of a partial line.
    EXPECT_LT(rows.size(), 60u);
}

}  // namespace
}  // namespace batch_test
