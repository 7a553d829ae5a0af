#include "support/test_support.h"

#include <gtest/gtest.h>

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

bool CopyDataSetFiles(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  for (const char* extension : {".names", ".data", ".test"}) {
    const std::string source = from + extension;
    std::error_code error;
    if (!fs::exists(source, error)) {
      if (std::string(extension) == ".test") continue;
      return false;
    }
    const std::string target = to + extension;
    // The originals may be read-only; the copies must not be.
    if (!fs::copy_file(source, target, fs::copy_options::overwrite_existing, error)) return false;
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, error);
    if (error) return false;
  }
  return true;
}

std::string CopyDataSet(const std::string& name) {
  const std::string folder = MakeTempFolder("data-" + name);
  EXPECT_TRUE(CopyDataSetFiles(DatasetFolder(name) + "/" + name, folder + "/" + name))
      << "cannot copy the data set " << name << " from " << DatasetFolder(name);
  return folder;
}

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
