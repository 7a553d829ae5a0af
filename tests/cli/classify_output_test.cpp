// The pieces of `trevik-cli classify` output: the confidence column (the
// same text as printf's "%.3f" for every float, ties between thousandths
// included), and numbers and CSV fields that any reader
// takes back unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "cli/classify_command.h"
#include "cli/field_text.h"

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

TEST(FieldText, NumbersReadBackExactlyAndCsvFieldsAreQuotedWhenNeeded) {
  struct Number {
    float value;
    const char* text;
  };
  // The float's digits, not the double's: 2/3 is 0.6666667, not 0.66666668653488159.
  for (const Number& row :
       {Number{0.1f, "0.1"}, Number{150, "150"}, Number{1e-7f, "1e-07"}, Number{2.0f / 3, "0.6666667"},
        Number{std::nanf(""), "null"}, Number{-HUGE_VALF, "null"}}) {
    std::string out;
    AppendShortestNumber(out, row.value);
    EXPECT_EQ(out, row.text);
    if (std::isfinite(row.value)) {
      EXPECT_EQ(std::stof(out), row.value);
    }
  }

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
