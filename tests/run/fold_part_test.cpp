// The text of a fold part: what is written reads back as it was, and a file
// that is not a whole part of this version is refused with the line at fault.
#include "run/fold_part.h"

#include <gtest/gtest.h>

namespace trevik {
namespace {

// A part with something of everything: texts with newlines and words the
// format uses, costs, rulesets, votes waiting for their draws.
FoldPart SamplePart() {
  // The numbers have to agree with one another, since the text is read back with checks: 9 cases
  // in 3 folds leave 3 held out, and the class names and cost matrix have one entry more than
  // class_count.
  FoldPart part;
  part.program = "trevik-cli 1.16";
  part.data_set = "two words";
  part.data_folder = "/data/sets";
  part.fingerprint = "names 10 00ff; data 20 1234";
  part.options.RuleSets = true;
  part.options.Boost = true;
  part.options.Trials = 10;
  part.options.CrossValidate = true;
  part.options.Folds = 3;
  part.options.SampleSeed = 77;
  part.options.LockSample = true;
  // 0.1f has no exact binary value, so the text must carry enough digits to give the same float
  // back. The cost of 0.1f below tests the same.
  part.options.PruneCF = 0.1f;
  part.options.Threads = 4;
  part.folds_asked = 3;
  part.folds = 3;
  part.cases = 9;
  part.setting.rulesets = true;
  part.setting.class_count = 2;
  part.setting.class_names = {"", "yes\nend", "no"};
  part.setting.costs.matrix = {{0, 0, 0}, {0, 0, 2.5f}, {0, 0.1f, 0}};
  part.setting.costs.weight_factor = {1, 1, 1};
  part.attribute_names = {"", "x", "y z"};
  part.preamble = "\nTrevik [Release 1.16]  \tMon Jan  4 10:00:00 2027\n---\n\nRead 9 cases\n";
  part.fold = 1;
  part.computed = true;
  part.seconds = 1.25f;
  FoldOutcome& o = part.outcome;
  o.fold = 1;
  o.held_out = 3;
  o.text = "\n\n[ Fold 1 ]\n\nRules:\nend\n\ttally tree\n";
  o.tree_size = -1;
  o.rule_size = -1;
  o.tree.Start(2, true);
  // The one tied vote, between classes 1 and 2. The tied classes must be in ascending order for
  // the reader to accept them.
  o.tree.Add(1, VoteChoice{2, {1, 2}}, part.setting.costs);
  o.tree.Add(2, VoteChoice{1, {}}, part.setting.costs);
  o.tree.Add(1, VoteChoice{1, {}}, part.setting.costs);
  o.rules.Start(2, true);
  o.rules.Add(2, VoteChoice{2, {}}, part.setting.costs);
  o.boost_row = true;
  // Copies the tally, so it has to come after the votes are added to o.tree.
  o.boost_votes = o.tree;
  return part;
}

TEST(FoldPartText, ReadsBackAsWritten) {
  const FoldPart part = SamplePart();
  const std::string text = FoldPartText(part);
  FoldPart read;
  std::string error;
  ASSERT_TRUE(ReadFoldPart(text, read, error)) << error << "\n" << text;
  // Writing the part again compares all that the text holds at once. The checks below compare with
  // the original part, to catch a value that the writer itself loses or changes.
  EXPECT_EQ(FoldPartText(read), text);
  EXPECT_EQ(read.setting.class_names, part.setting.class_names);
  EXPECT_EQ(read.setting.costs.matrix, part.setting.costs.matrix);
  EXPECT_EQ(read.outcome.tree.pending.size(), 2u);
  EXPECT_EQ(read.outcome.tree.pending[0].choice.tied, (std::vector<int>{1, 2}));
  EXPECT_EQ(read.outcome.tree.cost, part.outcome.tree.cost);
  EXPECT_EQ(read.options.PruneCF, 0.1f);
  EXPECT_EQ(read.outcome.text, part.outcome.text);
}

TEST(FoldPartText, RefusesWhatIsNotAWholePart) {
  const std::string text = FoldPartText(SamplePart());
  FoldPart read;
  std::string error;
  // Cut anywhere, a part is not whole.
  for (size_t size = 0; size + 1 < text.size(); size += 7) {
    // Starts with the empty text and goes up in steps of 7 characters. The loop stops short of the
    // text that lacks just its final newline.
    EXPECT_FALSE(ReadFoldPart(text.substr(0, size), read, error)) << size;
  }
  struct Row {
    const char* what;
    std::string text;
    const char* error;
  };
  std::string version2 = text;
  // Changes the first " 1\n" in the text, the version number. If the format no longer held it,
  // find would return npos and replace would throw, so the row cannot pass unnoticed.
  version2.replace(version2.find(" 1\n"), 3, " 2\n");
  std::string bad_count = text;
  bad_count.replace(bad_count.find("pending 2"), 9, "pending x");
  std::string tied_down = text;
  tied_down.replace(tied_down.find("0 1 2 2 1 2"), 11, "0 1 2 2 2 1");
  const Row rows[] = {
      {"another file", "a,b,c\n", "not a fold part"},
      {"another version", version2, "a fold part of version 2; this program reads version 1"},
      {"a word for a number", bad_count, "a whole number from 0 to 3 expected"},
      {"tied classes out of order", tied_down, "line 75: the tied classes in ascending order expected"},
      {"more after the end", text + "end\n", "nothing expected after `end'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_FALSE(ReadFoldPart(row.text, read, error));
    EXPECT_NE(error.find(row.error), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace trevik
