// SPDX-License-Identifier: MIT
// The message catalogue of capsift: every text the program prints about its own
// work. Each table is an enumeration of names and a table of rows, one row per
// message: its name and its text, in the fixed order of the table, also for texts that
// nothing prints; the build stops when a row stands where its name does not say, or a
// name has no row. A message is printed by its name (run/message_print.h), and a file
// or directory name only ever goes into a text as an argument.
//
// A new message: its name at the end of its enumeration, before `count`, and its row at
// the end of its table. A new table: an enumeration ending in `count`, its rows, the
// `static_assert` of `rows_in_order` and its `catalogue_rows` below them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace capsift {

// Names of the search keys, printed in the texts of `tagerrormsg`.
inline constexpr const char* tags[] = {
    "ABIF",
    "ANAL_PATTERN",
    "RAW_PATTERN",
    "PEAK_PATTERN",
    "STAT_PATTERN",
    "MACHOPCOND_PATTERN",
    "MACHSPEC_InSc_PATTERN",
    "MACHSPEC_InVt_PATTERN",
    "MACHSPEC_Tmpr_PATTERN",
    "MACHSPEC_MCHN_PATTERN",
    "MACHSPEC_DySN_PATTERN",
    "MACHSPEC_CMNT_PATTERN",
    "MACHSPEC_StdA_PATTERN",
    "MACHSPEC_MODL_PATTERN",
    "MACHSPEC_TUBE_PATTERN",
    "MACHSPEC_LANE_PATTERN",
    "MACHSPEC_LNTD_PATTERN",
    "MACHSPEC_NAVG_PATTERN",
    "MACHSPEC_OFFS_PATTERN",
    "MACHSPEC_TRKI_PATTERN",
    "MACHSPEC_NLNE_PATTERN",
    "RUND_PATTERN",
    "RUNT_PATTERN",
    "EVNT_PATTERN",
    "AOFF_PATTERN",
    "CCDF_PATTERN",
    "PK_#_PATTERN",
    "SdOk_PATTERN",
    "SdNm_PATTERN",
    "SdIC_PATTERN",
    "SdCs_PATTERN",
    "SdSM_PATTERN",
    "DyeN_PATTERN",
    "DyeS_PATTERN",
    "DyeZ_PATTERN",
    "SMPL_PATTERN",
    "OffS_PATTERN",
    "Rate_PATTERN",
    "Dye#",
};

// One row of a table: a message's name, and its text.
template <class Name>
struct MessageRow {
    Name name;
    const char* text;
};

// Whether every row stands at the position of its name, and every name has its row.
template <class Name, std::size_t N>
constexpr bool rows_in_order(const MessageRow<Name> (&rows)[N]) {
    if (static_cast<std::size_t>(Name::count) != N) {
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::size_t>(rows[i].name) != i) {
            return false;
        }
    }
    return true;
}

