/*
 * Keeps one status line on stderr by storing the stage text, percentage and counter text, and
 * rewriting the whole line when one changes. Redraw prints no line feed: the next redraw returns
 * to the first column and erases what is there. line_shown_ records that such a line was drawn, so
 * that messages erase it only then and plain stderr output gets no control codes.
 */
#include "cli/terminal_progress.h"

#include <cstdio>

namespace trevik {

TerminalProgress::TerminalProgress(const std::atomic<bool>& stop, bool show) : stop_(stop), show_(show) {}

void TerminalProgress::Redraw() {
  if (!show_) return;
  if (stage_text_.empty() && counter_text_.empty()) {
    if (line_shown_) std::fputs("\r\033[K", stderr);
  } else {
    std::fprintf(stderr, "\r\033[K%s", stage_text_.c_str());
    if (!stage_text_.empty() && percent_ >= 0) std::fprintf(stderr, " %3d%%", percent_);
    if (!counter_text_.empty()) std::fprintf(stderr, "   %s", counter_text_.c_str());
    line_shown_ = true;
  }
  std::fflush(stderr);
}

void TerminalProgress::SetStage(int stage) {
  stage_text_ = StageText(stage);
  AddProgress(-1);
}

// A value of -1 or below starts a new count with its negation as the total; others add to it.
// After -200, a step of 50 gives 25%. The line is redrawn only when the whole percentage changes.
void TerminalProgress::AddProgress(float x) {
  if (x <= -1) {
    total_ = -x;
    done_ = 0;
  } else {
    done_ += x;
  }
  int percent = total_ > 0 ? static_cast<int>(done_ * 100 / total_) : 0;
  if (percent != percent_) {
    percent_ = percent;
    Redraw();
  }
}

void TerminalProgress::ShowCounter(const char* label, int n) {
  std::string text = label;
  if (n < 0) {
    counter_text_.clear();
  } else {
    // Kept for the trials that follow: under cross_validate, fold 3 and then trial 5 shows "Fold 3
    // Trial 5".
    if (text == "Fold") fold_ = n;
    char buffer[96];
    if (cross_validate && text == "Trial") {
      std::snprintf(buffer, sizeof buffer, "Fold %d  Trial %d", fold_, n);
    } else {
      std::snprintf(buffer, sizeof buffer, "%.60s %d", label, n);
    }
    counter_text_ = buffer;
  }
  Redraw();
}

bool TerminalProgress::RetryOutputFile(const std::string&, const std::string& failure) {
  // A command line has no one to click Retry: report and give up.
  ShowMessage(failure, "Error", MessageIcon::Error);
  return false;
}

void TerminalProgress::FinishJob(JobOutcome) {
  stage_text_.clear();
  counter_text_.clear();
  Redraw();
}

void TerminalProgress::ShowMessage(const std::string& text, const std::string& caption, MessageIcon) {
  if (line_shown_) std::fputs("\r\033[K", stderr);
  // A plain error needs no caption in front of it; "Fatal Error" keeps its.
  const std::string shown = caption == "Error" ? text : caption + ": " + text;
  std::fprintf(stderr, "trevik-cli: %s%s", shown.c_str(), (!text.empty() && text.back() == '\n') ? "" : "\n");
}

}  // namespace trevik
