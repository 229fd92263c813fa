// SPDX-License-Identifier: MIT
// The message catalogue of capsift: every text the program prints about its own
// work, as fixed tables of format texts. Every table keeps all its entries in their
// fixed order, also entries that nothing prints; the texts that capsift prints are
// named by the enumerations at the end, whose values are their positions. A file or
// directory name only ever goes into a text as an argument.
#pragma once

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

// Names of the size limits of the sample record, printed when a limit is hit.
inline constexpr const char* tagconstants[] = {
    "MAX_DATA_LENGTH",       "PEAK_DATA_LENGTH",          "MAX_LADDER_PEAK_DATA_LENGTH",
    "CAPILLARY_DATA_LENGTH", "MAX_SCAN_RATE_DATA_LENGTH", "SDIC_DATA_LENGTH",
    "SDCS_DATA_LENGTH",      "OFFS_DATA_LENGTH",          "MAX_COLOR_NUMBER",
    "MAX_INPUT_BYTE_NUMBER", "MAX_OUTPUT_BYTE_NUMBER",
};

// Problems with the directory entries of a sample file.
inline constexpr const char* tagerrormsg[] = {
    "Couldn't find the %s tag.\n",
    "The pointer of %s tag is out of the file size range.\n",
    "The size of %s tag is too big.\n",
    "The number of color (%s) is too large. The %s constant is %d.\n",
    "Please, change %s constant.\n",
    "The pointer is probably invalid in %s.\n",
};

// A directory entry whose data is in an encoded form that no decoder reads.
inline constexpr const char* typeerrormsg[] = {
    "The data of %s tag is in a form that cannot be read.\n",
};

// The sizing of fragments ("-size"): a sample that cannot be sized keeps its other files
// and its peaks, without sizes; a file of sizes that cannot be used ends the run before
// any sample.
inline constexpr const char* sizingerrormsg[] = {
    "No size standard is named in %s, or its dye is not read.\n",
    "The size standard %s of %s is unknown.\n",
    "The size standard was not found in the trace of %s.\n",
    "There is no trace to size in %s.\n",
    "The size standard fits %s poorly (%s bp), so it is not used.\n",
    "More peaks than the %s constant in a dye of %s; the first %d are kept.\n",
    "Line %d of the size file %s is not a size in base pairs.\n",
    "Line %d of the size file %s is not above the size before it.\n",
    "The size file %s holds fewer than %d or more than %d sizes.\n",
};

// Files, directories and arguments.
inline constexpr const char* ioerrormsg[] = {
    "Cannot open %s input file.\n",
    "Error reading %s file.\n",
    "Cannot open %s output file.\n",
    "Cannot open %s directory file.\n",
    "Value of the argument %s is missing.\n",
    "Unrecognized %s argument.\n",
    "Stat error in %s.\n",
    "Cannot create directory: %s\n",
    "The file extension is different: %s\n",
    "Please, change the %s constant.\n",
};

// A sample file that ends before the ABIF directory that its header gives: it is
// decoded as far as it goes, and named as damaged.
inline constexpr const char* loaderrormsg[] = {
    "The %s input file is cut short.\n",
};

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

// Neither text ends in a line end: what is printed next continues the line.
inline constexpr const char* mallocerrormsg[] = {"Insufficient memory for malloc %s!"};
inline constexpr const char* inicerrormsg[] = {"Error in inic %s!"};

// Progress and analysis information.
inline constexpr const char* proginfomsg[] = {
    "Cannot open directory but try to make: %s\n",
    "The type of ladder is unknown from the dir name and/or from the file name.\n",
    "Ladder files were not found.\n",
    "Profiles were not found.\n",
    "Positive control files were not found.\n",
    "Negative control files were not found.\n",
    "Forward rate process failed!\n",
    "Chosen window does not exist!\n",
    "The type of ladder is unknown.\n",
    "There was not proper ladder file in %s.\n",
    "Knowledge peak vectors are empty.\n",
    "Backward rate process failed!\n",
    "There are not enought ladder peaks in %s peaks.\n",
    "There are not enought ladder peaks in the sizing ladder %s peaks.\n",
    "Error in knowledge representation.\n",
    "Profile files were not found.\n",
    "There are not enought peaks in %s peaks.\n",
    "There are not enought peaks in the sizing ladder %s peaks.\n",
    "The two color number are different.\n",
    "There are too many assigned position vector.\n",
    "The longest assigned vector/vectors was/were not successful.\n",
    "The height of the peak is too small in the sizing ladder %s peaks.\n",
    "There are too many peaks for an str allel.\n",
    "There are too many neighbours for position assignment algorithm.\n",
};

