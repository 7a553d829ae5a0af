// File > Import Data without its window: the columns of the chosen file
// with their types (inferred, or as the user sets them), the target column,
// the share held out as test cases and the data set's name; what OK will
// write, and writing it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "import/import_plan.h"
#include "import/scan.h"

namespace trevik {

inline constexpr const char* ImportDialogTitle = "Import Data";
inline constexpr const char* ImportFileFilter = "Tables (*.csv *.tsv *.txt *.arff);;All files (*)";
inline constexpr int MostHoldOutPercent = 90;

// The first pass over `path` as the dialog reads it: the kind from the file
// name, the delimiter found from the first lines. Throws ImportError.
ScanResult ScanForDialog(const std::string& path);

// The type choices a column's list offers, in this order.
inline constexpr std::array<ColumnType, 7> DialogTypeChoices = {
    ColumnType::Continuous, ColumnType::Discrete, ColumnType::Date,  ColumnType::Time,
    ColumnType::Timestamp,  ColumnType::Label,    ColumnType::Ignore};

struct ImportRowText {
  std::string name;     // as the names file writes it
  std::string type;     // a ColumnTypeName, or "class" for the target
  std::string values;   // distinct values, ">1000" past the limit
  std::string unknown;  // unknown values
  std::string how;      // how the type came about
};

class ImportDialogModel {
 public:
  // `scan` of the file at `path`; the data set goes into the file's folder
  // under the file's name less its extension, until renamed.
  ImportDialogModel(ScanResult scan, const std::string& path);

  size_t ColumnCount() const { return scan_.columns.size(); }
  // "The 400 rows of customers.csv have these columns; ..." above the table.
  std::string Heading() const;
  const std::string& SourceName(size_t c) const { return scan_.columns[c].source.name; }
  ImportRowText Row(size_t c) const;
  // The type column c is written with (the target: discrete).
  ColumnType TypeOf(size_t c) const;
  bool IsTarget(size_t c) const { return c == target_; }

  size_t Target() const { return target_; }
  // A new target drops any type chosen for it.
  void SetTarget(size_t c);
  void SetType(size_t c, ColumnType type);

  int HoldOutPercent() const { return hold_out_percent_; }
  void SetHoldOutPercent(int percent);
  const std::string& DataSetName() const { return name_; }
  void SetDataSetName(const std::string& name);
  const std::string& Folder() const { return folder_; }

  // Whether OK can write; StatusText says what it writes (and replaces), or
  // why it cannot.
  bool CanWrite() const;
  std::string StatusText() const;
  std::vector<std::string> Warnings() const;

  // Writes the data set, replacing its files where they exist (the status
  // said so); the path of the new STEM.data. Throws ImportError.
  std::string Write(uint32_t seed) const;

 private:
  void Replan();
  std::string Stem() const { return folder_ + "/" + name_; }

  ScanResult scan_;
  std::string folder_;
  std::string name_;
  size_t target_ = 0;
  std::vector<std::optional<ColumnType>> chosen_;
  int hold_out_percent_ = 0;
  std::optional<ImportPlan> plan_;  // none when the choices make no data set
  std::string error_;
};

}  // namespace trevik
