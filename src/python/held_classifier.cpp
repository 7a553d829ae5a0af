/*
 * Loads a classifier from the texts of its files, then classifies rows of slots with it or prints
 * it as text, DOT or JSON. ReadClassifierFiles gathers those texts from a folder, and the
 * HeldClassifier constructor parses them into a JobState that lives as long as the object.
 * Classifying and printing share that state, including its report, random generator and work
 * tables, so each such method holds the mutex for its whole run. Failures are reported as
 * EngineError or MissingFileError.
 */
#include "python/held_classifier.h"

#include <cstdio>

#include "app/class_probabilities.h"
#include "classifier_file/load_classifier.h"
#include "export/dot_export.h"
#include "export/exported_classifier.h"
#include "export/json_export.h"
#include "input/definition.h"
#include "rules/rule_classify.h"
#include "rules/ruleset_text.h"
#include "run/tree_text.h"

namespace trevik {

namespace {

// Trailing line breaks are cut because the message becomes an exception's text. Every failure
// other than BadClassifier is reported as a missing file.
[[noreturn]] void ThrowLoadFailure(const LoadResult& loaded) {
  std::string message = loaded.message;
  while (!message.empty() && message.back() == '\n') message.pop_back();
  if (loaded.failure == LoadFailure::BadClassifier) throw EngineError(message);
  throw MissingFileError(message);
}

// Reads in binary mode, so the bytes are kept exactly as stored, line ends included.
std::string WholeFile(const std::string& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw MissingFileError("cannot open file " + path);
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  // The error flag has to be read before fclose, after which the stream may no longer be used.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) throw EngineError("cannot read file " + path);
  return text;
}

}  // namespace

std::map<std::string, std::string> ReadClassifierFiles(const std::string& folder, const std::string& stem,
                                                       std::string& warning) {
  JobState job;
  job.folder = folder;
  job.file_stem = stem;
  // The classifier is loaded first, although only texts are returned: this proves that the files
  // fit together, and the job's options and costs then tell which files belong to it.
  LoadResult loaded = LoadClassifier(job.ClassifierFile(), job.classifiers);
  if (!loaded.loaded) ThrowLoadFailure(loaded);
  if (loaded.names_newer) warning = NamesNewerText(stem, loaded.classifier_file);
  std::map<std::string, std::string> files;
  const std::string classifier = job.options.RuleSets ? ".rules" : ".tree";
  files[".names"] = WholeFile(job.StemPath(".names"));
  files[classifier] = WholeFile(job.StemPath(classifier));
  if (job.costs.present()) files[".costs"] = WholeFile(job.StemPath(".costs"));
  return files;
}

HeldClassifier::HeldClassifier(std::map<std::string, std::string> files, const std::string& stem)
    : files_(std::move(files)), job_(std::make_unique<JobState>()) {
  JobState& job = *job_;
  job.file_stem = stem;
  // The job points at files_ only while loading. The pointer is cleared before the result is
  // examined, on failure as well.
  job.classifier_file.memory = &files_;
  LoadResult loaded = LoadHeldClassifier(job.ClassifierFile(), job.classifiers);
  job.classifier_file.memory = nullptr;
  if (!loaded.loaded) ThrowLoadFailure(loaded);
  AllocateClassifyTables(job.classify, job.problem.ClassCount, job.options.Boost);
  const Problem& problem = job.problem;
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    const Attribute& att = problem.attributes[a];
    // Collected in ascending order, which Classify relies on. Of attributes 1 to 4 with 2 ignored
    // and 4 the target, inputs_ becomes {1, 3}.
    if (!att.IsImplicit() && !(att.status & StatusIgnore) && a != problem.ClassAttribute)
      inputs_.push_back(a);
  }
}

