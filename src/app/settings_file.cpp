#include "app/settings_file.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "app/write_all.h"
#include "model/value_text.h"
#include "platform/files.h"

namespace trevik {
namespace {

// A settings file is one short line; more than this is not read.
constexpr size_t MaxSettingsBytes = 1 << 20;

// The text of the settings file; false when there is none or it cannot be
// read, `failure` then giving the cause unless the file is simply missing.
bool ReadFileText(const std::string& path, std::string& text, std::string& failure) {
  bool missing = false;
  std::FILE* file = OpenInputFile(path, missing, failure);
  if (file == nullptr) {
    if (missing) failure.clear();
    return false;
  }
  char buffer[4096];
  size_t n;
  while (text.size() < MaxSettingsBytes && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, n);
  }
  const bool read = std::ferror(file) == 0;
  if (!read) failure = SystemErrorText(errno);
  std::fclose(file);
  return read;
}

// The dialog only produces these; anything else in the file is replaced.
void SanitiseSettings(ConstructionOptions& options) {
  if (!(options.SampleFraction >= 0 && options.SampleFraction < 1)) options.SampleFraction = 0;
  if (options.SampleSeed < 0 || options.SampleSeed > 1000000) {
    options.SampleSeed = static_cast<int>(std::time(nullptr) & 0xFFF);
  }
  const ConstructionOptions defaults;
  // The dialog's ranges: 0 .. 100 % and 1 .. 1000000 cases (NaN fails both).
  if (!(options.PruneCF >= 0 && options.PruneCF <= 1)) options.PruneCF = defaults.PruneCF;
  if (!(options.MinCases >= 1 && options.MinCases <= 1000000)) options.MinCases = defaults.MinCases;
  // Counts the dialog never stores would size tables by the billion.
  if (options.Trials < 1 || options.Trials > 1000) options.Trials = options.Boost ? 10 : 1;
  if (options.Folds < 1 || options.Folds > 1000) options.Folds = 10;
  if (options.UtilityBands < 0 || options.UtilityBands > 10000) options.UtilityBands = 0;
}

}  // namespace

std::string SettingsLine(const ConstructionOptions& o) {
  char line[512];
  std::snprintf(line, sizeof line, "%d %d %d %d %d %g %g %d %g %d %d %d %d %d %d\n", o.RuleSets, o.Boost,
                o.Trials, o.Subsets, o.FuzzyThresholds, o.PruneCF, o.MinCases, o.CrossValidate,
                o.SampleFraction, o.SampleSeed, o.LockSample, o.IgnoreCosts, o.Folds, o.UtilityBands,
                o.Winnow);
  return line;
}

bool ParseSettings(const std::string& text, ConstructionOptions& options) {
  // Fields 1 .. 12 as "%d %d %d %d %d %f %f %d %f %d %d %d", all or nothing.
  int ints[9];
  float reals[3];
  int* next_int = ints;
  float* next_real = reals;
  size_t pos = 0;
  for (char kind : std::string_view("dddddffdfddd")) {
    bool ok = kind == 'f' ? ScanReal(text, pos, *next_real++) : ScanInt(text, pos, *next_int++);
    if (!ok) return false;
  }
  ConstructionOptions o = options;
  o.RuleSets = ints[0] != 0;
  o.Boost = ints[1] != 0;
  o.Trials = ints[2];
  o.Subsets = ints[3] != 0;
  o.FuzzyThresholds = ints[4] != 0;
  o.PruneCF = reals[0];
  o.MinCases = reals[1];
  o.CrossValidate = ints[5] != 0;
  o.SampleFraction = reals[2];
  o.SampleSeed = ints[6];
  o.LockSample = ints[7] != 0;
  o.IgnoreCosts = ints[8] != 0;
  // Fields 13 .. 15 came later: each is read on its own, so older files of
  // twelve fields stay readable.
  int value = 0;
  o.Folds = ScanInt(text, pos, value) ? value : 10;
  o.UtilityBands = ScanInt(text, pos, value) ? value : 0;
  o.Winnow = ScanInt(text, pos, value) ? value != 0 : false;
  SanitiseSettings(o);
  options = o;
  return true;
}

bool ReadSettings(const std::string& path, ConstructionOptions& options, std::string* failure) {
  std::string text, cause;
  if (failure != nullptr) failure->clear();
  if (path.empty()) return false;
  if (!ReadFileText(path, text, cause)) {
    if (failure != nullptr) *failure = cause;
    return false;
  }
  return ParseSettings(text, options);
}

bool WriteSettings(const std::string& path, const ConstructionOptions& options) {
  if (path.empty()) return false;
  std::string temp_path;
  int fd = CreateTemporaryBeside(path, temp_path);
  if (fd < 0) return false;
  bool written = WriteAll(fd, SettingsLine(options)) && ::fsync(fd) == 0;
  written = ::close(fd) == 0 && written;
  if (!written || std::rename(temp_path.c_str(), path.c_str()) != 0) {
    ::unlink(temp_path.c_str());
    return false;
  }
  return true;
}

}  // namespace trevik
