// SPDX-License-Identifier: MIT
// The reading of "-alleles" at the start of a run. A value that is neither "list" nor the
// name of a built-in kit is the path of a panel file, read whole into a buffer of its own
// and parsed by the same parser as the built-in kits' texts. The panel lives in static
// storage; the calls of a record and the folder's ladders are allocated once.
#include "batch/calling_setup.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "batch/folder_ladders.h"
#include "batch/pipeline.h"
#include "run/bounded_text.h"
#include "run/message_print.h"
#include "run/messages.h"
#include "system/file_services.h"

namespace capsift {

namespace {

// A panel of every locus with all its ladder alleles takes some 20 KB; comments make a
// file larger, not this large.
constexpr int64_t PANEL_FILE_CAPACITY = 262144;

Panel run_panel;

// "-alleles list": each built-in kit and its loci, on a line of its own.
void list_builtin_kits() {
    static Panel listed;
    for (const BuiltinKit& kit : BUILTIN_KITS) {
        PanelError error;
        if (parse_panel(kit.panel_text, listed, error) != 0) {
            continue;
        }
        char loci[MAX_LOCI * (LOCUS_NAME_SIZE + 2)];
        std::size_t used = 0;
        for (int32_t l = 0; l < listed.locus_count; ++l) {
            const std::string_view name = listed.loci[l].name;
            if (l > 0) {
                std::memcpy(loci + used, ", ", 2);
                used += 2;
            }
            std::memcpy(loci + used, name.data(), name.size());
            used += name.size();
        }
        loci[used] = '\0';
        const std::string_view kit_name = kit.name;
        char name[KIT_NAME_SIZE];
        std::memcpy(name, kit_name.data(), kit_name.size());
        name[kit_name.size()] = '\0';
        print_message(stdout, allelesinfo::kit_and_loci, static_cast<const char*>(name),
                      static_cast<const char*>(loci));
    }
}

int refuse_panel(const char* path, const PanelError& error) {
    if (error.line > 0) {
        print_message(stdout, alleleserror::panel_line_refused, error.line, path,
                      static_cast<const char*>(error.reason));
    } else {
        print_message(stdout, alleleserror::panel_refused, path,
                      static_cast<const char*>(error.reason));
    }
    return 1;
}

int read_panel_file(const char* path, Panel& panel) {
    static uint8_t text[PANEL_FILE_CAPACITY];
    int64_t high_water = 0;
    const int64_t n = read_file_into(path, text, PANEL_FILE_CAPACITY, high_water);
    if (n < 0) {
        print_message(stdout, ioerror::cannot_open_input, path);
        return 1;
    }
    if (n == PANEL_FILE_CAPACITY) {
        print_message(stdout, alleleserror::panel_too_large, path,
                      static_cast<int32_t>(PANEL_FILE_CAPACITY - 1));
        return 1;
    }
    PanelError error;
    const std::string_view content(reinterpret_cast<const char*>(text),
                                   static_cast<std::size_t>(n));
    return parse_panel(content, panel, error) != 0 ? refuse_panel(path, error) : 0;
}

int read_panel(const char* value, Panel& panel) {
    if (const BuiltinKit* kit = find_builtin_kit(value); kit != nullptr) {
        PanelError error;
        // A built-in kit's text is the project's own and is read in its tests.
        return parse_panel(kit->panel_text, panel, error) != 0 ? refuse_panel(value, error) : 0;
    }
    return read_panel_file(value, panel);
}

// A record's own calls and ladder assignment; false when memory is short.
bool make_record_calling(Fsa& fsa, CallingRun& calling) {
    calling.calls = static_cast<SampleCalls*>(std::calloc(1, sizeof(SampleCalls)));
    calling.ladder = static_cast<LadderAssignment*>(std::calloc(1, sizeof(LadderAssignment)));
    fsa.panel = calling.panel;
    fsa.calls = calling.calls;
    return calling.calls != nullptr && calling.ladder != nullptr;
}

}  // namespace

CallingSetup prepare_calling(CollectedS& context) {
    FilenamesInfo& names = context.fsa.filenames;
    const std::string_view value = names.allele_panel;
    if (value.empty()) {
        for (const auto& [word, given] : {std::pair{"-genotypes", names.genotypes_filename},
                                          std::pair{"-ladder", names.ladder_filename}}) {
            if (given[0] != '\0') {
                print_message(stdout, alleleserror::needs_alleles, word, "-alleles");
                return CallingSetup::refused;
            }
        }
        return CallingSetup::run;
    }
    if (value == "list") {
        list_builtin_kits();
        return CallingSetup::answered;
    }
    CallingRun& calling = context.calling;
    if (read_panel(names.allele_panel, run_panel) != 0) {
        return CallingSetup::refused;
    }
    calling.panel = &run_panel;
    calling.settings = CallSettings{0};
    calling.ladder_slot = -1;
    calling.folder = static_cast<FolderLadders*>(std::calloc(1, sizeof(FolderLadders)));
    if (calling.folder == nullptr || !make_record_calling(context.fsa, calling)) {
        print_message(stdout, limiterror::no_run_context);
        return CallingSetup::refused;
    }
    calling.on = true;
    context.fsa.parameters.abialleleout = 1;
    if (names.size_standard[0] == '\0') {
        std::memcpy(names.size_standard, "auto", sizeof "auto");
    }
    return CallingSetup::run;
}

int prepare_given_ladder(CollectedS& context) {
    CallingRun& calling = context.calling;
    Fsa& fsa = context.fsa;
    const char* path = fsa.filenames.ladder_filename;
    if (!calling.on || path[0] == '\0') {
        return 0;
    }
    static LadderAssignment given;
    static Bins bins;
    // Cannot fail: the value has the size of the buffer.
    static_cast<void>(join_texts(fsa.filenames.input_filename, TEXT_BUFFER_SIZE, {path}));
    const bool read = sample_was_read(read_and_size_sample(fsa, context.sizing));
    const bool sized = read && fsa.computed_peaks.outcome == SizingOutcome::sized;
    if (sized) {
        assign_ladder(*calling.panel, fsa.computed_peaks, given);
    }
    inic_filled_Fsa(fsa);
    if (!read) {
        print_message(stdout, ioerror::cannot_open_input, path);
        return 1;
    }
    if (!sized) {
        print_message(stdout, alleleserror::given_ladder_not_sized, path);
        return 1;
    }
    const Panel& panel = *calling.panel;
    for (int32_t l = 0; l < given.locus_count && l < panel.locus_count; ++l) {
        if (given.loci[l].fault != LadderFault::none) {
            print_message(stdout, alleleserror::ladder_refused, path,
                          static_cast<const char*>(panel.loci[l].name));
        }
    }
    if (given.refused) {
        return 1;
    }
    const LadderAssignment* one[] = {&given};
    make_bins(panel, one, 1, bins);
    calling.given_bins = &bins;
    return 0;
}

int make_worker_calling(Fsa& fsa, CallingRun& calling, const CallingRun& run) {
    calling = run;
    calling.calls = nullptr;
    calling.ladder = nullptr;
    if (!run.on) {
        return 0;
    }
    return make_record_calling(fsa, calling) ? 0 : 1;
}

void free_worker_calling(CallingRun& calling) {
    std::free(calling.calls);
    std::free(calling.ladder);
    calling.calls = nullptr;
    calling.ladder = nullptr;
}

void free_calling(CallingRun& calling) {
    free_worker_calling(calling);
    std::free(calling.folder);
    calling.folder = nullptr;
    calling.on = false;
}

}  // namespace capsift
