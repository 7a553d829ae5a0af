/*
 * Turns an error code and up to two texts into a message, then decides where it goes and whether
 * work continues. A table gives each code its format, arguments and flags; TextOf finds the row,
 * MessageOf gathers the arguments and Format fills them in. ReportError sends the result to the
 * open report, to a box or to warn, or drops it, depending on what is set. Work is ended by
 * throwing JobEnded. Line, file, case and attribute are read from the reporter's fields at the
 * moment of the call, so they must be up to date before an error is reported.
 */
#include "model/error_reporter.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "model/problem.h"

namespace trevik {
namespace {

// printf formats are assembled by hand so that a text from a file is never
// taken as a format.
std::string Format(const char* format, const std::vector<std::string>& args) {
  // Both %s and %d take the next string of `args`, so a number must arrive as text, as the limit
  // of TooManyValues does in text2. Inserted text is not scanned again: an attribute named `a%s`
  // is printed just so. A placeholder with no argument left disappears, and surplus arguments are
  // ignored.
  std::string out;
  size_t next = 0;
  for (const char* p = format; *p; ++p) {
    // At the last character p[1] is the terminating null, so a lone % there is copied as it is.
    if (*p == '%' && p[1] == 's') {
      if (next < args.size()) out += args[next++];
      ++p;
    } else if (*p == '%' && p[1] == 'd') {
      if (next < args.size()) out += args[next++];
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// What stands for each %s of a message, in order.
enum class Arg : uint8_t {
  // Must stay the first enumerator: a table row listing fewer than three arguments has the rest
  // zero-initialised, which makes them None.
  None,
  Text1,
  Text1Head,  // its first 12 characters
  Text2,
  CaseLabel,  // the case being read
  Attribute,  // the attribute being defined
  FileName,
};

struct ErrorText {
  ErrorCode code;
  bool fatal;    // ends the job
  bool located;  // the message names the line and the file
  const char* format;
  // Follows the order of the placeholders, not of text1 and text2: BadValue takes the case label,
  // then text2 (the value), then text1 (the attribute).
  Arg args[3];
};

// Every error's text. The box errors' texts are shown in a message box.
constexpr ErrorText ErrorTexts[] = {
    {ErrorCode::CannotOpenFile, true, false, "cannot open file %s%s\n", {Arg::FileName, Arg::Text2}},
    {ErrorCode::ColonExpected, false, true, "`:' or `:=' expected after attribute name `%s'\n", {Arg::Text1}},
    {ErrorCode::EofInAttribute, false, true, "unexpected eof while reading attribute `%s'\n", {Arg::Text1}},
    {ErrorCode::SingleValue,
     false,
     true,
     "attribute `%s' has only one value `%s'\n",
     {Arg::Text1, Arg::Text2}},
    {ErrorCode::BadValue,
     false,
     true,
     "case %s has bad value of `%s' for attribute `%s'\n",
     {Arg::CaseLabel, Arg::Text2, Arg::Text1}},
    {ErrorCode::BadClassValue,
     false,
     true,
     "case %s has bad class value `%s'\n",
     {Arg::CaseLabel, Arg::Text2}},
    {ErrorCode::BadClass, true, true, "bad class `%s'\n", {Arg::Text1}},
    {ErrorCode::BadCost, true, true, "bad cost value `%s'\n", {Arg::Text1}},
    {ErrorCode::OutOfMemory, true, false, OutOfMemoryText, {}},
    {ErrorCode::TooManyValues,
     true,
     true,
     "too many values for attribute `%s' (max %d)\n",
     {Arg::Text1, Arg::Text2}},
    {ErrorCode::BadDiscreteCount,
     true,
     true,
     "bad number of discrete values for attribute `%s'\n",
     {Arg::Text1}},
    {ErrorCode::TargetNotFound, true, true, "target attribute `%s' not found\n", {Arg::Text1}},
    {ErrorCode::TargetNotDiscrete,
     true,
     true,
     "target attribute `%s' must be specified by a list of discrete values\n",
     {Arg::Text1}},
    {ErrorCode::OverlengthName, true, true, "overlength name: check data file formats\n", {}},
    {ErrorCode::UnexpectedEof, false, true, "unexpected end of file\n", {}},
    {ErrorCode::MissingName, false, true, "missing name or value before `%s'\n", {Arg::Text2}},
    {ErrorCode::BadDate,
     false,
     true,
     "case %s has bad date `%s' for attribute `%s'\n",
     {Arg::CaseLabel, Arg::Text2, Arg::Text1}},
    {ErrorCode::BadTime,
     false,
     true,
     "case %s has bad time `%s' for attribute `%s'\n",
     {Arg::CaseLabel, Arg::Text2, Arg::Text1}},
    {ErrorCode::DuplicateAttribute, false, true, "multiple attributes with name `%s'\n", {Arg::Text1}},
    {ErrorCode::UnknownAttribute, false, true, "unknown attribute name `%s'\n", {Arg::Text1}},
    {ErrorCode::DefinitionSyntax,
     false,
     true,
     "in definition of attribute `%s':\n\tat `%s': expect %s\n",
     {Arg::Attribute, Arg::Text1Head, Arg::Text2}},
    {ErrorCode::DefinitionType,
     false,
     true,
     "in definition of attribute `%s':\n\t`%s': %s\n",
     {Arg::Attribute, Arg::Text1, Arg::Text2}},
    {ErrorCode::DefinesTarget, false, true, "cannot define target attribute `%s'\n", {Arg::Attribute}},
    {ErrorCode::IdenticalAttribute,
     false,
     true,
     "attribute `%s' is identical to attribute `%s'\n",
     {Arg::Attribute, Arg::Text1}},
    {ErrorCode::BadTimestamp,
     false,
     true,
     "case %s has bad timestamp `%s' for attribute `%s'\n",
     {Arg::CaseLabel, Arg::Text2, Arg::Text1}},
    {ErrorCode::NoClasses, true, true, "no classes defined\n", {}},
    {ErrorCode::RecordTooShort, false, true, "case %s has too few values\n", {Arg::CaseLabel}},
    {ErrorCode::RecordTooLong, false, true, "case %s has too many values\n", {Arg::CaseLabel}},
    {ErrorCode::IncompatibleClassifier,
     false,
     false,
     "File %s is incompatible with .names file\n(%s `%s')",
     {Arg::FileName, Arg::Text1, Arg::Text2}},
};

// A code outside the table (only a cast can make one) is reported as such.
constexpr ErrorText UnknownErrorText{ErrorCode::NoClasses, false, true, "unknown error\n", {}};

// Searches by code instead of indexing, so rows may stand in any order and the gap between 27 and
// 30 does not matter.
const ErrorText& TextOf(ErrorCode code) {
  for (const ErrorText& text : ErrorTexts) {
    if (text.code == code) return text;
  }
  return UnknownErrorText;
}

bool IsFatal(ErrorCode code) { return TextOf(code).fatal; }

}  // namespace

std::string ErrorReporter::MessageOf(ErrorCode code, const std::string& text1,
                                     const std::string& text2) const {
  const ErrorText& text = TextOf(code);
  std::vector<std::string> args;
  for (Arg arg : text.args) {
    switch (arg) {
      case Arg::None:
        break;
      case Arg::Text1:
        args.push_back(text1);
        break;
      case Arg::Text1Head:
        // A text shorter than 12 is taken whole.
        args.push_back(text1.substr(0, 12));
        break;
      case Arg::Text2:
        args.push_back(text2);
        break;
      case Arg::CaseLabel:
        // reading_case counts from 0: with 2 here, 8192 in cases_before and no label, the message
        // says `#8195`.
        args.push_back(problem_.CaseLabel(reading_case, cases_before));
        break;
      case Arg::Attribute:
        args.push_back(current_attribute);
        break;
      case Arg::FileName:
        args.push_back(CurrentFileName);
        break;
    }
  }
  return Format(text.format, args);
}

// The text has no placeholder, so it is shown without going through MessageOf. ErrorCount,
// last_message and the report stay untouched; the reason in JobEnded is what sets this apart from
// other failures.
void ErrorReporter::ReportOutOfMemory() {
  if (messages != nullptr) {
    messages->ShowMessage(TextOf(ErrorCode::OutOfMemory).format, "Fatal Error", MessageIcon::Error);
  }
  throw JobEnded{JobEnded::Reason::OutOfMemory};
}

void ErrorReporter::ReportFileFailure(const std::string& text) {
  // Counted before the branch because both paths end in the throw.
  ++ErrorCount;
  if (output != nullptr && output->IsOpen()) {
    output->Write("\n*** ");
    output->Write(text);
    output->Write("\n");
  } else {
    // Set even without a sink, so whoever catches JobEnded can still find the cause.
    last_message = text;
    if (messages != nullptr) messages->ShowMessage(text, "Error", MessageIcon::Error);
  }
  throw JobEnded{JobEnded::Reason::Failed};
}

void ErrorReporter::ReportError(ErrorCode code, const std::string& text1, const std::string& text2) {
  // Does not return, so the code below never handles OutOfMemory.
  if (code == ErrorCode::OutOfMemory) ReportOutOfMemory();
  // Handled the same way with or without a report, and it returns normally: the caller itself must
  // give up the classifier.
  if (code == ErrorCode::IncompatibleClassifier) {
    last_message = MessageOf(code, text1, text2);
    if (messages != nullptr)
      messages->ShowMessage(last_message, "Cannot Load Classifier", MessageIcon::Error);
    ++ErrorCount;
    return;
  }
  const bool reporting = output != nullptr && output->IsOpen();
  // With no report to write to, an activity that asked for it (loading a
  // classifier for prediction) ends at a fatal error and shows its message.
  const bool ends_activity = !reporting && fatal_ends_activity && IsFatal(code);
  // A fatal code can get here too, when fatal_ends_activity is off; it is then passed to warn and
  // control returns to the caller.
  const bool warning = !reporting && !ends_activity && warn;
  if (!reporting && !ends_activity && !warning) return;

  // Both forms start with the same five characters, a newline and `*** `, which the substr(5)
  // calls below rely on.
  const std::string prefix =
      TextOf(code).located ? "\n*** line " + std::to_string(LineNumber) + " of `" + CurrentFileName + "': "
                           : "\n*** ";
  const std::string message = MessageOf(code, text1, text2);
  if (warning) {
    // Cuts the message's last character, the newline. Every format that gets this far must
    // therefore end in one; the two that do not, OutOfMemory and IncompatibleClassifier, were
    // dealt with above.
    warn(prefix.substr(5) + message.substr(0, message.size() - 1));
    return;
  }
  if (ends_activity) {
    ++ErrorCount;
    last_message = prefix.substr(5) + message;
    if (messages != nullptr) messages->ShowMessage(last_message, "Error", MessageIcon::Error);
    throw JobEnded{JobEnded::Reason::Failed};
  }
  output->Write(prefix);
  output->Write(message);

  ++ErrorCount;
  // Errors one to ten return to the caller unless fatal; the eleventh is still written in full,
  // followed by the limit line. This class never resets ErrorCount.
  if (ErrorCount > 10) {
    output->Write("Error limit exceeded\n");
    throw JobEnded{JobEnded::Reason::Failed};
  }
  if (IsFatal(code)) throw JobEnded{JobEnded::Reason::Failed};
}

}  // namespace trevik
