/*
 * Turns the scan of a file and the user's choices into a plan for writing it. PlanImport settles
 * which column is the target, then walks the columns: the target gets its class list, the others a
 * chosen or inferred type, with value lists for the discrete ones. NameColumns then gives the
 * columns their written names, and remarks on cut values and missing classes come last. Requests
 * that cannot be met throw ImportError, while milder matters are added to the plan's warnings.
 */
#include "import/import_plan.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "import/import_error.h"

namespace trevik {
namespace {

std::string Quoted(const std::string& text) { return "`" + text + "'"; }

// Gives the value to sort by; the text itself is not changed. The comma becomes a period and a
// leading '+' is stepped over because from_chars would stop at either: "+1,5" gives 1.5. Text that
// cannot be converted counts as 0.
double NumberValue(const std::string& text) {
  std::string t = text;
  std::replace(t.begin(), t.end(), ',', '.');
  size_t start = !t.empty() && t[0] == '+' ? 1 : 0;
  double v = 0;
  std::from_chars(t.data() + start, t.data() + t.size(), v);
  return v;
}

// Values as the data file writes them: numbers with a '.', in numeric order
// (ties keep their order); others in the order given.
std::vector<std::string> ListValues(std::vector<std::string> values, bool numbers, bool decimal_comma) {
  if (!numbers) return values;
  std::stable_sort(values.begin(), values.end(), [](const std::string& a, const std::string& b) {
    // N/A has no numeric value, so it is placed after all the numbers.
    if (a == "N/A" || b == "N/A") return b == "N/A" && a != "N/A";
    return NumberValue(a) < NumberValue(b);
  });
  if (decimal_comma) {
    for (std::string& v : values) std::replace(v.begin(), v.end(), ',', '.');
  }
  return values;
}

// The values of a column: an ARFF nominal's declared ones, or those met.
std::vector<std::string> ColumnValues(const ScannedColumn& column, bool with_not_applicable) {
  std::vector<std::string> values;
  std::string scratch;
  bool cut;
  bool declared = column.source.declared == ColumnType::Discrete;
  if (declared) {
    for (const std::string& v : column.source.declared_values) {
      // Declared values are made canonical before they are compared, so two spellings with the
      // same canonical text are listed once.
      std::string text(CanonicalText(v, scratch, cut));
      if (text != "N/A" && std::find(values.begin(), values.end(), text) == values.end())
        values.push_back(text);
    }
  }
  const ValueTable& table = column.stats.values;
  for (size_t i = 0; i < table.Size(); ++i) {
    const std::string& text = table.Text(i);
    // For a declared list the table can add nothing but N/A, and that just when the caller wants
    // it; a value met but not declared is left out. Without a declaration the texts in the table
    // are all taken, N/A again on request.
    if (text == "N/A" ? !with_not_applicable : declared) continue;
    values.push_back(text);
  }
  return values;
}

std::string CountText(size_t n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// The class list of the target column.
std::vector<std::string> TargetClasses(const ScannedColumn& column, std::optional<ColumnType> chosen,
                                       bool decimal_comma) {
  const std::string name = Quoted(column.source.name);
  if (chosen && *chosen != ColumnType::Discrete) {
    throw ImportError("the target " + name + " gives the classes, so its type must be discrete, not " +
                      ColumnTypeName(*chosen));
  }
  const ColumnStats& s = column.stats;
  if (s.values.Full() || HasManyValues(s)) {
    // A full table cannot give the exact count, so the message names the limit instead.
    std::string count =
        s.values.Full() ? "more than " + std::to_string(DistinctLimit) : std::to_string(s.values.Size());
    throw ImportError("the target " + name + " has " + count + " distinct values in " +
                      std::to_string(s.present + s.not_applicable) +
                      " rows: too many to be classes; choose another target column");
  }
  std::vector<std::string> classes = ColumnValues(column, true);
  if (classes.size() < 2) {
    throw ImportError("the target " + name + " has " +
                      (classes.empty() ? std::string("no values") : "only one value, " + Quoted(classes[0])) +
                      ": a classifier needs two classes at least");
  }
  return ListValues(classes, s.numbers && s.present > 0, decimal_comma);
}

// A type for a column the user left to the import.
ColumnType InferredType(const ScannedColumn& column, std::string& why) {
  const ColumnStats& s = column.stats;
  // The order of the tests matters: a declaration wins over the data, and columns with no value or
  // a single one are dropped before the kind tests, where a lone 5 would pass as a number.
  if (column.source.declared) {
    why = "as the ARFF header declares";
    return *column.source.declared;
  }
  if (s.present == 0) {
    why = "no values";
    return ColumnType::Ignore;
  }
  if (!s.values.Full() && s.Distinct() == 1) {
    why = "one value";
    return ColumnType::Ignore;
  }
  const std::pair<bool, ColumnType> kinds[] = {{s.numbers, ColumnType::Continuous},
                                               {s.timestamps, ColumnType::Timestamp},
                                               {s.dates, ColumnType::Date},
                                               {s.times, ColumnType::Time}};
  const char* plural[] = {"numbers", "timestamps", "dates", "times"};
  // The first kind that holds wins, before the number of distinct values is looked at, so a column
  // of 0 and 1 is continuous unless declared or chosen otherwise.
  for (size_t k = 0; k < 4; ++k) {
    if (kinds[k].first) {
      why = std::string("all values are ") + plural[k];
      return kinds[k].second;
    }
  }
  if (!HasManyValues(s)) {
    why = CountText(s.Distinct(), "value");
    return ColumnType::Discrete;
  }
  why = (s.values.Full() ? "more than " + std::to_string(DistinctLimit) : std::to_string(s.Distinct())) +
        " distinct values in " + std::to_string(s.present) + " rows: an identifier";
  return ColumnType::Label;  // the first identifier; PlanImport turns later ones to ignore
}

// A names-file name for each column: canonical, not empty, not taken by an
// earlier column, and not read as the attribute list entry.
void NameColumns(const ScanResult& scan, ImportPlan& plan) {
  std::set<std::string> taken;
  std::string scratch;
  for (size_t c = 0; c < plan.columns.size(); ++c) {
    const std::string& given = scan.columns[c].source.name;
    bool cut;
    std::string name(CanonicalText(given, scratch, cut));
    std::string problem;
    if (name.empty()) {
      name = "column " + std::to_string(c + 1);
      problem = "has no name";
    } else if (name != given) {
      problem = cut ? "is too long for a name" : "has tabs, line breaks or trailing blanks";
    }
    // The names reader takes "attributes ...cluded" for its attribute list.
    bool list_entry = name.size() >= 17 && (name[0] == 'a' || name[0] == 'A') &&
                      name.compare(1, 10, "ttributes ") == 0 &&
                      name.compare(name.size() - 6, 6, "cluded") == 0;
    // The target has no attribute entry in the names file, so its name is neither made unique nor
    // reserved; an attribute may share it.
    if (plan.columns[c].target) {
      plan.columns[c].name = name;
      continue;
    }
    if (taken.count(name) || list_entry) {
      problem = list_entry ? "would read as the attribute list" : "repeats an earlier column's";
      std::string base = name;
      // The test against base forces a suffix even on a name that is free, as a list entry may be:
      // "attributes included" becomes "attributes included_2", which no longer ends in "cluded". A
      // repeated "x" tries "x_2", then "x_3", until one is free.
      for (int k = 2; taken.count(name) || name == base; ++k) name = base + "_" + std::to_string(k);
    }
    if (!problem.empty()) {
      plan.warnings.push_back("column " + std::to_string(c + 1) + ": the name " + Quoted(given) + " " +
                              problem + "; it is written as " + Quoted(name));
    }
    // The name is reserved as written, after any renaming, so later columns are also kept apart
    // from the suffixed names.
    taken.insert(name);
    plan.columns[c].name = name;
  }
}

}  // namespace

// With 30 distinct values, 50 present ones make an identifier (60 > 50), but 60 present ones do
// not (60 > 60 fails). Up to FewValues distinct values the ratio is not considered, so short files
// keep their categories.
bool HasManyValues(const ColumnStats& stats) {
  size_t distinct = stats.Distinct();
  return stats.values.Full() ||
         (distinct > FewValues && 2 * static_cast<long long>(distinct) > stats.present);
}

ImportPlan PlanImport(const ScanResult& scan, const ImportChoices& choices) {
  const size_t n = scan.columns.size();
  if (n < 2)
    throw ImportError(ShownName(scan.sources) +
                      ": only one column; a data set needs a class and an attribute");
  ImportPlan plan;
  plan.columns.resize(n);
  plan.target = choices.target.value_or(n - 1);
  if (plan.target >= n)
    throw ImportError("no column " + std::to_string(plan.target + 1) + " to be the target");
  const bool decimal_comma = scan.sources.format.decimal_comma;
  auto chosen = [&](size_t c) { return c < choices.types.size() ? choices.types[c] : std::nullopt; };

  // Chosen labels are looked for ahead of the main loop, so that one in a later column beats a
  // label inferred for an earlier column.
  bool label_chosen = false;
  for (size_t c = 0; c < n; ++c)
    label_chosen = label_chosen || (c != plan.target && chosen(c) == ColumnType::Label);
  bool label_taken = false;
  for (size_t c = 0; c < n; ++c) {
    const ScannedColumn& column = scan.columns[c];
    PlannedColumn& p = plan.columns[c];
    // The scan's flag is not enough alone: a column without present values must not be treated as
    // numeric.
    p.numbers = column.stats.numbers && column.stats.present > 0;
    if (c == plan.target) {
      p.target = true;
      p.type = ColumnType::Discrete;
      p.values = TargetClasses(column, chosen(c), decimal_comma);
      p.why = CountText(p.values.size(), "value");
      continue;
    }
    if (chosen(c)) {
      p.type = *chosen(c);
      p.why = "chosen";
    } else {
      p.type = InferredType(column, p.why);
    }
    // Only one label counts in a names file.
    if (p.type == ColumnType::Label) {
      // A second chosen label is turned to ignore with a warning; an inferred one gives way
      // without a warning, to an earlier label or to a chosen one in whichever column.
      if (label_taken || (label_chosen && !chosen(c))) {
        p.type = ColumnType::Ignore;
        if (chosen(c))
          plan.warnings.push_back("column " + Quoted(column.source.name) +
                                  ": only one label counts; it is ignored");
      }
      label_taken = label_taken || p.type == ColumnType::Label;
    }
    if (p.type == ColumnType::Discrete) {
      // A chosen or declared type can get here with a full table; inference from the values
      // cannot, as HasManyValues rules it out.
      if (column.stats.values.Full()) {
        throw ImportError("column " + Quoted(column.source.name) + " has more than " +
                          std::to_string(DistinctLimit) + " distinct values: too many for a value list");
      }
      p.values = ListValues(ColumnValues(column, false), p.numbers, decimal_comma);
      if (p.values.size() < 2) {
        // A choice that cannot be met is an error, but a type the import settled itself, such as
        // an ARFF list of one value, falls back to ignore.
        if (chosen(c)) {
          throw ImportError("column " + Quoted(column.source.name) + " has " +
                            (p.values.empty() ? "no values" : "only one value") + ": a value list needs two");
        }
        p.type = ColumnType::Ignore;
        // Must come before the clear, since the reason depends on whether a value was there.
        p.why = p.values.empty() ? "no values" : "one value";
        p.values.clear();
      } else if (p.values[0].compare(0, 9, "[ordered]") == 0) {
        // First in a list it would be read as the mark of an ordered one.
        std::swap(p.values[0], p.values[1]);
      }
      if (p.type == ColumnType::Discrete && p.why == "chosen")
        p.why = "chosen: " + CountText(p.values.size(), "value");
    }
  }
  // Has to follow the loop above, which sets the target flag that NameColumns reads.
  NameColumns(scan, plan);
  for (size_t c = 0; c < n; ++c) {
    const ColumnStats& s = scan.columns[c].stats;
    if (s.cut > 0) {
      plan.warnings.push_back("column " + Quoted(scan.columns[c].source.name) + ": " +
                              CountText(s.cut, "value") + " longer than " + std::to_string(LongestItemText) +
                              " bytes, cut to that length");
    }
  }
  if (scan.columns[plan.target].stats.missing > 0) {
    plan.warnings.push_back(CountText(scan.columns[plan.target].stats.missing, "row") + " without a class (" +
                            Quoted(scan.columns[plan.target].source.name) + " unknown); build ignores them");
  }
  return plan;
}

}  // namespace trevik
