// The JSON export of real classifiers: a walker that knows only the JSON
// classifies the test cases exactly as the engine and trevik-cli classify
// do, probabilities included, and the rules in the JSON are the rules of
// the report.
#include "export/json_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/cli_support.h"
#include "export/export_support.h"
#include "export/json_writer.h"
#include "model/value_text.h"
#include "rules/rule_classify.h"
#include "support/input_support.h"
#include "support/test_support.h"

namespace trevik {
namespace {

using nlohmann::json;

// One attribute value of a case as the JSON speaks of it.
struct WalkerValue {
  // A discrete value that is not applicable also carries its name, so branches and conditions can
  // match it by name; a continuous one has no name. The number counts only for kind Number.
  enum Kind { Unknown, NotApplicable, Name, Number } kind = Unknown;
  std::string name;
  float number = 0;
};
using WalkerCase = std::map<std::string, WalkerValue>;  // by attribute name

// JSON numbers are read as doubles. Narrowing them to float at once keeps the arithmetic in the
// engine's precision, which the exact comparison of probabilities needs.
float F(const json& value) { return static_cast<float>(value.get<double>()); }

// Classifies a case from the JSON document alone.
class JsonWalker {
 public:
  // Keeps a reference to the document, which must outlive the walker. Classes are numbered from 1,
  // while the JSON arrays count from 0.
  explicit JsonWalker(const json& doc) : doc_(doc) {
    const json& classes = doc["names"]["classes"];
    class_count_ = static_cast<int>(classes.size());
    for (int c = 0; c < class_count_; ++c) class_number_[classes[c].get<std::string>()] = c + 1;
    for (const json& att : doc["names"]["attributes"]) {
      if (!att.contains("values")) continue;
      std::vector<std::string>& values = known_values_[att["name"].get<std::string>()];
      // The JSON list leaves "N/A" out, yet it is a value of the attribute too, so it is added for
      // KnownValue.
      values.push_back("N/A");
      for (const json& v : att["values"]) values.push_back(v.get<std::string>());
    }
  }

  // The class probabilities ([1 .. classes]) and the classes that the choice
  // may give: one, or every class tied for the best.
  struct Result {
    std::vector<float> prob;
    std::vector<int> best;
  };

  // A single trial gives its own class probabilities. With several, each trial votes for one class
  // with the probability it gives that class, and the sums are divided by the total. Votes of 0.9
  // and 0.5 for class 1 and 0.6 for class 2 give 1.4 / 2.0 = 0.7 and 0.3.
  Result Classify(const WalkerCase& c) {
    const json& trials = doc_["trials"];
    if (trials.size() == 1) return ClassifyTrial(trials[0], c, true);
    std::vector<float> votes(class_count_ + 1, 0.0f);
    double total = 0;
    for (const json& trial : trials) {
      // Without a tie the default class does not matter; with one the
      // vote's random default decides, so the first tied class stands in.
      Result one = ClassifyTrial(trial, c, true);
      const int k = one.best[0];
      votes[k] += one.prob[k];
      total += one.prob[k];
    }
    Result result;
    result.prob.assign(class_count_ + 1, 0.0f);
    for (int k = 1; k <= class_count_; ++k)
      result.prob[k] = total != 0 ? static_cast<float>(votes[k] / total) : 0.0f;
    result.best = Best(result.prob);
    return result;
  }

