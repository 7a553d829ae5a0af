// Helpers shared by the tests: temporary data-set folders and small fixtures.
#pragma once

#include <string>

namespace trevik::testing {

// A fresh empty folder under the system's temporary folder.
std::string MakeTempFolder(const std::string& tag);
// Writes `text` to folder/name.
void WriteFile(const std::string& folder, const std::string& name, const std::string& text);
std::string ReadFile(const std::string& path);
// Folder of one of the repository's data sets, e.g. DatasetFolder("iris").
std::string DatasetFolder(const std::string& name);
// Copies the files of the data set at `from` (folder and file stem, e.g.
// DatasetFolder("iris") + "/iris") that exist, .names, .data and .test, to
// the folder and file stem `to`, writable. False when `from` has no .names
// or no .data file or a copy fails: callers check it (ASSERT_TRUE, QVERIFY),
// so a missing file fails one test instead of ending the test program.
[[nodiscard]] bool CopyDataSetFiles(const std::string& from, const std::string& to);
// A fresh temporary folder holding a copy of the repository's data set
// `name`; returns the folder. A data set that cannot be copied is a test
// failure.
std::string CopyDataSet(const std::string& name);
// A report or classifier file without the lines that hold the date and time
// of its run: the report's title line and its "Time:" line, and the
// classifier file's id line.
std::string WithoutDates(const std::string& text);

}  // namespace trevik::testing
