// Random bytes as names and case files: reading must neither crash nor hang,
// in a job and outside one.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "input/case_reader.h"
#include "support/input_support.h"

namespace trevik {
namespace {

// Mostly the characters the formats give a meaning to, with some bytes of
// any value.
std::string RandomText(std::mt19937& gen, int max_length) {
  // The newline is listed twice so that it is picked more often and the text breaks into several
  // lines.
  static const std::string syntax = "abc?AN/:=,.|\\ \t\r\n\n0123456789-+e:[ordered]discrete";
  // Whole keywords and literals, which single random characters would hardly ever form.
  static const char* words[] = {
      "continuous", "date",       "time",     "timestamp",           "ignore",
      "label",      "discrete ",  "N/A",      "attributes included", "attributes excluded",
      "[ordered]",  "2002-04-03", "12:00:00", "2002-04-03 12:00:00", "1e3",
      "?"};
  std::uniform_int_distribution<int> length(0, max_length);
  // Of the ten kinds, one gives a byte of any value, two give a whole word and seven a single
  // syntax character.
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<size_t> pick(0, syntax.size() - 1);
  std::uniform_int_distribution<size_t> word(0, std::size(words) - 1);
  std::string text;
  // The length counts pieces and not characters, so words can make the text longer than
  // max_length.
  for (int n = length(gen); n > 0; --n) {
    int k = kind(gen);
    if (k == 0) {
      text += static_cast<char>(byte(gen));
    } else if (k <= 2) {
      text += words[word(gen)];
    } else {
      text += syntax[pick(gen)];
    }
  }
  return text;
}

TEST(InputFuzz, RandomNamesAndCaseFiles) {
  // The fixed seed gives the same texts on every run with the same standard library, so a failure
  // can be repeated.
  std::mt19937 gen(20240601);
  const std::string base_names = "yes, no.\na: continuous.\nb: x, y, z.\nc: discrete 3.\nd: date.\n";
  // The settings below depend on the iteration modulo 2, 3, 5 and 7. These share no factor, so
  // every combination turns up within 210 iterations.
  for (int iteration = 0; iteration < 4000; ++iteration) {
    const bool in_job = iteration % 2 == 0;
    std::unique_ptr<testing::InputState> job = testing::NewState(in_job);
    job->job_year = 2002;
    job->options.SampleFraction = iteration % 5 == 0 ? 0.4f : 0;
    // Random names seldom describe usable attributes, so every third round takes valid ones to get
    // deep into the reading of cases.
    const std::string names = iteration % 3 == 0 ? base_names : RandomText(gen, 150);
    SCOPED_TRACE(::testing::PrintToString(names));
    if (!testing::ReadNamesText(*job, names)) continue;
    const Problem& problem = job->problem;
    // Entry 0 is not an attribute, hence one more than the count.
    ASSERT_EQ(static_cast<int>(problem.attributes.size()), problem.AttributeCount + 1);
    ASSERT_GE(static_cast<int>(problem.ClassNames().size()), problem.ClassCount + 1);

    const std::string data = RandomText(gen, 300);
    // If the first reading succeeds, its cases are released and the same text is read again with
    // the other flag. The checks below apply to whatever cases are left, even after a failed
    // reading.
    if (testing::ReadCasesText(*job, data, true, iteration % 7 == 0)) {
      job->problem.FreeCases();
      testing::ReadCasesText(*job, data, false);
    }
    for (int i = 0; i < problem.CaseCount; ++i) {
      const int cls = CaseClass(problem.cases[i]);
      // Class 0 is allowed here, as it stands for an unknown class.
      ASSERT_TRUE(cls >= 0 && cls <= problem.ClassCount) << cls;
      for (int a = 1; a <= problem.AttributeCount; ++a) {
        const Attribute& att = problem.attributes[a];
        if (!att.IsDiscrete() || att.IsImplicit()) continue;
        AttValue v = problem.cases[i][a];
        // An attribute that collects its values may hold one number past its count, the entry
        // named "<other>". Without that allowance such cases would fail here.
        const int limit = att.value_count + ((att.status & StatusCollect) ? 1 : 0);
        ASSERT_TRUE(IsUnknown(v) || (v.discrete >= 1 && v.discrete <= limit)) << a << " " << v.discrete;
      }
    }
  }
}

}  // namespace
}  // namespace trevik
