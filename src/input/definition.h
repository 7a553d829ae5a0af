// Attributes defined by formulas: the compiler of ":=" definitions into
// postfix code, and the evaluator that computes them for a case.
#pragma once

#include "input/item_reader.h"
#include "model/problem.h"

namespace trevik {

struct JobState;

// Called before an implicit definition reads an attribute's slot, so that
// interactive prediction can obtain the value first.
class ValueRequestHook {
 public:
  virtual ~ValueRequestHook() = default;
  virtual void EnsureValue(int att) = 0;
};

// Reads, parses and compiles the definition of the attribute just created
// (job.problem.AttributeCount), right after its name and ":=".
void ReadImplicitDefinition(JobState& job, ItemReader& reader);
// The value of a compiled definition for case `c`.
AttValue EvaluateDefinition(JobState& job, const Definition& definition, const AttValue* c);
// 10 to the power of the number of decimal places of x, 1 .. 1000000: the
// scale to which a quotient is rounded.
int DecimalScale(float x);

}  // namespace trevik
