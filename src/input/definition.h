// Attributes defined by formulas: the compiler of ":=" definitions into
// postfix code, and the evaluator that computes them for a case.
#pragma once

#include "input/item_reader.h"
#include "model/error_reporter.h"
#include "model/problem.h"

namespace trevik {

// Called before an implicit definition reads an attribute's slot, so that
// interactive prediction can obtain the value first.
class ValueRequestHook {
 public:
  virtual ~ValueRequestHook() = default;
  virtual void EnsureValue(int att) = 0;
};

// Reads, parses and compiles the definition of the attribute just created
// (problem.AttributeCount), right after its name and ":=".
void ReadImplicitDefinition(Problem& problem, ErrorReporter& errors, ItemReader& reader);
// The value of a compiled definition for case `c`. `value_request`, when
// set, is asked for each attribute the definition reads before its slot is
// read.
AttValue EvaluateDefinition(const Problem& problem, ValueRequestHook* value_request,
                            const Definition& definition, const AttValue* c);
// 10 to the power of the number of decimal places of x, 1 .. 1000000: the
// scale to which a quotient is rounded.
int DecimalScale(float x);

}  // namespace trevik
