// SPDX-License-Identifier: MIT
// Writes the seed corpora of the three fuzz targets into the build folder. The sample
// corpus holds small samples made by the ABIF image builder (well-formed 4- and 5-dye
// samples, and odd ones: no dye count, dye counts of 6 and -1, a cut file, fields that
// point outside the file, a key found twice) and, when their folder is given and
// present, copies of the real sample files. The options corpus holds argument vectors,
// their arguments separated by zero bytes. The panel corpus holds the built-in kits' panel
// texts and a few odd panels. The folders are written anew.
//
//   make_seed_corpus SAMPLE_FOLDER OPTIONS_FOLDER PANEL_FOLDER [REAL_SAMPLES_FOLDER]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "alleles/builtin_kits.h"
#include "support/abif_builder.h"
#include "support/sample_generator.h"

namespace {

namespace fs = std::filesystem;

support::Image small_sample(int dye_count, int scan_count, uint64_t seed) {
    support::SampleOptions options;
    options.dye_count = dye_count;
    options.scan_count = scan_count;
    options.seed = seed;
    return support::sample_image(options);
}

// The entry to edit; the generator always writes the entries edited here.
support::Entry& entry_of(support::Image& image, std::string_view name, int32_t number) {
    support::Entry* entry = support::find_entry(image, name, number);
    if (entry == nullptr) {
        std::fprintf(stderr, "make_seed_corpus: the sample has no entry %.4s %d\n", name.data(),
                     static_cast<int>(number));
        std::exit(1);
    }
    return *entry;
}

void remove_entry(support::Image& image, std::string_view name, int32_t number) {
    support::Entry& entry = entry_of(image, name, number);
    image.entries.erase(image.entries.begin() + (&entry - image.entries.data()));
}

std::vector<std::pair<std::string, support::Image>> sample_seeds() {
    std::vector<std::pair<std::string, support::Image>> seeds;
    seeds.emplace_back("five_dyes", small_sample(5, 200, 1));
    seeds.emplace_back("four_dyes", small_sample(4, 120, 2));

    support::Image no_dye_count = small_sample(4, 60, 3);
    remove_entry(no_dye_count, "Dye#", 1);
    seeds.emplace_back("no_dye_count", no_dye_count);

    for (int16_t dyes : {int16_t{6}, int16_t{-1}}) {
        support::Image image = small_sample(5, 60, 4);
        entry_of(image, "Dye#", 1).offset_field = static_cast<int64_t>(dyes) << 16;
        seeds.emplace_back("dye_count_" + std::to_string(dyes), image);
    }

    support::Image cut = small_sample(4, 80, 5);
    cut.cut_at = support::build(cut).size() / 2;
    seeds.emplace_back("cut_in_half", cut);

    support::Image fields = small_sample(4, 80, 6);
    entry_of(fields, "DATA", 1).count_field = -1;
    entry_of(fields, "DATA", 2).size_field = INT32_MAX;
    entry_of(fields, "PEAK", 1).offset_field = INT32_MAX;
    entry_of(fields, "STAT", 1).offset_field = -1;
    entry_of(fields, "OffS", 1).count_field = INT32_MAX;
    seeds.emplace_back("fields_outside", fields);

    support::Image twice = small_sample(4, 80, 7);
    support::Entry again = entry_of(twice, "DATA", 1);
    again.placement = support::Placement::after_directory;
    twice.entries.push_back(again);
    seeds.emplace_back("key_twice", twice);

    seeds.emplace_back("header_only", support::Image{});
    return seeds;
}

// Argument vectors: option words, values that are option words, "-files" values,
// values too long for their buffers.
std::vector<std::pair<std::string, std::vector<std::string>>> option_seeds() {
    std::string long_value(300, 'a');
    return {
        {"batch", {"-batch", "-idpath", "in", "-odpath", "out"}},
        {"run_tables", {"-batch", "-summary", "s.tsv", "-peaks", "p.tsv", "-peaks", ""}},
        {"files_value", {"-files", "1010101", "-r"}},
        {"files_short", {"-files", "101010"}},
        {"files_option_word", {"-files", "-r"}},
        {"files_zeros", {"-files", "0000000", "-files", "1111111x"}},
        {"value_option_word", {"-iABI", "-batch", "-trn"}},
        {"unknown", {"-olog", "x.txt", "--r", "-R"}},
        {"extension", {"-ifext", ".abc", "-ofext", ".txtx", "-iABI", "a.abc"}},
        {"trnn", {"-trnn", "12abc", "-trn", "-traceoff", "-otrace", "t.txt"}},
        {"trnn_out_of_range", {"-trnn", "-99999999999", "-trnn", " +99999999999"}},
        {"empty_directory", {"-idpath", "", "-odpath", "out/", "-r"}},
        {"long_values", {"-idpath", long_value, "-iABI", long_value, "-ofext", "12345"}},
        {"missing_value", {"-h", "-odpath"}},
        {"threads", {"-j", "4", "-batch", "-j", "0", "-r"}},
        {"threads_refused", {"-j", "257", "-j", "-1", "-j", "4x", "-j", "-trn", "-j"}},
        {"peak_options", {"-size", "auto", "-minheight", "150", "-firstscan", "1200", "-batch"}},
        {"peak_options_refused", {"-minheight", "0", "-firstscan", "30001", "-minheight", "-r"}},
        {"alleles", {"-alleles", "Cofiler", "-genotypes", "calls.tsv", "-batch", "-size", "auto"}},
        {"alleles_refused", {"-alleles", "", "-genotypes", "-alleles", "-alleles"}},
        {"ladder", {"-alleles", "Identifiler", "-ladder", "ladder.fsa", "-ladder", "-r"}},
    };
}

int write_bytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
    if (support::write_file(file, bytes) != 0) {
        std::fprintf(stderr, "make_seed_corpus: cannot write %s\n", file.c_str());
        return 1;
    }
    return 0;
}