 private:
  // Clears prob_, which Walk, Spread and Vote add to, fills it from the tree or the rules, and
  // returns a copy, since the next trial clears it again. The result has exactly one class in
  // best, which Classify relies on.
  Result ClassifyTrial(const json& trial, const WalkerCase& c, bool) {
    prob_.assign(class_count_ + 1, 0.0f);
    int default_class = 1;
    if (trial.contains("tree")) {
      Walk(trial["tree"], nullptr, 1.0f, c);
    } else {
      default_class = class_number_.at(trial["default"].get<std::string>());
      double total = 0;
      for (const json& rule : trial["rules"]) {
        bool fires = true;
        for (const json& condition : rule["conditions"]) fires = fires && Holds(condition, c);
        if (!fires) continue;
        // Each rule that fires adds its confidence in whole thousandths to its class and 1000 to
        // the total. Two rules for one class with 0.917 and 0.833 give (917 + 833) / 2000 = 0.875;
        // a firing rule for another class lowers that share.
        prob_[class_number_.at(rule["class"].get<std::string>())] +=
            static_cast<int>(std::lround(rule["confidence"].get<double>() * 1000));
        total += 1000;
      }
      // When no rule fires, the default class gets 0.5 and the division by zero is avoided.
      if (total == 0) {
        prob_[default_class] = 0.5f;
      } else {
        for (int k = 1; k <= class_count_; ++k) prob_[k] = static_cast<float>(prob_[k] / total);
      }
    }
    Result result;
    result.prob = prob_;
    result.best = Best(prob_);
    // A single classifier breaks ties for its default class (class 1 for a
    // tree), as the report does.
    if (std::find(result.best.begin(), result.best.end(), default_class) != result.best.end()) {
      // Best lists tied classes lowest first, so when the default class is not among them, the
      // other branch keeps the lowest number.
      result.best = {default_class};
    } else {
      result.best.resize(1);
    }
    return result;
  }

  // The classes with the best probability or, with costs, the least
  // expected cost, lowest first.
  std::vector<int> Best(const std::vector<float>& prob) const {
    // The lowest score wins, hence the negated probability. With costs, the score of class i adds
    // up prob[j] times the cost in row i, column j, for each other class j. With probabilities 0.7
    // and 0.3 and costs of 5 for row 1 and 1 for row 2, the scores are 1.5 and 0.7, so class 2
    // wins.
    const json& costs = doc_["costs"];
    std::vector<double> score(class_count_ + 1);
    for (int i = 1; i <= class_count_; ++i) {
      if (costs.is_null()) {
        score[i] = -prob[i];
        continue;
      }
      double expected = 0;
      for (int j = 1; j <= class_count_; ++j) {
        if (j != i) expected += prob[j] * F(costs[i - 1][j - 1]);
      }
      score[i] = expected;
    }
    std::vector<int> best;
    for (int i = 1; i <= class_count_; ++i) {
      if (best.empty() || score[i] < score[best[0]]) {
        best = {i};
      } else if (score[i] == score[best[0]]) {
        best.push_back(i);
      }
    }
    return best;
  }

  // Adds the node's share for each class that occurs in it, corrected for small counts. With 3
  // classes and 50 cases split 49, 1 and 0, the shares are 50/53, 2/53 and nothing, so the sum
  // stays below 1.
  void Vote(const json& leaf, float weight) {
    const float cases = F(leaf["cases"]);
    for (int k = 1; k <= class_count_; ++k) {
      const float f = F(leaf["freq"][k - 1]);
      if (f != 0) prob_[k] += weight * (f + 1) / (class_count_ + cases);
    }
  }

  // Sends the case down all branches, weighted by their part of the node's cases: 30 of 100 cases
  // get 0.3 of the weight. A node without cases votes itself, which also avoids dividing by zero.
  void Spread(const json& node, float weight, const WalkerCase& c) {
    const float cases = F(node["cases"]);
    if (cases <= 0) return Vote(node, weight);
    for (const json& branch : node["branches"]) {
      Walk(branch["node"], &node, weight * F(branch["node"]["cases"]) / cases, c);
    }
  }

  const json* BranchWith(const json& node, const std::string& name) const {
    for (const json& branch : node["branches"]) {
      for (const json& value : branch["values"]) {
        if (value == name) return &branch["node"];
      }
    }
    return nullptr;
  }

  bool KnownValue(const std::string& att, const std::string& name) const {
    const std::vector<std::string>& values = known_values_.at(att);
    return std::find(values.begin(), values.end(), name) != values.end();
  }

