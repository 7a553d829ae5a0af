// The evaluator of compiled definitions: a stack machine over 32-bit values
// (floats, text references and the logical values 2, 3 and unknown).
#include <cmath>
#include <cstdio>
#include <string>

#include "input/definition.h"
#include "model/value_text.h"

namespace trevik {
namespace {

// The compiler refuses definitions that need more pending values.
constexpr int MaxPendingValues = 100;

// Logical values are the value numbers of "t" and "f" in a logical
// attribute, so a result goes into the slot unchanged.
constexpr int True = 2;
constexpr int False = 3;

struct Entry {
  AttValue value{};
  const std::string* text = nullptr;  // text entries; null is "?"
};

bool UnknownLike(AttValue v) { return IsUnknown(v) || IsNotApplicable(v); }
AttValue Logical(bool b) { return DiscreteAttValue(b ? True : False); }

// Every computed number is a float; one that is not finite (overflow, a
// zero divisor of %, 0 to a negative power) is unknown.
AttValue Number(double x) {
  float f = static_cast<float>(x);
  return std::isfinite(f) ? ContinuousAttValue(f) : UnknownValue();
}

// Digits before the point of a value above 1.
int IntegerDigits(float x) {
  char text[64];
  int n = std::snprintf(text, sizeof text, "%.0f", std::floor(static_cast<double>(x)));
  return n > 0 ? n : 0;
}

// The quotient rounded to the decimal places of the dividend, plus one place
// per digit before the divisor's point.
AttValue Divide(float u, float t) {
  if (t == 0) return UnknownValue();
  double scale = DecimalScale(u);
  if (std::fabs(t) > 1) {
    for (int k = IntegerDigits(std::fabs(t)); k > 0; --k) scale *= 10;
  }
  float quotient = u / t;
  return Number(RoundHalfAway(quotient * scale) / scale);
}

AttValue Arithmetic(int op, AttValue u, AttValue t) {
  if (UnknownLike(u) || UnknownLike(t)) return UnknownValue();
  const float a = u.continuous, b = t.continuous;
  switch (op) {
    case 30:
      return Number(a + b);
    case 31:
      return Number(a - b);
    case 33:
      return Number(a * b);
    case 34:
      return Divide(a, b);
    case 35:
      return b == 0 ? UnknownValue() : Number(std::fmod(a, b));
    default:  // 36
      if (a < 0 && b != std::trunc(b)) return UnknownValue();
      return Number(std::pow(static_cast<double>(a), static_cast<double>(b)));
  }
}

AttValue Order(int op, AttValue u, AttValue t) {
  if (UnknownLike(u) || UnknownLike(t)) return UnknownValue();
  const float a = u.continuous, b = t.continuous;
  switch (op) {
    case 22:
      return Logical(a > b);
    case 23:
      return Logical(a >= b);
    case 24:
      return Logical(a < b);
    default:
      return Logical(a <= b);
  }
}

AttValue Function(int op, AttValue t) {
  if (UnknownLike(t)) return UnknownValue();
  const double x = t.continuous;
  switch (op) {
    case 32:
      return Number(-t.continuous);
    case 40:
      return Number(std::sin(x));
    case 41:
      return Number(std::cos(x));
    case 42:
      return Number(std::tan(x));
    case 43:
      return x <= 0 ? UnknownValue() : Number(std::log(x));
    case 44:
      return Number(std::exp(x));
    default:
      return Number(RoundHalfAway(x));  // 45: halves away from zero
  }
}

bool SameText(const Entry& u, const Entry& t) {
  if (u.text == nullptr || t.text == nullptr) return u.text == t.text;
  return *u.text == *t.text;
}

AttValue Connective(int op, AttValue u, AttValue t) {
  if (op == 10) {
    if (u.discrete == False || t.discrete == False) return Logical(false);
    if (UnknownLike(u) || UnknownLike(t)) return UnknownValue();
    return Logical(u.discrete == True && t.discrete == True);
  }
  if (u.discrete == True || t.discrete == True) return Logical(true);
  if (UnknownLike(u) || UnknownLike(t)) return UnknownValue();
  return Logical(false);
}

// The value attribute `att` of case `c` pushes: its slot, or for a discrete
// attribute a reference to its value name (null for unknown).
Entry AttributeEntry(const Problem& problem, ValueRequestHook* value_request, int att, const AttValue* c) {
  if (value_request != nullptr) value_request->EnsureValue(att);
  const Attribute& attribute = problem.attributes[att];
  Entry e;
  e.value = c[att];
  if (attribute.IsDiscrete() && !IsUnknown(e.value)) {
    size_t v = static_cast<size_t>(ValueNumber(e.value));
    if (v < attribute.value_names.size()) e.text = &attribute.value_names[v];
  }
  return e;
}

}  // namespace

int DecimalScale(float x) {
  const float f = x - std::trunc(x);
  const double tol = 2e-6 * std::fabs(x);
  for (double p = 100000; p >= 1; p /= 10) {
    if (std::fabs(RoundHalfAway(p * f) / p - f) > tol) return static_cast<int>(10 * p);
  }
  return 1;
}

AttValue EvaluateDefinition(const Problem& problem, ValueRequestHook* value_request,
                            const Definition& definition, const AttValue* c) {
  Entry stack[MaxPendingValues];
  int n = 0;  // entries in use
  for (const CodeElement& e : definition.code) {
    const int op = e.op;
    // The compiler guarantees the depth; code from elsewhere that would
    // overrun or underrun the stack gives an unknown value instead.
    const bool pushes = op == 0 || op == 1 || op == 2;
    const bool unary = op == 32 || (op >= 40 && op <= 45);
    if (op == 99) break;
    if (pushes ? n == MaxPendingValues : n < (unary ? 1 : 2)) return UnknownValue();
    if (pushes) {
      Entry pushed;
      if (op == 0) {
        int att = e.operand.discrete;
        if (att < 1 || att > problem.AttributeCount) return UnknownValue();
        pushed = AttributeEntry(problem, value_request, att, c);
      } else if (op == 1) {
        pushed.value = e.operand;
      } else if (e.operand.discrete > 0 && e.operand.discrete <= static_cast<int>(definition.texts.size())) {
        pushed.text = &definition.texts[e.operand.discrete - 1];
      }
      stack[n++] = pushed;
      continue;
    }
    if (unary) {
      stack[n - 1] = Entry{Function(op, stack[n - 1].value)};
      continue;
    }
    const Entry& u = stack[n - 2];
    const Entry& t = stack[n - 1];
    AttValue result;
    switch (op) {
      case 10:
      case 11:
        result = Connective(op, u.value, t.value);
        break;
      // No unknown test: "?" compiles to the unknown pattern, which equals itself.
      case 20:
        result = Logical(u.value.continuous == t.value.continuous);
        break;
      case 21:
        result = Logical(u.value.continuous != t.value.continuous);
        break;
      case 22:
      case 23:
      case 24:
      case 25:
        result = Order(op, u.value, t.value);
        break;
      case 26:
        result = Logical(SameText(u, t));
        break;
      case 27:
        result = Logical(!SameText(u, t));
        break;
      case 30:
      case 31:
      case 33:
      case 34:
      case 35:
      case 36:
        result = Arithmetic(op, u.value, t.value);
        break;
      default:
        return UnknownValue();
    }
    stack[n - 2] = Entry{result};
    --n;
  }
  // A definition that failed to compile holds only the end element.
  if (n == 0 || stack[0].text != nullptr) return UnknownValue();
  return stack[0].value;
}

}  // namespace trevik
