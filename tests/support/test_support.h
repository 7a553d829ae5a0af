// Helpers shared by the tests: temporary data-set folders and small fixtures.
#pragma once

#include <string>

namespace trevik::testing {

// A fresh empty folder under the system's temporary folder.
std::string MakeTempFolder(const std::string& tag);
// Writes `text` to folder/name.
void WriteFile(const std::string& folder, const std::string& name, const std::string& text);
std::string ReadFile(const std::string& path);
// Folder of a shared data set, e.g. DatasetFolder("iris").
std::string DatasetFolder(const std::string& name);
// A report or classifier file without the lines that hold the date and time
// of its run: the report's title line and its "Time:" line, and the
// classifier file's id line.
std::string WithoutDates(const std::string& text);

}  // namespace trevik::testing