  // The share of the weight for the low branch: 1 up to low, 0 from high on, one half at mid, and
  // linear in between. For 2, 4 and 8, a value of 3 gives about 0.75 and 6 about 0.25. If all
  // three are the same cut, it is a plain test, and a value equal to the cut goes low because that
  // case comes first.
  static double LowShare(float x, float low, float mid, float high) {
    if (x <= low) return 1;
    if (x >= high) return 0;
    if (x <= mid) return 1 - 0.5 * (x - low) / (mid - low + 0.000001);
    return 0.5 - 0.5 * (x - mid) / (high - mid + 0.000001);
  }

  void Walk(const json& node, const json* parent, float weight, const WalkerCase& c) {
    const std::string kind = node["kind"];
    // A leaf that hardly a training case reached says nothing about the classes, so its parent's
    // counts vote instead. The root has no parent and votes itself.
    if (kind == "leaf") return Vote(F(node["cases"]) < 0.0001 && parent != nullptr ? *parent : node, weight);
    const std::string att = node["attribute"];
    const WalkerValue& value = c.at(att);
    if (value.kind == WalkerValue::Unknown) return Spread(node, weight, c);
    if (kind == "threshold") {
      const json& branches = node["branches"];
      // The branches of a threshold test have fixed places: 0 for not applicable, 1 for low, 2 for
      // high.
      if (value.kind == WalkerValue::NotApplicable) return Walk(branches[0]["node"], &node, weight, c);
      const float cut = F(node["threshold"]);
      const bool soft = node.contains("soft");
      const double p = soft ? LowShare(value.number, F(node["soft"]["low"]), F(node["soft"]["mid"]),
                                       F(node["soft"]["high"]))
                            : LowShare(value.number, cut, cut, cut);
      const float low_weight = static_cast<float>(weight * p);
      // The limit applies to the weight that arrives, not to the share. A weight of 0.02 with a
      // low share of 0.3 sends 0.006 low, which is dropped, and 0.014 high, which is followed.
      // What is dropped goes to no other branch, so the probabilities add up to less.
      if (low_weight >= 0.01) Walk(branches[1]["node"], &node, low_weight, c);
      const float high_weight = static_cast<float>(weight * (1 - p));
      if (high_weight >= 0.01) Walk(branches[2]["node"], &node, high_weight, c);
      return;
    }
    const json* next = BranchWith(node, value.name);
    if (next != nullptr) return Walk(*next, &node, weight, c);
    // No branch takes the value: a value test spreads; a subset test votes
    // itself for a value of the attribute's list, and spreads otherwise.
    if (kind == "subset" && KnownValue(att, value.name)) return Vote(node, weight);
    Spread(node, weight, c);
  }

  // The order of the tests matters. An unknown value meets no condition. A discrete value that is
  // not applicable is matched by name under "=" and "in" before the general rule for such values,
  // under which only the "N/A" condition holds.
  bool Holds(const json& condition, const WalkerCase& c) const {
    const WalkerValue& value = c.at(condition["attribute"].get<std::string>());
    const std::string op = condition["op"];
    if (value.kind == WalkerValue::Unknown || op == "unknown") return false;
    if (op == "=") return value.kind != WalkerValue::Number && value.name == condition["value"];
    if (op == "in") {
      for (const json& v : condition["values"]) {
        if (v == value.name) return true;
      }
      return false;
    }
    if (value.kind == WalkerValue::NotApplicable) return op == "N/A";
    if (op == "N/A") return false;
    // Only the two comparisons are left here: a value equal to the threshold satisfies "<=", and
    // any other operator is taken as ">".
    return (value.number <= F(condition["threshold"])) == (op == "<=");
  }

