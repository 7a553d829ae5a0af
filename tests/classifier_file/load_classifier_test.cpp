/*
 * Exercises LoadClassifier by writing small tree or rule files into a temporary folder, loading
 * them through a CfileState and inspecting both the returned result and the state. The early tests
 * check one behaviour each: file choice, failure reporting, costs, sample settings and options.
 * The last two take text and binary fixtures and feed the loader every truncated prefix, or
 * randomly damaged copies. Whatever loads there goes through CheckLoaded, which checks the
 * structure and then classifies random cases with it. Those two tests keep one state per fixture,
 * so each load also has to cope with what the previous one left behind.
 */
#include "classifier_file/load_classifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>

#include "classifier_file/cfile_support.h"
#include "classifier_file/classifier_file.h"
#include "support/test_support.h"
#include "tree/classify.h"

namespace trevik {
namespace {

using testing::Age;
using testing::Colour;
using testing::Size;
using testing::WriteFile;

// A single Trial made of one leaf, ended by a blank line: about the smallest tree file that loads.
const std::string LeafTree = "id=\"x\"\nentries=\"1\"\ntype=\"0\" class=\"yes\" freq=\"1,0\"\n\n";
// The rules counterpart: one Trial whose rule set holds no rules, only a default class.
const std::string EmptyRules = "id=\"x\"\nentries=\"1\"\nrules=\"0\" default=\"no\"\n\n";

// Two Trials of every node kind, with collected values and a sample.
const std::string TextTrees =
    "id=\"Trevik/Mallo 1.16 2002-04-03\"\n"
    "sample=\"0.5\" init=\"77\"\n"
    "att=\"size\" elts=\"small\",\"large\"\n"
    "entries=\"2\"\n"
    "type=\"2\" class=\"yes\" freq=\"10,5\" att=\"age\" forks=\"3\" cut=\"41.5\" low=\"40\" mid=\"41.5\" "
    "high=\"43\"\n"
    "type=\"0\" class=\"yes\"\n"
    "type=\"3\" class=\"no\" freq=\"3,4\" att=\"colour\" forks=\"2\" elts=\"red\",\"q\\\"uote\" "
    "elts=\"green\",\"blue\"\n"
    "type=\"0\" class=\"yes\" freq=\"2,0\"\n"
    "type=\"0\" class=\"no\" freq=\"1,4\"\n"
    "type=\"1\" class=\"yes\" freq=\"7,1\" att=\"size\" forks=\"3\"\n"
    "type=\"0\" class=\"yes\"\n"
    "type=\"0\" class=\"yes\" freq=\"6,0\"\n"
    "type=\"0\" class=\"no\" freq=\"1,1\"\n"
    "type=\"2\" class=\"no\" freq=\"1,1\" att=\"we\\\"ird\\\\name\" forks=\"3\" cut=\"0.100000001\"\n"
    "type=\"0\" class=\"no\"\n"
    "type=\"0\" class=\"yes\" freq=\"1,0\"\n"
    "type=\"0\" class=\"no\" freq=\"0,1\"\n"
    "\n";

// Each count announces the lines that follow it: the first set has rules="2", and its first rule
// has conds="2", so two condition lines come before the next rule. A change to a rule must keep
// these counts in step. The quote in q"uote is escaped once for the file and again for C++.
const std::string TextRules =
    "id=\"Trevik/Mallo 1.16 2002-04-03\"\n"
    "att=\"size\" elts=\"small\",\"large\"\n"
    "entries=\"2\"\n"
    "rules=\"2\" default=\"no\"\n"
    "conds=\"2\" cover=\"10\" ok=\"8\" lift=\"1.5\" class=\"yes\"\n"
    "type=\"1\" att=\"size\" val=\"large\"\n"
    "type=\"2\" att=\"age\" cut=\"30.5\" result=\"<\"\n"
    "conds=\"1\" cover=\"6\" ok=\"5\" lift=\"1.125\" class=\"no\"\n"
    "type=\"3\" att=\"colour\" elts=\"green\",\"q\\\"uote\"\n"
    "rules=\"1\" default=\"yes\"\n"
    "conds=\"1\" cover=\"4\" ok=\"4\" lift=\"2\" class=\"no\"\n"
    "type=\"2\" att=\"age\" val=\"N/A\"\n"
    "\n";

// Binary trees of two Trials; the 8 sample bytes start at the returned offset.
std::string BinaryTrees(size_t& classifiers_end) {
  // Nodes are written parent first, each branch's whole subtree before the next branch. The first
  // tree is a root with two leaves. In the second, the root's first branch is another test with
  // two leaves of its own, so the final leaf belongs to the root. The leading numbers add up the
  // same way: 8 = 7 + 1 at the root and 7 = 3 + 4 below it.
  testing::BinaryWriter out;
  out.Int(2).Int(2).Name("small").Name("large");
  out.Byte(1).Int(1).Floats({8, 3, 0, 5, 3}).Int(Size).Int(2);
  out.Byte(0).Int(1).Floats({5, 1, 0, 4, 1});
  out.Byte(0).Int(2).Floats({3, 1, 0, 1, 2});
  out.Byte(2).Int(2).Floats({8, 2, 0, 2, 6}).Int(Age).Int(2).Floats({30, 25, 35, 30});
  out.Byte(3).Int(2).Floats({7, 2, 0, 2, 5}).Int(Colour).Int(2).Set({1, 4}, 4).Set({2}, 4);
  out.Byte(0).Int(1).Floats({3, 1, 0, 2, 1});
  out.Byte(0).Int(2).Floats({4, 0, 0, 0, 4});
  out.Byte(0).Int(2).Floats({1, 0, 0, 0, 1});
  // The offset has to be taken before the sample is appended; cutting the file here leaves both
  // classifiers whole and no sample at all.
  classifiers_end = out.bytes().size();
  out.Float(0.25f).Int(9);
  return out.bytes();
}

std::string BinaryRules(size_t& classifiers_end) {
  // Same arrangement as BinaryTrees: classifiers_end is set just ahead of the trailing float and
  // integer, so callers can tell a file with whole classifiers from one with the sample too.
  testing::BinaryWriter out;
  out.Int(1).Int(0);
  out.Int(2).Int(2);
  out.Int(1).Int(0).Int(2);
  out.Byte(1).Int(Colour).Int(0).Float(0).Int(2);
  out.Byte(2).Int(Age).Int(0).Float(30.5f).Int(1);
  out.Int(1).Float(10).Float(8).Float(0.5f);
  out.Int(2).Int(0).Int(1);
  out.Byte(3).Int(Colour).Int(0).Float(0).Set({2, 4}, 4).Int(0);
  out.Int(2).Float(6).Float(0.25f).Int(600);
  classifiers_end = out.bytes().size();
  out.Float(0.5f).Int(4);
  return out.bytes();
}

// A fresh folder holding only t.names, with a state pointing at it. Members are built in
// declaration order, so the folder exists before the constructor body writes into it. Tests that
// make a new DataSet for each row start with no files or options from the row before.
struct DataSet {
  std::string folder = testing::MakeTempFolder("cfile");
  testing::CfileState state;
  DataSet() {
    WriteFile(folder, "t.names", testing::CfileNames);
    state.folder = folder;
    state.file_stem = "t";
  }
  std::string Path(const std::string& name) const { return folder + "/" + name; }
  // Moves the file's modification time into the past, so a larger number means an older file. The
  // file must already exist, as last_write_time throws otherwise; call this after WriteFile.
  void SetAge(const std::string& name, int seconds) {
    auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(Path(name), now - std::chrono::seconds(seconds));
  }
};

TEST(LoadClassifier, ChoosesTheFileWrittenLast) {
  struct Row {
    const char* name;
    bool tree, rules;
    int tree_age, rules_age;  // seconds
    bool loaded, rulesets;
  };
  const Row rows[] = {
      {"tree only", true, false, 0, 0, true, false}, {"rules only", false, true, 0, 0, true, true},
      {"equal times", true, true, 5, 5, true, true}, {"tree newer", true, true, 0, 5, true, false},
      {"rules newer", true, true, 5, 0, true, true}, {"neither", false, false, 0, 0, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DataSet data;
    if (row.tree) {
      WriteFile(data.folder, "t.tree", LeafTree);
      data.SetAge("t.tree", row.tree_age);
    }
    if (row.rules) {
      WriteFile(data.folder, "t.rules", EmptyRules);
      data.SetAge("t.rules", row.rules_age);
    }
    // Which of the two files was used shows only afterwards, in options.RuleSets and in which of
    // the two containers is filled.
    LoadResult result = LoadClassifier(data.state.ClassifierFile(), data.state.classifiers);
    EXPECT_EQ(result.loaded, row.loaded);
    if (!row.loaded) {
      EXPECT_EQ(result.failure, LoadFailure::NoClassifier);
      EXPECT_EQ(result.message, "Cannot find classifier for t\n");
      continue;
    }
    EXPECT_EQ(result.failure, LoadFailure::None);
    EXPECT_EQ(data.state.options.RuleSets, row.rulesets);
    if (row.rulesets) {
      // One Trial gives a container of size 2: Trials are indexed from 0 and the container has one
      // slot more than there are Trials. Only slot 0 is expected to be filled here.
      ASSERT_EQ(data.state.classifiers.rulesets.size(), 2u);
      EXPECT_NE(data.state.classifiers.rulesets[0], nullptr);
    } else {
      ASSERT_EQ(data.state.classifiers.pruned.size(), 2u);
      EXPECT_NE(data.state.classifiers.pruned[0], nullptr);
    }
    EXPECT_FALSE(data.state.classifier_file.IsOpen());
  }
}

TEST(LoadClassifier, MissingNamesFile) {
  DataSet data;
  std::filesystem::remove(data.Path("t.names"));
  // A valid tree is present, so the failure can only come from the missing names file and not from
  // the lack of a classifier.
  WriteFile(data.folder, "t.tree", LeafTree);
  LoadResult result = LoadClassifier(data.state.ClassifierFile(), data.state.classifiers);
  EXPECT_FALSE(result.loaded);
  EXPECT_EQ(result.failure, LoadFailure::NoNamesFile);
  EXPECT_EQ(result.message, "Cannot find names file for t\n");
}

// A bad Trial anywhere leaves no classifier at all; the message names the
// file and the reason.
TEST(LoadClassifier, IncompatibleFileKeepsNothing) {
  DataSet data;
  // The first Trial is valid and the second names an unknown class, so the error appears after one
  // tree has already been read. That tree must be dropped as well, which the check for an empty
  // container confirms.
  WriteFile(data.folder, "t.tree",
            "id=\"x\"\nentries=\"2\"\ntype=\"0\" class=\"yes\" freq=\"1,0\"\ntype=\"0\" class=\"maybe\"\n\n");
  LoadResult result = LoadClassifier(data.state.ClassifierFile(), data.state.classifiers);
  EXPECT_FALSE(result.loaded);
  EXPECT_EQ(result.failure, LoadFailure::BadClassifier);
  EXPECT_EQ(result.message, "File t.tree is incompatible with .names file\n(undefined class `maybe')");
  EXPECT_EQ(data.state.errors.ErrorCount, 1);
  EXPECT_TRUE(data.state.classifiers.pruned.empty());
  EXPECT_FALSE(data.state.classifier_file.IsOpen());
}

TEST(LoadClassifier, ReadsTheCostsFileWhenTheHeaderSaysSo) {
  struct Row {
    bool header_costs, costs_file, expect_matrix;
  };
  // The third row matters as much as the others: a header that announces costs while no costs file
  // exists still loads, just without a matrix.
  const Row rows[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.header_costs) + std::to_string(row.costs_file));
    DataSet data;
    WriteFile(data.folder, "t.tree",
              std::string("id=\"x\"\n") + (row.header_costs ? "costs=\"1\"\n" : "") +
                  "entries=\"1\"\ntype=\"0\" class=\"no\" freq=\"0,2\"\n\n");
    if (row.costs_file) WriteFile(data.folder, "t.costs", "no, yes: 4\n");
    LoadResult result = LoadClassifier(data.state.ClassifierFile(), data.state.classifiers);
    ASSERT_TRUE(result.loaded) << result.message;
    ASSERT_EQ(data.state.costs.present(), row.expect_matrix);
    if (row.expect_matrix) {
      // The line "no, yes: 4" lands in matrix[2][1]: the first name gives the first index, with no
      // as class 2 and yes as class 1.
      EXPECT_EQ(data.state.costs.matrix[2][1], 4);
    }
  }
}

// The 8 bytes after the last classifier hold the sample of a binary file;
// a text file is never read past its classifiers.
TEST(LoadClassifier, SampleBytesOnlyFromBinaryFiles) {
  size_t end = 0;
  const std::string binary = BinaryTrees(end);
  struct Row {
    const char* name;
    std::string file;
    float fraction;
    int seed;
  };
  // The same 8 bytes that end the binary file are appended to text files below, where they must
  // have no effect.
  const std::string sample_bytes = testing::BinaryWriter().Float(0.25f).Int(9).bytes();
  const Row rows[] = {
      {"binary with sample", binary, 0.25f, 9},
      {"binary without sample", binary.substr(0, end), 0, 0},
      {"text", LeafTree + sample_bytes, 0, 0},
      {"text with sample in header",
       "id=\"x\"\nsample=\"0.75\" init=\"3\"\nentries=\"1\"\ntype=\"0\" class=\"yes\"\n\n" + sample_bytes,
       0.75f, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DataSet data;
    WriteFile(data.folder, "t.tree", row.file);
    LoadResult result = LoadClassifier(data.state.ClassifierFile(), data.state.classifiers);
    ASSERT_TRUE(result.loaded) << result.message;
    // Exact comparison works because 0.25 and 0.75 are represented exactly in a float; a fraction
    // such as 0.1 would need more care.
    EXPECT_EQ(data.state.options.SampleFraction, row.fraction);
    EXPECT_EQ(data.state.options.SampleSeed, row.seed);
  }
}

TEST(LoadClassifier, SetsTrialsAndBoostAndKeepsTheTextRequest) {
  DataSet data;
  WriteFile(data.folder, "t.rules", TextRules);
  // Set by the caller before loading, to show that a load leaves this request as it was.
  data.state.problem.keep_ignored_texts = true;
  LoadResult result = LoadClassifier(data.state.ClassifierFile(), data.state.classifiers);
  ASSERT_TRUE(result.loaded) << result.message;
  EXPECT_EQ(data.state.options.Trials, 2);
  EXPECT_TRUE(data.state.options.Boost);
  EXPECT_TRUE(data.state.options.RuleSets);
  EXPECT_TRUE(data.state.problem.keep_ignored_texts);
  // The rules of each Trial carry its number.
  EXPECT_EQ(data.state.classifiers.rulesets[0]->Rules[2].TrialNumber, 0);
  EXPECT_EQ(data.state.classifiers.rulesets[1]->Rules[1].TrialNumber, 1);

  // Loading a one-Trial file into the same state must bring Trials back from 2 to 1 and clear
  // Boost, so neither may linger from the earlier load.
  WriteFile(data.folder, "t.rules", EmptyRules);
  ASSERT_TRUE(LoadClassifier(data.state.ClassifierFile(), data.state.classifiers).loaded);
  EXPECT_EQ(data.state.options.Trials, 1);
  EXPECT_FALSE(data.state.options.Boost);
}

struct Fixture {
  const char* name;
  const char* extension;
  std::string file;
  // Prefix lengths that hold every classifier and so load.
  std::vector<size_t> complete;
};

std::vector<Fixture> Fixtures() {
  size_t tree_end = 0, rules_end = 0;
  std::string trees = BinaryTrees(tree_end);
  std::string rules = BinaryRules(rules_end);
  // Only the listed lengths may load. For text these are the full size and one byte less; losing
  // the last record's own newline as well is a failure. For binary they are the end of the
  // classifiers and the full size, so the seven lengths between them, which hold part of a sample,
  // must fail.
  return {
      // A text file loads without its final newline too.
      {"text trees", ".tree", TextTrees, {TextTrees.size() - 1, TextTrees.size()}},
      {"text rules", ".rules", TextRules, {TextRules.size() - 1, TextRules.size()}},
      {"binary trees", ".tree", trees, {tree_end, trees.size()}},
      {"binary rules", ".rules", rules, {rules_end, rules.size()}},
  };
}

// What a loaded classifier must satisfy: sound structure, and every case,
// with unknown, not-applicable or out-of-range values, classified without
// harm.
void CheckLoaded(testing::CfileState& state, std::mt19937& random) {
  const Problem& problem = state.problem;
  // The tables depend on the class count and on Boost, both of which can differ from one load to
  // the next, so they are set up again before any case is classified.
  AllocateClassifyTables(state.classify, state.problem.ClassCount, state.options.Boost);
  // The case pointer starts one slot in, so c[a] is slots[a + 1] and c[-1] is still inside the
  // vector. Attributes run from 1 to AttributeCount, which makes the highest index AttributeCount
  // + 1 and explains the two extra slots.
  std::vector<AttValue> slots(static_cast<size_t>(problem.AttributeCount) + 2);
  Case c = &slots[1];
  for (int t = 0; t < state.options.Trials; ++t) {
    if (state.options.RuleSets) {
      // The fault helpers return an empty string for a sound structure, so a failed assertion
      // prints the reason. This check comes before classification so that a broken structure is
      // reported rather than walked. ASSERT macros return from this function only; a caller that
      // must stop has to test HasFatalFailure.
      ASSERT_EQ(testing::RuleSetFault(state, *state.classifiers.rulesets[t]), "");
    } else {
      ASSERT_EQ(testing::TreeFault(state, *state.classifiers.pruned[t]), "");
    }
    for (int trial = 0; trial < 4; ++trial) {
      for (int a = 1; a <= problem.AttributeCount; ++a) {
        const Attribute& attribute = problem.attributes[a];
        // About a quarter of the values are unknown, a quarter not applicable and half ordinary.
        switch (random() % 4) {
          case 0:
            slots[a + 1] = UnknownValue();
            break;
          case 1:
            slots[a + 1] = NotApplicableValue();
            break;
          default:
            // With 3 listed values the discrete draw runs from 0 to 5, so it also goes outside 1
            // to 3. The continuous draw runs from -20 to 79; the cast to float comes before the
            // subtraction, because unsigned arithmetic would wrap instead of going negative.
            slots[a + 1] = attribute.IsDiscrete()
                               ? DiscreteAttValue(static_cast<int>(random() % (attribute.value_count + 3)))
                               : ContinuousAttValue(static_cast<float>(random() % 100) - 20);
        }
      }
      int predicted = state.options.RuleSets
                          ? ClassifyByRuleSet(state.RuleClassify(), c, *state.classifiers.rulesets[t])
                          : ClassifyByTree(state.Classify(), c, state.classifiers.pruned[t].get());
      // Class 0 is accepted as a result besides the numbered classes.
      ASSERT_GE(predicted, 0);
      ASSERT_LE(predicted, problem.ClassCount);
    }
  }
}

// A classifier file cut short at any byte fails to load with a message,
// unless the cut leaves every classifier whole.
TEST(LoadClassifier, TruncatedFilesFailCleanly) {
  for (const Fixture& fixture : Fixtures()) {
    SCOPED_TRACE(fixture.name);
    DataSet data;
    std::mt19937 random(1);
    // Starts at 0, so an empty file is covered: it must count as a bad classifier, not as a
    // missing one.
    for (size_t n = 0; n <= fixture.file.size(); ++n) {
      WriteFile(data.folder, std::string("t") + fixture.extension, fixture.file.substr(0, n));
      LoadResult result = LoadClassifier(data.state.ClassifierFile(), data.state.classifiers);
      bool complete =
          std::find(fixture.complete.begin(), fixture.complete.end(), n) != fixture.complete.end();
      ASSERT_EQ(result.loaded, complete) << "length " << n << ": " << result.message;
      if (complete) {
        CheckLoaded(data.state, random);
      } else {
        EXPECT_EQ(result.failure, LoadFailure::BadClassifier) << "length " << n;
        EXPECT_NE(result.message, "") << "length " << n;
        // For binary fixtures this also shows that a failed load discards an earlier success: the
        // prefix ending at the classifiers loads, and the one a byte longer must leave both
        // containers empty.
        EXPECT_TRUE(data.state.classifiers.pruned.empty() && data.state.classifiers.rulesets.empty());
      }
    }
  }
}

// Works on its own copy, so the fixture stays intact, and makes one to three edits. The loop stops
// once the file is empty, since the modulo by its size would then divide by zero.
std::string Mutate(std::string file, std::mt19937& random) {
  static const char Special[] = "\"\\ \n,=-.0123456789e";
  // Small counts, a negative, large sizes and both ends of the 32-bit range. The minimum is
  // written as a subtraction because its magnitude does not fit in an int.
  static const int32_t Ints[] = {0, 1, 2, 3, 4, -1, 255, 1000, 100000, 0x7FFFFFFF, -0x7FFFFFFF - 1};
  const int edits = 1 + static_cast<int>(random() % 3);
  for (int e = 0; e < edits && !file.empty(); ++e) {
    size_t at = random() % file.size();
    switch (random() % 6) {
      case 0:
        file[at] = static_cast<char>(random() % 256);
        break;
      case 1:
        // The - 1 leaves out the terminating zero of the literal.
        file[at] = Special[random() % (sizeof Special - 1)];
        break;
      case 2:
        file.erase(at, 1 + random() % 8);
        break;
      case 3:
        // Copies a piece of up to 40 bytes to another place, which can repeat whole fields or cut
        // into them. substr returns a separate string, so inserting into the same file is fine.
        file.insert(at, file.substr(random() % file.size(), 1 + random() % 40));
        break;
      case 4:
        file.insert(at, 1, Special[random() % (sizeof Special - 1)]);
        break;
      default: {
        std::string bytes =
            testing::BinaryWriter().Int(Ints[random() % (sizeof Ints / sizeof Ints[0])]).bytes();
        // Overwrites four bytes with an integer. Near the end fewer remain: in a 10-byte file at
        // offset 8, two bytes are replaced by four and the file grows to 12.
        file.replace(at, std::min<size_t>(4, file.size() - at), bytes);
        break;
      }
    }
  }
  return file;
}

// Random damage to valid files never crashes the reader, and whatever it
// accepts is a sound classifier.
TEST(LoadClassifier, SurvivesRandomDamage) {
  // The fixed seed lets a failing iteration be repeated with the same build. One generator serves
  // all fixtures and also CheckLoaded, so changing how many numbers are drawn there changes all
  // damage after the first accepted file.
  std::mt19937 random(20240403);
  for (const Fixture& fixture : Fixtures()) {
    SCOPED_TRACE(fixture.name);
    DataSet data;
    int loaded = 0;
    for (int i = 0; i < 1000; ++i) {
      WriteFile(data.folder, std::string("t") + fixture.extension, Mutate(fixture.file, random));
      LoadResult result = LoadClassifier(data.state.ClassifierFile(), data.state.classifiers);
      if (result.loaded) {
        ++loaded;
        CheckLoaded(data.state, random);
        // Stops at the first unsound classifier, as a fatal failure inside CheckLoaded would not
        // end this loop by itself.
        if (::testing::Test::HasFatalFailure()) return;
      } else {
        ASSERT_NE(result.message, "") << "iteration " << i;
      }
    }
    // Some damage leaves a usable file (a changed count or name byte), most does not.
    EXPECT_GT(loaded, 0);
    // Together the two bounds guard the test itself: if nothing loaded, CheckLoaded would never
    // run, and if everything did, the failure path would go untested.
    EXPECT_LT(loaded, 1000);
  }
}

}  // namespace
}  // namespace trevik
