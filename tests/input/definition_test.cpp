/*
 * Checks how a formula written after `:=` in a names file is parsed, type-checked, turned into
 * postfix code and evaluated for a case. The table-driven tests append the formula to a fixed set
 * of attributes, read the result as a names file, and then look at the report, the attribute and
 * its code in the returned state. Evaluation needs a compiled state first, then a record whose
 * slots are filled from short texts. The last tests leave the fixed attributes or the hand-made
 * record behind: they use a hook that supplies values on request, or read whole names and case
 * files.
 */
#include "input/definition.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "model/value_text.h"
#include "support/input_support.h"
#include "support/test_support.h"

namespace trevik {
namespace {

using testing::NewState;
using testing::ReadCasesText;
using testing::ReadNamesText;

// Attributes 1 .. 5 that the definitions below may use; the definition under
// test is attribute 6, `r`, on line 7.
const char* const BaseNames =
    "yes, no.\n"
    "a: continuous.\n"
    "b: continuous.\n"
    "size: small, medium, large.\n"
    "ab: continuous.\n"
    "lab: label.\n";
constexpr int DefinedAtt = 6;
constexpr int DefinedLine = 7;

// The result of the reading is dropped and the state is returned even for a bad definition,
// because the error tests need its report and its attribute. A caller that expects a valid
// definition has to check that the report is empty.
std::unique_ptr<testing::InputState> CompileDefinition(const std::string& definition, bool in_job = true) {
  std::unique_ptr<testing::InputState> job = NewState(in_job);
  ReadNamesText(*job, std::string(BaseNames) + "r := " + definition + "\n");
  return job;
}

// The message brings its own newline, so the texts of several errors can be joined with + into one
// whole report.
std::string ErrorText(int line, const std::string& message) {
  return "\n*** line " + std::to_string(line) + " of `t.names': " + message;
}

// `at` is the text from the point of the error onwards. A long rest is cut to ten characters and
// two dots: `* b + a + b + a.` is reported as `* b + a + ..`.
std::string SyntaxMessage(const std::string& at, const std::string& expected) {
  return "in definition of attribute `r':\n\tat `" + at + "': expect " + expected + "\n";
}

// `sub` is the offending subexpression. A long one keeps its first and last ten characters around
// three dots, so `a + b + a + b + a + b + size` becomes `a + b + a ...+ b + size`.
std::string TypeMessage(const std::string& sub, const std::string& message) {
  return "in definition of attribute `r':\n\t`" + sub + "': " + message + "\n";
}

// A slot from its text: "?", "N/A", a number, or (for size) a value name.
AttValue SlotOf(const Attribute& att, const std::string& text) {
  if (text == "?") return UnknownValue();
  // A discrete attribute has "N/A" as its value 1, so for `size` this text must go on to the
  // search by name below and become an ordinary value number.
  if (text == "N/A" && !att.IsDiscrete()) return NotApplicableValue();
  if (att.IsDiscrete()) {
    for (int v = 1; v <= att.value_count; ++v) {
      if (att.value_names[v] == text) return DiscreteAttValue(v);
    }
    // This failure does not end the function: the slot still gets a number from the line below,
    // but the test is already marked as failed.
    ADD_FAILURE() << "no value " << text;
  }
  return ContinuousAttValue(std::strtof(text.c_str(), nullptr));
}

// "?" unknown, "t" / "f" a logical value, otherwise a float.
void ExpectValue(AttValue got, const std::string& expected) {
  // The order matters: "?", "t" and "f" must be caught before the text is taken for a number, as
  // strtof would turn them into 0.
  if (expected == "?") {
    EXPECT_TRUE(IsUnknown(got)) << "got bits " << std::hex << got.bits;
  } else if (expected == "t" || expected == "f") {
    EXPECT_EQ(got.discrete, expected == "t" ? 2 : 3) << "bits " << std::hex << got.bits;
  } else {
    // The fatal check leaves only this helper; the calling test goes on with its next row.
    ASSERT_FALSE(IsUnknown(got));
    // The comparison is exact. Both sides are floats, so a quotient such as 3.3 must come out as
    // the very float that strtof gives for "3.3".
    EXPECT_EQ(got.continuous, std::strtof(expected.c_str(), nullptr));
  }
}

// One evaluation: the formula, the values of three attributes as text, and the result in the
// notation of ExpectValue. EvaluateRow does not read `expected`, so callers that compare on their
// own may leave it empty.
struct Evaluation {
  const char* definition;
  const char* a;
  const char* b;
  const char* size;
  const char* expected;
};

// The state must come from CompileDefinition, since the attribute numbers used here are those of
// BaseNames.
AttValue EvaluateRow(testing::InputState& job, const Evaluation& row) {
  const Problem& problem = job.problem;
  std::vector<AttValue> record(problem.AttributeCount + 2);
  // Attribute numbers index c directly. With six attributes the vector has eight slots, so c[-1]
  // to c[6] are valid.
  AttValue* c = record.data() + 1;
  c[1] = SlotOf(problem.attributes[1], row.a);
  c[2] = SlotOf(problem.attributes[2], row.b);
  c[3] = SlotOf(problem.attributes[3], row.size);
  // The value of `ab` is fixed at 0 so that a row can tell it from `a`: `ab * 2.` with a = 1 gives
  // 0 only if the whole name was matched.
  c[4] = ContinuousAttValue(0);
  return EvaluateDefinition(job.problem, job.value_request, problem.attributes[DefinedAtt].definition, c);
}

TEST(EvaluateDefinition, Operations) {
  // For 10 / 3 the dividend has no decimal places and the divisor one digit, so one place is kept:
  // 3.3. For 1.5 / 2 it is one place plus one digit, hence 0.75. Halves round away from zero in
  // int(). Operators of equal rank group from the left, also for powers: 2 ^ 3 ^ 2 is 64, where
  // grouping from the right would give 512. In the last row, `t or (f and f)` is true, while `(t
  // or f) and f` would be false.
  const Evaluation rows[] = {
      // Quotients are rounded to the dividend's places plus the divisor's digits.
      {"a / b.", "10", "3", "small", "3.3"},
      {"a / b.", "1", "7", "small", "0.1"},
      {"a / b.", "7", "10", "small", "0.7"},
      {"a / b.", "1.5", "2", "small", "0.75"},
      {"a / b.", "100", "0.5", "small", "200"},
      {"a / b.", "-10", "3", "small", "-3.3"},
      {"a / b.", "5", "0", "small", "?"},
      {"a / b.", "N/A", "2", "small", "?"},
      {"a / b.", "?", "2", "small", "?"},
      {"int(a).", "2.5", "0", "small", "3"},
      {"int(a).", "-2.5", "0", "small", "-3"},
      {"int(a).", "2.4999", "0", "small", "2"},
      {"(0 - 8) ^ 0.5.", "0", "0", "small", "?"},
      {"(0 - 8) ^ 3.", "0", "0", "small", "-512"},
      {"a ^ b.", "0", "-1", "small", "?"},      // not finite
      {"a ^ b ^ 2.", "2", "3", "small", "64"},  // (a ^ b) ^ 2
      {"a % b.", "7", "3", "small", "1"},
      {"a % b.", "-7", "3", "small", "-1"},  // the dividend's sign
      {"a % b.", "7", "0", "small", "?"},
      {"a - b - 1.", "10", "3", "small", "6"},
      {"-a * b + 1.", "2", "3", "small", "-5"},
      {"a + b * 2.", "1", "3", "small", "7"},
      {"a * b.", "1e30", "1e30", "small", "?"},  // float overflow
      {"a * b.", "N/A", "2", "small", "?"},
      {"a + 3.", "1", "0", "small", "4"},  // the period ends the definition
      {"a * 1.5e2.", "2", "0", "small", "300"},
      {"exp(a).", "0", "0", "small", "1"},
      {"exp(a).", "100", "0", "small", "?"},
      {"log(a).", "1", "0", "small", "0"},
      {"log(a).", "0", "0", "small", "?"},
      {"log(a).", "-1", "0", "small", "?"},
      {"sin(a) + cos(a) + tan(a).", "0", "0", "small", "1"},
      {"sin(a).", "N/A", "0", "small", "?"},
      {"-a.", "?", "0", "small", "?"},
      {"ab * 2.", "1", "0", "small", "0"},  // the longer name wins: ab is 0
      // Comparisons and logic.
      {"a > 5.", "6", "0", "small", "t"},
      {"a > 5.", "5", "0", "small", "f"},
      {"a >= 5.", "5", "0", "small", "t"},
      {"a < 5.", "5", "0", "small", "f"},
      {"a <= 5.", "5", "0", "small", "t"},
      {"a > 5.", "N/A", "0", "small", "?"},
      {"a > 5.", "?", "0", "small", "?"},
      {"a = ?.", "?", "0", "small", "t"},
      {"a = ?.", "1", "0", "small", "f"},
      {"a = ?.", "N/A", "0", "small", "f"},
      {"a <> ?.", "?", "0", "small", "f"},
      {"a <> ?.", "1", "0", "small", "t"},
      {"a = N/A.", "N/A", "0", "small", "t"},
      {"a = N/A.", "0", "0", "small", "f"},
      {"a != b.", "1", "2", "small", "t"},
      {"a = b.", "2", "2", "small", "t"},
      {"(a > 1) = (b > 1).", "2", "3", "small", "t"},
      {"(a > 1) = (b > 1).", "2", "0", "small", "f"},
      {"size = \"large\".", "0", "0", "large", "t"},
      {"size = \"large\".", "0", "0", "small", "f"},
      {"size = \"large\".", "0", "0", "?", "f"},
      {"size <> \"large\".", "0", "0", "?", "t"},
      {"size <> \"large\".", "0", "0", "large", "f"},
      {"size = ?.", "0", "0", "?", "t"},
      {"size = ?.", "0", "0", "large", "f"},
      {"size <> ?.", "0", "0", "?", "f"},
      {"size = N/A.", "0", "0", "N/A", "t"},
      {"size = \"large\" or a > 10.", "11", "0", "small", "t"},
      {"size = \"large\" or a > 10.", "?", "0", "small", "?"},
      {"size = \"large\" or a > 10.", "?", "0", "large", "t"},
      {"size = \"large\" or a > 10.", "1", "0", "small", "f"},
      {"a > 1 and b > 1.", "0", "?", "small", "f"},
      {"a > 1 and b > 1.", "2", "?", "small", "?"},
      {"a > 1 and b > 1.", "2", "2", "small", "t"},
      {"a > 1 or b > 1 and a > 5.", "2", "0", "small", "t"},  // and binds tighter
  };
  // An unknown operand makes arithmetic and ordering unknown, but tests for equality with a text
  // or with "?" still answer true or false. `and` and `or` give unknown only if the known side
  // does not settle the result: false and unknown is false, true or unknown is true.
  for (const Evaluation& row : rows) {
    SCOPED_TRACE(std::string(row.definition) + " a=" + row.a + " b=" + row.b + " size=" + row.size);
    std::unique_ptr<testing::InputState> job = CompileDefinition(row.definition);
    // A rejected definition evaluates to unknown, so without this check the rows that expect "?"
    // would pass even if their formula had not compiled.
    ASSERT_EQ(job->report.memory(), "");
    ExpectValue(EvaluateRow(*job, row), row.expected);
  }
}

// The scale is the power of ten that makes the value whole: 0.125 needs 1000 and a whole number
// needs 1. The sign plays no part, and the value with seven places shows that the scale stops at
// 1000000.
TEST(DecimalScale, PlacesOfTheValue) {
  const struct {
    float x;
    int scale;
  } rows[] = {{3, 1}, {0, 1}, {2.5f, 10}, {-2.5f, 10}, {0.125f, 1000}, {0.75f, 100}, {0.1234567f, 1000000}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.x);
    EXPECT_EQ(DecimalScale(row.x), row.scale);
  }
}

// Operands come before their operator: `a / b` gives a reference to attribute 1, one to attribute
// 2, the division and the closing code 99. The numbers are written out here, so renumbering the
// operations breaks this test.
TEST(ReadImplicitDefinition, CompiledCode) {
  std::unique_ptr<testing::InputState> job = CompileDefinition("a / b.");
  const Definition& d = job->problem.attributes[DefinedAtt].definition;
  ASSERT_EQ(d.code.size(), 4u);
  EXPECT_EQ(d.code[0].op, 0);
  EXPECT_EQ(d.code[0].operand.discrete, 1);
  EXPECT_EQ(d.code[1].op, 0);
  EXPECT_EQ(d.code[1].operand.discrete, 2);
  EXPECT_EQ(d.code[2].op, 34);
  EXPECT_EQ(d.code[3].op, 99);
  // This is the largest number of values waiting at one time, here a and b just before the
  // division.
  EXPECT_EQ(d.stack_need, 2);
  // A numeric result has no value list, unlike the logical one tested below.
  EXPECT_EQ(job->problem.attributes[DefinedAtt].value_count, 0);

  // Text constants are kept in the definition; "?" is an empty reference.
  job = CompileDefinition("size = \"large\" or size = ?.");
  // The assignment above destroyed the state that `d` refers to, so a new reference is needed and
  // `d` must not be used from here on.
  const Definition& t = job->problem.attributes[DefinedAtt].definition;
  ASSERT_EQ(t.code.size(), 8u);
  EXPECT_EQ(t.code[1].op, 2);
  ASSERT_EQ(t.texts.size(), 1u);
  // Text references count from 1, so operand 1 means texts[0]. That leaves 0 free to stand for
  // "?", which stores no text.
  EXPECT_EQ(t.texts[t.code[1].operand.discrete - 1], "large");
  EXPECT_EQ(t.code[2].op, 26);
  EXPECT_EQ(t.code[4].op, 2);
  EXPECT_EQ(t.code[4].operand.discrete, 0);
  // The `or` comes after both comparisons: entries 0 to 2 are the first one, 3 to 5 the second,
  // and entry 7 closes the code.
  EXPECT_EQ(t.code[6].op, 11);
}

TEST(ReadImplicitDefinition, LogicalAttributeValues) {
  std::unique_ptr<testing::InputState> job = CompileDefinition("a > 1 and b < 2.");
  const Attribute& r = job->problem.attributes[DefinedAtt];
  EXPECT_EQ(r.value_count, 3);
  // The list has one more entry than there are values, because value numbers start at 1 and entry
  // 0 is not a value.
  ASSERT_EQ(r.value_names.size(), 4u);
  EXPECT_EQ(r.value_names[1], "??");
  EXPECT_EQ(r.value_names[2], "t");
  EXPECT_EQ(r.value_names[3], "f");
  EXPECT_TRUE(r.IsDiscrete());
  EXPECT_EQ(r.status, 0);
}

// One formula that must be refused, or whose only operand makes it a copy of something else.
struct Rejected {
  const char* definition;
  std::string message;  // the whole report
};

TEST(ReadImplicitDefinition, SyntaxAndTypeErrors) {
  // These two shorten the rows whose error is on the definition's own line. Rows with another line
  // number or with two messages build their text from ErrorText directly.
  auto at = [](const char* rest, const char* expected) {
    return ErrorText(DefinedLine, SyntaxMessage(rest, expected));
  };
  auto type = [](const char* sub, const char* message) {
    return ErrorText(DefinedLine, TypeMessage(sub, message));
  };
  const Rejected rows[] = {
      {"sin a.", at("a.", "'(' after function name")},
      {"a + .", at(".", "attribute, value, or '('")},
      {"a + * b + a + b + a.", at("* b + a + ..", "attribute, value, or '('")},
      {"a b.", at("b.", "'.' ending definition")},
      {"(a + b.", at(".", "')'")},
      {"sin(a.", at(".", "')' after function argument")},
      {"size = \"large.", at("\"large.", "closing '\"'")},
      {"lab + 1.", at("lab + 1.", "attribute, value, or '('")},  // ignored attributes are not names
      {"r + 1.", at("r + 1.", "attribute, value, or '('")},      // nor is the attribute itself
      {"a + (b.", at(".", "')'")},
      {"a and b.", type("a and b", "non-logical value with 'and'")},
      {"a > 1 or b.", type("a > 1 or b", "non-logical value with 'or'")},
      {"size > 2.", type("size > 2", "non-arithmetic value with '>'")},
      {"size <= 2.", type("size <= 2", "non-arithmetic value with '<='")},
      {"2 * size.", type("2 * size", "non-arithmetic value with '*'")},
      {"-size.", type("-size", "non-arithmetic value with 'unary -'")},
      {"size - 1.", type("size - 1", "non-arithmetic value with '-'")},
      {"a / size.", type("a / size", "non-arithmetic value with '/'")},
      {"a % size.", type("a % size", "non-arithmetic value with '%'")},
      {"a ^ size.", type("a ^ size", "non-arithmetic value with '^'")},
      {"a >= size.", type("a >= size", "non-arithmetic value with '>='")},
      {"a < size.", type("a < size", "non-arithmetic value with '<'")},
      {"exp(size).", type("exp(size)", "non-arithmetic argument with 'exp'")},
      {"sin(size).", type("sin(size)", "non-arithmetic argument with 'sin'")},
      {"int(a > 1).", type("int(a > 1)", "non-arithmetic argument with 'int'")},
      {"a = size.", type("a = size", "incompatible values with '='")},
      {"size = \"large\" or a = \"x\".", type("a = \"x\"", "incompatible values with '='")},
      {"a != size.", type("a != size", "incompatible values with '<>'")},
      {"(a > 1) <> a.", type("(a > 1) <> a", "incompatible values with '<>'")},
      {"a + b + a + b + a + b + size.", type("a + b + a ...+ b + size", "non-arithmetic value with '+'")},
      // Only the first error of a definition is reported.
      {"size + (a > \"x\") + size.", type("a > \"x\"", "non-arithmetic value with '>'")},
      {"2002-04-03.", ErrorText(DefinedLine, "attribute `r' is identical to attribute `2002-04-03'\n")},
      {"(a).", ErrorText(DefinedLine, "attribute `r' is identical to attribute `a'\n")},
      {"size.", ErrorText(DefinedLine, "attribute `r' is identical to attribute `size'\n")},
      // An invalid date is reported and compiled; the single constant is an error too.
      {"2002-13-45.", ErrorText(DefinedLine, SyntaxMessage("2002-13-45", "date")) +
                          ErrorText(DefinedLine, "attribute `r' is identical to attribute `2002-13-45'\n")},
      // Continued lines: the message carries the line that ends the definition.
      {"a +\n\n  .", ErrorText(DefinedLine + 2, SyntaxMessage(".", "attribute, value, or '('"))},
  };
  for (const Rejected& row : rows) {
    SCOPED_TRACE(row.definition);
    std::unique_ptr<testing::InputState> job = CompileDefinition(row.definition);
    EXPECT_EQ(job->report.memory(), row.message);
    const Attribute& r = job->problem.attributes[DefinedAtt];
    // The refused attribute keeps its number, so the numbers of later attributes do not shift; it
    // is only marked as ignored.
    EXPECT_EQ(r.status, StatusIgnore);
    EXPECT_EQ(r.value_count, 0);
    // Code produced before the error was found is dropped: `a b.` has a valid first operand, yet
    // only the closing 99 is left.
    ASSERT_EQ(r.definition.code.size(), 1u);
    EXPECT_EQ(r.definition.code[0].op, 99);
  }
}

// Dates count in days and times in seconds: from 2002-04-03 to 2002/04/13 is 10, and 0 + 00:01:40
// is 100. An invalid literal is reported but still yields a number, which in both rows here is
// less than 1.
TEST(ReadImplicitDefinition, DateAndTimeLiterals) {
  const struct {
    const char* definition;
    const char* a;
    const char* expected;
    std::string message;
  } rows[] = {
      {"a - 2002-04-03.", "2002/04/13", "10", ""},
      {"a - 2002/04/03.", "2002/04/13", "10", ""},
      {"00:00:00 < a.", "1", "t", ""},
      {"a + 00:01:40.", "0", "100", ""},
      {"25:00:00 < a.", "1", "t", ErrorText(DefinedLine, SyntaxMessage("25:00:00", "time"))},
      {"a > 2002-02-30.", "1", "t", ErrorText(DefinedLine, SyntaxMessage("2002-02-30", "date"))},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.definition);
    std::unique_ptr<testing::InputState> job = CompileDefinition(row.definition);
    EXPECT_EQ(job->report.memory(), row.message);
    // Invalid literals do not make the definition fail.
    EXPECT_EQ(job->problem.attributes[DefinedAtt].status, 0);
    std::string a = row.a;
    // SlotOf reads plain numbers only, so a date must become its day number first. The length of
    // ten picks out the dates, since the other values of `a` in this table are single digits.
    if (a.size() == 10) a = std::to_string(ParseDate(a));
    // The row built here only borrows the characters of `a`, which outlives the call.
    ExpectValue(EvaluateRow(*job, {row.definition, a.c_str(), "0", "small", ""}), row.expected);
  }
}

