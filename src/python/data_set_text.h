// The files of a data set written from a description held in memory (the
// Python module's data frames): the names file, case records and costs
// entries, each written so that the readers give back what was described.
// Names and values are canonical texts (as the import takes them: no blank
// at the end, no tab or line break) and not empty.
#pragma once

#include <string>
#include <vector>

#include "input/case_reader.h"

namespace trevik {

enum class AttributeKind { Continuous, Discrete, Date, Time, Timestamp, Label };

struct AttributeDescription {
  std::string name;
  AttributeKind kind = AttributeKind::Continuous;
  bool ordered = false;             // discrete: the values are ordered ("[ordered]")
  std::vector<std::string> values;  // discrete: the values in order, "N/A" not among them
};

struct DataSetDescription {
  std::vector<std::string> classes;  // classes 1, 2, ...
  // The target attribute (1 ..), whose values are the classes, or 0 when
  // the names file lists the classes.
  int class_attribute = 0;
  std::vector<AttributeDescription> attributes;  // attribute a at [a - 1]
};

// A discrete attribute with fewer than two values has no value list that a
// names file could hold: it is written as "discrete 2", so that its value is
// collected from the training data.
bool IsCollected(const AttributeDescription& attribute);

// The names file of `data`.
std::string NamesFileText(const DataSetDescription& data);
// Reads NamesFileText(data) back as a construction job would: "" when it
// gives the attributes, values and classes described, otherwise what
// differs, naming the attribute or class.
std::string CheckNamesFile(const DataSetDescription& data);

// "" when every slot of `table` is one that `data` allows (a class or value
// number in range, a finite number, a day of a timestamp from day 1 on, or
// a marker); otherwise which is not.
std::string CheckTable(const DataSetDescription& data, const CaseTable& table);

// The records of `table` (rows read as ReadCaseTable reads them), one line
// each. A label's text that is empty is written "?".
std::string CaseFileText(const DataSetDescription& data, const CaseTable& table);

struct CostEntry {
  std::string predicted;
  std::string real;
  double cost = 1;
};
// One "predicted, real: cost" line per entry.
std::string CostsFileText(const std::vector<CostEntry>& entries);

}  // namespace trevik
