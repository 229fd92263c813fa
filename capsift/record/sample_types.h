// SPDX-License-Identifier: MIT
// The plain records that the decoders fill: dates and times, the machine
// specification, run tracking, analysis statistics, off-scale regions, scan rates
// and the instrument's peaks.
#pragma once

#include <cstdint>

#include "record/limits.h"

namespace capsift {

struct AbiDate {
    int16_t year;
    uint8_t month;
    uint8_t day;
};

struct AbiTime {
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t hsecond;  // hundredths of a second
};

// One field per MachSpec entry.
struct MatchSpec {
    int32_t InSc;
    int32_t InVt;
    int32_t Tmpr;
    char MCHN[16];
    char DySN[5];
    char CMNT[5];
    char StdA[5];
    char MODL[5];
    char TUBE[5];
    int16_t LANE;
    int16_t LNTD;
    int16_t NAVG;
    int16_t OFFS;
    int16_t TRKI;
    int16_t NLNE;
};

struct TrackingEvent {
    char event[EVENT_TEXT_SIZE];  // from EVNT
    AbiDate date;                 // from RUND
    AbiTime time;                 // from RUNT
};

inline constexpr int TRACKING_EVENTS = 4;

// Slots: electrophoresis started, electrophoresis stopped, data collection started,
// data collection stopped (entry numbers 1 to 4).
struct Tracking {
    TrackingEvent events[TRACKING_EVENTS];
};

inline constexpr int PK_THRESHOLDS = 16;

// The 230-byte STAT record of an ABIF sample file, one per dye; numbers big-endian.
// Byte offsets of its fields, in record order (the fields of StatData below):
namespace stat_record {
inline constexpr int64_t hasAnalData = 0;      // 16-bit
inline constexpr int64_t wasSizeCalled = 2;    // 16-bit
inline constexpr int64_t analDate = 4;         // year 16-bit, month, day
inline constexpr int64_t analTime = 8;         // hour, minute, second, hundredths
inline constexpr int64_t fullRange = 12;       // 16-bit
inline constexpr int64_t analStartPt = 14;     // 32-bit
inline constexpr int64_t analStopPt = 18;      // 32-bit
inline constexpr int64_t baselined = 22;       // 16-bit
inline constexpr int64_t multicomped = 24;     // 16-bit
inline constexpr int64_t normalized = 26;      // 16-bit
inline constexpr int64_t smmothValue = 28;     // 16-bit
inline constexpr int64_t minPeakWith = 30;     // 16-bit
inline constexpr int64_t allSizes = 32;        // 16-bit
inline constexpr int64_t startSize = 34;       // 16-bit
inline constexpr int64_t stopSize = 36;        // 16-bit
inline constexpr int64_t paramName = 38;       // 65 bytes, zero-ended
inline constexpr int64_t stdName = 103;        // 65 bytes, zero-ended
inline constexpr int64_t reserved = 168;       // 10 bytes, not read
inline constexpr int64_t dyeStdNum = 178;      // 16-bit
inline constexpr int64_t pkThresholds = 180;   // 16 values of 16 bits
inline constexpr int64_t sizeMethod = 212;     // 4 characters
inline constexpr int64_t pkCorrMethod = 216;   // 4 characters
inline constexpr int64_t corrLimit = 220;      // 32-bit
inline constexpr int64_t numDyeStdPks = 224;   // 16-bit
inline constexpr int64_t numDetStdPks = 226;   // 16-bit
inline constexpr int64_t numMatchedPks = 228;  // 16-bit
inline constexpr int32_t SIZE = 230;
inline constexpr int32_t NAME_BYTES = 65;   // paramName, stdName
inline constexpr int32_t METHOD_BYTES = 4;  // sizeMethod, pkCorrMethod
}  // namespace stat_record

// One dye's analysis settings and results, from STAT.
struct StatData {
    int16_t hasAnalData;
    int16_t wasSizeCalled;
    AbiDate analDate;
    AbiTime analTime;
    int16_t fullRange;
    int32_t analStartPt;
    int32_t analStopPt;
    int16_t baselined;
    int16_t multicomped;
    int16_t normalized;
    int16_t smmothValue;
    int16_t minPeakWith;
    int16_t allSizes;
    int16_t startSize;
    int16_t stopSize;
    char paramName[65];
    char stdName[65];
    int16_t dyeStdNum;
    int16_t pkThresholds[PK_THRESHOLDS];
    char sizeMethod[5];
    char pkCorrMethod[5];
    int32_t corrLimit;
    int16_t numDyeStdPks;
    int16_t numDetStdPks;
    int16_t numMatchedPks;
};

// One off-scale region.
struct OffsScale {
    int32_t start;
    int32_t stop;
};

// The 8-byte region of an OffS entry, its data holding one per region; numbers
// big-endian. Byte offsets of its fields (those of OffsScale above):
namespace off_scale_record {
inline constexpr int64_t start = 0;  // 32-bit
inline constexpr int64_t stop = 4;   // 32-bit
inline constexpr int32_t SIZE = 8;
}  // namespace off_scale_record

// One scan-rate entry.
struct ScanRate {
    AbiTime scantime;
    int32_t scanperiod;
    int32_t scanline;
};

// The 12-byte record of a Rate entry, one per scan rate; numbers big-endian. Byte
// offsets of its fields (those of ScanRate above):
namespace scan_rate_record {
inline constexpr int64_t scantime = 0;    // hour, minute, second, hundredths
inline constexpr int64_t scanperiod = 4;  // 32-bit
inline constexpr int64_t scanline = 8;    // 32-bit
inline constexpr int32_t SIZE = 12;
}  // namespace scan_rate_record

// The 96-byte record of a PEAK entry, one per peak; numbers big-endian. Byte offsets
// of its fields, in record order (the fields of ABIPeakUnit below):
namespace peak_record {
inline constexpr int64_t position = 0;   // 32-bit
inline constexpr int64_t height = 4;     // 16-bit
inline constexpr int64_t beginPos = 6;   // 32-bit
inline constexpr int64_t endPos = 10;    // 32-bit
inline constexpr int64_t beginHI = 14;   // 16-bit
inline constexpr int64_t endHI = 16;     // 16-bit
inline constexpr int64_t area = 18;      // 32-bit
inline constexpr int64_t volume = 22;    // 32-bit
inline constexpr int64_t fragSize = 26;  // 32-bit float
inline constexpr int64_t isEdited = 30;  // 16-bit
inline constexpr int64_t label = 32;     // 64 bytes
inline constexpr int32_t SIZE = 96;
inline constexpr int32_t LABEL_BYTES = 64;
}  // namespace peak_record

// One peak of the instrument's peak table.
struct ABIPeakUnit {
    int32_t position;
    int16_t height;
    int32_t beginPos;
    int32_t endPos;
    int16_t beginHI;
    int16_t endHI;
    int32_t area;
    int32_t volume;
    float fragSize;
    int16_t isEdited;
    char label[EVENT_TEXT_SIZE];
};

}  // namespace capsift