// The names of the size limits of the sample record, printed when a limit is hit.
enum class tagconstant : int16_t {
    MAX_DATA_LENGTH,
    PEAK_DATA_LENGTH,
    MAX_LADDER_PEAK_DATA_LENGTH,
    CAPILLARY_DATA_LENGTH,
    MAX_SCAN_RATE_DATA_LENGTH,
    SDIC_DATA_LENGTH,
    SDCS_DATA_LENGTH,
    OFFS_DATA_LENGTH,
    MAX_COLOR_NUMBER,
    MAX_INPUT_BYTE_NUMBER,
    MAX_OUTPUT_BYTE_NUMBER,
    count,  // not a name: the number of names
};
inline constexpr MessageRow<tagconstant> tagconstants[] = {
    {tagconstant::MAX_DATA_LENGTH, "MAX_DATA_LENGTH"},
    {tagconstant::PEAK_DATA_LENGTH, "PEAK_DATA_LENGTH"},
    {tagconstant::MAX_LADDER_PEAK_DATA_LENGTH, "MAX_LADDER_PEAK_DATA_LENGTH"},
    {tagconstant::CAPILLARY_DATA_LENGTH, "CAPILLARY_DATA_LENGTH"},
    {tagconstant::MAX_SCAN_RATE_DATA_LENGTH, "MAX_SCAN_RATE_DATA_LENGTH"},
    {tagconstant::SDIC_DATA_LENGTH, "SDIC_DATA_LENGTH"},
    {tagconstant::SDCS_DATA_LENGTH, "SDCS_DATA_LENGTH"},
    {tagconstant::OFFS_DATA_LENGTH, "OFFS_DATA_LENGTH"},
    {tagconstant::MAX_COLOR_NUMBER, "MAX_COLOR_NUMBER"},
    {tagconstant::MAX_INPUT_BYTE_NUMBER, "MAX_INPUT_BYTE_NUMBER"},
    {tagconstant::MAX_OUTPUT_BYTE_NUMBER, "MAX_OUTPUT_BYTE_NUMBER"},
};
static_assert(rows_in_order(tagconstants));
constexpr const auto& catalogue_rows(tagconstant) {
    return tagconstants;
}

// Problems with the directory entries of a sample file.
enum class tagerror : int16_t {
    not_found,
    pointer_out_of_range,
    size_too_big,
    too_many_colors,
    change_constant,
    pointer_invalid,
    count,  // not a message: the number of messages
};
inline constexpr MessageRow<tagerror> tagerrormsg[] = {
    {tagerror::not_found, "Couldn't find the %s tag.\n"},
    {tagerror::pointer_out_of_range, "The pointer of %s tag is out of the file size range.\n"},
    {tagerror::size_too_big, "The size of %s tag is too big.\n"},
    {tagerror::too_many_colors, "The number of color (%s) is too large. The %s constant is %d.\n"},
    {tagerror::change_constant, "Please, change %s constant.\n"},
    {tagerror::pointer_invalid, "The pointer is probably invalid in %s.\n"},
};
static_assert(rows_in_order(tagerrormsg));
constexpr const auto& catalogue_rows(tagerror) {
    return tagerrormsg;
}

// A directory entry whose data is in an encoded form that no decoder reads.
enum class typeerror : int16_t {
    unreadable_form,
    count,  // not a message: the number of messages
};
inline constexpr MessageRow<typeerror> typeerrormsg[] = {
    {typeerror::unreadable_form, "The data of %s tag is in a form that cannot be read.\n"},
};
static_assert(rows_in_order(typeerrormsg));
constexpr const auto& catalogue_rows(typeerror) {
    return typeerrormsg;
}

// The sizing of fragments ("-size"): a sample that cannot be sized keeps its other files
// and its peaks, without sizes; a file of sizes that cannot be used ends the run before
// any sample.
enum class sizingerror : int16_t {
    no_standard,
    unknown_standard,
    not_matched,
    no_trace,
    poor_fit,
    too_many_peaks,
    not_a_size,
    sizes_do_not_rise,
    size_count,
    sizes_line_too_long,
    sizes_file_too_large,
    unknown_given_standard,
    too_few_fragments,
    implausible,
    ambiguous_standard,
    count,  // not a message: the number of messages
};
inline constexpr MessageRow<sizingerror> sizingerrormsg[] = {
    {sizingerror::no_standard, "No size standard is named in %s, or its dye is not read.\n"},
    {sizingerror::unknown_standard, "The size standard %s of %s is unknown.\n"},
    {sizingerror::not_matched, "The size standard was not found in the trace of %s.\n"},
    {sizingerror::no_trace, "There is no trace to size in %s.\n"},
    {sizingerror::poor_fit, "The size standard fits %s poorly (%s bp), so it is not used.\n"},
    {sizingerror::too_many_peaks,
     "More peaks than the %s constant in a dye of %s; the first %d are kept.\n"},
    {sizingerror::not_a_size, "Line %d of the size file %s is not a size in base pairs.\n"},
    {sizingerror::sizes_do_not_rise,
     "Line %d of the size file %s is not above the size before it.\n"},
    {sizingerror::size_count, "The size file %s holds fewer than %d or more than %d sizes.\n"},
    {sizingerror::sizes_line_too_long, "Line %d of the size file %s is longer than %d bytes.\n"},
    {sizingerror::sizes_file_too_large, "The size file %s is larger than %d bytes.\n"},
    {sizingerror::unknown_given_standard,
     "The size standard %s is neither a built-in standard nor a file; the built-in standards "
     "are %s.\n"},
    {sizingerror::too_few_fragments,
     "The size standard %s holds %d fragments; at least %d are needed to size by.\n"},
    {sizingerror::implausible, "The size standard %s does not fit the trace of %s: %s.\n"},
    {sizingerror::ambiguous_standard,
     "The size standards %s and %s both fit the trace of %s but size it differently, so "
     "neither is used.\n"},
};
static_assert(rows_in_order(sizingerrormsg));
constexpr const auto& catalogue_rows(sizingerror) {
    return sizingerrormsg;
}

