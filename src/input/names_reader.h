// Reads FileStem.names into the problem model: the class list or target
// attribute, each attribute's type or value list, ":=" definitions (handed to
// the definition compiler) and the attributes included/excluded entry.
#pragma once

#include "input/item_reader.h"
#include "model/error_reporter.h"
#include "model/problem.h"

namespace trevik {

// Reads the whole names file into `problem` and closes it. Errors are
// reported; inside a job any error ends it (throws JobEnded) once the whole
// file has been read. A timestamp attribute sets the timestamp base from
// `job_year`, or from the current year when it is 0.
void ReadNamesFile(Problem& problem, ErrorReporter& errors, TextSource& file, int job_year);

}  // namespace trevik
