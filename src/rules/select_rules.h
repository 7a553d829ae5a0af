// Choosing the final ruleset from the candidate rules of one tree: the subset
// with the shortest description (rule bits plus the bits of the training
// cases it misclassifies), the default class, and the order of the rules.
#pragma once

#include <cstddef>
#include <vector>

#include "rules/rule_context.h"
#include "rules/rule_tables.h"
#include "rules/ruleset.h"

namespace trevik {

struct RuleContext;
struct Problem;

// On entry `rules` holds the candidates and DefaultClass the tree root's
// class; on return the selected rules, renumbered 1 .. RuleCount, in class
// order or (with UtilityBands) by decreasing utility, and the default class.
void SelectRules(const RuleContext& ctx, RuleSet& rules);

// Weight of the training cases per class, [0 .. ClassCount].
std::vector<float> ClassFrequencies(const RuleContext& ctx);
// The class and weight of each of cases 0 .. case_count - 1, in case order,
// for passes over all cases that should not chase each case's record.
void CaseClassesAndWeights(const Problem& problem, int case_count, std::vector<int>& classes,
                           std::vector<float>& weights);

// Makes Log2FactTable cover indices 0 .. limit.
void EnsureLogTables(RuleTables& tables, int limit);
// AttributeChoiceBits, AttributeTestBits and ValuesPresent from the training
// cases 0 .. case_count - 1; needs log tables covering case_count and
// max_value_count.
void BuildAttributeBits(RuleTables& tables, const Problem& problem, int case_count);
// Bits to state one condition, and a whole rule (its conditions in any order).
double ConditionBits(const RuleTables& tables, const Problem& problem, const Condition& condition);
double RuleBits(const RuleTables& tables, const Problem& problem, const Rule& rule);
// Description length of `rule_count` rules of `rule_bits` bits in total that
// misclassify `errors` (weighted) of `case_count` cases.
double CodeLength(const RuleTables& tables, int case_count, int class_count, int rule_count, double rule_bits,
                  double errors);

// The working tables of one selection. SelectRules runs the steps in order;
// they are separate so that each can be checked on its own.
class RuleSelection {
 public:
  RuleSelection(const RuleContext& ctx, RuleSet& rules);

  // Log and attribute tables, RuleBits, CoveredCases, OverlappingRules.
  void Prepare();
  // Per class, the strongest rules that each claim enough new cases.
  void InitialSelection();
  // Toggles rules while the description gets shorter (or, for a removal,
  // no longer).
  void HillClimb();
  void ChooseDefaultClass();
  // Puts the selected rules at positions 1 .. s, in the order asked for,
  // renumbers them and drops the rest.
  void OrderAndKeepSelected();

  int rule_count() const { return rule_count_; }
  bool selected(int r) const { return selected_[r] != 0; }
  const std::vector<int>& covered_cases(int r) const { return covered_cases_[r]; }
  const std::vector<int>& overlapping_rules(int r) const { return overlapping_rules_[r]; }
  double rule_bits(int r) const { return rule_bits_[r]; }
  int top_class(int i) const { return top_class_[i]; }
  int second_class(int i) const { return second_class_[i]; }
  // Weight of the cases whose top class is not their class.
  double Errors() const;
  // Adds or removes rule r's votes and flips its selection.
  void Toggle(int r);
  // The change in Errors() if rule r were toggled now.
  float ToggleErrorChange(int r) const;

 private:
  void FillVotes();
  void UpdateTopClasses(int i);
  void RecomputeToggleErrorChanges(int last_toggled);
  void OrderByClass(std::vector<int>& order);
  void OrderByUtility(std::vector<int>& order);
  // Where the vote of case i for class c (1 .. ClassCount) is kept.
  size_t VoteIndex(int i, int c) const { return static_cast<size_t>(i) * class_count_ + (c - 1); }
  const int* VotesOf(int i) const { return class_votes_.data() + VoteIndex(i, 1); }

  const RuleContext ctx_;
  RuleSet& rules_;
  const int rule_count_;
  const int case_count_;
  const int class_count_;
  std::vector<float> class_freq_;                    // [0 .. ClassCount]
  std::vector<double> rule_bits_;                    // [1 .. rules]
  std::vector<std::vector<int>> covered_cases_;      // [1 .. rules] ascending case positions
  std::vector<std::vector<int>> overlapping_rules_;  // [0 .. rules]; [0] every rule
  std::vector<uint8_t> selected_;                    // [1 .. rules]
  std::vector<int> class_votes_;                     // [VoteIndex(i, c)]; sized at the end of Prepare
  std::vector<int> top_class_, second_class_;        // per case; 0 = no positive vote
  std::vector<float> toggle_error_change_;           // [1 .. rules]
  // Per case, from CaseClassesAndWeights.
  std::vector<int> case_class_;
  std::vector<float> case_weight_;
};

}  // namespace trevik
