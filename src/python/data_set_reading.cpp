/*
 * Reads a names file and then a case file into a job, while an in-memory report collects what the
 * readers write. ReportMessages cuts that report into messages, which are returned after a full
 * read or joined into one EngineError when reading stops with JobEnded.
 */
#include "python/data_set_reading.h"

#include <ctime>

#include "input/case_reader.h"
#include "input/names_reader.h"
#include "python/held_classifier.h"

namespace trevik {
namespace {

std::string Joined(const std::vector<std::string>& messages) {
  std::string text;
  for (const std::string& message : messages) text += (text.empty() ? "" : "\n") + message;
  return text;
}

void Open(JobState& job, TextSource& file, const std::string& extension) {
  if (!file.OpenFile(job.StemPath(extension)))
    throw MissingFileError("cannot open file " + job.errors.CurrentFileName);
}

}  // namespace

std::vector<std::string> ReportMessages(const std::string& report) {
  std::vector<std::string> messages;
  size_t start = 0;
  while (start < report.size()) {
    size_t end = report.find('\n', start);
    if (end == std::string::npos) end = report.size();
    const std::string line = report.substr(start, end - start);
    // Lines that neither start a message nor continue one are dropped: "*** a", a tabbed "b" and
    // then "c" give one message, holding the first two.
    if (line.compare(0, 4, "*** ") == 0) {
      messages.push_back(line.substr(4));
    } else if (!messages.empty() && !line.empty() && line[0] == '\t') {
      messages.back() += "\n" + line;  // a definition's message goes on with a tab
    }
    start = end + 1;
  }
  return messages;
}

std::vector<std::string> ReadDataSetCases(JobState& job, const std::string& folder, const std::string& stem,
                                          const std::string& extension) {
  job.folder = folder;
  job.file_stem = stem;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900.
  job.job_year = local.tm_year + 1900;
  job.options = ConstructionOptions{};
  job.report.OpenInMemory();
  job.errors.output = &job.report;
  bool ended = false;
  try {
    TextSource names;
    Open(job, names, ".names");
    ReadNamesFile(job.problem, job.errors, names, job.job_year);
    TextSource cases;
    Open(job, cases, extension);
    ReadCases(job.Reading(), cases, true, true);
  } catch (const JobEnded&) {
    ended = true;
  }
  // Taken before the report is closed and detached from job.errors, which must not keep pointing
  // at a report no longer open.
  std::vector<std::string> messages = ReportMessages(job.report.memory());
  job.errors.output = nullptr;
  job.report.Close();
  // Thrown only here, after the handler, so that the detaching and closing above also happen when
  // reading stopped early.
  if (ended) throw EngineError(Joined(messages));
  return messages;
}

}  // namespace trevik
