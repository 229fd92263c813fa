// SPDX-License-Identifier: MIT
// Defaults of the settings, the host byte-order test and the "-files" flags.
#include "run/parameters.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "run/message_print.h"
#include "run/messages.h"

namespace capsift {

namespace {
// Shared by every settings record that inic_Parameters sets up, so a second call also empties the
// text of the first.
char filespar_buffer[TEXT_BUFFER_SIZE];
}

void endian_checking(Parameters& settings) {
    const uint16_t probe = 0xDEAD;
    unsigned char bytes[2];
    std::memcpy(bytes, &probe, sizeof bytes);
    // A little-endian host stores 0xDEAD as AD DE, which gives 0.
    settings.endian = (bytes[0] == 0xDE && bytes[1] == 0xAD) ? 1 : 0;
}

void inic_Parameters(Parameters& settings) {
    endian_checking(settings);
    for (const FilesDigit& digit : files_digits) {
        settings.*digit.flag = 1;
    }
    filespar_buffer[0] = '\0';
    settings.filespar = filespar_buffer;
    settings.traceoff = 1;
    settings.abicpeakout = 0;
    settings.min_peak_height = 0;
    settings.first_scan = 0;
    settings.abialleleout = 0;
}

int get_files_parameters(Parameters& settings) {
    // Tested before any flag changes; the empty text left by inic_Parameters has length 0 and
    // returns 1.
    if (std::strlen(settings.filespar) != std::size(files_digits)) {
        print_message(stdout, parameterserror::files_flag_different);
        return 1;
    }
    for (std::size_t k = 0; k < std::size(files_digits); ++k) {
        // Flags are only cleared here, never set, so inic_Parameters must run first: "1011111"
        // then turns off abianalout alone.
        if (settings.filespar[k] != '1') {
            settings.*files_digits[k].flag = 0;
        }
    }
    return 0;
}

}  // namespace capsift
