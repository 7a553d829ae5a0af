#include "ui/help_page.h"

namespace trevik {

std::string HeadingAnchor(const std::string& heading) {
  std::string anchor;
  for (unsigned char c : heading) {
    if (c >= 0x80) {
      anchor += static_cast<char>(c);  // a letter of another script, most likely
    } else if (c >= 'A' && c <= 'Z') {
      anchor += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      anchor += static_cast<char>(c);
    } else if (c == ' ') {
      anchor += '-';
    }
  }
  return anchor;
}

std::string HeadingAnchors::Next(const std::string& heading) {
  const std::string base = HeadingAnchor(heading);
  std::string anchor = base;
  // A number already taken, by a repeat or by a heading that reads "x-1"
  // itself, is passed over.
  while (used_.count(anchor) > 0) anchor = base + "-" + std::to_string(++used_[base]);
  used_[anchor] = 0;
  return anchor;
}

}  // namespace trevik
