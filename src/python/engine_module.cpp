// trevik._engine: what the trevik package asks of the engine. Construction
// on a data set held in memory, classifiers held as the text of their files,
// reading the case files of a data set, and the texts of data-set files.
// The package turns data frames into tables of slots and back; everything
// about the files and the runs is decided here, by the engine's own code.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <new>
#include <optional>

#include "app/option_ranges.h"
#include "input/case_reader.h"
#include "model/release.h"
#include "model/value_text.h"
#include "platform/large_stack.h"
#include "python/data_set_reading.h"
#include "python/data_set_text.h"
#include "python/held_classifier.h"
#include "python/interruptible_job.h"
#include "run/job.h"

namespace py = pybind11;

namespace trevik {
namespace {

using SlotArray = py::array_t<uint32_t, py::array::c_style | py::array::forcecast>;

// Finds the enumerator by comparing the text with each table entry in turn. The match is exact and
// case-sensitive, and a name outside the table becomes a Python ValueError. KindOf can also answer
// "ignore", which has no entry here, so a description can't use it.
AttributeKind KindNamed(const std::string& name) {
  static const std::pair<const char*, AttributeKind> kKinds[] = {
      {"continuous", AttributeKind::Continuous},
      {"discrete", AttributeKind::Discrete},
      {"date", AttributeKind::Date},
      {"time", AttributeKind::Time},
      {"timestamp", AttributeKind::Timestamp},
      {"label", AttributeKind::Label},
  };
  for (const auto& [text, kind] : kKinds) {
    if (name == text) return kind;
  }
  throw py::value_error("unknown attribute kind " + name);
}

// The kind of an attribute as the package names it.
const char* KindOf(const Problem& problem, int a) {
  const Attribute& att = problem.attributes[a];
  // The ignore bit is tested first because the label attribute carries it as well; only its number
  // tells it from an attribute that is merely ignored. An attribute that matches none of the tests
  // below counts as continuous.
  if (att.status & StatusIgnore) return a == problem.LabelAttribute ? "label" : "ignore";
  if (att.IsDiscrete()) return "discrete";
  if (att.status & StatusDate) return "date";
  if (att.status & StatusTime) return "time";
  if (att.status & StatusTimestamp) return "timestamp";
  return "continuous";
}

// Every attribute of `problem`: its name, kind and values (value_names 1 ..
// value_count of a discrete attribute), and what else the package needs.
py::list AttributesOf(const Problem& problem) {
  py::list attributes;
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    const Attribute& att = problem.attributes[a];
    py::dict d;
    d["name"] = att.name;
    d["kind"] = KindOf(problem, a);
    std::vector<std::string> values;
    // value_names is read from index 1, so value number v ends up at values[v - 1] in the Python
    // list.
    for (int v = 1; v <= att.value_count; ++v) values.push_back(att.value_names[v]);
    d["values"] = values;
    d["ordered"] = (att.status & StatusOrdered) != 0;
    d["collected"] = (att.status & StatusCollect) != 0;
    d["implicit"] = att.IsImplicit();
    d["excluded"] = (att.status & StatusExcluded) != 0;
    d["target"] = a == problem.ClassAttribute;
    attributes.append(d);
  }
  return attributes;
}

// Class numbers start at 1, so class c is at position c - 1 of the list.
std::vector<std::string> ClassesOf(const Problem& problem) {
  std::vector<std::string> classes;
  for (int c = 1; c <= problem.ClassCount; ++c) classes.push_back(problem.ClassName(c));
  return classes;
}

// Builds the engine's description from the package's dict. Each key read here must be present: a
// missing one raises KeyError, and a value that doesn't convert raises a cast error, before
// anything is run or written.
DataSetDescription DescriptionFrom(const py::dict& d) {
  DataSetDescription data;
  data.classes = d["classes"].cast<std::vector<std::string>>();
  data.class_attribute = d["class_attribute"].cast<int>();
  for (const py::handle& item : d["attributes"].cast<py::list>()) {
    const py::dict attribute = item.cast<py::dict>();
    AttributeDescription a;
    a.name = attribute["name"].cast<std::string>();
    a.kind = KindNamed(attribute["kind"].cast<std::string>());
    a.ordered = attribute["ordered"].cast<bool>();
    a.values = attribute["values"].cast<std::vector<std::string>>();
    data.attributes.push_back(std::move(a));
  }
  // This check has to follow the loop, since the upper bound is the number of attributes read. 0
  // is allowed and means that the names file lists the classes; with 3 attributes, 0 to 3 pass and
  // 4 is refused.
  if (data.class_attribute < 0 || data.class_attribute > static_cast<int>(data.attributes.size())) {
    throw py::value_error("class attribute out of range");
  }
  return data;
}

// Returns the 1-based number of the label attribute, or 0 when there is none: a label at index 2
// gives 3. Were there several, the last would win.
int LabelAttributeOf(const DataSetDescription& data) {
  int label = 0;
  for (size_t a = 0; a < data.attributes.size(); ++a) {
    if (data.attributes[a].kind == AttributeKind::Label) label = static_cast<int>(a) + 1;
  }
  return label;
}

// A CaseTable over the rows of a numpy array, which it keeps alive.
struct HeldTable {
  // Owns the memory that table.data points into. The cast to SlotArray makes a new array when the
  // caller's has another element type or layout, so the caller's own reference would not be
  // enough.
  SlotArray array;
  std::vector<std::string> labels;
  // Indexed by attribute number, so [0] stays empty, as does the entry of an attribute whose
  // values the names file lists.
  std::vector<std::vector<std::string>> collected;  // [a]
  // Holds pointers to the array's data and to the two vectors above. A HeldTable must therefore
  // stay where it is once HoldTable has filled it: a copy or move would leave these pointers aimed
  // at the old object.
  CaseTable table;
};

// Fills `held` in place rather than returning it, because the table points into its other members.
// Shape, row count and labels are checked before the pointers are set, and the slots themselves
// last, so a table that gets through has the dimensions its readers index by.
void HoldTable(HeldTable& held, const py::dict& d, const DataSetDescription& data) {
  held.array = d["slots"].cast<SlotArray>();
  // Column 0 is the class and column a is attribute a, so 3 attributes need 4 columns.
  const int width = static_cast<int>(data.attributes.size()) + 1;
  if (held.array.ndim() != 2 || held.array.shape(1) != width) {
    throw py::value_error("a table needs one column per attribute and one for the class");
  }
  // CaseTable counts rows in an int, so the limit has to be checked before the narrowing cast
  // below.
  if (held.array.shape(0) > 0x7FFFFFFF) throw py::value_error("too many rows");
  const int rows = static_cast<int>(held.array.shape(0));
  if (d.contains("labels") && !d["labels"].is_none())
    held.labels = d["labels"].cast<std::vector<std::string>>();
  // The label count matters only when the description has a label attribute. Otherwise labels may
  // be absent or None, and held.labels stays empty.
  if (LabelAttributeOf(data) != 0 && static_cast<int>(held.labels.size()) != rows) {
    throw py::value_error("a table with a label attribute needs one label per row");
  }
  held.collected.assign(static_cast<size_t>(width), {});
  for (size_t a = 0; a < data.attributes.size(); ++a) {
    // The names file says only "discrete 2" for such an attribute, so the texts behind its value
    // numbers have to travel with the table.
    if (IsCollected(data.attributes[a])) held.collected[a + 1] = data.attributes[a].values;
  }
  held.table.rows = rows;
  held.table.width = width;
  // The slots are used in place, without a copy: each 32-bit element is read as one AttValue. That
  // relies on the C-ordered layout SlotArray enforces, where row r starts at element r * width.
  held.table.data = reinterpret_cast<const AttValue*>(held.array.data());
  held.table.labels = &held.labels;
  held.table.collected_values = &held.collected;
  // CheckTable goes through the finished table, so every pointer above must be set by now.
  const std::string wrong = CheckTable(data, held.table);
  if (!wrong.empty()) throw py::value_error("a table the description does not allow: " + wrong);
}

// The options as the command line's flags set them.
ConstructionOptions OptionsFrom(const py::dict& o) {
  ConstructionOptions options;
  const int bands = o["bands"].cast<int>();
  // Utility bands imply rulesets: bands = 10 turns RuleSets on even when "rules" is False.
  options.RuleSets = o["rules"].cast<bool>() || bands != 0;
  options.UtilityBands = bands;
  const int boost = o["boost"].cast<int>();
  // Boosting needs at least two trials. A boost of 0 or 1 means a single classifier with boosting
  // off, while 10 gives Boost = true and Trials = 10.
  options.Boost = boost > 1;
  options.Trials = options.Boost ? boost : 1;
  options.Winnow = o["winnow"].cast<bool>();
  options.Subsets = o["subsets"].cast<bool>();
  options.FuzzyThresholds = o["fuzzy"].cast<bool>();
  options.IgnoreCosts = o["ignore_costs"].cast<bool>();
  // Fractions go through the percentages the flags take.
  const double cf_percent = o["cf"].cast<double>() * 100;
  // Rounding to float happens on the percentage, and the division is then done in float: 0.25
  // becomes 25 and then 0.25f. Converting the fraction directly could differ in the last bit for
  // other values, and the result would no longer match that of the same flag.
  options.PruneCF = static_cast<float>(static_cast<float>(cf_percent) / 100);
  const double sample_percent = o["sample"].cast<double>() * 100;
  options.SampleFraction = static_cast<float>(static_cast<float>(sample_percent) / 100);
  options.MinCases = static_cast<float>(o["min_cases"].cast<double>());
  // The test is for None, not for zero, so 0 counts as a seed. Without a seed the sample is not
  // locked and SampleSeed keeps its default.
  if (!o["seed"].is_none()) {
    options.SampleSeed = o["seed"].cast<int>();
    options.LockSample = true;
  }
  options.Threads = o["threads"].is_none() ? DefaultThreads() : o["threads"].cast<int>();
  // "folds" is the one key that may be missing. Missing or 0 means no cross-validation, and Folds
  // then keeps its default.
  const int folds = o.contains("folds") ? o["folds"].cast<int>() : 0;
  options.CrossValidate = folds != 0;
  if (options.CrossValidate) options.Folds = folds;
  return options;
}

// The texts go out as bytes because file contents need not be valid UTF-8, which a conversion to
// str would demand.
py::dict BytesOf(const std::map<std::string, std::string>& files) {
  py::dict d;
  for (const auto& [extension, text] : files) d[py::str(extension)] = py::bytes(text);
  return d;
}

// The reverse of BytesOf, but a str is accepted too and is stored as its UTF-8 bytes. Bytes are
// taken over unchanged.
std::map<std::string, std::string> FilesFrom(const py::dict& d) {
  std::map<std::string, std::string> files;
  for (const auto& [extension, text] : d) {
    files[extension.cast<std::string>()] =
        py::isinstance<py::bytes>(text) ? text.cast<std::string>() : text.cast<py::str>().cast<std::string>();
  }
  return files;
}

// Puts a line break between lines and none at the end: "a" and "b" give "a\nb". Empty lines before
// the first non-empty one vanish, since the separator depends on the text so far.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

// A construction job on a data set given as tables of slots.
py::dict Fit(const py::dict& description, const py::dict& training, const py::object& test,
             const py::object& costs, const py::dict& options, const std::string& stem) {
  // From here down to the options, Python objects are turned into C++ values, so the job works on
  // those and on the held arrays. An argument that doesn't fit raises before the job starts.
  const DataSetDescription data = DescriptionFrom(description);
  MemoryDataSet input;
  input.names = NamesFileText(data);
  if (!costs.is_none()) input.costs = costs.cast<std::string>();
  // input.training copies only the CaseTable, whose pointers lead back into this object, so it
  // must live until the job has ended.
  HeldTable training_table;
  HoldTable(training_table, training, data);
  input.training = training_table.table;
  // Declared outside the `if` for the same reason: the test table is still read while the job
  // runs. With no test data, input.test is left unset.
  HeldTable test_table;
  if (!test.is_none()) {
    HoldTable(test_table, test.cast<py::dict>(), data);
    input.test = test_table.table;
  }
  const ConstructionOptions job_options = OptionsFrom(options);

  auto job = std::make_unique<JobState>();
  RunRecord record;
  job->record = &record;
  InterruptibleProgress progress;
  std::map<std::string, std::string> written;
  JobOutcome outcome = JobOutcome::Failed;
  const bool ran = RunInterruptibly(progress, [&] {
    try {
      // Running out of memory is caught inside the callback and carried out as an outcome, so it
      // doesn't have to pass through RunInterruptibly as an exception. The switch below throws it
      // again, and Python sees a MemoryError.
      outcome = RunMemoryJob(*job, progress, job_options, input, stem, written);
    } catch (const std::bad_alloc&) {
      outcome = JobOutcome::OutOfMemory;
    }
  });
  // error_already_set takes over the Python exception that is pending, so a false result must come
  // with one set, such as a KeyboardInterrupt.
  if (!ran) throw py::error_already_set();
  const std::string report = job->report.memory();
  switch (outcome) {
    case JobOutcome::Completed:
      break;
    case JobOutcome::OutOfMemory:
      throw std::bad_alloc();
    case JobOutcome::Stopped:
      throw EngineError("stopped");
    case JobOutcome::Failed: {
      // The messages found in the report become the exception's text, one per line, with a general
      // sentence when there are none.
      std::string message = Joined(ReportMessages(report));
      throw EngineError(message.empty() ? "the construction failed" : message);
    }
  }
  // The names and costs texts are added to what the job wrote, so that "files" is a complete set
  // from which a Model can be made without touching the disk.
  written[".names"] = *input.names;
  if (input.costs) written[".costs"] = *input.costs;
  py::dict result;
  result["report"] = report;
  result["files"] = BytesOf(written);
  std::vector<std::string> texts;
  for (const std::string& text : record.classifier_texts)
    texts.push_back(text.substr(text.find_first_not_of('\n')));
  result["classifier_texts"] = texts;
  return result;
}

// Runs `work` without the interpreter lock on a large stack: reading,
// walking, printing and freeing a tree recurse as deep as it is, and so do
// definitions. What it throws is thrown here.
template <typename Work>
void EngineCall(Work work) {
  // Carries an exception from the large stack back to the caller's. It must not unwind out of the
  // callback, so it is stored there and rethrown below.
  std::exception_ptr failure;
  {
    // The lock is given up only within this block, so `work` must not touch Python objects. It is
    // taken again at the closing brace, before the rethrow, because turning the exception into a
    // Python one needs it.
    py::gil_scoped_release release;
    RunWithLargeStack([&] {
      try {
        work();
      } catch (...) {
        failure = std::current_exception();
      }
    });
  }
  if (failure) std::rethrow_exception(failure);
}

std::unique_ptr<HeldClassifier> HoldClassifier(const py::dict& files, const std::string& stem) {
  // The dict has to be read here, while the interpreter lock is held; the constructor then runs
  // without it on plain strings.
  std::map<std::string, std::string> texts = FilesFrom(files);
  std::unique_ptr<HeldClassifier> held;
  EngineCall([&] { held = std::make_unique<HeldClassifier>(std::move(texts), stem); });
  return held;
}

// Frees a held classifier on a large stack.
struct HeldClassifierDeleter {
  void operator()(HeldClassifier* held) const {
    RunWithLargeStack([held] { delete held; });
  }
};
using HeldClassifierPtr = std::unique_ptr<HeldClassifier, HeldClassifierDeleter>;

py::tuple Classify(HeldClassifier& held, const SlotArray& slots) {
  const size_t width = held.inputs().size();
  // Columns are matched by position with inputs(), not with all attributes: if inputs() is {1, 3},
  // column 0 is attribute 1 and column 1 is attribute 3.
  if (slots.ndim() != 2 || static_cast<size_t>(slots.shape(1)) != width) {
    throw py::value_error("a table needs one column per input attribute");
  }
  const int rows = static_cast<int>(slots.shape(0));
  const int classes = held.problem().ClassCount;
  py::array_t<int32_t> predicted(rows);
  py::array_t<float> probs({rows, classes});
  // The data pointers are fetched while the lock is held. The array objects stay referenced by
  // this function until the call below is over, so the pointers remain valid without the lock.
  const AttValue* from = reinterpret_cast<const AttValue*>(slots.data());
  int32_t* to_class = predicted.mutable_data();
  float* to_probs = probs.mutable_data();
  // held.Classify waits for the classifier's mutex only after the interpreter lock has been
  // released. Waiting with it held could deadlock with a thread that has the mutex and wants the
  // interpreter back.
  EngineCall([&] { held.Classify(from, rows, to_class, to_probs); });
  return py::make_tuple(predicted, probs);
}

template <typename Text>
std::string TextOf(Text text) {
  std::string out;
  // EngineCall returns nothing, so the text is handed out through a captured variable. `text` runs
  // without the interpreter lock and must be plain C++.
  EngineCall([&] { out = text(); });
  return out;
}

py::dict ReadCasesOf(const std::string& folder, const std::string& stem, const std::string& extension) {
  JobState job;
  std::vector<std::string> messages;
  EngineCall([&] { messages = ReadDataSetCases(job, folder, stem, extension); });
  const Problem& problem = job.problem;
  const int width = problem.AttributeCount + 1;
  py::array_t<uint32_t> slots({problem.CaseCount, width});
  uint32_t* to = slots.mutable_data();
  std::vector<std::string> labels;
  for (int k = 0; k < problem.CaseCount; ++k) {
    // The job and its cases are freed on return, so the slots are copied as raw bits into an array
    // that numpy owns, column 0 being the case's class slot.
    const Case c = problem.cases[k];
    for (int a = 0; a < width; ++a) *to++ = c[a].bits;
    // Label texts are looked up while the Problem still exists. Without a label attribute the list
    // stays empty rather than holding one blank per row.
    if (problem.LabelAttribute != 0) labels.push_back(problem.SlotText(c[problem.LabelAttribute]));
  }
  py::dict result;
  result["attributes"] = AttributesOf(problem);
  result["classes"] = ClassesOf(problem);
  result["class_attribute"] = problem.ClassAttribute;
  result["label_attribute"] = problem.LabelAttribute;
  result["timestamp_base"] = problem.TimestampBase;
  result["slots"] = slots;
  result["labels"] = labels;
  result["messages"] = messages;
  return result;
}

// Answers with the engine's own limits, so that the package needs no copy of them. "sample" is
// looked up as a percentage, whereas OptionsFrom takes a fraction: 0.5 there corresponds to 50
// here.
py::dict RangeOfOption(const std::string& name) {
  static const std::pair<const char*, OptionField> kFields[] = {
      {"bands", OptionField::UtilityBands},   {"boost", OptionField::Trials},
      {"cf", OptionField::PruningCF},         {"min_cases", OptionField::MinCases},
      {"sample", OptionField::SamplePercent}, {"folds", OptionField::Folds},
  };
  for (const auto& [text, field] : kFields) {
    if (name == text) {
      const OptionRange& range = RangeOf(field);
      py::dict d;
      d["name"] = range.name;
      d["low"] = range.low;
      d["high"] = range.high;
      return d;
    }
  }
  throw py::value_error("no option " + name);
}

}  // namespace
}  // namespace trevik

