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

// One scan-rate entry.
struct ScanRate {
    AbiTime scantime;
    int32_t scanperiod;
    int32_t scanline;
};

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
