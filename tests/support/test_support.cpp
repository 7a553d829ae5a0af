/*
 * Creates temporary folders and writes and reads whole files in binary mode, so line ends reach
 * the disk and come back unchanged.
 */
#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace trevik::testing {

std::string MakeTempFolder(const std::string& tag) {
  std::string pattern = (std::filesystem::temp_directory_path() / ("trevik-" + tag + "-XXXXXX")).string();
  // mkdtemp replaces the six X characters in place, so afterwards the pattern holds the name of
  // the folder it created.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void WriteFile(const std::string& folder, const std::string& name, const std::string& text) {
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out << text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string DatasetFolder(const std::string& name) { return std::string(TREVIK_DATASETS_DIR) + "/" + name; }

}  // namespace trevik::testing
