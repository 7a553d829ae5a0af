/*
 * Decides whether a set of fold parts adds up to one complete run, and writes the joint report
 * from them. CheckFoldParts has RunParts pick the run that the largest group of parts agrees on,
 * with Difference as the test of agreement, then looks for misplaced, doubled and missing folds.
 * WriteMergedReport repeats none of these checks, so it is to be called only after CheckFoldParts
 * has returned an empty text. It sorts the computed folds and passes them to one FoldWriter with
 * one random generator, because the votes left pending in the folds are settled by draws in fold
 * order.
 */
#include "run/fold_merge.h"

#include <algorithm>
#include <map>

#include "run/cross_validation.h"

namespace trevik {
namespace {

// The report text before the folds less its title line, which holds the
// date and time of the job that wrote it.
std::string PreambleWithoutDate(const std::string& preamble) {
  // Cuts from the first "Trevik" up to, but not including, the next newline, so the text before
  // and after the title still takes part in the comparison. A preamble without the word is
  // compared whole.
  const size_t title = preamble.find("Trevik");
  if (title == std::string::npos) return preamble;
  const size_t end = preamble.find('\n', title);
  return preamble.substr(0, title) + (end == std::string::npos ? "" : preamble.substr(end));
}

bool SameCosts(const Costs& a, const Costs& b) { return a.matrix == b.matrix; }

// Both sets are taken by value, so the caller's options keep their thread counts. SampleSeed is
// not compared here because Difference tests it first, with a message of its own.
bool SameOptions(ConstructionOptions a, ConstructionOptions b) {
  // The threads of a job change nothing of what it computes.
  a.Threads = b.Threads = 1;
  return a.Winnow == b.Winnow && a.RuleSets == b.RuleSets && a.UtilityBands == b.UtilityBands &&
         a.Boost == b.Boost && a.Trials == b.Trials && a.Subsets == b.Subsets &&
         a.SampleFraction == b.SampleFraction && a.LockSample == b.LockSample &&
         a.CrossValidate == b.CrossValidate && a.Folds == b.Folds && a.IgnoreCosts == b.IgnoreCosts &&
         a.FuzzyThresholds == b.FuzzyThresholds && a.PruneCF == b.PruneCF && a.MinCases == b.MinCases;
}

// What makes `part` a part of another run than `run`, or "" when nothing.
std::string Difference(const FoldPart& part, const FoldPart& run) {
  // The first mismatch gives the reason, so a later message can rely on the earlier tests: the one
  // on fingerprints names a single data set because both names are equal by then.
  if (part.program != run.program) return "it was made by " + part.program + ", not " + run.program;
  if (part.data_set != run.data_set) return "it is of data set " + part.data_set + ", not " + run.data_set;
  if (part.fingerprint != run.fingerprint) return "the files of data set " + part.data_set + " were others";
  if (part.options.SampleSeed != run.options.SampleSeed) {
    return "its seed is " + std::to_string(part.options.SampleSeed) + ", not " +
           std::to_string(run.options.SampleSeed);
  }
  if (part.folds_asked != run.folds_asked) {
    return "it is one of " + std::to_string(part.folds_asked) + " folds, not " +
           std::to_string(run.folds_asked);
  }
  if (!SameOptions(part.options, run.options)) return "its options differ";
  if (part.folds != run.folds || part.cases != run.cases || part.setting.rulesets != run.setting.rulesets ||
      part.setting.class_count != run.setting.class_count ||
      part.setting.class_names != run.setting.class_names ||
      !SameCosts(part.setting.costs, run.setting.costs) || part.attribute_names != run.attribute_names ||
      PreambleWithoutDate(part.preamble) != PreambleWithoutDate(run.preamble)) {
    return "its report before the folds differs";
  }
  return "";
}

// Folds 1, 4 and 6 become "1, 4 and 6", and folds 1 and 4 become "1 and 4".
std::string FoldList(const std::vector<int>& folds) {
  std::string text;
  for (size_t k = 0; k < folds.size(); ++k) {
    if (k > 0) text += k + 1 == folds.size() ? " and " : ", ";
    text += std::to_string(folds[k]);
  }
  return text;
}

// The parts of the run the most parts belong to (on a tie, the first
// file's), in the order given.
std::vector<const NamedPart*> RunParts(const std::vector<NamedPart>& parts, const NamedPart*& foreign,
                                       std::string& why) {
  // A part agrees with itself, so each count is at least 1; two parts of one run and one of
  // another give 2, 2 and 1. Only a larger count replaces the best, which keeps the first file on
  // a tie. `parts` must not be empty, since parts[best] is read below.
  size_t best = 0, best_count = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    size_t count = 0;
    for (const NamedPart& other : parts) count += Difference(other.part, parts[i].part).empty();
    if (count > best_count) {
      best = i;
      best_count = count;
    }
  }
  std::vector<const NamedPart*> run;
  foreign = nullptr;
  for (const NamedPart& named : parts) {
    const std::string difference = Difference(named.part, parts[best].part);
    if (difference.empty()) {
      run.push_back(&named);
    } else if (foreign == nullptr) {
      foreign = &named;
      why = difference;
    }
  }
  return run;
}

}  // namespace

