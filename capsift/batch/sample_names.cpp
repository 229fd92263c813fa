// SPDX-License-Identifier: MIT
// The path operations and the names of a sample. Every name is built into a fixed
// buffer; a name that does not fit is refused.
#include "batch/sample_names.h"

#include <charconv>
#include <string_view>

#include "record/output_files.h"
#include "run/bounded_text.h"
#include "run/message_print.h"
#include "run/messages.h"

namespace capsift {

namespace {

using NameBuffer = char[TEXT_BUFFER_SIZE];

// "%d" of a tranche number, with its terminator.
using NumberText = char[16];
const char* number_text(NumberText& digits, int32_t number) {
    auto [end, error] = std::to_chars(digits, digits + sizeof digits - 1, number);
    (void)error;  // an int32 always fits
    *end = '\0';
    return digits;
}

// Steps shared by both name builders: the base name and the input path. A base name
// that does not fit comes of a sample name whose input path cannot fit either.
int create_input_names(FilenamesInfo& names, const char* sample_name) {
    if (get_basename(sample_name, names.basename, names.input_file_extension) != 0 ||
        join_path_and_filename(names.input_filename, names.input_dir_fullpath, sample_name) != 0) {
        report_path_too_long({names.input_dir_fullpath, sample_name});
        return 1;
    }
    return 0;
}

}  // namespace

int join_path_and_filename(NameBuffer& destination, const char* directory, const char* name) {
    return join_texts(destination, TEXT_BUFFER_SIZE, {directory, name});
}

int join_path_and_dir(NameBuffer& path, const char* name) {
    return append_texts(path, TEXT_BUFFER_SIZE, {name, "/"});
}

int get_basename(const char* name, NameBuffer& destination, const char* extension) {
    std::string_view text{name};
    std::size_t cut = text.find(extension);
    return join_texts(destination, TEXT_BUFFER_SIZE, {text.substr(0, cut)});
}

int join_path_basename_datatype_ext(NameBuffer& destination, const char* directory,
                                    const char* base, const char* suffix, const char* extension) {
    return join_texts(destination, TEXT_BUFFER_SIZE, {directory, base, suffix, extension});
}

int join_path_basename_datatype_ext_tranche(NameBuffer& destination, const char* directory,
                                            const char* base, const char* suffix,
                                            const char* extension, int32_t number) {
    NumberText digits;
    return join_texts(destination, TEXT_BUFFER_SIZE,
                      {directory, base, "_", number_text(digits, number), suffix, extension});
}

bool has_extension(const char* name, const char* extension, int32_t length) {
    std::string_view text{name};
    std::size_t found = text.find(extension);
    return found != std::string_view::npos &&
           text.size() - found == static_cast<std::size_t>(length);
}

int check_extention(const char* name, const char* extension, int32_t length) {
    if (!has_extension(name, extension, length)) {
        print_message(stdout, ioerror::extension_different, name);
        return 1;
    }
    return 0;
}

void report_path_too_long(std::initializer_list<const char*> parts) {
    char path[3 * TEXT_BUFFER_SIZE];
    path[0] = '\0';
    for (const char* part : parts) {
        if (append_texts(path, sizeof path, {part}) != 0) {
            // Longer than any buffer of the file-name set and any entry name together.
            print_message(stdout, limiterror::path_too_long, parts.begin()[1]);
            return;
        }
    }
    print_message(stdout, limiterror::path_too_long, path);
}

// Whether the file of the row is named for this sample: always, or when its flag is on.
bool named(const OutputFile& output, const Parameters* selected) {
    return output.naming == Naming::always ||
           (selected != nullptr && (*selected).*output.flag == 1);
}

int create_filenames(FilenamesInfo& names, const char* sample_name, const Parameters* selected) {
    if (create_input_names(names, sample_name) != 0) {
        return 1;
    }
    for (OutputFileNumber number : naming_order) {
        const OutputFile& output = output_files[number];
        if (!named(output, selected)) {
            continue;
        }
        if (join_path_basename_datatype_ext(names.*output.path, names.output_dir_fullpath,
                                            names.basename, names.*output.suffix,
                                            names.output_file_extension) != 0) {
            report_path_too_long({names.output_dir_fullpath, names.basename, names.*output.suffix,
                                  names.output_file_extension});
            return 1;
        }
    }
    return 0;
}

int create_filenames_tranche(FilenamesInfo& names, const char* sample_name,
                             const Parameters* selected) {
    if (names.trn_output_dir_fullpath[0] == '\0' || create_input_names(names, sample_name) != 0) {
        return 1;
    }
    for (OutputFileNumber number : naming_order) {
        const OutputFile& output = output_files[number];
        if (!named(output, selected)) {
            continue;
        }
        if (join_path_basename_datatype_ext_tranche(
                names.*output.path, names.trn_output_dir_fullpath, names.basename,
                names.*output.suffix, names.output_file_extension, names.trnfileaccounter) != 0) {
            NumberText digits;
            report_path_too_long({names.trn_output_dir_fullpath, names.basename, "_",
                                  number_text(digits, names.trnfileaccounter), names.*output.suffix,
                                  names.output_file_extension});
            return 1;
        }
    }
    return 0;
}

}  // namespace capsift