PYBIND11_MODULE(_engine, m) {
  using namespace trevik;
  m.doc() = "The Trevik engine, for the trevik package.";
  // Static because the translator below is a lambda without captures and can reach only objects of
  // static duration. TrevikError derives from ValueError, so `except ValueError` catches both.
  static py::exception<EngineError> engine_error(m, "TrevikError", PyExc_ValueError);
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      // The more specific MissingFileError is caught first and becomes FileNotFoundError. An
      // exception that neither clause takes leaves the translator, and pybind11 passes it to the
      // ones registered earlier, which turn std::bad_alloc into MemoryError.
      if (p) std::rethrow_exception(p);
    } catch (const MissingFileError& e) {
      PyErr_SetString(PyExc_FileNotFoundError, e.what());
    } catch (const EngineError& e) {
      engine_error(e.what());
    }
  });

  m.def("fit", &Fit, py::arg("description"), py::arg("training"), py::arg("test"), py::arg("costs"),
        py::arg("options"), py::arg("stem"));
  m.def(
      "classifier_files",
      [](const std::string& folder, const std::string& stem) {
        std::map<std::string, std::string> files;
        std::string warning;
        EngineCall([&] { files = ReadClassifierFiles(folder, stem, warning); });
        // The warning comes back beside the files instead of being raised, since the classifier
        // was loaded; it is empty when there is nothing to report.
        return py::make_tuple(BytesOf(files), warning);
      },
      py::arg("folder"), py::arg("stem"));
  m.def("read_cases", &ReadCasesOf, py::arg("folder"), py::arg("stem"), py::arg("extension"));
  m.def("names_text", [](const py::dict& d) { return NamesFileText(DescriptionFrom(d)); });
  m.def("check_names", [](const py::dict& d) { return CheckNamesFile(DescriptionFrom(d)); });
  m.def("case_text", [](const py::dict& description, const py::dict& table) {
    const DataSetDescription data = DescriptionFrom(description);
    // Must outlive the CaseFileText call, which reads through the table's pointers into it.
    HeldTable held;
    HoldTable(held, table, data);
    return py::bytes(CaseFileText(data, held.table));
  });
  m.def("costs_text", [](const std::vector<std::tuple<std::string, std::string, double>>& entries) {
    std::vector<CostEntry> costs;
    for (const auto& [predicted, real, cost] : entries) costs.push_back({predicted, real, cost});
    return CostsFileText(costs);
  });
  m.def("option_range", &RangeOfOption);
  m.def("parse_date", [](const std::string& text) { return ParseDate(text); });
  m.def("parse_time", [](const std::string& text) { return ParseTime(text); });
  // Minutes after the start of day number 0, or None.
  m.def("parse_timestamp", [](const std::string& text) -> std::optional<long long> {
    // With base day 0 nothing is subtracted: 01:30 on day number 2 gives 2 * 1440 + 90 = 2970.
    long long t = ParseTimestamp(text, 0);
    if (t == InvalidTimestamp) return std::nullopt;
    return t;
  });
  m.def("parse_continuous", [](const std::string& text) { return ParseContinuousItem(text); });
  m.attr("RELEASE") = Release;
  m.attr("UNKNOWN") = UnknownBits;
  m.attr("NOT_APPLICABLE") = NotApplicableBits;
  // Timestamp slots hold whole minutes rather than floats, so an unknown one has its own marker,
  // which HeldClassifier::Classify translates into the ordinary unknown value.
  m.attr("UNKNOWN_TIMESTAMP") = TableUnknownTimestamp;

  // The holder type carries the deleter, so a classifier dropped by Python is also freed on a
  // large stack.
  py::class_<HeldClassifier, HeldClassifierPtr>(m, "Model")
      .def(py::init([](const py::dict& files, const std::string& stem) {
             // Ownership moves from a unique_ptr with the default deleter to the one with the
             // large-stack deleter.
             return HeldClassifierPtr(HoldClassifier(files, stem).release());
           }),
           py::arg("files"), py::arg("stem"))
      .def_property_readonly("files", [](const HeldClassifier& held) { return BytesOf(held.files()); })
      .def_property_readonly("attributes",
                             [](const HeldClassifier& held) { return AttributesOf(held.problem()); })
      .def_property_readonly("classes", [](const HeldClassifier& held) { return ClassesOf(held.problem()); })
      .def_property_readonly("inputs", &HeldClassifier::inputs)
      .def_property_readonly("class_attribute",
                             [](const HeldClassifier& held) { return held.problem().ClassAttribute; })
      .def_property_readonly("label_attribute",
                             [](const HeldClassifier& held) { return held.problem().LabelAttribute; })
      .def_property_readonly("timestamp_base",
                             [](const HeldClassifier& held) { return held.problem().TimestampBase; })
      .def_property_readonly("rulesets", &HeldClassifier::rulesets)
      .def_property_readonly("trials", &HeldClassifier::trials)
      .def_property_readonly("costs", &HeldClassifier::costs)
      .def("classify", &Classify, py::arg("slots"))
      .def(
          "tree_text",
          [](HeldClassifier& held, int trial) { return TextOf([&] { return held.TreeText(trial); }); },
          py::arg("trial"))
      .def(
          "to_dot",
          [](HeldClassifier& held, int first, int last) {
            return TextOf([&] { return held.Dot(first, last); });
          },
          py::arg("first"), py::arg("last"))
      .def(
          "to_json",
          [](HeldClassifier& held, int first, int last) {
            return TextOf([&] { return held.Json(first, last); });
          },
          py::arg("first"), py::arg("last"))
      .def(
          "rules_text",
          [](HeldClassifier& held, int trial) { return TextOf([&] { return held.RulesText(trial); }); },
          py::arg("trial"));
}
