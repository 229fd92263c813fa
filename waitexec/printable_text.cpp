// SPDX-License-Identifier: MIT
#include "printable_text.h"

namespace {

constexpr unsigned char UTF8_C1_LEAD = 0xC2;

bool is_c0_or_delete(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

bool is_c1_after_lead(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F;
}

void write_escaped_byte(std::FILE* out, unsigned char byte) {
    std::fprintf(out, "\\x%02X", static_cast<unsigned>(byte));
}

}  // namespace

void write_printable(std::FILE* out, const char* text) {
    for (const unsigned char* at = reinterpret_cast<const unsigned char*>(text); *at != 0; ++at) {
        if (at[0] == UTF8_C1_LEAD && is_c1_after_lead(at[1])) {
            write_escaped_byte(out, at[0]);
            write_escaped_byte(out, at[1]);
            ++at;
        } else if (is_c0_or_delete(at[0])) {
            write_escaped_byte(out, at[0]);
        } else {
            std::fputc(at[0], out);
        }
    }
}
