// The ErrorReporter: input errors written into the report with the line and
// file they come from, the error limit, and the two message-box errors (out
// of memory, incompatible classifier file).
#pragma once

#include <functional>
#include <string>

#include "model/report.h"

namespace trevik {

struct Problem;

// Thrown to end a job (or an activity outside a job) from deep inside: a
// stop, a fatal error, the error limit or exhausted memory. The report
// already says why.
struct JobEnded {
  enum class Reason { Stopped, Failed, OutOfMemory };
  Reason reason = Reason::Failed;
};

enum class MessageIcon { Error, Warning, Information };

// The message of exhausted memory (OutOfMemory).
inline constexpr const char* OutOfMemoryText = "Cannot allocate sufficient memory";

// Shows a message box; the desktop program shows a dialog, the command-line
// tool prints to stderr. Called on the thread that raised the message.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
};

// The errors, named after what went wrong; each has its number, which the
// report does not show but older files and notes use.
enum class ErrorCode {
  CannotOpenFile = 0,          // a file of the data set cannot be opened (text2 follows its name)
  ColonExpected = 1,           // an attribute name without ':' or ':='
  EofInAttribute = 2,          // the names file ends inside an attribute
  SingleValue = 3,             // an attribute with one value only
  BadValue = 4,                // a case's value does not fit its attribute
  BadClassValue = 5,           // a case's class is not one of the classes
  BadClass = 6,                // a costs entry names no class
  BadCost = 7,                 // a costs entry's cost is not a number of at least 0
  OutOfMemory = 8,             // a message box, then the job ends
  TooManyValues = 9,           // a collected attribute exceeds its "discrete N" (text2: N)
  BadDiscreteCount = 10,       // "discrete N" with a bad N
  TargetNotFound = 11,         // the class entry names no attribute
  TargetNotDiscrete = 12,      // the target attribute has no value list
  OverlengthName = 13,         // a name or value longer than any file holds
  UnexpectedEof = 14,          // a case file ends inside a case
  MissingName = 15,            // a delimiter with nothing before it
  BadDate = 16,                // a case's date does not parse
  BadTime = 17,                // a case's time does not parse
  DuplicateAttribute = 18,     // two attributes of one name
  UnknownAttribute = 19,       // an attributes included/excluded entry names no attribute
  DefinitionSyntax = 20,       // a definition does not parse (text2: what was expected)
  DefinitionType = 21,         // a definition's operands do not fit its operation
  DefinesTarget = 22,          // a definition of the target attribute
  IdenticalAttribute = 23,     // a definition that only copies one attribute
  BadTimestamp = 24,           // a case's timestamp does not parse
  NoClasses = 25,              // the names file lists no class
  RecordTooShort = 26,         // a record of a line-bound case file ends before its class
  RecordTooLong = 27,          // a record of a line-bound case file goes on after its class
  IncompatibleClassifier = 30  // a classifier file that does not suit the names file (a message box)
};

class ErrorReporter {
 public:
  explicit ErrorReporter(const Problem& problem) : problem_(problem) {}

  // Writes the message of `code` into the report and counts it; throws
  // JobEnded for a fatal code or the eleventh error. Outside a job (no
  // report open) only OutOfMemory and IncompatibleClassifier have an effect.
  void ReportError(ErrorCode code, const std::string& text1 = "", const std::string& text2 = "");
  // OutOfMemory: the message box, then the job ends.
  [[noreturn]] void ReportOutOfMemory();
  // A data-set file that cannot be opened or read (a read error is no end
  // of file): `text` names the file and the cause. In a job it goes into the
  // report as an error line; outside one it becomes last_message and, when
  // messages is set, a box (caption "Error"). Either way the job or the
  // activity ends: JobEnded.
  [[noreturn]] void ReportFileFailure(const std::string& text);

  Report* output = nullptr;         // the open report, or null outside a job
  MessageSink* messages = nullptr;  // where message boxes go (may be null)
  int ErrorCount = 0;
  int LineNumber = 0;
  std::string CurrentFileName;
  std::string current_attribute;  // the attribute being defined (names file)
  int reading_case = 0;           // number of the case being read (case files)
  int cases_before = 0;           // cases of the file read before those held (read in blocks)
  std::string last_message;       // text of the last message box (IncompatibleClassifier)
  // Outside a job a fatal code normally passes unnoticed; when this is set
  // it ends the activity instead: its message goes to a box (caption
  // "Error") and to last_message, ErrorCount + 1, and JobEnded is thrown.
  bool fatal_ends_activity = false;
  // Outside a job, when set, the messages that would have gone into a
  // report go here instead as warnings ("line 3 of `x.cases': case #3 has
  // ..."), uncounted and without ending anything: the command-line
  // classifier shows what it could not read.
  std::function<void(const std::string&)> warn;

 private:
  // The message of `code` with the texts given and the reporter's own.
  std::string MessageOf(ErrorCode code, const std::string& text1, const std::string& text2) const;

  const Problem& problem_;
};

}  // namespace trevik
