// SPDX-License-Identifier: MIT
// The output root of the file services (see set_output_root), the same on every
// platform: the text kept as it was set, and the part of a path that is taken as named.
// Used by the platform implementations only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace capsift::output_root {

// Longer than any path capsift builds.
inline constexpr std::size_t kRoom = 4096;

// Kept as it was set: the path it was set from follows the walk.
inline char text[kRoom] = "";

inline void set(const char* path) {
    std::size_t length = std::strlen(path);
    if (length >= kRoom) {
        length = 0;  // no path capsift builds is that long; nothing is then taken as root
    }
    std::memcpy(text, path, length);
    text[length] = '\0';
}

inline bool is(const char* path) {
    return std::strcmp(path, text) == 0;
}

// The length of the part of path that is taken as named: the output root where path lies
// below it, else everything up to the last separator, at `directory_end`.
template <class IsSeparator>
std::size_t named_length(const char* path, std::size_t directory_end, IsSeparator is_separator) {
    std::size_t root = std::strlen(text);
    bool below_root = root > 0 && std::strncmp(path, text, root) == 0 &&
                      (is_separator(text[root - 1]) || is_separator(path[root]));
    return below_root ? std::min(root, directory_end) : directory_end;
}

}  // namespace capsift::output_root