std::string CheckFoldParts(const std::vector<NamedPart>& parts, const std::string& prefix) {
  if (parts.empty()) return "no fold parts " + prefix + ".fold*";
  const NamedPart* foreign = nullptr;
  std::string why;
  const std::vector<const NamedPart*> run = RunParts(parts, foreign, why);
  if (foreign != nullptr) {
    return foreign->file + " is a part of another run than " + run.front()->file + ": " + why;
  }
  const FoldPart& first = run.front()->part;
  std::map<int, const NamedPart*> by_fold;
  for (const NamedPart* named : run) {
    const FoldPart& part = named->part;
    // With folds_asked at 0 the limit becomes 1, so that fold 0 is still accepted.
    if (part.fold < 0 || part.fold >= std::max(part.folds_asked, 1)) {
      return named->file + " holds fold " + std::to_string(part.fold) + " of a run of " +
             std::to_string(part.folds_asked) + " folds";
    }
    // A run may have fewer folds than were asked for. With 10 asked and 8 made, folds 8 and 9 must
    // be marked as not computed and folds 0 to 7 as computed.
    if (part.computed != (part.fold < part.folds)) {
      return named->file + " does not hold the fold it names";
    }
    auto [at, added] = by_fold.emplace(part.fold, named);
    if (!added)
      return "fold " + std::to_string(part.fold) + " is in both " + at->second->file + " and " + named->file;
  }
  std::vector<int> missing;
  // Only folds below the lowered count are required; in the example of 8 folds out of 10, parts 8
  // and 9 may be absent.
  for (int f = 0; f < first.folds; ++f) {
    if (by_fold.count(f) == 0) missing.push_back(f);
  }
  if (!missing.empty()) {
    const std::string of = " of " + std::to_string(first.folds);
    if (missing.size() == 1) {
      return "fold " + FoldList(missing) + of + " is missing (no part " + prefix + ".fold" +
             std::to_string(missing[0]) + ")";
    }
    return "folds " + FoldList(missing) + of + " are missing";
  }
  return "";
}

void WriteMergedReport(Report& report, const std::vector<NamedPart>& parts, RunRecord* record) {
  std::vector<const FoldPart*> folds;
  float seconds = 0;
  for (const NamedPart& named : parts) {
    // The time of parts without a computed fold counts too, so the sum is taken before they are
    // dropped.
    seconds += named.part.seconds;
    if (named.part.computed) folds.push_back(&named.part);
  }
  std::sort(folds.begin(), folds.end(),
            [](const FoldPart* a, const FoldPart* b) { return a->fold < b->fold; });
  // The run's settings and preamble come from the lowest computed fold, whose title line therefore
  // heads the report. Without computed folds the first part serves, so `parts` must hold at least
  // one.
  const FoldPart& run = folds.empty() ? parts.front().part : *folds.front();

  if (record != nullptr) {
    *record = RunRecord{};
    record->training_cases = run.cases;
    // Entry 0 of the names is a filler, so 5 entries mean 4 attributes.
    record->attributes = run.attribute_names.empty() ? 0 : static_cast<int>(run.attribute_names.size()) - 1;
    record->classes = run.setting.class_count;
    record->class_names = run.setting.class_names;
    record->attribute_names = run.attribute_names;
    record->costs = run.setting.costs.present();
  }
  report.Write(run.preamble);
  if (!folds.empty()) {
    FoldWriter writer(report, run.setting, run.folds,
                      record != nullptr ? &record->cross_validation : nullptr);
    // The generator is declared outside the loop so that each fold goes on from the draws of the
    // one before; a new one per fold would change how tied votes fall.
    RandomGenerator random = GeneratorAfterFoldOrder(run.options.SampleSeed, run.cases);
    for (const FoldPart* part : folds) writer.Write(part->outcome, random);
    writer.Finish();
  }
  report.Printf("\n\nTime: %.1f secs\n", static_cast<double>(seconds));
  if (record != nullptr) {
    record->seconds = seconds;
    record->finished = true;
  }
}

}  // namespace trevik