// Files, directories and arguments.
enum class ioerror : int16_t {
    cannot_open_input,
    cannot_read_file,
    cannot_open_output,
    cannot_open_directory,
    value_missing,
    unrecognized_argument,
    stat_error,
    cannot_create_directory,
    extension_different,
    change_constant,
    count,  // not a message: the number of messages
};
inline constexpr MessageRow<ioerror> ioerrormsg[] = {
    {ioerror::cannot_open_input, "Cannot open %s input file.\n"},
    {ioerror::cannot_read_file, "Error reading %s file.\n"},
    {ioerror::cannot_open_output, "Cannot open %s output file.\n"},
    {ioerror::cannot_open_directory, "Cannot open %s directory file.\n"},
    {ioerror::value_missing, "Value of the argument %s is missing.\n"},
    {ioerror::unrecognized_argument, "Unrecognized %s argument.\n"},
    {ioerror::stat_error, "Stat error in %s.\n"},
    {ioerror::cannot_create_directory, "Cannot create directory: %s\n"},
    {ioerror::extension_different, "The file extension is different: %s\n"},
    {ioerror::change_constant, "Please, change the %s constant.\n"},
};
static_assert(rows_in_order(ioerrormsg));
constexpr const auto& catalogue_rows(ioerror) {
    return ioerrormsg;
}

// A sample file that ends before the ABIF directory that its header gives: it is
// decoded as far as it goes, and named as damaged.
enum class loaderror : int16_t {
    cut_short,
    count,  // not a message: the number of messages
};
inline constexpr MessageRow<loaderror> loaderrormsg[] = {
    {loaderror::cut_short, "The %s input file is cut short.\n"},
};
static_assert(rows_in_order(loaderrormsg));
constexpr const auto& catalogue_rows(loaderror) {
    return loaderrormsg;
}

// An allocation or an initialisation that failed, with the kind of record of
// `mallocstructtag`. Neither text ends in a line end: what is printed next continues
// the line.
enum class mallocerror : int16_t {
    insufficient_memory,
    count,  // not a message: the number of messages
};
inline constexpr MessageRow<mallocerror> mallocerrormsg[] = {
    {mallocerror::insufficient_memory, "Insufficient memory for malloc %s!"},
};
static_assert(rows_in_order(mallocerrormsg));
constexpr const auto& catalogue_rows(mallocerror) {
    return mallocerrormsg;
}

enum class inicerror : int16_t {
    failed,
    count,  // not a message: the number of messages
};
inline constexpr MessageRow<inicerror> inicerrormsg[] = {
    {inicerror::failed, "Error in inic %s!"},
};
static_assert(rows_in_order(inicerrormsg));
constexpr const auto& catalogue_rows(inicerror) {
    return inicerrormsg;
}