  const json& doc_;
  int class_count_ = 0;
  std::map<std::string, int> class_number_;
  std::map<std::string, std::vector<std::string>> known_values_;
  std::vector<float> prob_;
};

WalkerCase ToWalkerCase(const Problem& problem, Case c) {
  WalkerCase out;
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    const Attribute& att = problem.attributes[a];
    WalkerValue value;
    if (att.IsDiscrete()) {
      // Value number 1 is "N/A" and the attribute's own values start at 2. Numbers outside the
      // list of names leave the value Unknown.
      const int v = ValueNumber(c[a]);
      if (v > 0 && v < static_cast<int>(att.value_names.size())) {
        value.kind = v == 1 ? WalkerValue::NotApplicable : WalkerValue::Name;
        value.name = att.value_names[v];
      }
    } else if (IsNotApplicable(c[a])) {
      value.kind = WalkerValue::NotApplicable;
    } else if (!IsUnknown(c[a])) {
      value.kind = WalkerValue::Number;
      value.number = c[a].continuous;
    }
    out[att.name] = value;
  }
  return out;
}

struct WalkRow {
  const char* data_set;
  bool rules, subsets, fuzzy;
  int boost;  // trials, or 0 for none
  const char* costs;
};

// GoogleTest finds this by argument-dependent lookup and prints the parameter with it instead of
// the struct's raw bytes.
void PrintTo(const WalkRow& row, std::ostream* os) {
  *os << row.data_set << (row.rules ? " rules" : " tree");
}

class JsonWalkerClassifies : public ::testing::TestWithParam<WalkRow> {};

TEST_P(JsonWalkerClassifies, TheTestCasesAsClassifyDoes) {
  const WalkRow& row = GetParam();
  ConstructionOptions options;
  options.RuleSets = row.rules;
  options.Subsets = row.subsets;
  options.FuzzyThresholds = row.fuzzy;
  options.Boost = row.boost > 0;
  if (row.boost > 0) options.Trials = row.boost;
  testing::SavedRun run = testing::BuildAndLoad(row.data_set, options, row.costs);
  JobState& job = *run.job;
  ASSERT_EQ(job.options.Trials, row.boost > 0 ? row.boost : 1);
  ASSERT_EQ(job.costs.present(), row.costs[0] != 0);

  const json doc = json::parse(ClassifierJson(testing::AllTrials(run)));
  ASSERT_EQ(doc["trials"].size(), static_cast<size_t>(job.options.Trials));
  JsonWalker walker(doc);

  job.options.SampleFraction = 0;
  ASSERT_TRUE(
      testing::ReadCasesText(job, testing::ReadFile(run.folder + "/" + run.stem + ".test"), false, true));
  ASSERT_GT(job.problem.CaseCount, 0);
  // Has to come before the first ClassifyCase, which fills these tables; every call overwrites the
  // results of the previous one, so they are read inside the loop.
  AllocateClassifyTables(job.classify, job.problem.ClassCount, job.options.Boost);
  const VoteContext vote = job.Vote();
  int ties = 0;
  std::vector<std::string> engine_lines;  // predicted class and confidence, as classify prints them
  for (int i = 0; i < job.problem.CaseCount; ++i) {
    SCOPED_TRACE("case " + std::to_string(i + 1));
    const Case c = job.problem.cases[i];
    const int predicted = ClassifyCase(vote, c);
    char confidence[32];
    std::snprintf(confidence, sizeof confidence, "%.3f", static_cast<double>(job.classify.class_confidence));
    engine_lines.push_back(job.problem.ClassName(predicted) + "\t" + confidence);
    JsonWalker::Result walked = walker.Classify(ToWalkerCase(job.problem, c));
    // Exact equality, without a tolerance: the walker has to mix float and double in the same
    // places as the engine, so changing a type in its sums can break this.
    for (int k = 1; k <= job.problem.ClassCount; ++k)
      ASSERT_EQ(walked.prob[k], job.classify.class_prob[k]) << k;
    // In a boosted tie the engine may pick any of the best classes, so the prediction need only be
    // among them. The limit below allows at most 5 ties for 50 cases.
    ASSERT_NE(std::find(walked.best.begin(), walked.best.end(), predicted), walked.best.end());
    if (walked.best.size() > 1) ++ties;
  }
  // Ties are left to a random draw in a boosted vote: they must stay rare
  // for the comparison of classes to mean something.
  EXPECT_LT(ties, job.problem.CaseCount / 10 + 1);

  // trevik-cli classify gives the engine's classes and confidences, so the
  // walker's too (the same draws settle the same ties).
  const testing::CliRun run_cli =
      testing::RunCli({"classify", run.folder + "/" + run.stem, run.folder + "/" + run.stem + ".test"});
  ASSERT_EQ(run_cli.status, 0) << run_cli.err;
  std::vector<std::string> cli_lines;
  size_t start = run_cli.out.find('\n') + 1;  // after the header
  while (start < run_cli.out.size()) {
    const size_t end = run_cli.out.find('\n', start);
    const std::string line = run_cli.out.substr(start, end - start);
    // case, given, predicted, confidence: keep the last two.
    const size_t given = line.find('\t'), predicted = line.find('\t', given + 1);
    // Each offset is that of the tab before the field it is named after. A line with fields 3, a,
    // b and 0.917 leaves b, a tab and 0.917, the form of engine_lines.
    cli_lines.push_back(line.substr(predicted + 1));
    start = end + 1;
  }
  EXPECT_EQ(cli_lines, engine_lines);
}

const char IrisCosts[] = "setosa, versicolor: 5\nvirginica, versicolor: 2\nversicolor, virginica: 3\n";

INSTANTIATE_TEST_SUITE_P(Classifiers, JsonWalkerClassifies,
                         ::testing::Values(WalkRow{"breastcancer", false, false, false, 0, ""},
                                           WalkRow{"housevotes", false, true, false, 0, ""},
                                           WalkRow{"soybean", false, true, false, 3, ""},
                                           WalkRow{"pima", false, false, true, 0, ""},
                                           WalkRow{"glass", false, false, true, 5, ""},
                                           WalkRow{"iris", false, false, false, 0, IrisCosts},
                                           WalkRow{"zoo", true, false, false, 0, ""},
                                           WalkRow{"housevotes", true, true, false, 3, ""}),
                         [](const auto& info) {
                           const WalkRow& row = info.param;
                           // GoogleTest needs test names that are unique and made of letters,
                           // digits and underscores; the suffixes keep the two housevotes rows
                           // apart.
                           std::string name = row.data_set;
                           if (row.rules) name += "_rules";
                           if (row.subsets) name += "_subsets";
                           if (row.fuzzy) name += "_fuzzy";
                           if (row.boost > 0) name += "_boost" + std::to_string(row.boost);
                           if (row.costs[0] != 0) name += "_costs";
                           return name;
                         });

// The report's text of the JSON rules, written as the report writes rules;
// `numbered`: the run was asked to boost, so rules carry their trial.
std::string RulesText(const json& trial, bool numbered) {
  // At most one decimal, and %.8g drops a trailing zero: 12.34 becomes "12.3" and 12 stays "12".
  auto one_decimal = [](const json& x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.8g", RoundHalfAway(10 * F(x)) / 10);
    return std::string(text);
  };
  std::string text = "\nRules:\n";
  for (const json& rule : trial["rules"]) {
    text += "\nRule ";
    if (numbered) text += std::to_string(trial["trial"].get<int>()) + "/";
    text += std::to_string(rule["number"].get<int>()) + ": (" + one_decimal(rule["cover"]);
    // The errors appear only when the cover exceeds the correct cases by more than 0.1: a cover of
    // 20 with 18 correct gets them, one with 20 correct does not.
    if (F(rule["cover"]) - 0.1 > F(rule["correct"])) text += "/" + one_decimal(rule["errors"]);
    char figures[64];
    std::snprintf(figures, sizeof figures, ", lift %.1f)\n", static_cast<double>(F(rule["lift"])));
    text += figures;
    for (const json& condition : rule["conditions"])
      text += "\t" + condition["text"].get<std::string>() + "\n";
    std::snprintf(figures, sizeof figures, "  [%.3f]\n", rule["confidence"].get<double>());
    text += "\t->  class " + rule["class"].get<std::string>() + figures;
  }
  // All rules and the default class form one string, so a missing, extra or reordered rule makes
  // the search in the report fail.
  return text + "\nDefault class: " + trial["default"].get<std::string>() + "\n";
}

// The report with its wrapped value lists joined again.
std::string UnwrappedReport(const std::string& report) {
  std::string out;
  for (size_t i = 0; i < report.size(); ++i) {
    size_t blanks = 0;
    while (report[i] == '\n' && i + 1 + blanks < report.size() && report[i + 1 + blanks] == ' ') ++blanks;
    // A newline with five or more blanks after it continues a wrapped line. Skipping the blanks
    // here and one more character in the loop's own step removes both, with nothing put in their
    // place. Conditions start with a tab and so keep their lines.
    if (blanks >= 5) {
      i += blanks;
      continue;
    }
    out += report[i];
  }
  return out;
}

TEST(JsonRules, AreTheRulesOfTheReport) {
  struct Row {
    const char* data_set;
    bool subsets;
    int boost;
  };
  for (const Row& row :
       {Row{"zoo", false, 0}, Row{"soybean", true, 0}, Row{"housevotes", true, 3}, Row{"glass", false, 2}}) {
    SCOPED_TRACE(row.data_set);
    ConstructionOptions options;
    options.RuleSets = true;
    options.Subsets = row.subsets;
    options.Boost = row.boost > 0;
    if (row.boost > 0) options.Trials = row.boost;
    testing::SavedRun run = testing::BuildAndLoad(row.data_set, options);
    const json doc = json::parse(ClassifierJson(testing::AllTrials(run)));
    const std::string report = UnwrappedReport(testing::ReadFile(run.folder + "/" + run.stem + ".out"));
    ASSERT_EQ(doc["classifier"], "rules");
    // (Glass's boosting is abandoned after its first trial.)
    for (const json& trial : doc["trials"]) {
      EXPECT_FALSE(trial["rules"].empty());
      // The flag follows the trials asked for, not those in the document: glass has a single trial
      // left, and its rules are still numbered by trial.
      const std::string text = RulesText(trial, row.boost > 1);
      EXPECT_NE(report.find(text), std::string::npos) << text;
    }
  }
}

TEST(JsonNames, HoldClassesAttributesAndTheirValues) {
  testing::SavedRun run = testing::BuildAndLoad("zoo", ConstructionOptions{});
  const json doc = json::parse(ClassifierJson(testing::AllTrials(run)));
  const Problem& problem = run.job->problem;
  ASSERT_EQ(doc["names"]["classes"].size(), static_cast<size_t>(problem.ClassCount));
  EXPECT_EQ(doc["names"]["classes"][0], problem.ClassName(1));
  const json& attributes = doc["names"]["attributes"];
  ASSERT_EQ(attributes.size(), static_cast<size_t>(problem.AttributeCount));
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    const Attribute& att = problem.attributes[a];
    SCOPED_TRACE(att.name);
    EXPECT_EQ(attributes[a - 1]["name"], att.name);
    if (att.IsDiscrete() && !(att.status & StatusIgnore)) {
      EXPECT_EQ(attributes[a - 1]["type"], "discrete");
      // value_count includes "N/A", which the export leaves out. An attribute with two values of
      // its own has a count of 3 and lists 2, the first being value number 2.
      ASSERT_EQ(attributes[a - 1]["values"].size(), static_cast<size_t>(att.value_count - 1));
      EXPECT_EQ(attributes[a - 1]["values"][0], att.value_names[2]);
    }
  }
}

TEST(JsonStrings, AreValidUtf8WithEscapes) {
  struct Row {
    std::string bytes, literal;
  };
  const Row rows[] = {
      {"plain", "\"plain\""},
      {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},  // UTF-8 passes
      {"caf\xe9", "\"caf\xc3\xa9\""},      // a Latin-1 byte becomes its character
      {"\x01tab\t", "\"\\u0001tab\\t\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.literal);
    EXPECT_EQ(JsonString(row.bytes), row.literal);
    // Parsing also shows that the expected literal itself is valid JSON, as the parser throws on
    // malformed UTF-8.
    EXPECT_EQ(json::parse(row.literal).get<std::string>(),
              json::parse(JsonString(row.bytes)).get<std::string>());
  }
}

}  // namespace
}  // namespace trevik
