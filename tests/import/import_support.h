// Helpers for the import tests: a table written to a file and scanned, and
// a whole import into a fresh folder.
#pragma once

#include <string>

#include "import/import_plan.h"
#include "import/scan.h"
#include "import/write_data_set.h"

namespace trevik::testing {

// Writes `text` to a fresh folder as `file_name` and scans it (the kind from
// the file name, the delimiter found); the folder is in `folder`.
ScanResult ScanText(const std::string& text, const std::string& file_name, std::string& folder,
                    const ValueRules& rules = {}, bool decimal_comma = false);

// Scans, plans and writes `text` as folder/t; returns the folder.
std::string ImportText(const std::string& text, const std::string& file_name = "t.csv",
                       const ImportChoices& choices = {});

}  // namespace trevik::testing
