// SPDX-License-Identifier: MIT
#include "printable_text.h"

namespace {

constexpr unsigned char UTF8_C1_LEAD = 0xC2;

bool is_c0_or_delete(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

bool is_c1(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F;
}

bool is_continuation(unsigned char byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

// The length of the valid UTF-8 sequence of two to four bytes that starts at `at`, or 0 when
// none starts there (no lead byte, an overlong form, a surrogate, beyond U+10FFFF, or cut
// short: the text's closing zero is no continuation byte, so nothing is read beyond it).
int sequence_length(const unsigned char* at) {
    const unsigned char lead = at[0];
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return 0;
    }
    if (at[1] < low || at[1] > high) {
        return 0;
    }
    for (int i = 2; i < length; ++i) {
        if (!is_continuation(at[i])) {
            return 0;
        }
    }
    return length;
}

void write_escaped_byte(std::FILE* out, unsigned char byte) {
    std::fprintf(out, "\\x%02X", static_cast<unsigned>(byte));
}

}  // namespace

void write_printable(std::FILE* out, const char* text) {
    const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
    while (*at != 0) {
        const int length = *at < 0x80 ? 1 : sequence_length(at);
        if (length == 2 && at[0] == UTF8_C1_LEAD && is_c1(at[1])) {
            write_escaped_byte(out, at[0]);
            write_escaped_byte(out, at[1]);
        } else if (length == 0 ? is_c1(*at) : is_c0_or_delete(*at)) {
            write_escaped_byte(out, *at);
        } else {
            std::fwrite(at, 1, static_cast<std::size_t>(length == 0 ? 1 : length), out);
        }
        at += length == 0 ? 1 : length;
    }
}
