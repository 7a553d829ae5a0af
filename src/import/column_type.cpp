/*
 * Converts column types to keywords and back through one table indexed by the enum's value, so its
 * entries must keep the order of ColumnType's enumerators.
 */
#include "import/column_type.h"

#include <array>

namespace trevik {
namespace {

constexpr std::array<const char*, 7> TypeNames = {"continuous", "discrete", "label",    "ignore",
                                                  "date",       "time",     "timestamp"};

}  // namespace

const char* ColumnTypeName(ColumnType type) { return TypeNames[static_cast<size_t>(type)]; }

// Matching is exact, case included; other text gives nullopt.
std::optional<ColumnType> ParseColumnType(std::string_view text) {
  for (size_t i = 0; i < TypeNames.size(); ++i) {
    if (text == TypeNames[i]) return static_cast<ColumnType>(i);
  }
  return std::nullopt;
}

}  // namespace trevik
