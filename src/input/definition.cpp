// The compiler of ":=" definitions: reads the definition text, parses it by
// recursive descent, checks the type of every sub-expression and emits the
// postfix code that EvaluateDefinition runs.
#include "input/definition.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/value_text.h"

namespace trevik {
namespace {

// The evaluator holds this many pending values; a definition needing more
// is refused here rather than overrunning at evaluation.
constexpr int MaxPendingValues = 100;
// Parentheses and function calls nest at most this deep, so that a run of
// "((((" cannot exhaust the parser's own stack.
constexpr int MaxNesting = 200;

enum class ValueType { Number, Text, Logical };

// One pending sub-expression: its type and where its text starts.
struct Pending {
  ValueType type;
  size_t first;
};

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Reads the definition text up to a newline that follows a period, or to the
// end of the file; white space collapses to single spaces.
std::string ReadDefinitionText(ItemReader& reader) {
  std::string text;
  auto last_stored = [&text]() {
    size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    return n == 0 ? '\0' : text[n - 1];
  };
  for (;;) {
    int ch = reader.NextChar();
    if (ch == '|') {
      do {
        ch = reader.NextChar();
      } while (ch != '\n' && ch != ItemReader::EndOfFile);
    }
    if (ch == '\\') {
      ch = reader.NextChar();
      if (ch != ItemReader::EndOfFile) {
        text += static_cast<char>(ch);
        continue;
      }
    }
    if (ch == ItemReader::EndOfFile) {
      if (last_stored() != '.') text += '.';
      return text;
    }
    if (ch == '\n' && last_stored() == '.') return text;
    if (ch == '\n' || ch == ' ' || ch == '\t' || ch == '\r') {
      if (!text.empty() && text.back() != ' ') text += ' ';
      continue;
    }
    text += static_cast<char>(ch);
  }
}

// How type errors name each operation and what they say is wrong.
struct Operation {
  int op;
  const char* name;
  const char* message;
};

const Operation Operations[] = {
    {10, "and", "non-logical value"},        {11, "or", "non-logical value"},
    {20, "=", "incompatible values"},        {21, "<>", "incompatible values"},
    {26, "=", "incompatible values"},        {27, "<>", "incompatible values"},
    {22, ">", "non-arithmetic value"},       {23, ">=", "non-arithmetic value"},
    {24, "<", "non-arithmetic value"},       {25, "<=", "non-arithmetic value"},
    {30, "+", "non-arithmetic value"},       {31, "-", "non-arithmetic value"},
    {32, "unary -", "non-arithmetic value"}, {33, "*", "non-arithmetic value"},
    {34, "/", "non-arithmetic value"},       {35, "%", "non-arithmetic value"},
    {36, "^", "non-arithmetic value"},       {40, "sin", "non-arithmetic argument"},
    {41, "cos", "non-arithmetic argument"},  {42, "tan", "non-arithmetic argument"},
    {43, "log", "non-arithmetic argument"},  {44, "exp", "non-arithmetic argument"},
    {45, "int", "non-arithmetic argument"},
};

const Operation& OperationOf(int op) {
  for (const Operation& o : Operations) {
    if (o.op == op) return o;
  }
  return Operations[0];  // every emitted operation is listed
}

const char* const FunctionNames[] = {"sin", "cos", "tan", "log", "exp", "int"};

class DefinitionCompiler {
 public:
  DefinitionCompiler(Problem& problem, ErrorReporter& errors, int att, std::string text)
      : problem_(problem), errors_(errors), att_(att), text_(std::move(text)) {}

  void Compile();

 private:
  // Each rule returns false once an error has been reported: parsing stops
  // at the first syntax or type error.
  bool Expression();
  bool Conjunction();
  bool Comparison();
  bool Sum();
  bool Term();
  bool Power();
  bool Operand();
  // Parses one primary; false without a report when nothing fits.
  bool Primary(bool& found);
  bool TextConstant();
  bool AttributeReference();
  bool NumberConstant();
  bool FunctionCall(int function);
  bool Parenthesised();