// Progress and analysis information.
enum class proginfo : int16_t {
    trying_to_make_directory,
    ladder_type_unknown_from_names,
    no_ladder_files,
    no_profiles,
    no_positive_controls,
    no_negative_controls,
    forward_rate_failed,
    no_such_window,
    ladder_type_unknown,
    no_proper_ladder_file,
    knowledge_vectors_empty,
    backward_rate_failed,
    too_few_ladder_peaks,
    too_few_sizing_ladder_peaks,
    knowledge_representation_error,
    no_profile_files,
    too_few_peaks,
    too_few_sizing_peaks,
    colour_numbers_differ,
    too_many_assigned_vectors,
    longest_vectors_failed,
    sizing_ladder_peak_too_low,
    too_many_allele_peaks,
    too_many_neighbours,
    count,  // not a message: the number of messages
};
inline constexpr MessageRow<proginfo> proginfomsg[] = {
    {proginfo::trying_to_make_directory, "Cannot open directory but try to make: %s\n"},
    {proginfo::ladder_type_unknown_from_names,
     "The type of ladder is unknown from the dir name and/or from the file name.\n"},
    {proginfo::no_ladder_files, "Ladder files were not found.\n"},
    {proginfo::no_profiles, "Profiles were not found.\n"},
    {proginfo::no_positive_controls, "Positive control files were not found.\n"},
    {proginfo::no_negative_controls, "Negative control files were not found.\n"},
    {proginfo::forward_rate_failed, "Forward rate process failed!\n"},
    {proginfo::no_such_window, "Chosen window does not exist!\n"},
    {proginfo::ladder_type_unknown, "The type of ladder is unknown.\n"},
    {proginfo::no_proper_ladder_file, "There was not proper ladder file in %s.\n"},
    {proginfo::knowledge_vectors_empty, "Knowledge peak vectors are empty.\n"},
    {proginfo::backward_rate_failed, "Backward rate process failed!\n"},
    {proginfo::too_few_ladder_peaks, "There are not enought ladder peaks in %s peaks.\n"},
    {proginfo::too_few_sizing_ladder_peaks,
     "There are not enought ladder peaks in the sizing ladder %s peaks.\n"},
    {proginfo::knowledge_representation_error, "Error in knowledge representation.\n"},
    {proginfo::no_profile_files, "Profile files were not found.\n"},
    {proginfo::too_few_peaks, "There are not enought peaks in %s peaks.\n"},
    {proginfo::too_few_sizing_peaks,
     "There are not enought peaks in the sizing ladder %s peaks.\n"},
    {proginfo::colour_numbers_differ, "The two color number are different.\n"},
    {proginfo::too_many_assigned_vectors, "There are too many assigned position vector.\n"},
    {proginfo::longest_vectors_failed,
     "The longest assigned vector/vectors was/were not successful.\n"},
    {proginfo::sizing_ladder_peak_too_low,
     "The height of the peak is too small in the sizing ladder %s peaks.\n"},
    {proginfo::too_many_allele_peaks, "There are too many peaks for an str allel.\n"},
    {proginfo::too_many_neighbours,
     "There are too many neighbours for position assignment algorithm.\n"},
};
static_assert(rows_in_order(proginfomsg));
constexpr const auto& catalogue_rows(proginfo) {
    return proginfomsg;
}

// Settings errors; not referred to by `Messages`.
enum class parameterserror : int16_t {
    files_flag_different,
    bad_smoothing_arguments,
    bad_wavelet_arguments,
    parameter_below_zero,
    npoint_method_invalid,
    count,  // not a message: the number of messages
};
inline constexpr MessageRow<parameterserror> parameterserrormsg[] = {
    {parameterserror::files_flag_different, "The string of filenames flag is different.\n"},
    {parameterserror::bad_smoothing_arguments, "There are bad args in smooth:glsfilter.\n"},
    {parameterserror::bad_wavelet_arguments, "There are bad args in wavelet.\n"},
    {parameterserror::parameter_below_zero, "The %s parameter less than 0.\n"},
    {parameterserror::npoint_method_invalid, "The npoint method is invalid.\n"},
};
static_assert(rows_in_order(parameterserrormsg));
constexpr const auto& catalogue_rows(parameterserror) {
    return parameterserrormsg;
}

