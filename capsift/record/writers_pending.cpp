// Placeholders of the seven text writers while they are being built: they write
// nothing.
#include "record/labelled_writers.h"
#include "record/trace_writers.h"

namespace capsift {

// Each writer here has an empty body and unnamed parameters, so a call returns at once: no file is
// opened, no pointer is followed and no count is looked at. Since they return void, a caller gets
// no sign that nothing was written.
void write_out_raw_data(const char*, int32_t* const*, int32_t, int32_t) {}
void write_out_analyzed_data(const char*, int32_t* const*, int32_t, int32_t) {}
void write_out_ABI_capillary_data(const char*, int16_t* const*, int32_t, int32_t) {}
void write_out_ABI_peaks(const char*, ABIPeakUnit* const*, const int32_t*, int32_t) {}
void write_out_ABI_stat(const char*, const StatData*, int32_t) {}
// The match and tracking data come by reference, so a caller must still have both objects,
// although the empty body reads neither.
void write_out_ABI_MachSpec_Tracking_OffScale_ScanRate(const char*, const MatchSpec&,
                                                       const Tracking&, OffsScale* const*,
                                                       const ScanRate*, int32_t, int32_t, int32_t) {
}
void write_out_ABI_Dye_data(const char*, const int32_t*, int16_t* const*, const int16_t*,
                            const int16_t*, const int16_t*, char* const*, char* const*,
                            char* const*, char* const*, char* const*, uint8_t* const*,
                            uint8_t* const*, int32_t, int32_t, int32_t) {}

}  // namespace capsift
