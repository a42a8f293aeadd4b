#pragma once

// Internal to the index and constraint passes: the columns of a master index.

#include <string>

#include "TFbStatement.h"
#include "text/TStrings.h"

inline constexpr const char* kSegmentQuery =
    "select trim(rdb$field_name) field_name from rdb$index_segments where rdb$index_name = "
    ":index_name order by rdb$field_position";

// Runs the segment query (prepared on `ASegments`) for one index and returns its columns
// joined by ", "; when `ANames` is given it is cleared and receives one column per entry.
std::string ReadIndexSegments(fb::TFbStatement& ASegments, const std::string& AIndexName,
                              TStrings* ANames);
