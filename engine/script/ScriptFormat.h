#pragma once

// The two marker lines that enclose a PSQL block in an update script. Both are SQL
// comments, so the server skips them wherever they end up inside a text it receives.
inline constexpr const char* kBeginPsqlMarker = "/*BEGIN PSQL*/";
inline constexpr const char* kEndPsqlMarker = "/*END PSQL*/";
