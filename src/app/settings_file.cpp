#include "app/settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <string_view>

#include "app/write_all.h"
#include "model/value_text.h"

namespace trevik {
namespace {

// A settings file is one short line; more than this is not read.
constexpr size_t MaxSettingsBytes = 1 << 20;

bool ReadFileText(const std::string& path, std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[4096];
  size_t n;
  while (text.size() < MaxSettingsBytes && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, n);
  }
  std::fclose(file);
  return true;
}

// The dialog only produces these; anything else in the file is replaced.
void SanitiseSettings(ConstructionOptions& options) {
  if (!(options.SampleFraction >= 0 && options.SampleFraction < 1)) options.SampleFraction = 0;
  if (options.SampleSeed < 0 || options.SampleSeed > 1000000) {
    options.SampleSeed = static_cast<int>(std::time(nullptr) & 0xFFF);
  }
  const ConstructionOptions defaults;
  if (!std::isfinite(options.PruneCF)) options.PruneCF = defaults.PruneCF;
  if (!std::isfinite(options.MinCases)) options.MinCases = defaults.MinCases;
  // Counts the dialog never stores would size tables by the billion.
  if (options.Trials < 1 || options.Trials > 1000) options.Trials = options.Boost ? 10 : 1;
  if (options.Folds < 1 || options.Folds > 1000) options.Folds = 10;
  if (options.UtilityBands < 0 || options.UtilityBands > 10000) options.UtilityBands = 0;
}

// Creates a new file beside `path` (O_EXCL, so never someone else's file or
// link); -1 when none can be made.
int CreateTempFile(const std::string& path, std::string& temp_path) {
  std::random_device device;
  static const char Base36Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint32_t bits = device();
    temp_path = path + ".tmp-";
    for (int i = 0; i < 6; ++i, bits /= 36) temp_path += Base36Digits[bits % 36];
    int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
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

bool ReadSettings(const std::string& path, ConstructionOptions& options) {
  std::string text;
  if (path.empty() || !ReadFileText(path, text)) return false;
  return ParseSettings(text, options);
}

bool WriteSettings(const std::string& path, const ConstructionOptions& options) {
  if (path.empty()) return false;
  std::string temp_path;
  int fd = CreateTempFile(path, temp_path);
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
