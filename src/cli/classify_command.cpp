#include "cli/classify_command.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "classifier_file/load_classifier.h"
#include "cli/standard_output.h"
#include "input/case_reader.h"
#include "run/job_state.h"
#include "run/large_stack.h"
#include "tree/classify.h"

namespace trevik {
namespace {

// Cases read and classified at a time: their records (a hundred bytes or so
// each for most data sets) stay in the processor's cache in between.
constexpr int CasesPerBlock = 4096;

void PrintMessage(const std::string& message) {
  std::fprintf(stderr, "trevik-cli: %s%s", message.c_str(),
               (!message.empty() && message.back() == '\n') ? "" : "\n");
}

// Records of the case file that could not be read as they stand: each of
// their messages is a warning on stderr, and they are counted once each.
struct RecordWarnings {
  int records = 0;
  int last_record = -1;
};

int ClassifyCases(JobState& job, const CommandLine& line, const std::string& case_path) {
  LoadResult loaded = LoadClassifier(job);
  if (!loaded.loaded) {
    PrintMessage(loaded.message);
    return 1;
  }
  if (loaded.names_newer) PrintMessage("warning: " + NamesNewerText(job.file_stem, loaded.classifier_file));
  TextSource file;
  job.errors.CurrentFileName = case_path;  // messages name the file as it was given
  if (!file.OpenFile(case_path, &job.errors)) {
    PrintMessage("cannot open file " + case_path + (file.missing() ? "" : ": " + file.failure()));
    return 1;
  }
  RecordWarnings warnings;
  job.errors.warn = [&job, &warnings](const std::string& text) {
    const int record = job.errors.cases_before + job.errors.reading_case;
    if (record != warnings.last_record) ++warnings.records;
    warnings.last_record = record;
    PrintMessage("warning: " + text);
  };
  // The whole file is classified (no hold-out selection, unknown classes
  // kept), a block at a time: memory stays that of one block, and each
  // case is classified while its record is still in the cache. A record
  // ends with its line, so that one with a wrong number of items leaves the
  // next alone.
  job.options.SampleFraction = 0;
  CaseBlocks blocks(job, file, true);
  AllocateClassifyTables(job);

  const Problem& problem = job.problem;
  std::string out = "case\tgiven\tpredicted\tconfidence\n";
  char number[16];
  int records = 0;
  while (blocks.Next(CasesPerBlock)) {
    const int before = blocks.CasesBefore();
    records = before + problem.CaseCount;
    for (int k = 0; k < problem.CaseCount; ++k) {
      if (blocks.Malformed(k)) continue;  // not a case: no prediction
      Case c = problem.cases[k];
      int predicted = ClassifyCase(job, c);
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
        if (!WriteOutput(out)) return 1;
        out.clear();
      }
    }
  }
  job.errors.warn = nullptr;
  if (!WriteOutput(out)) return 1;
  if (warnings.records > 0) {
    PrintMessage("warning: " + std::to_string(warnings.records) + " of " + std::to_string(records) +
                 " records of " + case_path + " had errors");
  }
  return line.strict && warnings.records > 0 ? 1 : 0;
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
        status = ClassifyCases(job, line, case_path);
      } catch (const JobEnded&) {
        // A read error names its file; anything else ended the load.
        PrintMessage(!job.errors.last_message.empty() ? job.errors.last_message
                                                      : "cannot load the classifier for " + stem);
        status = 1;
      } catch (const std::bad_alloc&) {
        PrintMessage(OutOfMemoryText);
        status = 1;
      }
    });
  } catch (...) {
    status = 1;
  }
  job.errors.warn = nullptr;
  if (!FinishOutput()) status = 1;
  return status;
}

}  // namespace trevik
