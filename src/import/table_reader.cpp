/*
 * Chooses how a table is read: the suffix test maps a path to a kind, and OpenTable builds the
 * matching reader from the kind in the format, without looking at the suffix itself.
 */
#include "import/table_reader.h"

#include "import/arff_reader.h"
#include "import/delimited_reader.h"

namespace trevik {

TableKind KindForPath(const std::string& path) {
  const std::string suffix = ".arff";
  if (path.size() < suffix.size()) return TableKind::Delimited;
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = path[path.size() - suffix.size() + i];
    // Folds ASCII capitals only, so "DATA.ARFF" matches.
    if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != suffix[i]) return TableKind::Delimited;
  }
  return TableKind::Arff;
}

std::unique_ptr<TableReader> OpenTable(const std::string& path, const TableFormat& format) {
  if (format.kind == TableKind::Arff) return std::make_unique<ArffReader>(path);
  return std::make_unique<DelimitedReader>(path, format.delimiter, format.decimal_comma);
}

}  // namespace trevik
