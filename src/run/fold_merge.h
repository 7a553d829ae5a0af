// Merging the fold parts of a run: checking that they are the parts of one
// run with every fold present once, and writing the report that the run in
// one process writes, from the first fold's report text before the folds,
// the folds in order and their summary.
#pragma once

#include <string>
#include <vector>

#include "model/report.h"
#include "run/fold_part.h"
#include "run/run_record.h"

namespace trevik {

struct NamedPart {
  std::string file;  // as the messages name it
  FoldPart part;
};

// "" when `parts` hold each fold of one run once (and perhaps parts of folds
// beyond a run's lowered fold count, which add nothing); otherwise what is
// wrong, naming the files: a part of another run, a fold in two parts, the
// folds missing. `prefix` names the missing parts.
std::string CheckFoldParts(const std::vector<NamedPart>& parts, const std::string& prefix);
// Writes the run's report from checked parts; `record`, when given,
// receives its figures. The time line gives the time the fold jobs took
// together.
void WriteMergedReport(Report& report, const std::vector<NamedPart>& parts, RunRecord* record);

}  // namespace trevik
