// Run modes whose bodies are still being built: each says so instead of pretending
// to have processed anything.
#include <cstdio>

#include "batch/run_modes.h"

namespace capsift {

namespace {
int not_built_yet(const char* mode) {
    std::fprintf(stdout, "capsift: %s is not available in this build.\n", mode);
    return 0;
}
}  // namespace

void process_a_sample_file(CollectedS&, const char*) {
    not_built_yet("single-file mode");
}
int read_directory_and_process_it(CollectedS&) {
    return not_built_yet("batch mode");
}
int read_directories_recursively(CollectedS&, int16_t) {
    return not_built_yet("recursive mode");
}
int root_processing_tranche(CollectedS&, int16_t) {
    return not_built_yet("tranche mode");
}

}  // namespace capsift
