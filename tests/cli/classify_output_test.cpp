// The pieces of `trevik-cli classify` output: the confidence column (the
// same text as printf's "%.3f" for every float, ties between thousandths
// included), the probabilities, and JSON strings and CSV fields that any
// reader takes back unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "cli/classify_command.h"
#include "cli/json_text.h"

namespace trevik {
namespace {

std::string Printed(float x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(x));
  return text;
}

std::string Appended(float x) {
  std::string out = "kept\t";
  AppendConfidence(out, x);
  return out.substr(5);
}

TEST(AppendConfidence, SameAsPrintf) {
  const float rows[] = {0,
                        -0.0f,
                        1,
                        0.0625f,
                        0.1875f,
                        0.9995f,
                        0.0005f,
                        0.4995f,
                        2.5e-4f,
                        999.9995f,
                        1e20f,
                        -0.25f,
                        std::numeric_limits<float>::infinity(),
                        std::nanf("")};
  for (float x : rows) {
    SCOPED_TRACE(Printed(x));
    EXPECT_EQ(Appended(x), Printed(x));
  }
  // Every float pattern between 0 and 1 in steps that reach ties and
  // near-ties of all exponents.
  for (uint32_t bits = 0; bits <= 0x3F800000u; bits += 997) {
    float x;
    std::memcpy(&x, &bits, sizeof x);
    ASSERT_EQ(Appended(x), Printed(x)) << bits;
  }
}

TEST(ClassProbabilities, ScaledToOneInClassOrder) {
  struct Row {
    std::vector<float> class_prob;  // [0 .. ClassCount]
    int predicted;
    std::vector<float> probs;
  };
  const Row rows[] = {
      // A leaf's weights leave out the class it never saw.
      {{0, 0.5f, 0.25f, 0}, 1, {2.0f / 3, 1.0f / 3, 0}},
      // A boosted vote already sums to 1; entry 0 is no class.
      {{0.7f, 0.25f, 0.75f}, 2, {0.25f, 0.75f}},
      // No rule fired: the default class's half is all there is.
      {{0, 0, 0, 0.5f}, 3, {0, 0, 1}},
      // Nothing reached a leaf: all on the class chosen.
      {{0, 0, 0, 0}, 1, {1, 0, 0}},
  };
  std::vector<float> probs{9, 9, 9, 9, 9};  // filled again, not added to
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.class_prob));
    ClassProbabilities(row.class_prob, row.predicted, probs);
    ASSERT_EQ(probs.size(), row.probs.size());
    for (size_t c = 0; c < probs.size(); ++c) EXPECT_FLOAT_EQ(probs[c], row.probs[c]) << c;
  }
}

TEST(JsonText, StringsAreEscapedAndAlwaysValidUtf8) {
  struct Row {
    std::string text, json;
  };
  const Row rows[] = {
      {"plain name", "\"plain name\""},
      {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
      {"tab\tnew\nline\rbell\x07"
       "del\x7f",
       "\"tab\\tnew\\nline\\rbell\\u0007del\\u007f\""},
      {std::string("nul\0in", 6), "\"nul\\u0000in\""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\xb3",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\xb3\""},  // UTF-8 kept
      {"caf\xe9", "\"caf\xc3\xa9\""},                     // Latin-1 taken as such
      {"\xc0\x80", "\"\xc3\x80\xc2\x80\""},               // an overlong form is not UTF-8
      {"\xed\xa0\x80", "\"\xc3\xad\xc2\xa0\xc2\x80\""},   // nor is a surrogate
      {"\xe2\x82", "\"\xc3\xa2\xc2\x82\""},               // nor a cut sequence
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.text));
    std::string out = "[";
    AppendJsonString(out, row.text);
    EXPECT_EQ(out, "[" + row.json);
  }
}

TEST(JsonText, NumbersReadBackExactlyAndCsvFieldsAreQuotedWhenNeeded) {
  struct Number {
    double value;
    const char* text;
  };
  for (const Number& row : {Number{0.1, "0.1"}, Number{150, "150"}, Number{1e-7, "1e-07"},
                            Number{std::nan(""), "null"}, Number{-HUGE_VAL, "null"}}) {
    std::string out;
    AppendJsonNumber(out, row.value);
    EXPECT_EQ(out, row.text);
  }
  std::string single;
  AppendJsonNumber(single, 2.0f / 3);
  EXPECT_EQ(std::stof(single), 2.0f / 3);
  EXPECT_EQ(single, "0.6666667");  // the float's digits, not the double's

  struct Field {
    const char* text;
    const char* csv;
  };
  for (const Field& row : {Field{"plain", "plain"}, Field{"a,b", "\"a,b\""},
                           Field{"say \"hi\"", "\"say \"\"hi\"\"\""}, Field{"two\nlines", "\"two\nlines\""},
                           Field{"cr\r", "\"cr\r\""}, Field{"", ""}, Field{" spaced ", " spaced "}}) {
    std::string out;
    AppendCsvField(out, row.text);
    EXPECT_EQ(out, row.csv) << row.text;
  }
}

}  // namespace
}  // namespace trevik
