// SPDX-License-Identifier: MIT
// Fuzz target of the sample reader, the sizing of fragments, the calling of alleles and the
// writers: every input is one sample file. The bytes go to a file in a scratch folder of
// their own and run through the per-sample pipeline as a run with "-alleles Cofiler" (and so
// "-size auto") takes them (names, read sequence, sizing, calling, the writers into the same
// scratch folder, reset of the record), once with the reader of each host byte order, so
// that the variant of the other kind of host is fuzzed too: the first time as a sample, the
// second as an allelic ladder, whose alleles are assigned. The run log goes
// to /dev/null, so that every message is still formatted. One run context serves every
// input, as one serves every sample of a run, so whatever a sample leaves behind in the
// record reaches the next input. Beyond what the sanitizers catch, the target aborts
// when a count that the reset keeps is left beyond its container's capacity, because
// the writers of the next sample trust those counts.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "batch/calling_setup.h"
#include "batch/pipeline.h"
#include "batch/run_context.h"
#include "batch/sizing_setup.h"
#include "run/message_print.h"

namespace {

constexpr const char* kSampleNames[] = {"sample.fsa", "sample_LADDER.fsa"};

capsift::CollectedS context;
std::string scratch;

void remove_scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

// The scratch folder below TMPDIR, the run log and the run context; false when one of
// them cannot be had.
bool set_up() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/capsift-sample-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("sample fuzzer: mkdtemp");
        return false;
    }
    scratch = pattern;
    std::atexit(remove_scratch);
    capsift::outlog = std::fopen("/dev/null", "w");
    if (capsift::outlog == nullptr || capsift::make_CollectedS(context) != 0) {
        return false;
    }
    capsift::inic_CollectedS(context);
    capsift::FilenamesInfo& names = context.fsa.filenames;
    std::string folder = scratch + "/";
    if (folder.size() >= sizeof(names.input_dir_fullpath)) {
        std::fprintf(stderr, "sample fuzzer: scratch folder name too long: %s\n", folder.c_str());
        return false;
    }
    std::strcpy(names.input_dir_fullpath, folder.c_str());
    std::strcpy(names.output_dir_fullpath, folder.c_str());
    std::strcpy(names.allele_panel, "Cofiler");
    return capsift::prepare_calling(context) == capsift::CallingSetup::run &&
           capsift::prepare_sizing(context) == -1;
}

bool write_sample(const uint8_t* data, size_t size, const char* name) {
    std::string path = scratch + "/" + name;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        return false;
    }
    size_t done = 0;
    while (done < size) {
        ssize_t put = ::write(fd, data + done, size - done);
        if (put <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return ::close(fd) == 0;
}

template <class Matrix>
bool within(const Matrix& m) {
    return m.rowsize <= m.maxrowsize && m.colsize <= m.maxcolsize;
}

template <class Vector>
bool within_vector(const Vector& v) {
    return v.size <= v.maxsize;
}

bool counts_within_capacity(const capsift::Fsa& f) {
    return f.colorn <= f.maxcolorn && within(f.analysed_data) && within(f.raw_data) &&
           within(f.capillary_data) && within(f.dye_ccdf) && within(f.dye_sdic) &&
           within(f.dye_sdcs) && within(f.dye_sdsm) && within(f.dye_dyen) && within(f.dye_dyes) &&
           within(f.dye_dyez) && within(f.dye_smpl) && within(f.offscale) &&
           within_vector(f.dye_aoff) && within_vector(f.dye_pk) && within_vector(f.dye_sdok) &&
           within_vector(f.dye_sdnm) && within_vector(f.stat) && within_vector(f.scanrate);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = set_up();
    for (int16_t big_endian_host : {0, 1}) {
        const char* name = kSampleNames[big_endian_host];
        if (!ready || !write_sample(data, size, name)) {
            std::fprintf(stderr, "sample fuzzer: the scratch folder %s is unusable\n",
                         scratch.c_str());
            std::abort();
        }
        context.fsa.parameters.endian = big_endian_host;
        capsift::process_a_sample_file(context, name);
        if (!counts_within_capacity(context.fsa)) {
            std::fprintf(stderr, "sample fuzzer: a count of the record exceeds its capacity\n");
            std::abort();
        }
    }
    return 0;
}
