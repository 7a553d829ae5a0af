// Pieces of JSON and CSV text for the command-line tool's machine-readable
// output: strings escaped, numbers in their shortest exact form.
#pragma once

#include <string>
#include <string_view>

namespace trevik {

// Appends `text` as a JSON string. Bytes that are not UTF-8 are taken as
// Latin-1 characters, so the result is valid JSON whatever the data holds.
void AppendJsonString(std::string& out, std::string_view text);
// The shortest text that reads back as the same number; null when it is
// not finite (JSON has no infinities).
void AppendJsonNumber(std::string& out, double value);
void AppendJsonNumber(std::string& out, float value);
void AppendJsonNumber(std::string& out, int value);
// Appends `text` as one CSV field: as it is when it holds no comma, quote,
// carriage return or newline, else in quotes with each quote doubled.
void AppendCsvField(std::string& out, std::string_view text);

}  // namespace trevik
