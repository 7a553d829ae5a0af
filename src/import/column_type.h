// The types an imported column can take, by their names-file keywords.
#pragma once

#include <optional>
#include <string_view>

namespace trevik {

enum class ColumnType { Continuous, Discrete, Label, Ignore, Date, Time, Timestamp };

// "continuous", "discrete", "label", "ignore", "date", "time", "timestamp".
const char* ColumnTypeName(ColumnType type);
std::optional<ColumnType> ParseColumnType(std::string_view text);

}  // namespace trevik
