// SPDX-License-Identifier: MIT
// The file-name set: its defaults, and the directory paths that always end in "/".
#include "run/file_names.h"

#include <cstring>
#include <string_view>

#include "run/bounded_text.h"

namespace capsift {

namespace {

using NameBuffer = char[TEXT_BUFFER_SIZE];

// The words that put a sample file into its sample group. The grouping uses the
// entries "PPLUSLADDER", "COFILERLADDER", "(+)CNTL" and "(-)CNTL".
constexpr const char* file_name_tag_tokens[] = {
    "PPLUSLADDER", "COFILERLADDER", "LADDER", "PP", "COF", "(+)CNTL", "(-)CNTL", "fsa", "",
};

// The defaults below all fit their buffers.
void set_text(NameBuffer& destination, const char* text) {
    // join_texts refuses a text that does not fit and leaves the destination as it was, so a
    // default too long for the buffer would silently keep the old content.
    static_cast<void>(join_texts(destination, TEXT_BUFFER_SIZE, {text}));
}

}  // namespace

// Gives the whole name set its starting values. The name pieces and the word table are pointers to
// static text, so the set owns no memory and nothing has to be released.
void inic_FilenamesInfo(FilenamesInfo& names) {
    names.file_name_tag_tokens = file_name_tag_tokens;
    set_text(names.input_dir_fullpath, "./");
    set_text(names.output_dir_fullpath, "./");
    // The element type admits only buffers of TEXT_BUFFER_SIZE bytes; the shorter extension
    // buffers are filled separately below. A new name buffer without a default belongs in this
    // list, or it starts without a terminator.
    NameBuffer* const emptied[] = {
        &names.trn_output_dir_fullpath,
        &names.basename,
        &names.input_filename,
        &names.output_filename,
        &names.trn_output_filename,
        &names.Analyzed_data_filename,
        &names.Raw_data_filename,
        &names.Peak_data_filename,
        &names.Stat_data_filename,
        &names.CompPeaks2D_data_filename,
        &names.Capillary_data_filename,
        &names.MachTracOffSscan_data_filename,
        &names.Dye_data_filename,
        &names.computed_genotype_filename,
        &names.ABI_genotype_filename,
        &names.summary_filename,
        &names.size_standard,
        &names.peaks_filename,
        &names.allele_panel,
        &names.genotypes_filename,
        &names.ladder_filename,
        &names.Alleles_data_filename,
        &names.report_filename,
    };
    // Only the first byte is cleared: that makes an empty text for whatever reads up to the
    // terminator, while the bytes behind it keep their old values.
    for (NameBuffer* buffer : emptied) {
        (*buffer)[0] = '\0';
    }
    set_text(names.trace_filename, "./trace.txt");
    names.trace_filename_given = false;
    set_text(names.log_filename, "./log.txt");
    set_text(names.ABI_filename, "F12_LADDER_Run_3100_1465_027_2002-10-03_198_12.fsa");
    // Four characters and the terminator fill the five bytes exactly; join_texts would refuse a
    // fifth character.
    static_cast<void>(join_texts(names.input_file_extension, EXTENSION_BUFFER_SIZE, {".fsa"}));
    static_cast<void>(join_texts(names.output_file_extension, EXTENSION_BUFFER_SIZE, {".dat"}));
    names.rawdata = "_RawData";
    names.scandata = "_ScanData";
    names.peakdata = "_PeakData";
    names.statdata = "_StatData";
    names.peakd1data = "_CPeakData";
    names.allelesdata = "_Alleles";
    names.capdata = "_CapData";
    names.mtodata = "_MtoData";
    names.dyedata = "_DyeData";
    names.compgenotypedata = "_CompGenotypeData";
    names.abigenotypedata = "_ABIGenotypeData";
    names.trndirdata = "TRNdirData";
    names.dyecnt = "Dye#";
    names.abif = "ABIF";
    names.inputbytenumber = 0;
    names.dyecntoffset = 20;
    names.trnfileaccounter = 1;
    names.trndircounter = 1;
    names.maxtrnnumber = 255;
    // Measured from the buffer filled above, so it must come after that join; ".fsa" gives 4. Code
    // that changes the extension has to set this length again.
    names.input_file_extension_length =
        static_cast<int32_t>(std::strlen(names.input_file_extension));
}

// Cannot fail on the defaults, which end in "/" already.
void standardize_path_in_FilenamesInfo(FilenamesInfo& names) {
    static_cast<void>(standardize_dir_path(names.input_dir_fullpath));
    static_cast<void>(standardize_dir_path(names.output_dir_fullpath));
}

int standardize_dir_path(NameBuffer& path) {
    std::string_view text{path};
    // The test for empty comes first because back() needs at least one character. An empty path
    // goes on to the append and becomes "/", while "./" is left alone.
    if (!text.empty() && text.back() == '/') {
        return 0;
    }
    // The longest path that can still take the slash has TEXT_BUFFER_SIZE - 2 characters, as the
    // terminator needs the last byte.
    return append_texts(path, TEXT_BUFFER_SIZE, {"/"});
}

}  // namespace capsift