// What does not fit a fixed buffer is refused, never cut short; these texts say so.
enum class limiterror : int16_t {
    argument_too_long,
    path_too_long,
    no_run_context,
    no_workers,
    value_out_of_range,
    count,  // not a message: the number of messages
};
inline constexpr MessageRow<limiterror> limiterrormsg[] = {
    {limiterror::argument_too_long, "Value of the argument %s is too long.\n"},
    {limiterror::path_too_long, "The path is too long, skipped: %s\n"},
    {limiterror::no_run_context, "The run context cannot be allocated.\n"},
    {limiterror::no_workers, "The %d workers of the parallel run cannot be started.\n"},
    {limiterror::value_out_of_range, "Value of the argument %s is not a number from %d to %d.\n"},
};
static_assert(rows_in_order(limiterrormsg));
constexpr const auto& catalogue_rows(limiterror) {
    return limiterrormsg;
}

// Output that could not be written in full (a full disk, a lost device): the file
// named is incomplete.
enum class writeerror : int16_t {
    incomplete_file,
    count,  // not a message: the number of messages
};
inline constexpr MessageRow<writeerror> writeerrormsg[] = {
    {writeerror::incomplete_file, "Error writing %s file.\n"},
};
static_assert(rows_in_order(writeerrormsg));
constexpr const auto& catalogue_rows(writeerror) {
    return writeerrormsg;
}

// A second run started in a working directory that a run is using; it ends at once.
enum class runlockerror : int16_t {
    directory_in_use,
    count,  // not a message: the number of messages
};
inline constexpr MessageRow<runlockerror> runlockerrormsg[] = {
    {runlockerror::directory_in_use, "Another run is using the working directory %s.\n"},
};
static_assert(rows_in_order(runlockerrormsg));
constexpr const auto& catalogue_rows(runlockerror) {
    return runlockerrormsg;
}

// Two of the run's own files named so that one would overwrite the other, a run-wide
// file named so that it would overwrite a sample that the run reads or a file that it
// writes for a sample, a file that an option has the run read that it would write for a
// sample, or a file written for a sample that is a sample of the run; the run ends before
// any file is touched.
enum class samefileerror : int16_t {
    same_file,
    table_is_sample,
    table_is_output,
    input_is_output,
    output_is_sample,
    table_is_input,
    count,  // not a message: the number of messages
};
inline constexpr MessageRow<samefileerror> samefileerrormsg[] = {
    {samefileerror::same_file, "The files %s and %s are the same file.\n"},
    {samefileerror::table_is_sample, "The %s file %s is the sample %s that the run reads.\n"},
    {samefileerror::table_is_output, "The %s file %s is the file %s written for %s.\n"},
    {samefileerror::input_is_output,
     "The %s file %s that the run reads is the file %s written for %s.\n"},
    {samefileerror::output_is_sample,
     "The file %s written for %s is the sample %s that the run reads.\n"},
    {samefileerror::table_is_input, "The %s file %s is the %s file %s that the run reads.\n"},
};
static_assert(rows_in_order(samefileerrormsg));
constexpr const auto& catalogue_rows(samefileerror) {
    return samefileerrormsg;
}

