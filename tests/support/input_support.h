// Helpers for tests that read names and case files from inline text: the
// state the readers work on, with a report kept in memory so that errors
// are written and counted as in a construction job. The readers take any
// state with the same members (the job's own, or a larger test state).
#pragma once

#include <memory>
#include <string>

#include "input/case_reader.h"
#include "input/costs.h"
#include "input/names_reader.h"
#include "model/options.h"

namespace trevik::testing {

// What reading a data set works on.
struct InputState {
  InputState() : errors(problem) {}
  InputState(const InputState&) = delete;
  InputState& operator=(const InputState&) = delete;

  Problem problem;
  ErrorReporter errors;
  Report report;
  JobProgress progress;
  ConstructionOptions options;
  Costs costs;
  RandomGenerator random;
  HoldOutGenerator holdout_random;
  ValueRequestHook* value_request = nullptr;
  int DataRecordCount = 0;
  int job_year = 0;

  CaseReading Reading() {
    return {
        problem,       errors,
        report,        progress,
        value_request, {options.SampleFraction, options.SampleSeed, random, holdout_random, DataRecordCount}};
  }
};

// A fresh state. With `in_job` its report is open in memory and takes the
// errors; without it the readers behave as outside a job (silent).
template <typename State = InputState>
std::unique_ptr<State> NewState(bool in_job = true) {
  auto state = std::make_unique<State>();
  if (in_job) {
    state->report.OpenInMemory();
    state->errors.output = &state->report;
  }
  return state;
}

// Runs `read`; false when it ended the job.
template <typename Read>
bool ReadEndingJob(Read read) {
  try {
    read();
  } catch (const JobEnded&) {
    return false;
  }
  return true;
}

// Reads `text` as t.names; false when the reading ended the job.
template <typename State>
bool ReadNamesText(State& state, const std::string& text) {
  TextSource file;
  file.OpenText(text);
  state.errors.CurrentFileName = "t.names";
  return ReadEndingJob([&] { ReadNamesFile(state.problem, state.errors, file, state.job_year); });
}

// Reads `text` as t.data; false when the reading ended the job.
template <typename State>
bool ReadCasesText(State& state, const std::string& text, bool training = true,
                   bool keep_unknown_class = false) {
  TextSource file;
  file.OpenText(text);
  state.errors.CurrentFileName = "t.data";
  return ReadEndingJob([&] { ReadCases(state.Reading(), file, training, keep_unknown_class); });
}

// Reads `text` as t.costs into the state's costs.
template <typename State>
void ReadCostsText(State& state, const std::string& text) {
  TextSource file;
  file.OpenText(text);
  ReadCostsFile(state.problem, state.errors, file, state.costs, state.options.MinCases);
}

// A state with `names` read outside a job (a names file without errors).
template <typename State = InputState>
std::unique_ptr<State> ReadNamesText(const std::string& names) {
  std::unique_ptr<State> state = NewState<State>(false);
  ReadNamesText(*state, names);
  return state;
}

}  // namespace trevik::testing
