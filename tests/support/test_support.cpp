#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace trevik::testing {

std::string MakeTempFolder(const std::string& tag) {
  std::string pattern = (std::filesystem::temp_directory_path() / ("trevik-" + tag + "-XXXXXX")).string();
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

std::string WithoutDates(const std::string& text) {
  std::string kept;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(start, end - start);
    if (line.rfind("Trevik [Release", 0) != 0 && line.rfind("Time:", 0) != 0 && line.rfind("id=", 0) != 0) {
      kept += line;
    }
    start = end;
  }
  return kept;
}

}  // namespace trevik::testing
