// Names and values written as items of a names or case file, escaped so
// that the item reader gives back exactly the text written.
#pragma once

#include <string>
#include <string_view>

namespace trevik {

// Appends `text` (canonical, see CanonicalText, and not empty) as one item.
// A backslash goes before ',', '|' and '\' everywhere, before ':' in a
// names file (where it ends a name), before a period at the end or before a
// blank (which would end the item there), and before a blank at the start
// or after another blank (which the reader would drop or merge).
void AppendItem(std::string& out, std::string_view text, bool names_file);

}  // namespace trevik
