#include "cli/classify_command.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/class_probabilities.h"
#include "classifier_file/load_classifier.h"
#include "cli/data_set_paths.h"
#include "cli/field_text.h"
#include "cli/standard_output.h"
#include "export/json_writer.h"
#include "input/case_reader.h"
#include "platform/large_stack.h"
#include "rules/rule_classify.h"
#include "run/job_state.h"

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

// What a line of output is made of, in the format asked for.
class CaseLines {
 public:
  CaseLines(const CommandLine& line, const Problem& problem) : format_(line.format), probs_(line.probs) {
    for (int c = 1; c <= problem.ClassCount; ++c) {
      class_names_.push_back(problem.ClassName(c));
      // Written on every JSON line: escaped once.
      json_names_.push_back(JsonString(problem.ClassName(c)));
    }
    unknown_class_ = problem.ClassName(0);
  }

  void Header(std::string& out) const {
    if (format_ == OutputFormat::Json) return;  // every line names its fields
    const char separator = format_ == OutputFormat::Csv ? ',' : '\t';
    out += "case";
    for (const char* field : {"given", "predicted", "confidence"}) {
      out += separator;
      out += field;
    }
    if (!probs_) {
      out += '\n';
      return;
    }
    for (const std::string& name : class_names_) {
      out += separator;
      Field(out, name);
    }
    out += '\n';
  }

  // One case: its label, its class (0 unknown), the class predicted, the
  // confidence and the weights the classification left.
  void Case(std::string& out, const std::string& label, int given, int predicted, float confidence,
            const std::vector<float>& class_prob) {
    if (format_ == OutputFormat::Json) {
      out += "{\"case\":";
      out += JsonString(label);
      out += ",\"given\":";
      out += given == 0 ? "null" : json_names_[given - 1];
      out += ",\"predicted\":";
      out += json_names_[predicted - 1];
      out += ",\"confidence\":";
      AppendConfidence(out, confidence);
      if (probs_) {
        out += ",\"probs\":{";
        ClassProbabilities(class_prob, predicted, probs_buffer_);
        for (size_t c = 0; c < probs_buffer_.size(); ++c) {
          if (c > 0) out += ',';
          out += json_names_[c];
          out += ':';
          AppendShortestNumber(out, probs_buffer_[c]);
        }
        out += '}';
      }
      out += "}\n";
      return;
    }
    const char separator = format_ == OutputFormat::Csv ? ',' : '\t';
    Field(out, label);
    out += separator;
    Field(out, given == 0 ? unknown_class_ : class_names_[given - 1]);
    out += separator;
    Field(out, class_names_[predicted - 1]);
    out += separator;
    AppendConfidence(out, confidence);
    if (probs_) {
      ClassProbabilities(class_prob, predicted, probs_buffer_);
      for (float p : probs_buffer_) {
        out += separator;
        AppendShortestNumber(out, p);
      }
    }
    out += '\n';
  }

 private:
  void Field(std::string& out, std::string_view text) const {
    if (format_ == OutputFormat::Csv) {
      AppendCsvField(out, text);
    } else {
      out.append(text);
    }
  }

  OutputFormat format_;
  bool probs_;
  std::vector<std::string> class_names_;  // [0 .. ClassCount - 1]
  std::vector<std::string> json_names_;   // the same as JSON strings
  std::string unknown_class_;
  std::vector<float> probs_buffer_;  // one case's probabilities, kept for the next
};

int ClassifyCases(JobState& job, const CommandLine& line, const std::string& case_path) {
  LoadResult loaded = LoadClassifier(job.ClassifierFile(), job.classifiers);
  if (!loaded.loaded) {
    PrintMessage(loaded.message);
    return 1;
  }
  if (loaded.names_newer) PrintMessage("warning: " + NamesNewerText(job.file_stem, loaded.classifier_file));
  TextSource file;
  // Standard input by its own open, as its name: a pipe is no file that
  // could be opened again.
  const bool from_stdin = case_path == "-";
  job.errors.CurrentFileName = from_stdin ? "standard input" : case_path;  // messages name the file as given
  if (!(from_stdin ? file.OpenStandardInput(&job.errors) : file.OpenFile(case_path, &job.errors))) {
    PrintMessage("cannot open file " + job.errors.CurrentFileName +
                 (file.missing() ? "" : ": " + file.failure()));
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
  CaseBlocks blocks(job.Reading(), file, true);
  AllocateClassifyTables(job.classify, job.problem.ClassCount, job.options.Boost);
  const VoteContext vote = job.Vote();

  const Problem& problem = job.problem;
  // A shard of a larger case file: its cases are numbered from the first
  // case's number, and a vote draws as if the records before had been
  // classified here, one draw each. Only the first shard has the header.
  const int skipped = line.first_case - 1;
  const bool votes = job.options.Trials > 1;
  if (votes) {
    for (int k = 0; k < skipped; ++k) job.random.RandomFraction();
  }
  CaseLines lines(line, problem);
  std::string out;
  if (skipped == 0) lines.Header(out);
  std::string label;
  char number[16];
  int records = 0;
  while (blocks.Next(CasesPerBlock)) {
    const int before = blocks.CasesBefore();
    records = before + problem.CaseCount;
    for (int k = 0; k < problem.CaseCount; ++k) {
      if (blocks.Malformed(k)) {
        // Not a case: no prediction. Its draw is taken all the same, so
        // that the cases after it draw what they draw in any shard.
        if (votes) job.random.RandomFraction();
        continue;
      }
      Case c = problem.cases[k];
      const int predicted = ClassifyCase(vote, c);
      if (problem.LabelAttribute == 0) {
        // CaseLabel's "#%d" without building a string each time.
        label.assign(1, '#');
        label.append(number, std::to_chars(number, number + sizeof number,
                                           static_cast<long long>(before) + k + 1 + skipped)
                                 .ptr);
      } else {
        label = problem.CaseLabel(k, before + skipped);
      }
      lines.Case(out, label, CaseClass(c), predicted, job.classify.class_confidence, job.classify.class_prob);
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
  const DataSetPaths paths = LocateDataSet(line.stem_path, line.output);
  PlaceJob(job, paths);
  std::string case_path = line.case_file.empty() ? job.StemPath(".cases") : line.case_file;
  int status = 1;
  try {
    RunWithLargeStack([&] {
      try {
        status = ClassifyCases(job, line, case_path);
      } catch (const JobEnded&) {
        // A read error names its file; anything else ended the load.
        PrintMessage(!job.errors.last_message.empty() ? job.errors.last_message
                                                      : "cannot load the classifier for " + job.OutputStem());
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
