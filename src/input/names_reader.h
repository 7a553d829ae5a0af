// Reads FileStem.names into the problem model: the class list or target
// attribute, each attribute's type or value list, ":=" definitions (handed to
// the definition compiler) and the attributes included/excluded entry.
#pragma once

#include "input/item_reader.h"

namespace trevik {

struct JobState;

// Reads the whole names file into job.problem and closes it. Errors are
// reported; inside a job any error ends it (throws JobEnded) once the whole
// file has been read.
void ReadNamesFile(JobState& job, TextSource& file);

}  // namespace trevik
