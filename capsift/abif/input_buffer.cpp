// SPDX-License-Identifier: MIT
// Loading of one sample file into the input buffer. The whole file goes into the one
// static buffer, so that every decoder reads it in place and nothing is allocated per
// sample; a file must be smaller than the buffer, and its text up to the first zero
// byte must carry the ABIF signature.
#include "abif/input_buffer.h"

#include <cstring>
#include <string_view>

#include "abif/key_index.h"
#include "abif/search_keys.h"
#include "run/message_print.h"
#include "run/messages.h"
#include "system/file_services.h"

namespace capsift {

uint8_t buf[MAX_INPUT_BYTE_NUMBER];

namespace {

bool has_signature(int32_t count, const char* signature) {
    const char* text = reinterpret_cast<const char*>(buf);
    const void* zero = std::memchr(text, 0, static_cast<size_t>(count));
    size_t length = zero == nullptr ? static_cast<size_t>(count)
                                    : static_cast<size_t>(static_cast<const char*>(zero) - text);
    return std::string_view(text, length).find(signature) != std::string_view::npos;
}

}  // namespace

int16_t read_ABI_file(const char* path, const char* signature, int32_t& count) {
    forget_key_index();
    int64_t got = read_file_into(path, buf, MAX_INPUT_BYTE_NUMBER);
    if (got < 0) {
        log_message(ioerrormsg[0], path);
        return 1;
    }
    count = static_cast<int32_t>(got);
    if (count >= MAX_INPUT_BYTE_NUMBER) {
        log_message(ioerrormsg[9], tagconstants[9]);
        return 2;
    }
    if (!has_signature(count, signature)) {
        log_message(tagerrormsg[0], tags[TAG_ABIF]);
        return 3;
    }
    return 0;
}

void inic_static_input_buf(int32_t n) {
    forget_key_index();
    if (n > 0) {
        std::memset(buf, 0,
                    static_cast<size_t>(n < MAX_INPUT_BYTE_NUMBER ? n : MAX_INPUT_BYTE_NUMBER));
    }
}

}  // namespace capsift
