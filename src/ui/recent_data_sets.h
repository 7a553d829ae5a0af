// The data sets the desktop program remembers (newest first) and the data
// set a file given to the program names: its file's name with ".data" or
// ".names" taken off.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace trevik {

inline constexpr int RecentDataSetLimit = 8;

// `list` with `data_path` moved or added to the front, at most
// RecentDataSetLimit entries.
std::vector<std::string> WithRecentDataSet(std::vector<std::string> list, const std::string& data_path);

// The menu text of entry `index` (from 0): a digit to type, the stem and
// the folder, with '&' doubled so that it shows as itself.
std::string RecentMenuText(int index, const std::string& data_path);

// The stem of the data set that a file named `file_name` (without folder)
// belongs to: the name without a final ".data" or ".names" (exact case).
// Nothing for other names.
std::optional<std::string> DataSetStemOf(const std::string& file_name);

}  // namespace trevik
