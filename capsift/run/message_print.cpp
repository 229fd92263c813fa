// SPDX-License-Identifier: MIT
// Printing of catalogue texts. Both functions take the format from the catalogue,
// so a name holding "%" is printed as it stands.
#include "run/message_print.h"

#include <cstdarg>

namespace capsift {

std::FILE* outlog = nullptr;

void print_text(std::FILE* stream, const char* catalogue_text, ...) {
    std::va_list args;
    va_start(args, catalogue_text);
    std::vfprintf(stream, catalogue_text, args);
    va_end(args);
}

void log_text(const char* catalogue_text, ...) {
    if (outlog == nullptr) {
        return;
    }
    std::va_list args;
    va_start(args, catalogue_text);
    std::vfprintf(outlog, catalogue_text, args);
    va_end(args);
}

}  // namespace capsift
