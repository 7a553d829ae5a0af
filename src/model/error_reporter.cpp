#include "model/error_reporter.h"

#include <cstdio>
#include <vector>

#include "model/problem.h"

namespace trevik {
namespace {

// printf formats are assembled by hand so that a text from a file is never
// taken as a format.
std::string Format(const char* format, const std::vector<std::string>& args) {
  std::string out;
  size_t next = 0;
  for (const char* p = format; *p; ++p) {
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

bool IsFatal(int code) {
  switch (code) {
    case 0: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 25:
      return true;
    default:
      return false;
  }
}

}  // namespace

void ErrorReporter::ReportOutOfMemory() {
  if (messages != nullptr) {
    messages->ShowMessage(OutOfMemoryText, "Fatal Error", MessageIcon::Error);
  }
  throw JobEnded{JobEnded::Reason::OutOfMemory};
}

void ErrorReporter::ReportFileFailure(const std::string& text) {
  ++ErrorCount;
  if (output != nullptr && output->IsOpen()) {
    output->Write("\n*** ");
    output->Write(text);
    output->Write("\n");
  } else {
    last_message = text;
    if (messages != nullptr) messages->ShowMessage(text, "Error", MessageIcon::Error);
  }
  throw JobEnded{JobEnded::Reason::Failed};
}

void ErrorReporter::ReportError(int code, const std::string& text1, const std::string& text2) {
  if (code == 8) ReportOutOfMemory();
  if (code == 30) {
    last_message = "File " + CurrentFileName + " is incompatible with .names file\n(" + text1 + " `" + text2 + "')";
    if (messages != nullptr) messages->ShowMessage(last_message, "Cannot Load Classifier", MessageIcon::Error);
    ++ErrorCount;
    return;
  }
  const bool reporting = output != nullptr && output->IsOpen();
  // With no report to write to, an activity that asked for it (loading a
  // classifier for prediction) ends at a fatal error and shows its message.
  const bool ends_activity = !reporting && fatal_ends_activity && IsFatal(code);
  const bool warning = !reporting && !ends_activity && warn;
  if (!reporting && !ends_activity && !warning) return;

  const std::string prefix =
      code == 0 ? "\n*** " : "\n*** line " + std::to_string(LineNumber) + " of `" + CurrentFileName + "': ";

  const std::string case_label = problem_.CaseLabel(reading_case, cases_before);
  std::string message;
  switch (code) {
    case 0: message = Format("cannot open file %s%s\n", {CurrentFileName, text2}); break;
    case 1: message = Format("`:' or `:=' expected after attribute name `%s'\n", {text1}); break;
    case 2: message = Format("unexpected eof while reading attribute `%s'\n", {text1}); break;
    case 3: message = Format("attribute `%s' has only one value `%s'\n", {text1, text2}); break;
    case 4: message = Format("case %s has bad value of `%s' for attribute `%s'\n", {case_label, text2, text1}); break;
    case 5: message = Format("case %s has bad class value `%s'\n", {case_label, text2}); break;
    case 6: message = Format("bad class `%s'\n", {text1}); break;
    case 7: message = Format("bad cost value `%s'\n", {text1}); break;
    case 9: message = Format("too many values for attribute `%s' (max %d)\n", {text1, text2}); break;
    case 10: message = Format("bad number of discrete values for attribute `%s'\n", {text1}); break;
    case 11: message = Format("target attribute `%s' not found\n", {text1}); break;
    case 12: message = Format("target attribute `%s' must be specified by a list of discrete values\n", {text1}); break;
    case 13: message = "overlength name: check data file formats\n"; break;
    case 14: message = "unexpected end of file\n"; break;
    case 15: message = Format("missing name or value before `%s'\n", {text2}); break;
    case 16: message = Format("case %s has bad date `%s' for attribute `%s'\n", {case_label, text2, text1}); break;
    case 17: message = Format("case %s has bad time `%s' for attribute `%s'\n", {case_label, text2, text1}); break;
    case 18: message = Format("multiple attributes with name `%s'\n", {text1}); break;
    case 19: message = Format("unknown attribute name `%s'\n", {text1}); break;
    case 20: {
      // "%.12s" of text1
      message = Format("in definition of attribute `%s':\n\tat `%s': expect %s\n",
                       {current_attribute, text1.substr(0, 12), text2});
      break;
    }
    case 21: message = Format("in definition of attribute `%s':\n\t`%s': %s\n", {current_attribute, text1, text2}); break;
    case 22: message = Format("cannot define target attribute `%s'\n", {current_attribute}); break;
    case 23: message = Format("attribute `%s' is identical to attribute `%s'\n", {current_attribute, text1}); break;
    case 24: message = Format("case %s has bad timestamp `%s' for attribute `%s'\n", {case_label, text2, text1}); break;
    case 25: message = "no classes defined\n"; break;
    case 26:
      message = Format("case %s has too few values\n", {case_label});
      break;
    case 27:
      message = Format("case %s has too many values\n", {case_label});
      break;
    default: message = "unknown error\n"; break;
  }
  if (warning) {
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
  if (ErrorCount > 10) {
    output->Write("Error limit exceeded\n");
    throw JobEnded{JobEnded::Reason::Failed};
  }
  if (IsFatal(code)) throw JobEnded{JobEnded::Reason::Failed};
}

}  // namespace trevik
