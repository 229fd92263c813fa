// SPDX-License-Identifier: MIT
// The one table of capsift's options, one row each: the word, whether it takes a value, its
// number (its position in the table), and what the full help text ("--help") says of it.
// The option reader and the full help text both take their words from here, so that an
// option cannot be accepted without being listed, nor listed without being accepted. The
// words after "-h" came later; the usage text of "-help" does not list them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace capsift {

enum OptionNumber : int32_t {
    IABI,
    IDPATH,
    ODPATH,
    OTRACE,
    IFEXT,
    OFEXT,
    FILES,
    TRNN,
    TRACEOFF,
    TRN,
    RECURSIVE,
    BATCH,
    HELP,
    H,
    SUMMARY,
    STRICT,
    VERSION,
    VERSION_LONG,
    HELP_LONG,
    THREADS,
    SIZE,
    PEAKS,
    MIN_HEIGHT,
    FIRST_SCAN,
    ALLELES,
    GENOTYPES,
    REPORT,
    LADDER,
    OPTION_COUNT,  // not an option: the number of options
};

enum class OptionKind : uint8_t {
    takes_value,  // always consumes the next argument
    stands_alone,
};

struct OptionRow {
    const char* word;
    OptionKind kind;
    OptionNumber number;
    // The full help text: the value's name (null for an option that stands alone), what
    // the option does (null for another word of the row above, listed on its line), and
    // its default (null where there is none to tell).
    const char* value;
    const char* meaning;
    const char* default_text;
};

inline constexpr OptionRow option_table[] = {
    {"-iABI", OptionKind::takes_value, IABI, "FILE",
     "the sample of single-file mode, in the input directory",
     "F12_LADDER_Run_3100_1465_027_2002-10-03_198_12.fsa"},
    {"-idpath", OptionKind::takes_value, IDPATH, "DIR", "input directory", "./"},
    {"-odpath", OptionKind::takes_value, ODPATH, "DIR",
     "output directory, made by the directory modes when missing", "./"},
    {"-otrace", OptionKind::takes_value, OTRACE, "FILE", "trace file", "./trace.txt"},
    {"-ifext", OptionKind::takes_value, IFEXT, "EXT",
     "extension of the sample files, at most 4 characters", ".fsa"},
    {"-ofext", OptionKind::takes_value, OFEXT, "EXT",
     "extension of the output files, at most 4 characters", ".dat"},
    {"-files", OptionKind::takes_value, FILES, "FLAGS",
     "which of the seven files of a sample to write: raw, analysed, statistics, peaks, "
     "capillary, machine, dye data; a character other than 1 leaves that file out",
     "1111111"},
    {"-trnn", OptionKind::takes_value, TRNN, "N", "samples per tranche directory", "255"},
    {"-traceoff", OptionKind::stands_alone, TRACEOFF, nullptr, "write no trace file",
     "the trace file is written"},
    {"-trn", OptionKind::stands_alone, TRN, nullptr,
     "tranche mode: a tree, its output in numbered directories of -trnn samples", "off"},
    {"-r", OptionKind::stands_alone, RECURSIVE, nullptr,
     "recursive mode: every directory of a tree, down to three levels below it", "off"},
    {"-batch", OptionKind::stands_alone, BATCH, nullptr,
     "batch mode: every sample file of the input directory", "off"},
    {"-help", OptionKind::stands_alone, HELP, nullptr,
     "print the short usage text to standard error", nullptr},
    {"-h", OptionKind::stands_alone, H, nullptr, nullptr, nullptr},
    {"-summary", OptionKind::takes_value, SUMMARY, "FILE",
     "write the summary table of the run, one line per sample", "none"},
    {"-strict", OptionKind::stands_alone, STRICT, nullptr,
     "exit status 1 for an unrecognized argument or a refused value, before any file is "
     "touched; 2 for a run in which something was not extracted, a sample of a -size run "
     "was not sized, or that found no sample",
     "off"},
    {"-version", OptionKind::stands_alone, VERSION, nullptr, "print the version", nullptr},
    {"--version", OptionKind::stands_alone, VERSION_LONG, nullptr, nullptr, nullptr},
    {"--help", OptionKind::stands_alone, HELP_LONG, nullptr,
     "print this help; it wins over every other argument", nullptr},
    {"-j", OptionKind::takes_value, THREADS, "N",
     "extract N samples at the same time, 1 to 256, or 0 for one per processor; every file "
     "comes out as with one",
     "1"},
    {"-size", OptionKind::takes_value, SIZE, "STANDARD",
     "find and size the peaks of every sample against a size standard: auto (the one each "
     "sample names, else the built-in one found in its trace), a built-in standard's name "
     "(list: print them and stop), or a file of sizes (an existing file, or a path with a "
     "separator); writes _CPeakData. A match that does not look like a standard that was run "
     "is refused (sizing: implausible; several standards that fit and size the peaks "
     "differently: ambiguous_standard)",
     "none"},
    {"-peaks", OptionKind::takes_value, PEAKS, "FILE",
     "write the peak table of the run, one line per peak of every sample: those found with "
     "-size, else the instrument's",
     "none"},
    {"-minheight", OptionKind::takes_value, MIN_HEIGHT, "RFU",
     "with -size or -alleles: the least height of a peak in every dye, 1 to 32767, instead "
     "of the sample's thresholds",
     "the sample's threshold of each dye, else 7 times its noise"},
    {"-firstscan", OptionKind::takes_value, FIRST_SCAN, "N",
     "with -size or -alleles: the first position of the trace to find peaks in, 0 to 30000; "
     "peaks before it (a primer front) are ignored",
     "0"},
    {"-alleles", OptionKind::takes_value, ALLELES, "KIT",
     "call STR alleles against the run folder's allelic ladders: a built-in kit (any case), "
     "a panel file, or list for the built-in kits and their loci; sizes with -size auto "
     "unless -size is given; writes _Alleles",
     "none"},
    {"-genotypes", OptionKind::takes_value, GENOTYPES, "FILE",
     "write the genotype table of the run, one line per sample and locus; needs -alleles", "none"},
    {"-report", OptionKind::takes_value, REPORT, "FILE.html",
     "write the run's report: one page for a browser with the plate, and every sample's "
     "status, standard and electropherogram",
     "none"},
    {"-ladder", OptionKind::takes_value, LADDER, "FILE",
     "with -alleles: an allelic ladder sample to call against in the run folders that have no "
     "usable ladder of their own; needs -alleles",
     "none"},
};

static_assert(std::size(option_table) == OPTION_COUNT);
static_assert([] {
    for (std::size_t i = 0; i < std::size(option_table); ++i) {
        const OptionRow& row = option_table[i];
        // Numbered by position; a value named exactly where one is taken; the first row
        // says what it does, and another word of a row takes a value as that row does.
        bool alias = row.meaning == nullptr;
        if (row.number != static_cast<OptionNumber>(i) ||
            (row.value != nullptr) != (row.kind == OptionKind::takes_value) ||
            (alias && (i == 0 || row.kind != option_table[i - 1].kind))) {
            return false;
        }
    }
    return true;
}());

}  // namespace capsift
