// The standard output of trevik-cli, checked: a write or close that fails
// (a full disk, a closed descriptor) ends the command with a message rather
// than losing output without a word.
#pragma once

#include <string_view>

namespace trevik {

// Opens /dev/null on whichever of descriptors 0, 1 and 2 is closed, so that
// no file the command opens takes its place (a report written through
// stdout); a closed stdout still fails at the first write.
void GuardStandardStreams();
// Writes `text` to stdout. False when it fails, then and at every later
// call; the first failure prints "trevik-cli: cannot write output: <cause>"
// on stderr.
bool WriteOutput(std::string_view text);
// Flushes and closes stdout; false (with the message) when that fails or an
// earlier write did.
bool FinishOutput();

}  // namespace trevik