// Settings errors; not referred to by `Messages`.
inline constexpr const char* parameterserrormsg[] = {
    "The string of filenames flag is different.\n",
    "There are bad args in smooth:glsfilter.\n",
    "There are bad args in wavelet.\n",
    "The %s parameter less than 0.\n",
    "The npoint method is invalid.\n",
};

// What does not fit a fixed buffer is refused, never cut short; these texts say so.
inline constexpr const char* limiterrormsg[] = {
    "Value of the argument %s is too long.\n",
    "The path is too long, skipped: %s\n",
    "The run context cannot be allocated.\n",
    "The %d workers of the parallel run cannot be started.\n",
    "Value of the argument %s is not a number from %d to %d.\n",
};

// Output that could not be written in full (a full disk, a lost device): the file
// named is incomplete.
inline constexpr const char* writeerrormsg[] = {
    "Error writing %s file.\n",
};

// A second run started in a working directory that a run is using; it ends at once.
inline constexpr const char* runlockerrormsg[] = {
    "Another run is using the working directory %s.\n",
};

// Two of the run's own files named so that one would overwrite the other; the run ends
// before any file is touched.
inline constexpr const char* samefileerrormsg[] = {
    "The files %s and %s are the same file.\n",
};

// The calling of alleles ("-alleles", "-genotypes"): a panel that cannot be used, or a
// genotype table without calls, ends the run before any sample; a refused ladder is told
// in the run log with the ladder sample's lines.
inline constexpr const char* alleleserrormsg[] = {
    "The option %s needs the option %s.\n",
    "Line %d of the panel file %s is refused: %s\n",
    "The panel file %s is refused: %s\n",
    "The panel file %s is larger than %d bytes.\n",
    "The allelic ladder %s is refused at the locus %s.\n",
};

// The answer to "-alleles list": a built-in kit and its loci.
inline constexpr const char* allelesinfomsg[] = {
    "%s: %s\n",
};

// The answer to "-version": the program's name and version.
inline constexpr const char* versionmsg[] = {
    "capsift %s\n",
};

// References to nine of the tables, in their fixed order.
struct Messages {
    const char* const* tags;
    const char* const* tagconstants;
    const char* const* tagerrormsg;
    const char* const* ioerrormsg;
    const char* const* mallocstructtag;
    const char* const* peaktypetag;
    const char* const* mallocerrormsg;
    const char* const* inicerrormsg;
    const char* const* proginfomsg;
};

inline void inic_Messages(Messages& messages) {
    messages = Messages{tags,        tagconstants,   tagerrormsg,  ioerrormsg, mallocstructtag,
                        peaktypetag, mallocerrormsg, inicerrormsg, proginfomsg};
}

// The names of the texts that capsift prints, one enumeration per table; the value of
// a name is its position in the table.
enum class tagerror : int16_t {
    not_found,
    pointer_out_of_range,
    size_too_big,
    too_many_colors,
    change_constant,
    pointer_invalid,
};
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
};
enum class mallocerror : int16_t { insufficient_memory };
enum class proginfo : int16_t { trying_to_make_directory };
enum class parameterserror : int16_t { files_flag_different };
enum class limiterror : int16_t {
    argument_too_long,
    path_too_long,
    no_run_context,
    no_workers,
    value_out_of_range
};
enum class writeerror : int16_t { incomplete_file };
enum class typeerror : int16_t { unreadable_form };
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
};
enum class runlockerror : int16_t { directory_in_use };
enum class versioninfo : int16_t { name_and_version };
enum class loaderror : int16_t { cut_short };
enum class samefileerror : int16_t { same_file };
enum class alleleserror : int16_t {
    needs_alleles,
    panel_line_refused,
    panel_refused,
    panel_too_large,
    ladder_refused,
};
enum class allelesinfo : int16_t { kit_and_loci };

