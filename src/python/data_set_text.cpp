/*
 * Turns the description of a data set and its table of cases into the text of names, case and
 * costs files, and checks both inputs. CheckNamesFile reads the names text back through
 * ReadNamesFile into a scratch Problem and compares the result with the description; CheckTable
 * tests that the slots of a table hold numbers the description allows, and CaseFileText writes
 * such slots as text. The checks return "" when they find no difference, otherwise a sentence
 * about the first one. Attributes and classes are numbered from 1, but their descriptions are
 * stored from index 0.
 */
#include "python/data_set_text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "import/item_text.h"
#include "import/names_text.h"
#include "input/item_reader.h"
#include "input/names_reader.h"
#include "model/report.h"
#include "model/value_text.h"

namespace trevik {
namespace {

void AppendFloat(std::string& out, float x) {
  char text[32];
  // The shortest text that reads back as the same float.
  out.append(text, std::to_chars(text, text + sizeof text, x).ptr);
}

// The shortest form of a finite double takes at most 24 characters, so the buffer suffices.
// to_chars writes no terminating zero; the returned pointer marks the end.
void AppendDouble(std::string& out, double x) {
  char text[40];
  out.append(text, std::to_chars(text, text + sizeof text, x).ptr);
}

// An item of a names file (true) or a case file.
std::string Item(const std::string& text, bool names_file) {
  std::string out;
  AppendItem(out, text, names_file);
  return out;
}

std::string Quoted(const std::string& text) { return "`" + text + "'"; }

// "" when attribute a of `problem` is what `want` describes.
std::string CompareAttribute(const DataSetDescription& data, const Problem& problem, int a) {
  const AttributeDescription& want = data.attributes[a - 1];
  const Attribute& got = problem.attributes[a];
  const std::string which = "attribute " + Quoted(want.name);
  if (got.name != want.name) return which + " reads back as " + Quoted(got.name);
  const bool target = a == data.class_attribute;
  uint8_t status = 0;
  switch (want.kind) {
    case AttributeKind::Continuous:
      break;
    case AttributeKind::Discrete: {
      // NamesFileText writes no value names for such an attribute, so there are none to compare.
      if (IsCollected(want)) {
        status = StatusCollect;
        break;
      }
      // The class attribute's values are numbered from 1, those of other attributes from 2. Three
      // values therefore give a count of 3 for the class and 4 elsewhere.
      const int first = target ? 1 : 2;
      const int count = static_cast<int>(want.values.size()) + first - 1;
      if (got.value_count != count) return which + " reads back with another number of values";
      for (int v = first; v <= count; ++v) {
        if (got.value_names[v] != want.values[v - first]) {
          return "value " + Quoted(want.values[v - first]) + " of " + which + " reads back as " +
                 Quoted(got.value_names[v]);
        }
      }
      // Outside the class attribute, order is expected only from three values on: two values make
      // count 3, and the status expected stays 0.
      if (want.ordered && count > 3) status = StatusOrdered;
      break;
    }
    case AttributeKind::Date:
      status = StatusDate;
      break;
    case AttributeKind::Time:
      status = StatusTime;
      break;
    case AttributeKind::Timestamp:
      status = StatusTimestamp;
      break;
    case AttributeKind::Label:
      status = StatusIgnore;
      // The status alone would not tell the label from an attribute that is merely ignored.
      if (problem.LabelAttribute != a) return which + " is not the label (only one attribute can be)";
      break;
  }
  if (got.status != status) return which + " reads back as another kind of attribute";
  if (want.kind != AttributeKind::Discrete && got.value_count != 0) {
    return which + " reads back as a discrete attribute";
  }
  return "";
}

}  // namespace

// With no value or just one given, the names file says "discrete 2." instead of listing values.
bool IsCollected(const AttributeDescription& attribute) {
  return attribute.kind == AttributeKind::Discrete && attribute.values.size() < 2;
}

std::string NamesFileText(const DataSetDescription& data) {
  std::string out = "| Written by trevik from a data frame.\n\n";
  // The class entry is either the name of the class attribute or, when class_attribute is 0, the
  // list of classes itself.
  if (data.class_attribute != 0) {
    out += Item(data.attributes[data.class_attribute - 1].name, true) + ".\n";
  } else {
    out += ValueListText("", data.classes, 0);
  }
  out += '\n';
  // Aligned as an import aligns them.
  size_t width = 0;
  for (const AttributeDescription& attribute : data.attributes) {
    width = std::max(width, Item(attribute.name, true).size() + 1);
  }
  // The cap keeps one long name from pushing all the others far right. If the longest item has 10
  // characters, the width is 13 and "age:" gets 9 spaces; a lead already at or past the width gets
  // one.
  width = std::min<size_t>(width, 40) + 2;
  for (const AttributeDescription& attribute : data.attributes) {
    std::string lead = Item(attribute.name, true) + ":";
    lead.append(lead.size() < width ? width - lead.size() : 1, ' ');
    switch (attribute.kind) {
      case AttributeKind::Continuous:
        out += lead + "continuous.\n";
        break;
      case AttributeKind::Date:
        out += lead + "date.\n";
        break;
      case AttributeKind::Time:
        out += lead + "time.\n";
        break;
      case AttributeKind::Timestamp:
        out += lead + "timestamp.\n";
        break;
      case AttributeKind::Label:
        out += lead + "label.\n";
        break;
      case AttributeKind::Discrete:
        if (IsCollected(attribute)) {
          out += lead + "discrete 2.\n";
        } else {
          const size_t indent = lead.size();
          out += ValueListText(lead + (attribute.ordered ? "[ordered] " : ""), attribute.values, indent);
        }
        break;
    }
  }
  return out;
}

// Writes the names text and reads it back, so a name or value that the reader would take
// differently is found before the text is relied on. When the reader gives up, its own report
// becomes the answer.
std::string CheckNamesFile(const DataSetDescription& data) {
  Problem problem;
  ErrorReporter errors(problem);
  Report report;
  report.OpenInMemory();
  errors.output = &report;
  errors.CurrentFileName = "names file";
  TextSource names;
  names.OpenText(NamesFileText(data));
  try {
    ReadNamesFile(problem, errors, names, 2000);
  } catch (const JobEnded&) {
    std::string message = report.memory();
    const size_t start = message.find_first_not_of("\n*");
    message = start == std::string::npos ? message : message.substr(start);
    while (!message.empty() && message.back() == '\n') message.pop_back();
    return message;
  }
  // Compared first, because the loop below uses the reader's count to index data.attributes. The
  // class count is checked before its loop for the same reason.
  if (problem.AttributeCount != static_cast<int>(data.attributes.size())) {
    return "the names file reads back with another number of attributes";
  }
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    std::string difference = CompareAttribute(data, problem, a);
    if (!difference.empty()) return difference;
  }
  if (problem.ClassAttribute != data.class_attribute) return "the class reads back from another attribute";
  if (problem.ClassCount != static_cast<int>(data.classes.size())) {
    return "the names file reads back with another number of classes";
  }
  for (int c = 1; c <= problem.ClassCount; ++c) {
    if (problem.ClassName(c) != data.classes[c - 1]) {
      return "class " + Quoted(data.classes[c - 1]) + " reads back as " + Quoted(problem.ClassName(c));
    }
  }
  return "";
}

