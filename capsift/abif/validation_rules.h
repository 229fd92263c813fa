// SPDX-License-Identifier: MIT
// Plausibility rules on decoded sample data: the run-event dates and times and their
// order, known wrong dye names, and the analysis dates. The rules only report, one
// line of `veterrormessage` in the run log per finding; they change nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "record/sample_types.h"
#include "run/message_print.h"

namespace capsift {

// The rules, one row each: the name and the text of its finding.
enum class vetrule : int16_t {
    bn_joda_dye_name,
    pat_dye_name,
    und_dye_name,
    er_dye_name,
    lane_number,
    electrophoresis_order,
    start_order,
    stop_order,
    collection_order,
    electrophoresis_start_date,
    electrophoresis_start_time,
    electrophoresis_stop_date,
    electrophoresis_stop_time,
    collection_start_date,
    collection_start_time,
    collection_stop_date,
    collection_stop_time,
    stat_date,
    stat_time,
    count,  // not a rule: the number of rules
};
inline constexpr MessageRow<vetrule> veterrormessage[] = {
    {vetrule::bn_joda_dye_name,
     "Vetrules: The 'Bn Joda' keyword is meaningless. It can be 'LIZ'.\n"},
    {vetrule::pat_dye_name, "Vetrules: The 'PAT' should be 'PET'.\n"},
    {vetrule::und_dye_name, "Vetrules: The 'UND' should be '6FAM'.\n"},
    {vetrule::er_dye_name, "Vetrules: The 'ER' should be '6FAM'.\n"},
    {vetrule::lane_number,
     "Vetrules: The line number should be between 1-16 in the 3100 machine.\n"},
    {vetrule::electrophoresis_order,
     "Vetrules: The Electrophoresis Start <> Electrophoresis Stop datetime is invalid.\n"},
    {vetrule::start_order,
     "Vetrules: The Electrophoresis Start <> Data Collection Start datetime is invalid.\n"},
    {vetrule::stop_order,
     "Vetrules: The Electrophoresis Stop  <> Data Collection Stop datetime is invalid.\n"},
    {vetrule::collection_order,
     "Vetrules: The Data Collection Sart  <> Data Collection Stop datetime is invalid.\n"},
    {vetrule::electrophoresis_start_date, "Vetrules: The Electrophoresis Start Date is invalid.\n"},
    {vetrule::electrophoresis_start_time, "Vetrules: The Electrophoresis Start Time is invalid.\n"},
    {vetrule::electrophoresis_stop_date, "Vetrules: The Electrophoresis Stop Date is invalid.\n"},
    {vetrule::electrophoresis_stop_time, "Vetrules: The Electrophoresis Stop Time is invalid.\n"},
    {vetrule::collection_start_date, "Vetrules: The Data Collection Start Date is invalid.\n"},
    {vetrule::collection_start_time, "Vetrules: The Data Collection Start Time is invalid.\n"},
    {vetrule::collection_stop_date, "Vetrules: The Data Collection Stop Date is invalid.\n"},
    {vetrule::collection_stop_time, "Vetrules: The Data Collection Stop Time is invalid.\n"},
    {vetrule::stat_date, "Vetrules: STAT Anal. DATE is invalid.\n"},
    {vetrule::stat_time, "Vetrules: STAT Anal. TIME is invalid.\n"},
};
static_assert(rows_in_order(veterrormessage));
constexpr const auto& catalogue_rows(vetrule) {
    return veterrormessage;
}

// Printed unchecked, by a name picked at run time: none may take an argument.
static_assert(message_format::take_no_argument(veterrormessage));

// Known wrong dye names; the position of a name is that of its text, the first texts
// of the table. Ends with an empty name.
inline constexpr const char* DYEN_ERROR_STRINGS[] = {"Bn Joda", "PAT", "UND", "ER", ""};
static_assert(std::size(DYEN_ERROR_STRINGS) - 1 == static_cast<std::size_t>(vetrule::lane_number));

// Each reports with the text of `rule` and returns 1 when the rule is broken.
int16_t check_date(int16_t year, uint8_t month, uint8_t day, vetrule rule);
int16_t check_time(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hsecond, vetrule rule);
// Broken when the first date-time is later than the second, to the second.
int16_t compare_date_time(const AbiDate& first_date, const AbiTime& first_time,
                          const AbiDate& second_date, const AbiTime& second_time, vetrule rule);

// The range rules of the four slots, then the four ordering rules.
void validate_Tracking_tag(Tracking tracking);
// The DyeN texts of dyes 0 to colorn-1 against the known wrong names.
void validate_DyeN_data(char* const* dyen, int32_t colorn);
// The analysis date and time of records 0 to colorn-1.
void validate_ABI_stat(const StatData* stat, int32_t colorn);

}  // namespace capsift