  void SkipBlank() {
    if (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  bool At(const char* s) const { return text_.compare(pos_, std::char_traits<char>::length(s), s) == 0; }
  // Skips a blank, then takes `s` when it stands there.
  bool Find(const char* s) {
    SkipBlank();
    if (!At(s)) return false;
    pos_ += std::char_traits<char>::length(s);
    return true;
  }

  // Type-checks operation `op`, whose sub-expression text starts at `first`
  // (used by one-operand operations), and appends it to the code.
  bool Emit(int op, AttValue operand = AttValue{}, size_t first = 0);
  bool Push(ValueType type, int op, AttValue operand, size_t first);
  void SyntaxError(const char* expected);
  void TypeError(size_t first, const std::string& message);
  std::string SubExpressionText(size_t first) const;
  bool TopIsNumber() const { return !stack_.empty() && stack_.back().type == ValueType::Number; }

  Problem& problem_;
  ErrorReporter& errors_;
  int att_;
  std::string text_;
  size_t pos_ = 0;
  int nesting_ = 0;
  bool failed_ = false;  // a syntax or type error was reported
  std::vector<Pending> stack_;
  Definition definition_;
};

void DefinitionCompiler::SyntaxError(const char* expected) {
  // The message shows twelve characters; a longer rest ends in "..".
  std::string rest = text_.substr(pos_);
  if (rest.size() > 12) rest[10] = rest[11] = '.';
  errors_.ReportError(ErrorCode::DefinitionSyntax, rest, expected);
  failed_ = true;
}

std::string DefinitionCompiler::SubExpressionText(size_t first) const {
  size_t end = pos_;
  // A failed operator test may have stepped over the blank after the operand.
  if (end > first && text_[end - 1] == ' ') --end;
  std::string sub = text_.substr(first, end - first);
  if (sub.size() >= 24) sub = sub.substr(0, 10) + "..." + sub.substr(sub.size() - 10);
  return sub;
}

void DefinitionCompiler::TypeError(size_t first, const std::string& message) {
  errors_.ReportError(ErrorCode::DefinitionType, SubExpressionText(first), message);
  failed_ = true;
}

bool DefinitionCompiler::Push(ValueType type, int op, AttValue operand, size_t first) {
  stack_.push_back({type, first});
  if (static_cast<int>(stack_.size()) > MaxPendingValues) {
    TypeError(0,
              "expression too complex (more than " + std::to_string(MaxPendingValues) + " pending values)");
    return false;
  }
  definition_.stack_need = std::max(definition_.stack_need, static_cast<int>(stack_.size()));
  definition_.code.push_back({static_cast<int16_t>(op), operand});
  return true;
}

bool DefinitionCompiler::Emit(int op, AttValue operand, size_t first) {
  const bool unary = op == 32 || op >= 40;
  if (stack_.size() < (unary ? 1u : 2u)) return false;  // an operand failed and was reported
  const ValueType right = stack_.back().type;
  const ValueType left = unary ? right : stack_[stack_.size() - 2].type;
  if (!unary) first = stack_[stack_.size() - 2].first;

  bool fits;
  ValueType result = ValueType::Logical;
  if (op == 10 || op == 11) {
    fits = left == ValueType::Logical && right == ValueType::Logical;
  } else if (op == 20 || op == 21) {
    fits = left == right;
  } else if (op == 26 || op == 27) {
    fits = left == ValueType::Text && right == ValueType::Text;
  } else {
    fits = left == ValueType::Number && right == ValueType::Number;
    if (op >= 30) result = ValueType::Number;
  }
  if (!fits) {
    const Operation& o = OperationOf(op);
    TypeError(first, std::string(o.message) + " with '" + o.name + "'");
    return false;
  }
  if (!unary) stack_.pop_back();
  stack_.back() = {result, first};
  definition_.code.push_back({static_cast<int16_t>(op), operand});
  return true;
}

bool DefinitionCompiler::Expression() {
  if (++nesting_ > MaxNesting) {
    SyntaxError("fewer nested parentheses");
    return false;
  }
  bool ok = Conjunction();
  while (ok && Find("or")) ok = Conjunction() && Emit(11);
  --nesting_;
  return ok;
}

bool DefinitionCompiler::Conjunction() {
  bool ok = Comparison();
  while (ok && Find("and")) ok = Comparison() && Emit(10);
  return ok;
}

bool DefinitionCompiler::Comparison() {
  if (!Sum()) return false;
  // Two-character operators first, so that ">=" is not taken as ">".
  static const struct {
    const char* text;
    int number_op;
    int text_op;
  } operators[] = {{">=", 23, 23}, {"<=", 25, 25}, {"!=", 21, 27}, {"<>", 21, 27},
                   {">", 22, 22},  {"<", 24, 24},  {"=", 20, 26}};
  for (const auto& o : operators) {
    if (!Find(o.text)) continue;
    if (!Sum()) return false;
    return Emit(stack_.back().type == ValueType::Text ? o.text_op : o.number_op);
  }
  return true;
}

bool DefinitionCompiler::Sum() {
  SkipBlank();
  const size_t first = pos_;
  const bool negate = At("-");
  if (negate || At("+")) ++pos_;
  if (!Term()) return false;
  if (negate && !Emit(32, AttValue{}, first)) return false;
  for (;;) {
    if (Find("+")) {
      if (!Term() || !Emit(30)) return false;
    } else if (Find("-")) {
      if (!Term() || !Emit(31)) return false;
    } else {
      return true;
    }
  }
}

bool DefinitionCompiler::Term() {
  if (!Power()) return false;
  for (;;) {
    int op = Find("*") ? 33 : Find("/") ? 34 : Find("%") ? 35 : 0;
    if (op == 0) return true;
    if (!Power() || !Emit(op)) return false;
  }
}

bool DefinitionCompiler::Power() {
  if (!Operand()) return false;
  while (Find("^")) {
    if (!Operand() || !Emit(36)) return false;
  }
  return true;
}

bool DefinitionCompiler::Operand() {
  bool found = false;
  if (!Primary(found)) return false;
  if (!found) {
    SyntaxError("attribute, value, or '('");
    return false;
  }
  return true;
}

bool DefinitionCompiler::Primary(bool& found) {
  SkipBlank();
  found = true;
  if (At("\"")) return TextConstant();
  if (AttributeReference()) return !failed_;
  if (pos_ < text_.size() && IsDigit(text_[pos_])) return NumberConstant();
  for (int f = 0; f < 6; ++f) {
    if (At(FunctionNames[f])) return FunctionCall(f);
  }
  const size_t first = pos_;
  if (At("?")) {
    ++pos_;
    if (TopIsNumber()) return Push(ValueType::Number, 1, UnknownValue(), first);
    return Push(ValueType::Text, 2, DiscreteAttValue(0), first);
  }
  if (At("N/A")) {
    pos_ += 3;
    if (TopIsNumber()) return Push(ValueType::Number, 1, NotApplicableValue(), first);
    definition_.texts.push_back("N/A");
    return Push(ValueType::Text, 2, DiscreteAttValue(static_cast<int>(definition_.texts.size())), first);
  }
  if (At("(")) return Parenthesised();
  found = false;
  return true;
}

bool DefinitionCompiler::TextConstant() {
  const size_t first = pos_;
  size_t close = text_.find('"', pos_ + 1);
  if (close == std::string::npos) {
    SyntaxError("closing '\"'");
    return false;
  }
  definition_.texts.push_back(text_.substr(pos_ + 1, close - pos_ - 1));
  pos_ = close + 1;
  return Push(ValueType::Text, 2, DiscreteAttValue(static_cast<int>(definition_.texts.size())), first);
}

bool DefinitionCompiler::AttributeReference() {
  // The longest name standing here wins; an earlier attribute wins a tie.
  int best = 0;
  size_t best_length = 0;
  for (int a = 1; a < att_; ++a) {
    const Attribute& attribute = problem_.attributes[a];
    if (attribute.status & StatusIgnore) continue;
    if (text_.compare(pos_, attribute.name.size(), attribute.name) != 0) continue;
    if (best == 0 || attribute.name.size() > best_length) {
      best = a;
      best_length = attribute.name.size();
    }
  }
  if (best == 0) return false;
  const size_t first = pos_;
  pos_ += best_length;
  ValueType type = problem_.attributes[best].IsDiscrete() ? ValueType::Text : ValueType::Number;
  Push(type, 0, DiscreteAttValue(best), first);
  return true;
}

bool DefinitionCompiler::NumberConstant() {
  const size_t first = pos_;
  auto digits_at = [this](size_t p, int n) {
    for (int i = 0; i < n; ++i) {
      if (p + i >= text_.size() || !IsDigit(text_[p + i])) return false;
    }
    return true;
  };
  // An invalid date or time is reported, yet compiled, and does not count as
  // a syntax error of the definition.
  if (digits_at(first, 4) && first + 4 < text_.size() &&
      (text_[first + 4] == '/' || text_[first + 4] == '-') && digits_at(first + 5, 2) &&
      first + 7 < text_.size() && text_[first + 7] == text_[first + 4] && digits_at(first + 8, 2)) {
    std::string literal = text_.substr(first, 10);
    int day = ParseDate(literal);
    if (day == 0) errors_.ReportError(ErrorCode::DefinitionSyntax, literal, "date");
    pos_ += 10;
    return Push(ValueType::Number, 1, ContinuousAttValue(static_cast<float>(day)), first);
  }
  if (digits_at(first, 2) && first + 2 < text_.size() && text_[first + 2] == ':' && digits_at(first + 3, 2) &&
      first + 5 < text_.size() && text_[first + 5] == ':' && digits_at(first + 6, 2)) {
    std::string literal = text_.substr(first, 8);
    int seconds = ParseTime(literal);
    if (seconds < 0) errors_.ReportError(ErrorCode::DefinitionSyntax, literal, "time");
    pos_ += 8;
    return Push(ValueType::Number, 1, ContinuousAttValue(static_cast<float>(seconds)), first);
  }

  // Digits, an optional fraction, an optional exponent; no sign.
  size_t p = first;
  while (p < text_.size() && IsDigit(text_[p])) ++p;
  if (p < text_.size() && text_[p] == '.') {
    ++p;
    while (p < text_.size() && IsDigit(text_[p])) ++p;
  }
  if (p < text_.size() && (text_[p] == 'e' || text_[p] == 'E')) {
    size_t q = p + 1;
    if (q < text_.size() && (text_[q] == '+' || text_[q] == '-')) ++q;
    if (q < text_.size() && IsDigit(text_[q])) {
      while (q < text_.size() && IsDigit(text_[q])) ++q;
      p = q;
    }
  }
  // "3." at the end is the number 3 and the period ending the definition.
  if (p - first > 1 && text_[p - 1] == '.') --p;
  std::optional<double> value = LeadingReal(std::string_view(text_).substr(first, p - first));
  pos_ = p;
  // Read in double and rounded once to the float the code holds.
  return Push(ValueType::Number, 1, ContinuousAttValue(static_cast<float>(value.value_or(0))), first);
}

bool DefinitionCompiler::FunctionCall(int function) {
  const size_t first = pos_;
  pos_ += 3;
  if (!Find("(")) {
    SyntaxError("'(' after function name");
    return false;
  }
  if (!Expression()) return false;
  if (!Find(")")) {
    SyntaxError("')' after function argument");
    return false;
  }
  return Emit(40 + function, AttValue{}, first);
}

bool DefinitionCompiler::Parenthesised() {
  const size_t first = pos_;
  ++pos_;
  if (!Expression()) return false;
  if (!Find(")")) {
    SyntaxError("')'");
    return false;
  }
  stack_.back().first = first;
  return true;
}

void DefinitionCompiler::Compile() {
  Attribute& attribute = problem_.attributes[att_];
  if (Expression()) {
    SkipBlank();
    if (!At(".")) SyntaxError("'.' ending definition");
  }
  if (!failed_ && definition_.code.size() == 1) {
    const CodeElement& only = definition_.code[0];
    errors_.ReportError(ErrorCode::IdenticalAttribute, only.op == 0
                                                           ? problem_.attributes[only.operand.discrete].name
                                                           : SubExpressionText(stack_[0].first));
    failed_ = true;
  }
  if (failed_) {
    definition_ = Definition{};
    attribute.status = StatusIgnore;
    attribute.value_count = 0;
  } else if (stack_.back().type == ValueType::Logical) {
    attribute.value_count = 3;
    attribute.value_names = {"", "??", "t", "f"};
  } else {
    attribute.value_count = 0;
  }
  definition_.code.push_back({99, AttValue{}});
  attribute.definition = std::move(definition_);
}

}  // namespace

void ReadImplicitDefinition(Problem& problem, ErrorReporter& errors, ItemReader& reader) {
  const int att = problem.AttributeCount;
  errors.current_attribute = problem.attributes[att].name;
  DefinitionCompiler compiler(problem, errors, att, ReadDefinitionText(reader));
  compiler.Compile();
}

}  // namespace trevik