std::string CheckTable(const DataSetDescription& data, const CaseTable& table) {
  const int classes = static_cast<int>(data.classes.size());
  for (int row = 0; row < table.rows; ++row) {
    // Each row takes `width` slots: slot 0 for the class, slot a for attribute a. The cast comes
    // before the multiplication, so large tables do not overflow int.
    const AttValue* slots = table.data + static_cast<size_t>(row) * table.width;
    // The unsigned comparison also refuses patterns with the top bit set. With three classes 0 to
    // 3 pass, and CaseFileText writes 0 as "?".
    if (data.class_attribute == 0 && (slots[0].bits > static_cast<uint32_t>(classes))) {
      return "row " + std::to_string(row) + " has no class number";
    }
    // The width must not exceed the number of attributes plus one, or the description would be
    // indexed past its end; CaseFileText in turn needs a slot for every attribute.
    for (int a = 1; a < table.width; ++a) {
      const AttributeDescription& attribute = data.attributes[a - 1];
      const AttValue v = slots[a];
      bool ok = true;
      switch (attribute.kind) {
        case AttributeKind::Label:
          break;
        case AttributeKind::Timestamp:
          // A timestamp counts minutes, 1440 to the day. Anything lower would fall on day 0, which
          // FormatDate cannot write as a date.
          ok = v.discrete == TableUnknownTimestamp || IsNotApplicable(v) || v.discrete >= 1440;
          break;
        case AttributeKind::Discrete: {
          const int values = static_cast<int>(attribute.values.size());
          if (a == data.class_attribute) {
            // Unlike other discrete attributes, the class attribute may not be "not applicable".
            ok = IsUnknown(v) || (v.discrete >= 1 && v.discrete <= values);
          } else {
            // A collected attribute's "<other>" is one past its values.
            const int last = values + (IsCollected(attribute) ? 2 : 1);
            // Two listed values allow 2 and 3. A collected attribute with one value allows the
            // same range, 3 being its "<other>".
            ok = IsUnknown(v) || IsNotApplicable(v) || (v.discrete >= 2 && v.discrete <= last);
          }
          break;
        }
        default:
          // Continuous values, dates and times; an infinity or a NaN that is not one of the two
          // markers is refused.
          ok = IsUnknown(v) || IsNotApplicable(v) || std::isfinite(v.continuous);
          break;
      }
      if (!ok) return "row " + std::to_string(row) + " has no value of attribute " + Quoted(attribute.name);
    }
  }
  return "";
}