void HeldClassifier::Classify(const AttValue* slots, int rows, int32_t* predicted, float* probs) {
  std::lock_guard<std::mutex> lock(mutex_);
  JobState& job = *job_;
  const Problem& problem = job.problem;
  // Each call classifies as one run of trevik-cli classify: a boosted vote's
  // ties are broken by the generator from its start.
  job.random = RandomGenerator{};
  const VoteContext vote = job.Vote();
  // One slot more than c[0] .. c[AttributeCount] needs, so that c[-1] exists too: 3 attributes
  // take 5 slots.
  std::vector<AttValue> record(static_cast<size_t>(problem.AttributeCount) + 2);
  const Case c = record.data() + 1;
  std::vector<float> p;
  const size_t width = inputs_.size();
  for (int r = 0; r < rows; ++r) {
    const AttValue* from = slots + static_cast<size_t>(r) * width;
    size_t next = 0;
    c[0] = DiscreteAttValue(0);
    for (int a = 1; a <= problem.AttributeCount; ++a) {
      const Attribute& att = problem.attributes[a];
      // Walks inputs_ and the attributes side by side; both ascend, so one comparison tells
      // whether the next column belongs to attribute a.
      if (next < width && inputs_[next] == a) {
        AttValue v = from[next++];
        if ((att.status & StatusTimestamp) && !IsNotApplicable(v)) {
          // The marker is tested before any arithmetic. Minutes are subtracted as integers and
          // only the difference becomes a float, which keeps it exact up to 2^24: with base day
          // 100, slot 144090 gives 144090 - 144000 = 90. A time before the base comes out
          // negative.
          v = v.discrete == TableUnknownTimestamp
                  ? UnknownValue()
                  : ContinuousAttValue(
                        static_cast<float>(static_cast<long long>(v.discrete) -
                                           static_cast<long long>(problem.TimestampBase) * 1440));
        }
        c[a] = v;
      } else if (att.IsImplicit()) {
        // The record is reused for each row, so slots above a still hold the previous row's
        // values; a definition can rely only on attributes with lower numbers.
        c[a] = EvaluateDefinition(problem, nullptr, att.definition, c);
      } else if (a == problem.ClassAttribute) {
        c[a] = UnknownValue();
      } else {
        c[a] = DiscreteAttValue(0);  // an ignored attribute: no text
      }
    }
    const int chosen = ClassifyCase(vote, c);
    predicted[r] = chosen;
    ClassProbabilities(job.classify.class_prob, chosen, p);
    std::copy(p.begin(), p.end(), probs + static_cast<size_t>(r) * problem.ClassCount);
  }
}

std::string HeldClassifier::TreeText(int trial) {
  std::lock_guard<std::mutex> lock(mutex_);
  JobState& job = *job_;
  if (job.options.RuleSets) throw EngineError("the classifier is a ruleset: it has rules, not a tree");
  if (trial < 0 || trial >= job.options.Trials) {
    throw EngineError("the classifier has trials 0 .. " + std::to_string(job.options.Trials - 1));
  }
  job.report.OpenInMemory();
  WriteTree(job, *job.classifiers.pruned[trial], "Decision tree:");
  // The text must be copied out before Close. The report belongs to the job and is opened afresh
  // for each call.
  std::string text = job.report.memory();
  job.report.Close();
  return text.substr(text.find_first_not_of('\n'));
}

// Works like TreeText, through the job's in-memory report, but for rulesets, and adds the default
// class after the rules.
std::string HeldClassifier::RulesText(int trial) {
  std::lock_guard<std::mutex> lock(mutex_);
  JobState& job = *job_;
  if (!job.options.RuleSets) throw EngineError("the classifier is a tree: it has no rules");
  if (trial < 0 || trial >= job.options.Trials) {
    throw EngineError("the classifier has trials 0 .. " + std::to_string(job.options.Trials - 1));
  }
  job.report.OpenInMemory();
  const RuleSet& ruleset = *job.classifiers.rulesets[trial];
  WriteRuleSet(job.RuleTextOf(), ruleset, "Rules:");
  job.report.Write("\nDefault class: " + job.problem.ClassName(ruleset.DefaultClass) + "\n");
  std::string text = job.report.memory();
  job.report.Close();
  return text.substr(text.find_first_not_of('\n'));
}

std::string HeldClassifier::Dot(int first, int last) { return Export(false, first, last); }

std::string HeldClassifier::Json(int first, int last) { return Export(true, first, last); }

std::string HeldClassifier::Export(bool json, int first, int last) {
  // Dot and Json leave the locking to this method; std::mutex is not recursive, so they must not
  // lock it themselves.
  std::lock_guard<std::mutex> lock(mutex_);
  const JobState& job = *job_;
  const std::string file = job.file_stem + (job.options.RuleSets ? ".rules" : ".tree");
  if (!json && job.options.RuleSets) {
    throw EngineError("the classifier of " + job.file_stem +
                      " is a ruleset, which has no tree to draw (to_json exports it)");
  }
  // Both ends are included: 0, 0 exports the first trial alone, and 2, 1 is refused.
  if (first < 0 || last >= job.options.Trials || first > last) {
    throw EngineError(TrialsHeldText(file, job.options.Trials));
  }
  const ExportedClassifier classifier = ExportedTrials(job, file, first, last);
  return json ? ClassifierJson(classifier) : ClassifierDot(classifier);
}

}  // namespace trevik
