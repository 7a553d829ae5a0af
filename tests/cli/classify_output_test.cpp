// The confidence column of `trevik-cli classify`: the same text as printf's
// "%.3f" for every float, ties between thousandths included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "cli/classify_command.h"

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

}  // namespace
}  // namespace trevik