std::vector<uint8_t> joined(const std::vector<std::string>& arguments) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) {
            bytes.push_back(0);
        }
        bytes.insert(bytes.end(), arguments[i].begin(), arguments[i].end());
    }
    return bytes;
}

// Copies the regular files below the folder, each named after its path there.
int copy_real_samples(const fs::path& folder, const fs::path& corpus) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        std::fprintf(
            stderr,
            "make_seed_corpus: no real samples at %s, left out (set CAPSIFT_REAL_SAMPLES)\n",
            folder.c_str());
        return 0;
    }
    int failures = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error)) {
            continue;
        }
        std::string name = fs::relative(entry.path(), folder, error).string();
        for (char& c : name) {
            c = c == '/' ? '_' : c;
        }
        fs::copy_file(entry.path(), corpus / ("real_" + name), fs::copy_options::overwrite_existing,
                      error);
        failures += error ? 1 : 0;
    }
    return failures;
}

}  // namespace

// Panels: the built-in kits, and odd ones that the reader takes (two loci of a dye that
// overlap, a locus of one allele, settings after the loci, a Windows line end, Amelogenin
// alone) or refuses, with the past findings.
std::vector<std::pair<std::string, std::string>> panel_seeds() {
    std::vector<std::pair<std::string, std::string>> seeds;
    for (const capsift::BuiltinKit& kit : capsift::BUILTIN_KITS) {
        seeds.emplace_back(std::string(kit.name), std::string(kit.panel_text));
    }
    seeds.emplace_back("overlapping_loci", "A\t0\t4\t8@100 9@104 10@108\nB\t0\t4\t9@104 10@108\n");
    seeds.emplace_back("one_allele", "#genotype\tA\t7\nA\t3\t2\t7@90\t0.5\t10\n");
    seeds.emplace_back("settings_after",
                       "A\t1\t5\t2.2@376 3.2@381 5@389\r\n#threshold\t1\r\n#bin_window\t1.9\r\n");
    seeds.emplace_back("amelogenin",
                       "#control\tx\nAMEL\t2\t-\tX@103 Y@109\n#genotype\tAMEL\tX,Y\n");
    seeds.emplace_back("refused", "A\t0\t4\t9.4@100\n");
    // A finding: a locus name of zero and control bytes was taken.
    const char name_of_control_bytes[] = "\0\0\x7f\xff<\x89\x9e.A\t4\t4\t8@050 9@104 10@508\n";
    seeds.emplace_back("name_of_control_bytes",
                       std::string(name_of_control_bytes, sizeof name_of_control_bytes - 1));
    return seeds;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: %s SAMPLE_FOLDER OPTIONS_FOLDER PANEL_FOLDER [REAL_SAMPLES_FOLDER]\n",
                     argv[0]);
        return 2;
    }
    fs::path sample_folder = argv[1];
    fs::path options_folder = argv[2];
    fs::path panel_folder = argv[3];
    std::error_code error;
    for (const fs::path& folder : {sample_folder, options_folder, panel_folder}) {
        fs::remove_all(folder, error);
        fs::create_directories(folder, error);
    }
    int failures = 0;
    for (const auto& [name, image] : sample_seeds()) {
        failures += write_bytes(sample_folder / ("seed_" + name + ".fsa"), support::build(image));
    }
    for (const auto& [name, arguments] : option_seeds()) {
        failures += write_bytes(options_folder / ("seed_" + name), joined(arguments));
    }
    for (const auto& [name, text] : panel_seeds()) {
        failures += write_bytes(panel_folder / ("seed_" + name),
                                std::vector<uint8_t>(text.begin(), text.end()));
    }
    if (argc > 4) {
        failures += copy_real_samples(argv[4], sample_folder);
    }
    return failures == 0 ? 0 : 1;
}
