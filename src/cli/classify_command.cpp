#include "cli/classify_command.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "classifier_file/load_classifier.h"
#include "input/case_reader.h"
#include "platform/large_stack.h"
#include "rules/rule_classify.h"
#include "run/job_state.h"

namespace trevik {
namespace {

// Cases read and classified at a time: their records (a hundred bytes or so
// each for most data sets) stay in the processor's cache in between.
constexpr int CasesPerBlock = 4096;

int ClassifyCases(JobState& job, const std::string& case_path) {
  LoadResult loaded = LoadClassifier(job.ClassifierFile(), job.classifiers);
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
  // The whole file is classified (no hold-out selection, unknown classes
  // kept), a block at a time: memory stays that of one block, and each
  // case is classified while its record is still in the cache.
  job.options.SampleFraction = 0;
  CaseBlocks blocks(job.Reading(), file);
  AllocateClassifyTables(job.classify, job.problem.ClassCount, job.options.Boost);
  const VoteContext vote = job.Vote();

  const Problem& problem = job.problem;
  std::string out = "case\tgiven\tpredicted\tconfidence\n";
  char number[16];
  while (blocks.Next(CasesPerBlock)) {
    const int before = blocks.CasesBefore();
    for (int k = 0; k < problem.CaseCount; ++k) {
      Case c = problem.cases[k];
      int predicted = ClassifyCase(vote, c);
      if (problem.LabelAttribute == 0) {
        // CaseLabel's "#%d" without building a string.
        out += '#';
        out.append(number, std::to_chars(number, number + sizeof number, before + k + 1).ptr);
      } else {
        out += problem.CaseLabel(k, before);
      }
      out += '\t';
      out += problem.ClassName(CaseClass(c));
      out += '\t';
      out += problem.ClassName(predicted);
      out += '\t';
      AppendConfidence(out, job.classify.class_confidence);
      out += '\n';
      if (out.size() > (1u << 20)) {
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
      }
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  return 0;
}

}  // namespace

void AppendConfidence(std::string& out, float confidence) {
  // A float has 24 significant bits, so confidence * 1000 (10 bits more) is
  // exact in double; rounding it to an integer to nearest with ties to even
  // is then what printf's "%.3f" does to the exact value.
  double scaled = static_cast<double>(confidence) * 1000;
  if (std::signbit(scaled) || !(scaled < 1e15)) {  // negatives (also -0), NaN, huge
    char text[64];
    int length = std::snprintf(text, sizeof text, "%.3f", static_cast<double>(confidence));
    out.append(text, static_cast<size_t>(length));
    return;
  }
  auto thousandths = static_cast<unsigned long long>(std::nearbyint(scaled));
  char text[32];
  char* end = std::to_chars(text, text + sizeof text, thousandths / 1000).ptr;
  unsigned fraction = static_cast<unsigned>(thousandths % 1000);
  *end++ = '.';
  *end++ = static_cast<char>('0' + fraction / 100);
  *end++ = static_cast<char>('0' + fraction / 10 % 10);
  *end++ = static_cast<char>('0' + fraction % 10);
  out.append(text, end);
}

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
