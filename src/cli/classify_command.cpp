#include "cli/classify_command.h"

#include <cstdio>
#include <string>

#include "classifier_file/load_classifier.h"
#include "input/case_reader.h"
#include "run/job_state.h"
#include "run/large_stack.h"
#include "tree/classify.h"

namespace trevik {
namespace {

int ClassifyCases(JobState& job, const std::string& case_path) {
  LoadResult loaded = LoadClassifier(job);
  if (!loaded.loaded) {
    std::fprintf(stderr, "trevik-cli: %s%s", loaded.message.c_str(),
                 (!loaded.message.empty() && loaded.message.back() == '\n') ? "" : "\n");
    return 1;
  }
  TextSource file;
  if (!file.OpenFile(case_path)) {
    std::fprintf(stderr, "trevik-cli: cannot open file %s\n", case_path.c_str());
    return 1;
  }
  // The whole file is classified: no hold-out selection, unknown classes kept.
  job.options.SampleFraction = 0;
  ReadCases(job, file, false, true);
  AllocateClassifyTables(job);

  const Problem& problem = job.problem;
  std::string out = "case\tgiven\tpredicted\tconfidence\n";
  char confidence[32];
  for (int i = 0; i < problem.CaseCount; ++i) {
    Case c = problem.cases[i];
    int predicted = ClassifyCase(job, c);
    std::snprintf(confidence, sizeof confidence, "%.3f", static_cast<double>(job.classify.class_confidence));
    out += problem.CaseLabel(i);
    out += '\t';
    out += problem.ClassName(CaseClass(c));
    out += '\t';
    out += problem.ClassName(predicted);
    out += '\t';
    out += confidence;
    out += '\n';
    if (out.size() > (1u << 20)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int RunClassify(const CommandLine& line) {
  JobState job;
  std::string folder, stem;
  SplitStemPath(line.stem_path, folder, stem);
  job.folder = folder;
  job.file_stem = stem;
  std::string case_path = line.case_file.empty() ? job.StemPath(".cases") : line.case_file;
  int status = 1;
  try {
    RunWithLargeStack([&] {
      try {
        status = ClassifyCases(job, case_path);
      } catch (const JobEnded&) {
        std::fprintf(stderr, "trevik-cli: cannot load the classifier for %s\n", stem.c_str());
        status = 1;
      } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "trevik-cli: Cannot allocate sufficient memory\n");
        status = 1;
      }
    });
  } catch (...) {
    status = 1;
  }
  return status;
}

}  // namespace trevik
