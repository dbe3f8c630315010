// The record file's bytes: five CR LF lines (name, hi-score, spare, hits,
// misses). Parsing follows the run time's text-file reading rules, so files
// written by hand load as the game has always loaded them.
#pragma once

#include <string>
#include <string_view>

#include "shell/Unit1.h"

// Fills rec from the file's bytes. A number that is not an integer throws
// EInOutError 106; the fields before it are set, that field is 0 and the
// later ones are untouched.
void ParseRecord(std::string_view bytes, tmy& rec);

// The bytes SaveScoreFile writes.
std::string FormatRecord(const tmy& rec);
