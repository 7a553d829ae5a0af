// Writing the text format: the header, a line per tree node, a line per
// rule and per condition, into a fresh temporary file that replaces
// FileStem + extension at the close (SaveTree and SaveRuleSet are declared
// with the classifier file).
#pragma once

#include <string>

#include "classifier_file/classifier_file.h"

namespace trevik::classifier_format {

// Opens a temporary file beside FileStem + extension and writes the header;
// false (CannotOpenFile " for writing") when none can be made.
bool OpenForWriting(const ClassifierFileContext& ctx, const std::string& extension);
// Appends to the file being written; a failed write is remembered.
void WriteText(ClassifierFileState& file, const std::string& text);

}  // namespace trevik::classifier_format
