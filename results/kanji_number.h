// Numbers grouped by the Japanese units 万 (10^4) and 億 (10^8), as the
// status lines and the posting file show them.
#pragma once

#include <cstdint>
#include <string>

// CP932 text of n: "1億2345万6789", "1万0000", "-1万2345". Each group is the
// last four characters of its decimal text, so inner groups keep their
// leading zeros and a long group loses its sign. No state.
std::string FormatKanjiNumber(int32_t n);
// The same text added to the end of `out`, with no temporary (the status
// tick rebuilds its lines into buffers that keep their capacity).
void AppendKanjiNumber(std::string& out, int32_t n);
