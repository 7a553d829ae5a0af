/*
 * Builds job states for the fuzz targets, feeds them text through the real input readers and
 * checks what was stored. The Read functions turn a JobEnded exception into false, so input the
 * readers reject ends a run quietly, while a broken check or a failed scratch file operation
 * aborts and is seen as a finding. Names have to be read before data or costs, since those readers
 * work on the same job.problem.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "input/case_reader.h"
#include "input/costs.h"
#include "input/names_reader.h"

namespace trevik::fuzz {
namespace {

// Catches JobEnded alone; any other exception passes through to the fuzzer. Nothing is rolled back
// on false.
template <typename Read>
bool ReadEndingJob(Read read) {
  try {
    read();
  } catch (const JobEnded&) {
    return false;
  }
  return true;
}

void Fail(const char* what, long a, long b) {
  std::fprintf(stderr, "fuzz check failed: %s (%ld, %ld)\n", what, a, b);
  std::abort();
}

}  // namespace

std::unique_ptr<JobState> NewJob(bool in_job) {
  auto job = std::make_unique<JobState>();
  // A fixed date keeps runs repeatable: the names reader is given job_year.
  job->job_year = 2002;
  job->job_month = 4;
  job->job_day = 3;
  job->file_stem = "t";
  if (in_job) {
    job->report.OpenInMemory();
    job->errors.output = &job->report;
  }
  return job;
}

bool ReadNames(JobState& job, const std::string& text) {
  TextSource file;
  file.OpenText(text);
  job.errors.CurrentFileName = "t.names";
  return ReadEndingJob([&] { ReadNamesFile(job.problem, job.errors, file, job.job_year); });
}

bool ReadData(JobState& job, const std::string& text, bool training, bool keep_unknown_class) {
  TextSource file;
  file.OpenText(text);
  job.errors.CurrentFileName = "t.data";
  return ReadEndingJob([&] { ReadCases(job.Reading(), file, training, keep_unknown_class); });
}

bool ReadCosts(JobState& job, const std::string& text) {
  TextSource file;
  file.OpenText(text);
  job.errors.CurrentFileName = "t.costs";
  return ReadEndingJob(
      [&] { ReadCostsFile(job.problem, job.errors, file, job.costs, job.options.MinCases); });
}

const std::string& ScratchFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "trevik-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  // Registered after the folder string is built, so at exit the handler runs before that string is
  // destroyed and can still call ScratchFolder.
  static const bool removed_at_exit = [] {
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchFolder(), ignored);
    });
    return true;
  }();
  (void)removed_at_exit;
  return folder;
}

void WriteScratchFile(const std::string& name, const std::string& bytes) {
  std::FILE* file = std::fopen((ScratchFolder() + "/" + name).c_str(), "wb");
  if (file == nullptr) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
  std::fclose(file);
}

void RemoveScratchFile(const std::string& name) { std::remove((ScratchFolder() + "/" + name).c_str()); }

// With parts 2, "A\n@@@\nB" gives "A\n" and "B". Markers beyond the last allowed piece stay in its
// text, and missing pieces come back empty, so callers may index all of them.
std::vector<std::string> SplitInput(const uint8_t* data, size_t size, size_t parts) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> pieces;
  const std::string marker = FileMarker;
  size_t start = 0;
  while (pieces.size() + 1 < parts) {
    size_t at = text.find(marker, start);
    if (at == std::string::npos) break;
    pieces.push_back(text.substr(start, at + 1 - start));  // the piece keeps its last newline
    // The marker's closing newline is consumed here, so a second marker line directly after it is
    // not recognised.
    start = at + marker.size();
  }
  pieces.push_back(text.substr(start));
  pieces.resize(parts);
  return pieces;
}

void CheckCases(const JobState& job) {
  const Problem& problem = job.problem;
  // Slot 0 is extra, as attributes count from 1; checked first because the loop below indexes by
  // attribute number.
  if (static_cast<int>(problem.attributes.size()) != problem.AttributeCount + 1) {
    Fail("attribute table size", static_cast<long>(problem.attributes.size()), problem.AttributeCount);
  }
  for (int i = 0; i < problem.CaseCount; ++i) {
    Case c = problem.cases[i];
    const int cls = CaseClass(c);
    if (cls < 0 || cls > problem.ClassCount) Fail("case class", i, cls);
    for (int a = 1; a <= problem.AttributeCount; ++a) {
      const Attribute& att = problem.attributes[a];
      if (!att.IsDiscrete() || (att.status & StatusIgnore) != 0) continue;
      AttValue v = c[a];
      if (IsUnknown(v)) continue;
      // StatusCollect allows one code past the listed values: with value_count 3, codes 1 to 4
      // pass.
      const int limit = att.value_count + ((att.status & StatusCollect) ? 1 : 0);
      if (v.discrete < 1 || v.discrete > limit) Fail("discrete value", a, v.discrete);
    }
  }
}

}  // namespace trevik::fuzz
