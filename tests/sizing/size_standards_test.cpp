// SPDX-License-Identifier: MIT
// The built-in standards and the names that files and users give them: a table of
// names, each with the standard it resolves to, its fragment count and its first and
// last fragment.
#include "sizing/size_standards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace capsift;

struct NameCase {
    const char* given;
    const char* name;  // as reported; null: not a known standard
    int32_t count;
    double first;
    double last;
};

const NameCase NAMES[] = {
    {"GSLIZ500-250POP6.szs", "GS500LIZ-250", 15, 35, 500},
    {"GS 500-250.szs", "GS500ROX-250", 15, 35, 500},
    {"GS 500-250", "GS500ROX-250", 15, 35, 500},
    {"GS500ROX", "GS500ROX", 16, 35, 500},
    {"GS500LIZ-250-340", "GS500LIZ-250-340", 14, 35, 500},
    {"GS500(-250)LIZ", "GS500LIZ-250", 15, 35, 500},
    {"GS500LIZ(75-450)", "GS500LIZ(75-450)", 12, 75, 450},
    {"GS600LIZ(60-600)+Normalization", "GS600LIZ(60-600)", 34, 60, 600},
    {"GS600LIZ", "GS600LIZ", 36, 20, 600},
    {"gs1200liz", "GS1200LIZ", 68, 20, 1200},
    {"GS400HD", "GS400HD", 21, 50, 400},
    {"GS120LIZ", "GS120LIZ", 9, 15, 120},
    {"ILS80_500", "ILS500(80-500)", 19, 80, 500},
    {"ILS600", "ILS600", 22, 60, 600},
    {"ILS 500", "ILS500", 21, 60, 500},
    {"Promega_CC5_ILS", "CC5ILS500", 21, 60, 500},
    {"CC5 ILS 500", "CC5ILS500", 21, 60, 500},
    {"LIZ", nullptr, 0, 0, 0},
    {"GS700", nullptr, 0, 0, 0},
    {"", nullptr, 0, 0, 0},
    {"ILS", nullptr, 0, 0, 0},
};

TEST(SizeStandards, NamesResolveToTheirStandards) {
    for (const NameCase& c : NAMES) {
        SCOPED_TRACE(c.given);
        StandardFragments s{};
        int16_t status = resolve_standard_name(c.given, s);
        ASSERT_EQ(status, c.name == nullptr ? 1 : 0);
        if (c.name == nullptr) {
            continue;
        }
        EXPECT_STREQ(s.name, c.name);
        ASSERT_EQ(s.count, c.count);
        EXPECT_EQ(s.sizes[0], c.first);
        EXPECT_EQ(s.sizes[s.count - 1], c.last);
        EXPECT_TRUE(std::is_sorted(s.sizes, s.sizes + s.count));
    }
}

// Every built-in standard is found by its own name, rising, and without the fragments
// that it leaves out.
TEST(SizeStandards, EveryBuiltInStandardResolvesToItself) {
    for (const BuiltInStandard& b : built_in_standards()) {
        SCOPED_TRACE(std::string(b.name));
        StandardFragments s{};
        ASSERT_EQ(resolve_standard_name(b.name, s), 0);
        EXPECT_EQ(std::string(s.name), b.name);
        EXPECT_EQ(s.count, static_cast<int32_t>(b.fragments.size() - b.left_out.size()));
        EXPECT_TRUE(std::is_sorted(b.fragments.begin(), b.fragments.end()));
        for (double left_out : b.left_out) {
            EXPECT_EQ(std::find(s.sizes, s.sizes + s.count, left_out), s.sizes + s.count);
        }
    }
}

// The names that "-size list" gives for what sample files carry each resolve to their
// standard.
TEST(SizeStandards, TheNamesListedForFilesResolveToTheirStandard) {
    for (const BuiltInStandard& b : built_in_standards()) {
        std::string_view names = b.file_names;
        ASSERT_FALSE(names.empty()) << b.name;
        while (!names.empty()) {
            std::string_view name = names.substr(0, names.find(", "));
            names.remove_prefix(std::min(names.size(), name.size() + 2));
            StandardFragments s{};
            ASSERT_EQ(resolve_standard_name(name, s), 0) << name;
            EXPECT_EQ(std::string(s.name), b.name) << name;
        }
    }
}

}  // namespace