// The calling of alleles ("-alleles", "-genotypes"): a panel that cannot be used, or a
// genotype table without calls, ends the run before any sample; a refused ladder is told
// in the run log with the ladder sample's lines.
enum class alleleserror : int16_t {
    needs_alleles,
    panel_line_refused,
    panel_refused,
    panel_too_large,
    ladder_refused,
    given_ladder_not_sized,
    count,  // not a message: the number of messages
};
inline constexpr MessageRow<alleleserror> alleleserrormsg[] = {
    {alleleserror::needs_alleles, "The option %s needs the option %s.\n"},
    {alleleserror::panel_line_refused, "Line %d of the panel file %s is refused: %s\n"},
    {alleleserror::panel_refused, "The panel file %s is refused: %s\n"},
    {alleleserror::panel_too_large, "The panel file %s is larger than %d bytes.\n"},
    {alleleserror::ladder_refused, "The allelic ladder %s is refused at the locus %s.\n"},
    {alleleserror::given_ladder_not_sized, "The allelic ladder %s could not be sized.\n"},
};
static_assert(rows_in_order(alleleserrormsg));
constexpr const auto& catalogue_rows(alleleserror) {
    return alleleserrormsg;
}

// The answer to "-alleles list": a built-in kit and its loci.
enum class allelesinfo : int16_t {
    kit_and_loci,
    count,  // not a message: the number of messages
};
inline constexpr MessageRow<allelesinfo> allelesinfomsg[] = {
    {allelesinfo::kit_and_loci, "%s: %s\n"},
};
static_assert(rows_in_order(allelesinfomsg));
constexpr const auto& catalogue_rows(allelesinfo) {
    return allelesinfomsg;
}

// The answer to "-version": the program's name and version.
enum class versioninfo : int16_t {
    name_and_version,
    count,  // not a message: the number of messages
};
inline constexpr MessageRow<versioninfo> versionmsg[] = {
    {versioninfo::name_and_version, "capsift %s\n"},
};
static_assert(rows_in_order(versionmsg));
constexpr const auto& catalogue_rows(versioninfo) {
    return versionmsg;
}

// Kinds of records, printed in the allocation and initialisation messages.
inline constexpr const char* mallocstructtag[] = {
    "VECTOR",
    "MATRIX",
    "FILENAMES",
    "DIRNAMES",
    "strpeaksunit",
    "strpeaks",
    "strpeakknunit",
    "genotypeunit",
    "ValidCompPeakUnit",
    "Peaks",
    "LadderInfo",
    "LadderDirInfo",
    "MatchSpec",
    "Tracking",
    "StatData",
    "OffsScale",
    "ScanRate",
    "Fsa",
    "ValidCompPeaksUnitS",
    "ValidAssignedPeaksUnitS",
    "NeiPosUnit",
    "CollectedS",
};

inline constexpr const char* peaktypetag[] = {"COMPUTED", "ABI"};

// The kinds of records that capsift names in its allocation messages; the other
// kinds of `mallocstructtag` follow them.
enum class structtag : int16_t { VECTOR, MATRIX, FILENAMES, DIRNAMES };
static_assert(static_cast<std::size_t>(structtag::DIRNAMES) < std::size(mallocstructtag));

// References to nine of the tables, in their fixed order.
struct Messages {
    const char* const* tags;
    const MessageRow<tagconstant>* tagconstants;
    const MessageRow<tagerror>* tagerrormsg;
    const MessageRow<ioerror>* ioerrormsg;
    const char* const* mallocstructtag;
    const char* const* peaktypetag;
    const MessageRow<mallocerror>* mallocerrormsg;
    const MessageRow<inicerror>* inicerrormsg;
    const MessageRow<proginfo>* proginfomsg;
};

inline void inic_Messages(Messages& messages) {
    messages = Messages{tags,        tagconstants,   tagerrormsg,  ioerrormsg, mallocstructtag,
                        peaktypetag, mallocerrormsg, inicerrormsg, proginfomsg};
}

// The text of a message name, or the name that a constant or a record kind prints as.
// A name past its table stops the build where it is asked for at compile time.
template <class Name>
constexpr const char* catalogue_text(Name name) {
    return catalogue_rows(name)[static_cast<int16_t>(name)].text;
}
constexpr const char* name_of(tagconstant constant) {
    return catalogue_text(constant);
}
constexpr const char* name_of(structtag kind) {
    return mallocstructtag[static_cast<int16_t>(kind)];
}

}  // namespace capsift