// Line breaks, tabs and `|` comments may stand between the parts of a formula. In the first row
// the three lines form 1 + 2 * 3, which is 7.
TEST(ReadImplicitDefinition, DefinitionText) {
  const struct {
    const char* definition;
    const char* expected;  // with a = 1, b = 2
  } rows[] = {
      {"a\n  + b\n  * 3.", "7"},
      {"a | a comment\n + b.", "3"},
      {"a\t+\tb .", "3"},
      {"a + b", "3"},  // the end of the file ends the definition
      {"a + b.   | trailing comment", "3"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.definition);
    std::unique_ptr<testing::InputState> job = CompileDefinition(row.definition);
    EXPECT_EQ(job->report.memory(), "");
    ExpectValue(EvaluateRow(*job, {row.definition, "1", "2", "small", ""}), row.expected);
  }

  // The attribute after a definition is read as usual, on the right line.
  std::unique_ptr<testing::InputState> job = NewState();
  ReadNamesText(*job, std::string(BaseNames) + "r := a\n + b.\nlate: small, big.\ns := late + 1.\n");
  // The refused `s` is counted too, as attribute 8.
  EXPECT_EQ(job->problem.AttributeCount, 8);
  // The two listed values and "N/A" in front of them.
  EXPECT_EQ(job->problem.attributes[7].value_count, 3);
  EXPECT_EQ(job->report.memory(),
            ErrorText(10, "in definition of attribute `s':\n\t`late + 1': non-arithmetic value with '+'\n"));
}

