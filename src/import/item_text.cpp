#include "import/item_text.h"

namespace trevik {
namespace {

// Characters that may need a backslash (':' only in a names file); a bit
// table keeps the common item a single scan.
struct SpecialTable {
  bool special[256] = {};
  SpecialTable() {
    for (unsigned char c : std::string_view(",|\\:. ")) special[c] = true;
  }
};
const SpecialTable SpecialCharacters;

}  // namespace

void AppendItem(std::string& out, std::string_view text, bool names_file) {
  size_t plain = 0;
  while (plain < text.size() && !SpecialCharacters.special[static_cast<unsigned char>(text[plain])]) ++plain;
  out.append(text.substr(0, plain));
  for (size_t i = plain; i < text.size(); ++i) {
    char c = text[i];
    bool escape = false;
    switch (c) {
      case ',':
      case '|':
      case '\\':
        escape = true;
        break;
      case ':':
        escape = names_file;
        break;
      case '.':
        escape = i + 1 == text.size() || text[i + 1] == ' ';
        break;
      case ' ':
        escape = i == 0 || text[i - 1] == ' ';
        break;
      default:
        break;
    }
    if (escape) out += '\\';
    out += c;
  }
}

}  // namespace trevik
