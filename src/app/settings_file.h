// FileStem.set: the construction options of a data set kept as one line of
// fifteen numbers between runs of the program.
#pragma once

#include <string>

#include "model/options.h"

namespace trevik {

// The settings line for `options`, ended by a line feed.
std::string SettingsLine(const ConstructionOptions& options);
// Takes the options from the text of a settings file. False, with `options`
// untouched, when fewer than the first twelve fields convert; a missing
// field 13, 14 or 15 gives Folds 10, UtilityBands 0, Winnow off. Values no
// dialog could have produced are replaced (see ReadSettings).
bool ParseSettings(const std::string& text, ConstructionOptions& options);
// Reads the settings file at `path`; false when it cannot be read or holds
// too little (the caller then applies ResetOptions). A sample fraction
// outside 0 .. 1 becomes 0, a seed outside 0 .. 1000000 is drawn afresh,
// and a pruning CF or minimum outside the dialog's range takes its default.
// Only a regular file is read. When it is there but cannot be read (a
// folder, a FIFO, a read error), `failure` receives the cause; it is empty
// otherwise.
bool ReadSettings(const std::string& path, ConstructionOptions& options, std::string* failure = nullptr);
// Replaces the settings file at `path` with the line for `options`: the line
// goes to a new file in the same folder that is then renamed over it, so a
// failed write leaves the old file whole. False when nothing was written.
bool WriteSettings(const std::string& path, const ConstructionOptions& options);

}  // namespace trevik
