/*
 * Parses the names text in one forward pass, item by item, filling the problem's attribute table
 * as entries arrive. A state object is handed through the steps; its single item buffer is
 * overwritten by each successful read, and the delimiter that ended the item picks the branch: a
 * comma continues a list, ":=" starts a definition. The class entry comes first because a lone
 * name there marks a target, which changes how that attribute's values are numbered. The target is
 * resolved only after the attributes have been read. A nonzero error count throws at the end.
 */
#include "input/names_reader.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "input/definition.h"
#include "model/value_text.h"

namespace trevik {
namespace {

// Value numbers are read through 24 bits, and "discrete N" reaches N + 2
// with its "<other>" value.
constexpr long long MaxDiscreteCount = 0xFFFFFF - 2;

struct NamesReader {
  NamesReader(Problem& problem, ErrorReporter& errors, TextSource& file, int job_year)
      : problem(problem), errors(errors), items(file, errors), job_year(job_year) {}

  Problem& problem;
  ErrorReporter& errors;
  ItemReader items;
  int job_year;
  std::string item;
  std::vector<std::string> attribute_names{""};  // [0] unused
  // The class entry was one name: the target attribute's.
  bool single_class = false;

  // class_list[1] exists whenever single_class is true. SetTargetAttribute cuts the list down to
  // slot 0 on success, so ask before then.
  bool IsTarget(const std::string& name) const { return single_class && problem.class_list[1] == name; }
};

int CurrentUtcYear() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // tm_year counts from 1900, so 125 gives 2025.
  return utc.tm_year + 1900;
}

// "discrete N": the number after the keyword; leading white space skipped,
// 0 when no digits follow. Saturates so that a long digit string stays large.
long long DiscreteCount(const std::string& item) {
  // Starts behind the eight letters of "discrete", which the caller has matched.
  size_t p = 8;
  while (p < item.size() && (item[p] == ' ' || item[p] == '\t' || item[p] == '\n' || item[p] == '\r')) ++p;
  long long n = 0;
  for (; p < item.size() && item[p] >= '0' && item[p] <= '9'; ++p) {
    n = n * 10 + (item[p] - '0');
    // The largest accepted count is 16777213, so an excess sticks at 16777214; one more digit
    // multiplies that by ten, which still fits, and it is cut back again.
    if (n > MaxDiscreteCount) n = MaxDiscreteCount + 1;
  }
  return n;
}

void ReadTypeKeyword(NamesReader& r, int att) {
  Attribute& attribute = r.problem.attributes[att];
  const std::string& item = r.item;
  if (item == "continuous") {
    // the default kind
  } else if (item == "timestamp") {
    attribute.status = StatusTimestamp;
    // A base that is already set is kept, so a second timestamp attribute does not change it.
    if (r.problem.TimestampBase == 0) {
      r.problem.TimestampBase = TimestampBaseForYear(r.job_year != 0 ? r.job_year : CurrentUtcYear());
    }
  } else if (item == "date") {
    attribute.status = StatusDate;
  } else if (item == "time") {
    attribute.status = StatusTime;
  } else if (item.compare(0, 8, "discrete") == 0) {
    attribute.status = StatusCollect;
    long long n = DiscreteCount(item);
    if (n < 2 || n > MaxDiscreteCount) {
      r.errors.ReportError(ErrorCode::BadDiscreteCount, attribute.name);
      // Only outside a job do we get here: keep the attribute small.
      n = std::min(n, 1LL);
    }
    attribute.value_limit = static_cast<int>(n) + 1;
    attribute.value_count = 1;
    // "discrete 3" gets a limit of 4 and six name slots, 0 to 5. Even n = 0 leaves three slots, so
    // entries 1 and 2 below exist.
    attribute.value_names.assign(n + 3, std::string());
    attribute.value_names[1] = "N/A";
    // An unseen value is "<other>" even before any value is collected.
    attribute.value_names[2] = "<other>";
  } else if (item == "ignore") {
    attribute.status = StatusIgnore;
  } else if (item == "label") {
    attribute.status = StatusIgnore;
    r.problem.LabelAttribute = att;
  } else {
    r.errors.ReportError(ErrorCode::SingleValue, attribute.name, item);
  }
}

// On entry r.item holds the first value, ended by a comma. A value's number is its position in the
// list: "red, green" gives "N/A" 1, red 2, green 3 and a count of 3, but for the target red is 1
// and the count is 2.
void ReadValueList(NamesReader& r, int att) {
  Attribute& attribute = r.problem.attributes[att];
  std::vector<std::string>& names = attribute.value_names;
  names.assign(1, std::string());
  // The target's values are the class numbers: no "N/A" among them.
  if (!r.IsTarget(attribute.name)) names.push_back("N/A");

  static constexpr char Ordered[] = "[ordered]";
  // No delimiter separates the marker from the first value, so both arrive in one item: "[ordered]
  // low" is stored as "low".
  if (r.item.compare(0, 9, Ordered) == 0) {
    attribute.status = StatusOrdered;
    size_t p = 9;
    while (p < r.item.size() &&
           (r.item[p] == ' ' || r.item[p] == '\t' || r.item[p] == '\n' || r.item[p] == '\r')) {
      ++p;
    }
    names.push_back(r.item.substr(p));
  } else {
    names.push_back(r.item);
  }
  while (r.items.LastDelimiter == ',') {
    if (!r.items.ReadItem(r.item, ':')) {
      r.errors.ReportError(ErrorCode::EofInAttribute, attribute.name);
      break;
    }
    names.push_back(r.item);
  }
  // Slot 0 is not counted. With "N/A", "[ordered] low, high" gives 3 and loses the flag below; a
  // third value makes it 4 and keeps it.
  attribute.value_count = static_cast<int>(names.size()) - 1;
  // An ordered list needs at least three values besides "N/A".
  if ((attribute.status & StatusOrdered) && attribute.value_count <= 3) attribute.status = 0;
  if (attribute.value_count > r.problem.max_value_count) r.problem.max_value_count = attribute.value_count;
}

void ReadExplicitAttribute(NamesReader& r, int att) {
  if (!r.items.ReadItem(r.item, ':')) {
    r.errors.ReportError(ErrorCode::EofInAttribute, r.problem.attributes[att].name);
    // A failed ReadItem leaves the item untouched, so without this the attribute's own name would
    // be taken for its type keyword.
    r.item.clear();
  }
  if (r.items.LastDelimiter == ',') {
    ReadValueList(r, att);
  } else {
    ReadTypeKeyword(r, att);
  }
}

// "attributes included" / "Attributes excluded", white space collapsed.
bool IsAttributeListEntry(const std::string& item) {
  static const std::string Suffix = "cluded";
  // 17 is "attributes " (11) plus "cluded" (6), so prefix and suffix cannot overlap and the caller
  // may step back 8 characters from the end.
  return item.size() >= 17 && (item[0] == 'a' || item[0] == 'A') && item.compare(1, 10, "ttributes ") == 0 &&
         item.compare(item.size() - Suffix.size(), Suffix.size(), Suffix) == 0;
}

// The list is the last entry: every item up to the end of the file names an
// attribute.
void ReadAttributeList(NamesReader& r) {
  // Looks at the two letters before "cluded"; anything but "in" counts as excluded.
  bool included = r.item.compare(r.item.size() - 8, 2, "in") == 0;
  r.problem.list_mode = included ? AttributeListMode::Included : AttributeListMode::Excluded;
  if (included) {
    // All attributes start excluded and the listed ones are let back in below. Their other status
    // flags stay as they were.
    for (int a = 1; a <= r.problem.AttributeCount; ++a) r.problem.attributes[a].status |= StatusExcluded;
  }
  while (r.items.ReadItem(r.item, ':')) {
    // FindName returns first - 1 on a miss, here 0, the unused slot.
    int a = FindName(r.item, r.attribute_names, 1, r.problem.AttributeCount);
    if (a == 0) {
      r.errors.ReportError(ErrorCode::UnknownAttribute, r.item);
    } else if (included) {
      r.problem.attributes[a].status &= ~StatusExcluded;
    } else {
      r.problem.attributes[a].status |= StatusExcluded;
    }
  }
}

void ReadAttributes(NamesReader& r) {
  Problem& problem = r.problem;
  while (r.items.ReadItem(r.item, ':')) {
    int delimiter = r.items.LastDelimiter;
    if (delimiter != ':' && delimiter != '=') r.errors.ReportError(ErrorCode::ColonExpected, r.item);
    if (IsAttributeListEntry(r.item)) {
      ReadAttributeList(r);
      return;
    }
    if (FindName(r.item, r.attribute_names, 1, problem.AttributeCount) != 0)
      r.errors.ReportError(ErrorCode::DuplicateAttribute, r.item);

    // An attribute's number indexes both problem.attributes and attribute_names, so they must grow
    // together. A duplicate still gets its own number, while lookups by name find the first.
    int att = ++problem.AttributeCount;
    problem.attributes.emplace_back();
    problem.attributes[att].name = r.item;
    r.attribute_names.push_back(r.item);
    r.errors.current_attribute = r.item;
    if (delimiter == '=') {
      if (r.IsTarget(r.item)) r.errors.ReportError(ErrorCode::DefinesTarget);
      ReadImplicitDefinition(r.problem, r.errors, r.items);
    } else {
      ReadExplicitAttribute(r, att);
    }
  }
}

// Turns the lone class name into a reference to an attribute. ReadValueList gave the target no
// "N/A", so its value numbers serve directly as class numbers: "yes, no" gives classes 1 and 2.
void SetTargetAttribute(NamesReader& r) {
  Problem& problem = r.problem;
  const std::string target = problem.class_list[1];
  int att = FindName(target, r.attribute_names, 1, problem.AttributeCount);
  if (att == 0) {
    r.errors.ReportError(ErrorCode::TargetNotFound, target);
    return;  // outside a job the one name stays the only class
  }
  Attribute& attribute = problem.attributes[att];
  // The target stays in use even when the included/excluded entry left it out.
  attribute.status &= ~StatusExcluded;
  if (attribute.value_count == 0 || (attribute.status & (StatusIgnore | StatusCollect))) {
    r.errors.ReportError(ErrorCode::TargetNotDiscrete, target);
    // Outside a job: an attribute without a value list cannot name classes.
    return;
  }
  problem.ClassAttribute = att;
  problem.ClassCount = attribute.value_count;
  problem.class_list.assign(1, "?");
}

}  // namespace