// The names that go into the texts as arguments.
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
};
// The kinds of records that capsift names in its allocation messages; the other
// kinds of `mallocstructtag` follow them.
enum class structtag : int16_t { VECTOR, MATRIX, FILENAMES, DIRNAMES };

// The table of each enumeration.
template <class Name>
inline constexpr const char* const* catalogue_table = nullptr;
template <>
inline constexpr const char* const* catalogue_table<tagerror> = tagerrormsg;
template <>
inline constexpr const char* const* catalogue_table<ioerror> = ioerrormsg;
template <>
inline constexpr const char* const* catalogue_table<mallocerror> = mallocerrormsg;
template <>
inline constexpr const char* const* catalogue_table<proginfo> = proginfomsg;
template <>
inline constexpr const char* const* catalogue_table<parameterserror> = parameterserrormsg;
template <>
inline constexpr const char* const* catalogue_table<limiterror> = limiterrormsg;
template <>
inline constexpr const char* const* catalogue_table<writeerror> = writeerrormsg;
template <>
inline constexpr const char* const* catalogue_table<typeerror> = typeerrormsg;
template <>
inline constexpr const char* const* catalogue_table<sizingerror> = sizingerrormsg;
template <>
inline constexpr const char* const* catalogue_table<runlockerror> = runlockerrormsg;
template <>
inline constexpr const char* const* catalogue_table<versioninfo> = versionmsg;
template <>
inline constexpr const char* const* catalogue_table<loaderror> = loaderrormsg;
template <>
inline constexpr const char* const* catalogue_table<samefileerror> = samefileerrormsg;
template <>
inline constexpr const char* const* catalogue_table<alleleserror> = alleleserrormsg;
template <>
inline constexpr const char* const* catalogue_table<allelesinfo> = allelesinfomsg;
template <>
inline constexpr const char* const* catalogue_table<tagconstant> = tagconstants;
template <>
inline constexpr const char* const* catalogue_table<structtag> = mallocstructtag;

// The text of a message name, or the name that a constant or a record kind prints as.
// A type without a table has none: asked for at compile time, it stops the build.
template <class Name>
constexpr const char* catalogue_text(Name name) {
    return catalogue_table<Name>[static_cast<int16_t>(name)];
}
constexpr const char* name_of(tagconstant constant) {
    return catalogue_text(constant);
}
constexpr const char* name_of(structtag kind) {
    return catalogue_text(kind);
}

// Every name has its text: the last name of each enumeration lies within its table.
static_assert(static_cast<std::size_t>(tagerror::pointer_invalid) + 1 == std::size(tagerrormsg));
static_assert(static_cast<std::size_t>(ioerror::change_constant) + 1 == std::size(ioerrormsg));
static_assert(static_cast<std::size_t>(limiterror::value_out_of_range) + 1 ==
              std::size(limiterrormsg));
static_assert(static_cast<std::size_t>(writeerror::incomplete_file) + 1 ==
              std::size(writeerrormsg));
static_assert(static_cast<std::size_t>(typeerror::unreadable_form) + 1 == std::size(typeerrormsg));
static_assert(static_cast<std::size_t>(sizingerror::size_count) + 1 == std::size(sizingerrormsg));
static_assert(static_cast<std::size_t>(runlockerror::directory_in_use) + 1 ==
              std::size(runlockerrormsg));
static_assert(static_cast<std::size_t>(versioninfo::name_and_version) + 1 == std::size(versionmsg));
static_assert(static_cast<std::size_t>(loaderror::cut_short) + 1 == std::size(loaderrormsg));
static_assert(static_cast<std::size_t>(samefileerror::same_file) + 1 ==
              std::size(samefileerrormsg));
static_assert(static_cast<std::size_t>(alleleserror::ladder_refused) + 1 ==
              std::size(alleleserrormsg));
static_assert(static_cast<std::size_t>(allelesinfo::kit_and_loci) + 1 == std::size(allelesinfomsg));
static_assert(static_cast<std::size_t>(tagconstant::MAX_OUTPUT_BYTE_NUMBER) + 1 ==
              std::size(tagconstants));
static_assert(static_cast<std::size_t>(structtag::DIRNAMES) < std::size(mallocstructtag));

}  // namespace capsift
