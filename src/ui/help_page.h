// The help page is the user's guide: the anchors its headings get, and the
// section that F1 opens for each window. Plain C++, tested without a display.
#pragma once

#include <map>
#include <string>

namespace trevik {

// The anchor a code host gives a heading, so that the guide's links work
// there and in the help window alike: lower case, every character that is
// not a letter, a digit, a blank, a hyphen or an underscore dropped, blanks
// as hyphens. Only ASCII letters are lowered (the guide's headings are
// ASCII); the bytes of other characters are kept as they are.
std::string HeadingAnchor(const std::string& heading);

// Anchors of headings met in document order: a repeated one gets "-1",
// "-2", ... as on the code host.
class HeadingAnchors {
 public:
  std::string Next(const std::string& heading);

 private:
  std::map<std::string, int> used_;  // anchor -> repeats of it so far
};

// The guide's sections about the windows (headings of docs/guide.md).
inline constexpr const char* HelpMainWindow = "the-main-window";
inline constexpr const char* HelpImport = "importing-a-table";
inline constexpr const char* HelpOptionsDialog = "the-options-dialog";
inline constexpr const char* HelpOutputViewer = "the-output-viewer";
inline constexpr const char* HelpPrediction = "using-the-classifier";
inline constexpr const char* HelpCrossReference = "cross-reference";
inline constexpr const char* HelpTreePicture = "the-tree-picture";
inline constexpr const char* HelpHelpWindow = "the-help-window";

inline constexpr const char* HelpWindowSections[] = {
    HelpMainWindow, HelpImport,         HelpOptionsDialog, HelpOutputViewer,
    HelpPrediction, HelpCrossReference, HelpTreePicture,   HelpHelpWindow,
};

}  // namespace trevik