std::string CaseFileText(const DataSetDescription& data, const CaseTable& table) {
  std::string out;
  const int atts = static_cast<int>(data.attributes.size());
  for (int row = 0; row < table.rows; ++row) {
    const AttValue* slots = table.data + static_cast<size_t>(row) * table.width;
    for (int a = 1; a <= atts; ++a) {
      const AttributeDescription& attribute = data.attributes[a - 1];
      const AttValue v = slots[a];
      if (a > 1) out += ',';
      if (attribute.kind == AttributeKind::Label) {
        const std::string& label = table.labels != nullptr ? (*table.labels)[row] : std::string();
        out += label.empty() ? std::string("?") : Item(label, false);
        continue;
      }
      // Handled before the general test for unknown values, because a timestamp has its own marker
      // for unknown.
      if (attribute.kind == AttributeKind::Timestamp) {
        if (v.discrete == TableUnknownTimestamp) {
          out += '?';
        } else if (IsNotApplicable(v)) {
          out += "N/A";
        } else {
          const int minutes = v.discrete;
          // 1500 minutes is day 1 and 60 minutes, passed on as 3600 seconds; the seconds written
          // are always 00.
          out += FormatDate(minutes / 1440) + " " + FormatTime(minutes % 1440 * 60);
        }
        continue;
      }
      if (IsUnknown(v)) {
        out += '?';
        continue;
      }
      // The class attribute skips this test, as CheckTable allows it no such value, and its number
      // is looked up below.
      if (IsNotApplicable(v) && a != data.class_attribute) {
        out += "N/A";
        continue;
      }
      switch (attribute.kind) {
        case AttributeKind::Continuous:
          AppendFloat(out, v.continuous);
          break;
        case AttributeKind::Date:
          out += FormatDate(TruncateToInt(v.continuous));
          break;
        case AttributeKind::Time:
          out += FormatTime(TruncateToInt(v.continuous));
          break;
        case AttributeKind::Discrete: {
          const int first = a == data.class_attribute ? 1 : 2;
          const int index = ValueNumber(v) - first;
          // Numbers without a listed value become "?". That includes "<other>": with one collected
          // value it is number 3, so index 1, past the end.
          out += index >= 0 && index < static_cast<int>(attribute.values.size())
                     ? Item(attribute.values[index], false)
                     : std::string("?");
          break;
        }
        default:
          break;
      }
    }
    // Without a class attribute the class comes from slot 0 and is written last, after a comma
    // unless there are no attributes.
    if (data.class_attribute == 0) {
      const int c = ValueNumber(slots[0]);
      out += atts > 0 ? "," : "";
      out += c >= 1 && c <= static_cast<int>(data.classes.size()) ? Item(data.classes[c - 1], false)
                                                                  : std::string("?");
    }
    out += '\n';
  }
  return out;
}

// One line per entry, the predicted class before the real one, as in "a, b: 2.5". Names are
// written as names-file items, not as case-file items.
std::string CostsFileText(const std::vector<CostEntry>& entries) {
  std::string out;
  for (const CostEntry& entry : entries) {
    out += Item(entry.predicted, true) + ", " + Item(entry.real, true) + ": ";
    AppendDouble(out, entry.cost);
    out += '\n';
  }
  return out;
}

}  // namespace trevik
