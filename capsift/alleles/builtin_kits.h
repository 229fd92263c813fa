// SPDX-License-Identifier: MIT
// The built-in kits: the panel texts of four STR kits, compiled in and read by the same
// parser as a panel file. Their loci, dyes, repeat lengths and ladder alleles are the kits'
// published facts; the control genotype of each is that of the control DNA 9947A.
#pragma once

#include <cstdint>
#include <string_view>

namespace capsift {

struct BuiltinKit {
    std::string_view name;        // as "-alleles list" prints it
    std::string_view panel_text;  // a panel text
};

inline constexpr int32_t BUILTIN_KIT_COUNT = 4;
extern const BuiltinKit BUILTIN_KITS[BUILTIN_KIT_COUNT];

// The kit whose name is `name` in any case, or null.
const BuiltinKit* find_builtin_kit(std::string_view name);

}  // namespace capsift
