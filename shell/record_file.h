// The record file's bytes: five CR LF lines (name, hi-score, spare, hits,
// misses). Parsing follows the run time's text-file reading rules, so files
// written by hand load as the game has always loaded them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "shell/Unit1.h"

// Fills rec from the file's bytes. A number that is not an integer throws
// EInOutError 106; the fields before it are set, that field is 0 and the
// later ones are untouched.
void ParseRecord(std::string_view bytes, tmy& rec);

// Fills rec from the file at path, read in pieces. Besides the errors of
// ParseRecord: a file that cannot be opened, or is not a regular file
// (I/O error 5), throws EInOutError before anything is read.
void LoadRecordFile(const std::string& path, tmy& rec);

// The name line is read to its end, but a name longer than this keeps only
// its first bytes (whole characters): a label could never show the rest, and
// a file of gigabytes must not cost as much memory.
inline constexpr size_t kMaxKeptName = 1024;

// The bytes SaveScoreFile writes.
std::string FormatRecord(const tmy& rec);
