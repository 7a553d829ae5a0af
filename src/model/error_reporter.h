// The ErrorReporter: numbered input errors written into the report with the
// line and file they come from, the error limit, and the two message-box
// errors (8, out of memory; 30, incompatible classifier file).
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

// The message of exhausted memory (error 8).
inline constexpr const char* OutOfMemoryText = "Cannot allocate sufficient memory";

// Shows a message box; the desktop program shows a dialog, the command-line
// tool prints to stderr. Called on the thread that raised the message.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
};

class ErrorReporter {
 public:
  explicit ErrorReporter(const Problem& problem) : problem_(problem) {}

  // Writes the message of `code` into the report and counts it; throws
  // JobEnded for a fatal code or the eleventh error. Outside a job (no
  // report open) only codes 8 and 30 have an effect. For code 9 `text2`
  // holds the integer.
  void ReportError(int code, const std::string& text1 = "", const std::string& text2 = "");
  // Code 8: the message box, then the job ends.
  [[noreturn]] void ReportOutOfMemory();
  // A data-set file that cannot be opened or read (a read error is no end
  // of file): `text` names the file and the cause. In a job it goes into the
  // report as an error line; outside one it becomes last_message and, when
  // messages is set, a box (caption "Error"). Either way the job or the
  // activity ends: JobEnded.
  [[noreturn]] void ReportFileFailure(const std::string& text);

  Report* output = nullptr;        // the open report, or null outside a job
  MessageSink* messages = nullptr; // where message boxes go (may be null)
  int ErrorCount = 0;
  int LineNumber = 0;
  std::string CurrentFileName;
  std::string current_attribute;   // the attribute being defined (names file)
  int reading_case = 0;            // number of the case being read (case files)
  int cases_before = 0;            // cases of the file read before those held (read in blocks)
  std::string last_message;        // text of the last message box (code 30)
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
  const Problem& problem_;
};

}  // namespace trevik
