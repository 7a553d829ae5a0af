// Fields of the lines classify prints for scripts: numbers in their
// shortest exact form, and CSV fields quoted when they must be.
#pragma once

#include <string>
#include <string_view>

namespace trevik {

// The shortest text that reads back as the same float; null when it is not
// finite (JSON has no infinities).
void AppendShortestNumber(std::string& out, float value);
// Appends `text` as one CSV field: as it is when it holds no comma, quote,
// carriage return or newline, else in quotes with each quote doubled.
void AppendCsvField(std::string& out, std::string_view text);

}  // namespace trevik
