/*
 * Covers storing construction options as a line of text and reading them back. SettingsLine makes
 * the line, WriteSettings puts it in a file, ParseSettings turns text into options and
 * ReadSettings does the same from a path. The first tests check the round trip and paths that
 * fail; the later ones give ParseSettings short, odd, out-of-range and random text. Two rules run
 * through them: rejected input leaves the caller's options as they were, and accepted input has
 * its unusable values replaced.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <random>

#include "support/test_support.h"

namespace trevik {
namespace {

// Compares field by field with EXPECT, so one run shows all the fields that differ. A new option
// has to be added here and in UnusualOptions, or the round trip will not notice when it is lost.
void ExpectSameOptions(const ConstructionOptions& a, const ConstructionOptions& b) {
  EXPECT_EQ(a.Winnow, b.Winnow);
  EXPECT_EQ(a.RuleSets, b.RuleSets);
  EXPECT_EQ(a.UtilityBands, b.UtilityBands);
  EXPECT_EQ(a.Boost, b.Boost);
  EXPECT_EQ(a.Trials, b.Trials);
  EXPECT_EQ(a.Subsets, b.Subsets);
  EXPECT_EQ(a.SampleFraction, b.SampleFraction);
  EXPECT_EQ(a.SampleSeed, b.SampleSeed);
  EXPECT_EQ(a.LockSample, b.LockSample);
  EXPECT_EQ(a.CrossValidate, b.CrossValidate);
  EXPECT_EQ(a.Folds, b.Folds);
  EXPECT_EQ(a.IgnoreCosts, b.IgnoreCosts);
  EXPECT_EQ(a.FuzzyThresholds, b.FuzzyThresholds);
  EXPECT_EQ(a.PruneCF, b.PruneCF);
  EXPECT_EQ(a.MinCases, b.MinCases);
}

// Every option away from its default.
ConstructionOptions UnusualOptions() {
  // 0.125 and 2.5 are exact in binary but 0.1f is not, so the round trip also needs the written
  // text to convert back to the same float.
  ConstructionOptions o;
  o.Winnow = o.RuleSets = o.Boost = o.Subsets = o.LockSample = o.CrossValidate = true;
  o.IgnoreCosts = o.FuzzyThresholds = true;
  o.UtilityBands = 7;
  o.Trials = 25;
  o.SampleFraction = 0.125f;
  o.SampleSeed = 4095;
  o.Folds = 5;
  o.PruneCF = 0.1f;
  o.MinCases = 2.5f;
  return o;
}

TEST(SettingsFile, DefaultsLine) {
  // Counting from 1, field 3 is the number of trials, 6 and 7 are PruneCF and MinCases, 9 and 10
  // the sample fraction and seed, and 13 to 15 Folds, UtilityBands and Winnow.
  EXPECT_EQ(SettingsLine(ConstructionOptions{}), "0 0 1 0 0 0.25 2 0 0 0 0 0 10 0 0\n");
}

TEST(SettingsFile, WriteThenReadGivesTheSameOptions) {
  std::string folder = testing::MakeTempFolder("settings");
  std::string path = folder + "/stem.set";
  ConstructionOptions written = UnusualOptions();
  ASSERT_TRUE(WriteSettings(path, written));
  EXPECT_EQ(testing::ReadFile(path), SettingsLine(written));
  // Starts from the defaults, which differ from what was written in each option, so a field the
  // reader skips shows up as a difference.
  ConstructionOptions read;
  ASSERT_TRUE(ReadSettings(path, read));
  ExpectSameOptions(read, written);

  // Writing again replaces the file and leaves no temporary file behind.
  ASSERT_TRUE(WriteSettings(path, ConstructionOptions{}));
  EXPECT_EQ(testing::ReadFile(path), SettingsLine(ConstructionOptions{}));
  int files = 0;
  // The bool adds 1 for each regular file, so a leftover temporary file would make the count 2.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
  std::filesystem::remove_all(folder);
}

TEST(SettingsFile, UnwritableOrUnreadablePaths) {
  std::string folder = testing::MakeTempFolder("settings");
  ConstructionOptions options = UnusualOptions();
  // The folder is not created on demand: a missing parent makes the write fail.
  EXPECT_FALSE(WriteSettings(folder + "/missing/stem.set", options));
  EXPECT_FALSE(WriteSettings("", options));
  EXPECT_FALSE(ReadSettings(folder + "/stem.set", options));
  EXPECT_FALSE(ReadSettings("", options));
  ExpectSameOptions(options, UnusualOptions());
  // Neither the failed writes nor the failed reads may leave anything behind, not even an empty
  // file.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::filesystem::remove_all(folder);
}

// A settings file that is there but cannot be read is never waited on and
// gives its cause; options stay as they were.
TEST(SettingsFile, AFileThatCannotBeReadGivesItsCause) {
  struct Row {
    const char* what;
    std::function<void(const std::string& path)> make;
    const char* failure;
  };
  // A missing file is told apart from an unreadable one by its empty cause. Opening a FIFO for
  // reading normally blocks until a writer appears, so a reader that did not look at the file type
  // first could hang here. On Linux /proc/self/mem opens like a regular file, but reading at
  // offset 0 fails because nothing is mapped there, which gives a read error without special
  // hardware.
  const Row rows[] = {
      {"missing", [](const std::string&) {}, ""},
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); },
       "Is a directory"},
      {"a FIFO", [](const std::string& path) { ::mkfifo(path.c_str(), 0600); }, "Not a regular file"},
      {"a read error",
       [](const std::string& path) { std::filesystem::create_symlink("/proc/self/mem", path); },
       "Input/output error"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string folder = testing::MakeTempFolder("settings");
    const std::string path = folder + "/stem.set";
    row.make(path);
    ConstructionOptions options = UnusualOptions();
    // A starting text that no row expects shows that the reader sets the cause itself, also when
    // it sets it to empty.
    std::string failure = "not set";
    EXPECT_FALSE(ReadSettings(path, options, &failure));
    EXPECT_EQ(failure, row.failure);
    ExpectSameOptions(options, UnusualOptions());
    std::filesystem::remove_all(folder);
  }
}

TEST(SettingsFile, TwelveFieldsTakeDefaultsForTheRest) {
  // Starting away from the defaults proves that the three absent fields are reset to 10, 0 and
  // off, and do not keep the caller's 5, 7 and on.
  ConstructionOptions o = UnusualOptions();  // Folds 5, bands 7, winnow on
  ASSERT_TRUE(ParseSettings("1 1 10 1 1 0.3 5 1 0.5 7 1 1\n", o));
  EXPECT_TRUE(o.RuleSets && o.Boost && o.Subsets && o.FuzzyThresholds && o.CrossValidate && o.LockSample &&
              o.IgnoreCosts);
  EXPECT_EQ(o.Trials, 10);
  EXPECT_EQ(o.PruneCF, 0.3f);
  EXPECT_EQ(o.MinCases, 5.0f);
  EXPECT_EQ(o.SampleFraction, 0.5f);
  EXPECT_EQ(o.SampleSeed, 7);
  EXPECT_EQ(o.Folds, 10);
  EXPECT_EQ(o.UtilityBands, 0);
  EXPECT_FALSE(o.Winnow);
}

TEST(SettingsFile, TrailingFields) {
  const std::string twelve = "0 0 1 0 0 0.25 2 0 0 0 0 0";
  struct Row {
    const char* rest;
    int folds, bands;
    bool winnow;
  };
  // Each rest begins with its own separator because the twelve fields end without one; a newline
  // serves as well as a space. In " 7 x 1" the final 1 is not taken for the winnow flag, since
  // reading has stopped at the x.
  const Row rows[] = {
      {" 7", 7, 0, false},        {"\n7\n3\n1\n", 7, 3, true},
      {" 7 3", 7, 3, false},      {" 7 x 1", 7, 0, false},  // a field that does not convert stops the rest
      {" x", 10, 0, false},       {" 7 3 2", 7, 3, true},   // any non-zero value sets a flag
      {" 7 3 1 9 9", 7, 3, true},                           // more fields are ignored
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rest);
    ConstructionOptions o = UnusualOptions();
    ASSERT_TRUE(ParseSettings(twelve + row.rest, o));
    EXPECT_EQ(o.Folds, row.folds);
    EXPECT_EQ(o.UtilityBands, row.bands);
    EXPECT_EQ(o.Winnow, row.winnow);
  }
}

TEST(SettingsFile, TooFewFieldsLeaveOptionsAlone) {
  const char* texts[] = {
      "",
      "\n",
      "0 0 1",
      "0 0 1 0 0 0.25 2 0 0 0 0",      // eleven
      "0 0 1 0 0 x 2 0 0 0 0 0",       // a real that does not convert
      "0 0 1 0 0 0.25 2 0 0 0 0 -",    // a sign without digits
      "0 0 1 0 0 1e 2 0 0 0 0 0",      // an exponent without digits
      "0 0 1.5 0 0 0.25 2 0 0 0 0 0",  // "%d" stops at the point; ".5" is no integer
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // Several rows fail only at a late field, so a parser that stored values as it went along
    // would be caught with earlier options already overwritten.
    ConstructionOptions o = UnusualOptions();
    EXPECT_FALSE(ParseSettings(text, o));
    ExpectSameOptions(o, UnusualOptions());
  }
}

TEST(SettingsFile, ValuesNoDialogProducesAreReplaced) {
  const ConstructionOptions defaults;
  struct Row {
    const char* prune_cf;
    const char* min_cases;
    const char* sample;
    const char* seed;
    float want_cf, want_min, want_sample;
    int want_seed;  // -1: drawn from the clock, 0 .. 4095
  };
  // Each value is judged by itself, and a bad one does not reject the line. PruneCF is stored as a
  // fraction, so 1.5 would be 150 % and is replaced. The sample fraction must stay below 1: 0.99
  // is kept while 1 becomes 0. "1e99" converts but is too large for a float.
  const Row rows[] = {
      {"0.3", "5", "0.99", "1000000", 0.3f, 5, 0.99f, 1000000},
      {"inf", "nan", "1", "-1", defaults.PruneCF, defaults.MinCases, 0, -1},
      {"-inf", "infinity", "-0.5", "1000001", defaults.PruneCF, defaults.MinCases, 0, -1},
      {"nan", "1e99", "nan", "0", defaults.PruneCF, defaults.MinCases, 0, 0},
      // Outside the dialog's 0 .. 100 % and 1 .. 1000000 cases.
      {"1e32", "0", "0", "0", defaults.PruneCF, defaults.MinCases, 0, 0},
      {"-0.01", "1000001", "0", "0", defaults.PruneCF, defaults.MinCases, 0, 0},
      {"1.5", "0.5", "0", "0", defaults.PruneCF, defaults.MinCases, 0, 0},
      // Their ends are values the dialog stores.
      {"0", "1", "0", "0", 0, 1, 0, 0},
      {"1", "1000000", "0", "0", 1, 1000000, 0, 0},
  };
  for (const Row& row : rows) {
    std::string text = std::string("0 0 1 0 0 ") + row.prune_cf + " " + row.min_cases + " 0 " + row.sample +
                       " " + row.seed + " 0 0 10 0 0\n";
    SCOPED_TRACE(text);
    ConstructionOptions o;
    ASSERT_TRUE(ParseSettings(text, o));
    EXPECT_EQ(o.PruneCF, row.want_cf);
    EXPECT_EQ(o.MinCases, row.want_min);
    EXPECT_EQ(o.SampleFraction, row.want_sample);
    if (row.want_seed >= 0) {
      EXPECT_EQ(o.SampleSeed, row.want_seed);
    } else {
      // A seed drawn from the clock cannot be predicted, so only its range is checked; 0xFFF is
      // 4095.
      EXPECT_TRUE(o.SampleSeed >= 0 && o.SampleSeed <= 0xFFF) << o.SampleSeed;
    }
  }
}

TEST(SettingsFile, CountsNoDialogStoresAreReplaced) {
  struct Row {
    const char* line;
    int trials, folds, bands;
  };
  // The count that replaces a bad number of trials depends on field 2: with 1 there 2000000000
  // becomes 10, with 0 there -5 becomes 1. Bad folds become 10 and bad bands 0.
  const Row rows[] = {
      {"0 1 1000 0 0 0.25 2 0 0 0 0 0 1000 10000 0\n", 1000, 1000, 10000},  // the largest the dialog stores
      {"0 1 2000000000 0 0 0.25 2 0 0 0 0 0 10 0 0\n", 10, 10, 0},
      {"0 0 -5 0 0 0.25 2 1 0 0 0 0 0 -1 0\n", 1, 10, 0},
      {"1 0 1 0 0 0.25 2 1 0 0 0 0 99999 99999 0\n", 1, 10, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    ConstructionOptions o;
    ASSERT_TRUE(ParseSettings(row.line, o));
    EXPECT_EQ(o.Trials, row.trials);
    EXPECT_EQ(o.Folds, row.folds);
    EXPECT_EQ(o.UtilityBands, row.bands);
  }
}

// Random bytes and damaged settings lines never crash the reader, and what
// it accepts is always something the dialog could show.
TEST(SettingsFile, GarbageIsReadSafely) {
  // The standard fixes the output of mt19937 for a given seed, so a failing round comes back on
  // the next run.
  std::mt19937 random(20240611);
  const std::string good = SettingsLine(UnusualOptions());
  // Mostly characters that numbers are made of, including the letters of inf and nan, so that many
  // texts get far into the parser before they fail.
  const std::string alphabet = "0123456789 .-+eEx\n\tinfa()\x01\xff";
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // Even rounds build random text, half of them from all byte values and half from the alphabet.
    // Odd rounds overwrite one to three characters of a good line, which keeps its length.
    if (round % 2 == 0) {
      int length = static_cast<int>(random() % 80);
      for (int i = 0; i < length; ++i) {
        text += round % 4 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
      }
    } else {
      text = good;
      for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
        size_t at = random() % text.size();
        text[at] = alphabet[random() % alphabet.size()];
      }
    }
    ConstructionOptions o;
    if (!ParseSettings(text, o)) continue;
    ++accepted;
    SCOPED_TRACE(text);
    // These comparisons are false for NaN, so they reject it along with values outside the range.
    ASSERT_TRUE(o.SampleFraction >= 0 && o.SampleFraction < 1);
    ASSERT_TRUE(o.SampleSeed >= 0 && o.SampleSeed <= 1000000);
    ASSERT_TRUE(std::isfinite(o.PruneCF) && std::isfinite(o.MinCases));
  }
  EXPECT_GT(accepted, 0);  // the damaged lines did exercise the accepting path
}

}  // namespace
}  // namespace trevik