// Without a job the definition is refused in the same way, but nothing is counted as an error. The
// code that remains can still be run and gives unknown.
TEST(ReadImplicitDefinition, SilentOutsideAJob) {
  std::unique_ptr<testing::InputState> job = CompileDefinition("a + .", false);
  EXPECT_EQ(job->errors.ErrorCount, 0);
  EXPECT_EQ(job->problem.attributes[DefinedAtt].status, StatusIgnore);
  ExpectValue(EvaluateRow(*job, {"", "1", "1", "small", ""}), "?");
}

// Nested(2, "a + a", "a + (", ")") gives `a + (a + (a + a))`.
std::string Nested(int depth, const std::string& inner, const std::string& open, const std::string& close) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(ReadImplicitDefinition, DepthLimits) {
  // a + (a + (... (a + a))): each level leaves one more value pending.
  std::unique_ptr<testing::InputState> job = CompileDefinition(Nested(98, "a + a", "a + (", ")") + ".");
  EXPECT_EQ(job->report.memory(), "");
  // Each of the 98 levels leaves one `a` waiting and the innermost sum adds two, which is exactly
  // the limit of 100. With a = 1 the value is also 100, one for each `a`.
  EXPECT_EQ(job->problem.attributes[DefinedAtt].definition.stack_need, 100);
  ExpectValue(EvaluateRow(*job, {"", "1", "0", "small", ""}), "100");

  job = CompileDefinition(Nested(99, "a + a", "a + (", ")") + ".");
  // One more level needs 101 values. The quoted text ends at the innermost `a`, before the closing
  // parentheses, because the limit is passed when that value is added.
  EXPECT_EQ(job->report.memory(), ErrorText(DefinedLine, TypeMessage("a + (a + (...a + (a + a",
                                                                     "expression too complex (more than 100 "
                                                                     "pending values)")));
  EXPECT_EQ(job->problem.attributes[DefinedAtt].status, StatusIgnore);

  // Deep nesting with few pending values is refused as a syntax error.
  job = CompileDefinition(Nested(199, "a", "(", ")") + " + 1.");
  // 199 levels of plain parentheses are accepted, since they leave no values waiting. The ` + 1`
  // is needed because a lone `a` in parentheses would be refused as a copy of attribute `a`.
  EXPECT_EQ(job->report.memory(), "");
  // Parentheses and function calls are both tried, as each can nest. At 100000 levels, a parser
  // that called itself for each one without a limit could exhaust the stack.
  for (const char* open : {"(", "sin("}) {
    SCOPED_TRACE(open);
    job = CompileDefinition(Nested(100000, "a", open, ")") + ".");
    EXPECT_EQ(job->errors.ErrorCount, 1);
    // Only the end of the message is compared, which leaves the exact depth of the limit and the
    // quoted text open.
    EXPECT_NE(job->report.memory().find("expect fewer nested parentheses\n"), std::string::npos);
    EXPECT_EQ(job->problem.attributes[DefinedAtt].status, StatusIgnore);
  }
}

