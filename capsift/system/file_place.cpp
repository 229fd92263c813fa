// SPDX-License-Identifier: MIT
// The place of a path and the sameness of entry names, alike on every platform: both are
// built on what the platform's file services tell (where a link leads, the identity of a
// directory, the order of entry names), so that one spelling of the rule serves both.
#include <cstring>

#include "system/file_services.h"

namespace capsift {

bool query_file_place(const char* path, FilePlace& place) {
    LinkTarget target;
    if (!query_link_target(path, target)) {
        return false;
    }
    const char* name = target.name;
    if (std::strlen(name) >= PLACE_NAME_SIZE || name[0] == '\0' || std::strcmp(name, ".") == 0 ||
        std::strcmp(name, "..") == 0) {
        return false;  // no entry of a directory: a directory itself
    }
    std::strcpy(place.name, name);
    place.exists = target.exists;
    if (target.exists) {
        place.file = target.file;
        place.other_names = target.other_names;
    }
    // The directory with its separator, which also names the root (on Windows a drive's).
    const auto cut = static_cast<std::size_t>(name - target.path);
    target.path[cut] = '\0';
    return query_identity(cut == 0 ? "." : target.path, place.directory);
}

bool same_entry_name(const char* first, const char* second) {
    return compare_entry_names(first, second) == 0;
}

}  // namespace capsift
