// SPDX-License-Identifier: MIT
// The compile-time check of the printing functions: which arguments fill the fields
// of a catalogue text, and the checked call naming its text.
#include "run/message_print.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using namespace capsift;
using message_format::fills;

// Decided at compile time, as the named calls decide it.
static_assert(fills<>("no field\n"));
static_assert(fills<>("100%% done\n"));
static_assert(fills<const char*>("Cannot open %s input file.\n"));
static_assert(fills<char*>("Cannot open %s input file.\n"));
static_assert(fills<const char*, const char*, int32_t>(catalogue_text(tagerror::too_many_colors)));
static_assert(fills<const char*, const char*, int16_t>(catalogue_text(tagerror::too_many_colors)));
static_assert(
    !fills<const char*, const char*, const char*>(catalogue_text(tagerror::too_many_colors)));
static_assert(!fills<>(catalogue_text(tagerror::not_found)));
static_assert(!fills<const char*, const char*>(catalogue_text(tagerror::not_found)));
static_assert(!fills<int>("%s"));
static_assert(!fills<const char*>("%d"));
static_assert(!fills<uint32_t>("%d"));
static_assert(!fills<int64_t>("%d"));
static_assert(!fills<bool>("%d"));
static_assert(!fills<double>("%f"));
static_assert(!fills<const char*>("%"));

TEST(MessagePrint, ANamedTextPrintsItsCatalogueText) {
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    print_message(stream, tagerror::too_many_colors, "Dye#", name_of(tagconstant::MAX_COLOR_NUMBER),
                  5);
    print_message(stream, ioerror::cannot_open_input, "100%.fsa");
    std::rewind(stream);
    char text[200] = {};
    std::size_t got = std::fread(text, 1, sizeof text - 1, stream);
    std::fclose(stream);
    EXPECT_EQ(std::string(text, got),
              "The number of color (Dye#) is too large. The MAX_COLOR_NUMBER constant is 5.\n"
              "Cannot open 100%.fsa input file.\n");
}

}  // namespace