void ReadNamesFile(Problem& problem, ErrorReporter& errors, TextSource& file, int job_year) {
  NamesReader r(problem, errors, file, job_year);
  problem.list_mode = AttributeListMode::None;
  errors.ErrorCount = 0;
  errors.LineNumber = 1;
  errors.current_attribute.clear();
  problem.LabelAttribute = 0;
  problem.ClassAttribute = 0;
  problem.ClassCount = 0;
  problem.AttributeCount = 0;
  problem.attributes.assign(1, Attribute{});
  problem.class_list.assign(1, "?");

  while (r.items.ReadItem(r.item, ':')) {
    problem.class_list.push_back(r.item);
    ++problem.ClassCount;
    // "yes, no." gives two classes; "outcome." stops after one and so names a target.
    if (r.items.LastDelimiter != ',') break;
  }
  if (problem.ClassCount == 0) errors.ReportError(ErrorCode::NoClasses);
  // Must be set before the attributes are read, because IsTarget depends on it there.
  r.single_class = problem.ClassCount == 1;

  ReadAttributes(r);
  if (r.single_class) SetTargetAttribute(r);
  if (problem.ClassAttribute != 0) problem.attributes[problem.ClassAttribute].value_names[0] = "?";
  problem.class_list[0] = "?";

  // Closed ahead of the throw, so reported errors do not leave the source open.
  file.Close();
  if (errors.ErrorCount > 0) throw JobEnded{JobEnded::Reason::Failed};
}

}  // namespace trevik
