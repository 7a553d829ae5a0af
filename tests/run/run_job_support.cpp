/*
 * Runs whole construction jobs for tests, prepares a job up to the point of building, makes small
 * sets of cases and reads figures back out of a report. RunJobOn returns the report's body, which
 * ReadEvaluationRows and ReadConfusionMatrix then search from a position the caller gives.
 * PrepareJob instead hands over the job state itself, for tests that call the building steps on
 * their own.
 */
#include "run/run_job_support.h"

#include <regex>
#include <sstream>

#include "run/job.h"
#include "support/input_support.h"
#include "support/test_support.h"
#include "tree/grow.h"

namespace trevik::testing {

JobRun RunJobOn(const DataSetFiles& files, const ConstructionOptions& options,
                std::function<void(JobState&, int)> on_stage) {
  JobRun run;
  run.folder = MakeTempFolder("run-job");
  const std::pair<const std::string*, const char*> written[] = {
      {&files.names, "t.names"}, {&files.data, "t.data"}, {&files.test, "t.test"}, {&files.costs, "t.costs"}};
  for (const auto& [text, name] : written) {
    if (!text->empty()) WriteFile(run.folder, name, *text);
  }
  JobState job;
  ProbeProgress progress(job, std::move(on_stage));
  run.outcome = RunConstructionJob(job, progress, options, run.folder, "t");
  // Copied out while the job still exists; the job may have changed the options it was given.
  run.options = job.options;
  const std::string report = ReadFile(run.folder + "/t.out");
  const std::string rule = std::string(21, '-') + "\n";
  const size_t end_of_header = report.find(rule);
  run.body = end_of_header == std::string::npos ? report : report.substr(end_of_header + rule.size());
  return run;
}

std::unique_ptr<JobState> PrepareJob(const std::string& names, const std::string& data,
                                     const ConstructionOptions& options, const std::string& folder) {
  std::unique_ptr<JobState> job = NewState<JobState>(true);
  job->options = options;
  // Trials must be settled before the tables and the rule set slots below are sized. Names come
  // before cases, as the cases are read against the declared attributes.
  if (!job->options.Boost) job->options.Trials = 1;
  job->folder = folder;
  job->file_stem = "t";
  ReadNamesText(*job, names);
  ReadCasesText(*job, data);
  AllocateTreeTables(job->problem, job->tables, job->options);
  if (job->options.RuleSets) job->classifiers.rulesets.resize(job->options.Trials + 1);
  return job;
}

const char* const DiagonalNames = "a, b.\nx: continuous.\ny: continuous.\n";

// With noise 10, case 1 is x = 37, y = 61, sum 98, class a. Case 3 is 11, 82, sum 93, but 3 * 7919
// + 3 = 23760 divides by 10, so it becomes b. A sum of exactly 100 counts as b. `noise` must not
// be 0, and n must stay below about 271,000 for the product to fit an int.
std::string DiagonalCases(int n, int noise) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    const int x = i * 37 % 100, y = i * 61 % 101;
    const bool a = (x + y < 100) != ((i * 7919 + 3) % noise == 0);
    text += std::to_string(x) + "," + std::to_string(y) + (a ? ",a\n" : ",b\n");
  }
  return text;
}

std::string OneAttributeCases(const std::string& words) {
  std::istringstream in(words);
  std::string word, text;
  while (in >> word) {
    text.append(word, 0, word.size() - 1);
    text += ',';
    text += word.back();
    text += '\n';
  }
  return text;
}

// Counts matches that don't overlap: "aa" occurs twice in "aaaa". `what` must not be empty, as the
// search moves on by its length.
int CountOf(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}

EvaluationRows ReadEvaluationRows(const std::string& body, size_t heading) {
  static const std::regex trial_row(
      R"(^(?:\s*\d+)?\t  \s*(\d+)\s+(\d+)\(\s*[0-9.]+%\)( *[0-9.]+)?(   <<)?$)");
  static const std::regex boost_row(R"(^boost\t\s+(\d+)\(\s*[0-9.]+%\)( *[0-9.]+)?   <<$)");
  EvaluationRows rows;
  // substr throws on npos, so a heading that was not found gives empty rows and -1 for both error
  // counts.
  if (heading == std::string::npos) return rows;
  std::istringstream in(body.substr(heading));
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_match(line, m, trial_row)) {
      rows.sizes.push_back(std::stoi(m[1]));
      rows.errors.push_back(std::stoi(m[2]));
      if (m[3].matched) rows.costs.push_back(std::stod(m[3]));
      if (m[4].matched) {
        rows.marked_errors = rows.errors.back();
        // The marked row closes the block; reading on would mix in rows of a later evaluation.
        break;
      }
    } else if (std::regex_match(line, m, boost_row)) {
      rows.boost_errors = rows.marked_errors = std::stoi(m[1]);
      if (m[2].matched) rows.costs.push_back(std::stod(m[2]));
      break;
    }
  }
  return rows;
}

std::vector<std::vector<int>> ReadConfusionMatrix(const std::string& body, size_t from, int classes) {
  const size_t header = body.find("    <-classified as\n", from);
  if (header == std::string::npos) return {};
  const size_t line_start = body.rfind('\t', header) + 1;
  // The column width is taken from the header: 10 characters between the tab and the arrow for 2
  // classes make it 5, so class 2 starts at position 6 of a row, after the tab.
  const int width = static_cast<int>(header - line_start) / classes;
  std::vector<std::vector<int>> matrix(classes + 1, std::vector<int>(classes + 1, 0));
  std::istringstream in(body.substr(header));
  std::string line;
  std::getline(in, line);  // the rest of the header
  std::getline(in, line);  // the dashes
  for (int real = 1; real <= classes && std::getline(in, line); ++real) {
    for (int predicted = 1; predicted <= classes; ++predicted) {
      const std::string cell = line.substr(1 + (predicted - 1) * width, width);
      // A blank cell stands for no cases and keeps its 0; stoi would throw on it.
      if (cell.find_first_not_of(' ') != std::string::npos) matrix[real][predicted] = std::stoi(cell);
    }
  }
  return matrix;
}

}  // namespace trevik::testing
