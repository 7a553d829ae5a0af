// How each imported column is written: its name in the names file, its
// type (inferred, declared by an ARFF header, or chosen by the user), its
// value list, and which column gives the classes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "import/column_type.h"
#include "import/scan.h"

namespace trevik {

// A text column is discrete while it has at most this many distinct values,
// or more but no more than half as many as it has values; past that it is
// an identifier (a label, or ignored).
inline constexpr size_t FewValues = 20;

struct ImportChoices {
  std::optional<size_t> target;                  // the class column; none: the last
  std::vector<std::optional<ColumnType>> types;  // per column (may be shorter): the type chosen
};

struct PlannedColumn {
  std::string name;  // as the names file gives it back
  ColumnType type = ColumnType::Ignore;
  bool target = false;
  // A discrete column's values, or the target's classes, in list order, as
  // the data file writes them.
  std::vector<std::string> values;
  std::string why;       // how the type came about, for the summary and the names file
  bool numbers = false;  // every present value is a number
};

struct ImportPlan {
  std::vector<PlannedColumn> columns;  // in the order of the file
  size_t target = 0;
  std::vector<std::string> warnings;
};

// Whether a column's values look like identifiers rather than categories.
bool HasManyValues(const ColumnStats& stats);

// Decides every column from the scan and the user's choices. Throws
// ImportError when no data set can be made: fewer than two columns, or a
// target that cannot give classes.
ImportPlan PlanImport(const ScanResult& scan, const ImportChoices& choices);

}  // namespace trevik