// Length alone is no reason to refuse a formula. The sum is worked off from the left, so 20000
// terms never have more than two values waiting, and the result is still exact in a float.
TEST(ReadImplicitDefinition, LongDefinitions) {
  std::string sum = "a";
  for (int i = 1; i < 20000; ++i) sum += " + a";
  std::unique_ptr<testing::InputState> job = CompileDefinition(sum + ".");
  EXPECT_EQ(job->report.memory(), "");
  EXPECT_EQ(job->problem.attributes[DefinedAtt].definition.stack_need, 2);
  ExpectValue(EvaluateRow(*job, {"", "1", "0", "small", ""}), "20000");

  const std::string long_value(5000, 'x');
  job = CompileDefinition("size = \"" + long_value + "\".");
  // The text must come back whole, although the names reader refuses a name of 1000 characters as
  // too long.
  EXPECT_EQ(job->problem.attributes[DefinedAtt].definition.texts.at(0), long_value);
}

// Records which attributes were asked for and supplies a's value on request.
class RecordingHook : public ValueRequestHook {
 public:
  // The hook does not own the record; it must be the same one that is passed to the evaluation,
  // and must outlive the hook.
  explicit RecordingHook(AttValue* c) : c_(c) {}
  // Requests are recorded in order and with repeats. Only attribute 1 gets a value, so the test
  // has to set the others itself.
  void EnsureValue(int att) override {
    asked.push_back(att);
    if (att == 1) c_[1] = ContinuousAttValue(4);
  }
  std::vector<int> asked;

