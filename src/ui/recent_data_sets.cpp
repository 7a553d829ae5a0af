/*
 * Keeps the list of recent data sets in order and builds its menu texts. The functions work on
 * plain strings and never touch the disk; RecentMenuText relies on DataSetStemOf to shorten the
 * file name.
 */
#include "ui/recent_data_sets.h"

#include <algorithm>

namespace trevik {
namespace {

// The text must be longer than the ending, so a file named just ".data" has no stem.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Mnemonic(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

}  // namespace

std::vector<std::string> WithRecentDataSet(std::vector<std::string> list, const std::string& data_path) {
  list.erase(std::remove(list.begin(), list.end(), data_path), list.end());
  list.insert(list.begin(), data_path);
  if (list.size() > static_cast<std::size_t>(RecentDataSetLimit)) list.resize(RecentDataSetLimit);
  return list;
}

std::string RecentMenuText(int index, const std::string& data_path) {
  const std::size_t slash = data_path.rfind('/');
  std::string folder = slash == std::string::npos ? "" : data_path.substr(0, slash);
  // A file directly under the root, such as "/a.data", shows "/"; a path without any slash keeps
  // an empty folder.
  if (folder.empty() && slash != std::string::npos) folder = "/";
  std::string name = slash == std::string::npos ? data_path : data_path.substr(slash + 1);
  std::string stem = DataSetStemOf(name).value_or(name);
  // Index 0 with "/x/R&D.names" gives "&1  R&&D   (/x)".
  return "&" + std::to_string(index + 1) + "  " + Mnemonic(stem) + "   (" + Mnemonic(folder) + ")";
}

std::optional<std::string> DataSetStemOf(const std::string& file_name) {
  for (const std::string extension : {".data", ".names"}) {
    if (EndsWith(file_name, extension)) return file_name.substr(0, file_name.size() - extension.size());
  }
  return std::nullopt;
}

}  // namespace trevik
