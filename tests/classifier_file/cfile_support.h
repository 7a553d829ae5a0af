// Fixtures of the classifier file tests: a small data set folder, trees and
// rulesets built by hand, field-by-field comparisons, structural checks of
// a loaded classifier, and a writer of the binary layout.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "classifier_file/classifier_file.h"
#include "support/rules_support.h"

namespace trevik::testing {

// What writing, reading and loading a classifier file work on.
struct CfileState : rules_testing::RulesState {
  ClassifierFileState classifier_file;
  std::string folder;
  std::string file_stem;
  std::string output_folder;
  std::string output_stem;
  std::string classifier_saved;
  int job_month = 0;
  int job_day = 0;

  ClassifierFileContext ClassifierFile() {
    return {problem,       errors,      classifier_file,  options,  costs,     folder, file_stem,
            output_folder, output_stem, classifier_saved, job_year, job_month, job_day};
  }
};

// Classes yes, no; attributes 1 age (continuous), 2 we"ird\name
// (continuous), 3 colour (N/A, red, green, blue, q"uote), 4 size (discrete
// 5, values collected), 5 note (ignore).
extern const char* const CfileNames;
enum FixtureAttribute { Age = 1, Weird = 2, Colour = 3, Size = 4, Note = 5 };

// A state with CfileNames read (outside a job) for the data set folder/t,
// and the date 2002-04-03 for the id line.
std::unique_ptr<CfileState> FixtureState(const std::string& folder);
// Gives size the values collected from data: 2 sm"all, 3 la\rge.
void CollectSizeValues(Problem& problem);

// Nodes with case_weight = the sum of freq and error_weight = case_weight -
// freq[class], as a read node has them. freq lists classes 1 .. ClassCount;
// an empty list is a node without cases.
Tree Leaf(int node_class, std::vector<float> freq);
Tree TestNode(uint8_t type, int node_class, std::vector<float> freq, int att, std::vector<Tree> branches);
ValueSet Values(int value_count, std::initializer_list<int> values);

// EXPECTs that every field of the two trees is equal; `path` names the node
// in failure messages. With `skip_empty_freq`, the class weights of nodes
// without cases are not compared.
void ExpectSameTree(const TreeNode& expected, const TreeNode& actual, bool skip_empty_freq = false,
                    const std::string& path = "root");
// Every field; Prior only to the six digits that the lift keeps.
void ExpectSameRuleSet(const RuleSet& expected, const RuleSet& actual);

// "" when the tree is one that the rest of the system can use safely
// (types, branch counts, attributes, classes, value sets, weights), else
// what is wrong.
std::string TreeFault(const CfileState& state, const TreeNode& tree);
std::string RuleSetFault(const CfileState& state, const RuleSet& ruleset);

// Little-endian integers, floats, bytes and names of the binary format.
class BinaryWriter {
 public:
  BinaryWriter& Int(int32_t n);
  BinaryWriter& Float(float x);
  BinaryWriter& Byte(uint8_t b);
  BinaryWriter& Name(const std::string& name);  // length with the zero, then the bytes and the zero
  BinaryWriter& Set(std::initializer_list<int> values, int stored_values);  // (stored_values / 8 + 1) bytes
  BinaryWriter& Floats(std::initializer_list<float> xs);
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace trevik::testing