 private:
  AttValue* c_;
};

TEST(EvaluateDefinition, AsksForEachValueBeforeReadingIt) {
  std::unique_ptr<testing::InputState> job = CompileDefinition("a * b + a.");
  std::vector<AttValue> record(job->problem.AttributeCount + 2);
  AttValue* c = record.data() + 1;
  // Starting from unknown makes the order visible: the result is 4 * 2 + 4 = 12 only if `a` is
  // asked for before its slot is read.
  c[1] = UnknownValue();
  c[2] = ContinuousAttValue(2);
  RecordingHook hook(c);
  job->value_request = &hook;
  ExpectValue(
      EvaluateDefinition(job->problem, job->value_request, job->problem.attributes[DefinedAtt].definition, c),
      "12");
  // There is one request for each reference in the formula, not one for each attribute, so `a`
  // appears twice.
  EXPECT_EQ(hook.asked, (std::vector<int>{1, 2, 1}));
}

TEST(EvaluateDefinition, ThroughTheCaseReader) {
  std::unique_ptr<testing::InputState> job = NewState();
  ASSERT_TRUE(ReadNamesText(*job,
                            "yes, no.\n"
                            "x: continuous.\n"
                            "born: date.\n"
                            "flag := x > 5.\n"
                            "again := flag = \"t\".\n"
                            "age := 2002-04-03 - born.\n"))
      << job->report.memory();
  // The lines give only x, born and the class, as defined attributes have no column. Their slots 3
  // to 5 are filled during the reading, and `again` relies on `flag` being computed before it.
  ASSERT_TRUE(ReadCasesText(*job, "6, 2002-04-01, yes.\nN/A, ?, no.\n")) << job->report.memory();
  ASSERT_EQ(job->problem.CaseCount, 2);
  const Case first = job->problem.cases[0];
  const Case second = job->problem.cases[1];
  ExpectValue(first[3], "t");
  ExpectValue(first[4], "t");  // a logical attribute is discrete: its values are texts
  ExpectValue(first[5], "2");
  ExpectValue(second[3], "?");  // N/A in, unknown out
  // An unknown `flag` is not the text "t", so the comparison gives false and not unknown.
  ExpectValue(second[4], "f");
  ExpectValue(second[5], "?");
  // Unknown results of a formula must mark the attribute just as unknown values in the data do.
  EXPECT_TRUE(job->problem.attributes[3].has_unknown);
  EXPECT_TRUE(job->problem.attributes[5].has_unknown);
}

