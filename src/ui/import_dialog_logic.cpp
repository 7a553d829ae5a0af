/*
 * Turns the scan of a table file into a data set plan and keeps the two in step while the user
 * changes the target or a column's type. SetTarget and SetType note the choice and call Replan,
 * which leaves either a plan or an error text; rows, status and warnings are read from that
 * result. The name and the hold-out share leave the plan alone and come in when the status is told
 * or the files are written.
 */
#include "ui/import_dialog_logic.h"

#include "import/import_error.h"
#include "import/write_data_set.h"

namespace trevik {
namespace {

std::string FileName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/t.csv" gives "/", since substr(0, 0) would give an empty folder; "t.csv" gives ".".
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

}  // namespace

ScanResult ScanForDialog(const std::string& path) {
  ImportSources sources;
  sources.path = path;
  sources.format.kind = KindForPath(path);
  return ScanSources(sources);
}

ImportDialogModel::ImportDialogModel(ScanResult scan, const std::string& path)
    : scan_(std::move(scan)), folder_(FolderOf(path)) {
  name_ = FileName(path);
  size_t dot = name_.find_last_of('.');
  // "a.b.csv" becomes "a.b"; a name whose last dot comes first, as ".csv", is kept whole rather
  // than emptied.
  if (dot != std::string::npos && dot > 0) name_.erase(dot);
  target_ = scan_.columns.empty() ? 0 : scan_.columns.size() - 1;
  chosen_.assign(scan_.columns.size(), std::nullopt);
  Replan();
}

void ImportDialogModel::Replan() {
  // Cleared first, so that an ImportError leaves no plan from earlier choices behind.
  plan_.reset();
  error_.clear();
  try {
    ImportChoices choices;
    choices.target = target_;
    choices.types = chosen_;
    plan_ = PlanImport(scan_, choices);
  } catch (const ImportError& e) {
    error_ = e.what();
  }
}

ColumnType ImportDialogModel::TypeOf(size_t c) const {
  if (plan_) return plan_->columns[c].type;
  if (c == target_) return ColumnType::Discrete;
  return chosen_[c].value_or(ColumnType::Ignore);
}

std::string ImportDialogModel::Heading() const {
  return "The " + std::to_string(scan_.rows) + (scan_.rows == 1 ? " row of " : " rows of ") +
         FileName(scan_.sources.path) + " have these columns. Choose another type where one is wrong:";
}

ImportRowText ImportDialogModel::Row(size_t c) const {
  ImportRowText row;
  const ColumnStats& s = scan_.columns[c].stats;
  row.name = plan_ ? plan_->columns[c].name : scan_.columns[c].source.name;
  row.type = c == target_ ? "class" : ColumnTypeName(TypeOf(c));
  row.values = s.values.Full() ? ">" + std::to_string(DistinctLimit)
                               : std::to_string(c == target_ ? s.values.Size() : s.Distinct());
  row.unknown = std::to_string(s.missing);
  row.how = plan_ ? plan_->columns[c].why : std::string();
  return row;
}

void ImportDialogModel::SetTarget(size_t c) {
  if (c >= chosen_.size() || c == target_) return;
  target_ = c;
  // The former target has no chosen type either, as SetType refuses the target, so Replan treats
  // it as a column without a choice.
  chosen_[c].reset();
  Replan();
}

void ImportDialogModel::SetType(size_t c, ColumnType type) {
  // Choosing the type the plan already gives a column without a choice records nothing. Once there
  // is a choice, going back to the first type is recorded as a choice too.
  if (c >= chosen_.size() || c == target_ || (plan_ && plan_->columns[c].type == type && !chosen_[c])) return;
  chosen_[c] = type;
  Replan();
}

void ImportDialogModel::SetHoldOutPercent(int percent) {
  // 120 becomes 90 and -5 becomes 0.
  hold_out_percent_ = std::max(0, std::min(percent, MostHoldOutPercent));
}

void ImportDialogModel::SetDataSetName(const std::string& name) { name_ = name; }

// The name is put between folder and extension, so a '/' in it would lead into another folder.
bool ImportDialogModel::CanWrite() const {
  return plan_.has_value() && !name_.empty() && name_.find('/') == std::string::npos && name_ != "." &&
         name_ != "..";
}

std::string ImportDialogModel::StatusText() const {
  if (!plan_) return error_;
  if (!CanWrite()) return "The data set needs a name (without '/').";
  std::vector<std::string> files = {name_ + ".names", name_ + ".data"};
  if (hold_out_percent_ > 0) files.push_back(name_ + ".test");
  std::string text = "OK writes " + Listed(files) + " in " + folder_ + ".";
  std::vector<std::string> replaced;
  bool old_test = false;
  for (const std::string& path : ExistingFiles(Stem())) {
    std::string file = FileName(path);
    // Without a hold-out an old test set goes, lest it be read with the new data.
    if (hold_out_percent_ == 0 && file == name_ + ".test") {
      old_test = true;
    } else {
      replaced.push_back(file);
    }
  }
  if (!replaced.empty()) text += " It replaces the " + Listed(replaced) + " there.";
  if (old_test) text += " It removes the old " + name_ + ".test.";
  return text;
}

std::vector<std::string> ImportDialogModel::Warnings() const {
  return plan_ ? plan_->warnings : std::vector<std::string>{};
}

std::string ImportDialogModel::Write(uint32_t seed) const {
  // Past this test plan_ holds a value and may be dereferenced; StatusText gives the reason for a
  // refusal.
  if (!CanWrite()) throw ImportError(StatusText());
  OutputRequest request;
  request.stem = Stem();
  request.test_percent = hold_out_percent_;
  request.seed = seed;
  request.force = true;
  WriteDataSet(scan_, *plan_, request);
  return request.stem + ".data";
}

}  // namespace trevik
