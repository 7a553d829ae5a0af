/*
 * Builds the text of a names file in memory. NamesFileText writes the comments and the class list,
 * then measures the escaped names so that the entries can be aligned. ValueListText wraps the
 * class list and the values of discrete columns alike.
 */
#include "import/names_text.h"

#include <algorithm>

#include "import/item_text.h"

namespace trevik {
namespace {

constexpr size_t LineWidth = 100;
constexpr size_t MostPadding = 40;

}  // namespace

std::string ValueListText(const std::string& lead, const std::vector<std::string>& values, size_t indent) {
  std::string text = lead;
  size_t line_start = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    std::string item;
    AppendItem(item, values[i], true);
    item += i + 1 < values.size() ? "," : ".";
    if (i > 0) {
      // The item already holds its comma or period, and the 1 is the blank before it: on a line of
      // 90 bytes, an item of 10 makes 101 and moves to the next line.
      if (text.size() - line_start + 1 + item.size() > LineWidth) {
        text += '\n';
        line_start = text.size();
        text.append(indent, ' ');
      } else {
        text += ' ';
      }
    }
    text += item;
  }
  return text + "\n";
}

std::string NamesFileText(const ImportPlan& plan, const std::vector<std::string>& comments) {
  std::string text;
  for (std::string line : comments) {
    // A line break in a file name would end the comment.
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::replace(line.begin(), line.end(), '\r', ' ');
    text += line.empty() ? "|\n" : "| " + line + "\n";
  }
  text += "\n";
  const PlannedColumn& target = plan.columns[plan.target];
  text += ValueListText("", target.values, 0);
  text += "\n";

  std::vector<std::string> names(plan.columns.size());
  size_t width = 0;
  for (size_t c = 0; c < plan.columns.size(); ++c) {
    if (plan.columns[c].target) continue;
    AppendItem(names[c], plan.columns[c].name, true);
    names[c] += ':';
    width = std::max(width, names[c].size());
  }
  // If the longest name takes 12 bytes with its colon, the types start after 14. A name too long
  // for the capped width gets a single blank and does not push the others right.
  width = std::min(width, MostPadding) + 2;
  for (size_t c = 0; c < plan.columns.size(); ++c) {
    const PlannedColumn& column = plan.columns[c];
    if (column.target) continue;
    std::string lead = names[c];
    lead.append(lead.size() < width ? width - lead.size() : 1, ' ');
    if (column.type == ColumnType::Discrete) {
      // The indent is capped too, so a very long name does not squeeze its continuation lines.
      text += ValueListText(lead, column.values, std::min(lead.size(), MostPadding + 2));
    } else {
      text += lead + ColumnTypeName(column.type) + ".\n";
    }
  }
  return text;
}

}  // namespace trevik