// The shipped data set's classes follow its implicit attributes: high when
// age is over 14610 days and amount over 300 (or unknown).
TEST(EvaluateDefinition, DatesDataSet) {
  for (const char* extension : {".data", ".test"}) {
    SCOPED_TRACE(extension);
    std::unique_ptr<testing::InputState> job = NewState();
    const std::string stem = std::string(TREVIK_SOURCE_DIR) + "/tests/data/dates/dates";
    ASSERT_TRUE(ReadNamesText(*job, testing::ReadFile(stem + ".names"))) << job->report.memory();
    ASSERT_TRUE(ReadCasesText(*job, testing::ReadFile(stem + extension))) << job->report.memory();
    const Problem& problem = job->problem;
    ASSERT_EQ(problem.AttributeCount, 6);
    EXPECT_EQ(problem.attributes[6].value_count, 3);  // morning is logical
    // Without a minimum number of cases, an empty data file would skip the loop below and pass.
    ASSERT_GE(problem.CaseCount, 100);
    for (int i = 0; i < problem.CaseCount; ++i) {
      const Case c = problem.cases[i];
      const float age = c[4].continuous;
      // The date is converted before the subtraction so that both sides are worked out in float
      // and can be compared exactly.
      EXPECT_EQ(age, static_cast<float>(ParseDate("2002-04-03")) - c[1].continuous);
      const bool high = age > 14610 && (IsUnknown(c[2]) || c[2].continuous > 300);
      EXPECT_EQ(problem.ClassName(CaseClass(c)), high ? "high" : "low") << "case " << i + 1;
      EXPECT_GE(c[5].continuous, 0);
      EXPECT_LT(c[5].continuous, 7);
      // Times are in seconds, so 43200 is noon (12 * 3600); 2 and 3 are the logical values t and
      // f.
      EXPECT_EQ(c[6].discrete, c[3].continuous < 43200 ? 2 : 3);
    }
  }
}

}  // namespace
}  // namespace trevik
