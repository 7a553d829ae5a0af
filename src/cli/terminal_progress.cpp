/*
 * Keeps one line on stderr up to date while a job runs. Stage, progress and counter calls store
 * their part of the line, and Redraw puts the parts together and overwrites what was there.
 * Messages are printed even when the progress line is turned off.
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

void TerminalProgress::AddProgress(float x) {
  // A value of -1 or less starts a new count with -x as its total: after -200, adding 50 gives
  // 25%.
  if (x <= -1) {
    total_ = -x;
    done_ = 0;
  } else {
    done_ += x;
  }
  int percent = total_ > 0 ? static_cast<int>(done_ * 100 / total_) : 0;
  // Redrawing only when the whole percentage changes keeps many small steps from flooding the
  // terminal.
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
    // Remembered for later trials: Fold 3 and then Trial 5 shows both numbers when
    // cross-validating.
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

bool TerminalProgress::RetryOutputFile(const std::string& message) {
  // A command line has no one to click OK: report and give up.
  std::string text = message;
  const std::string retry = "Please close file and then click OK\n";
  // The size test must come first, as the subtraction would wrap around for a shorter text.
  if (text.size() >= retry.size() && text.compare(text.size() - retry.size(), retry.size(), retry) == 0) {
    text.erase(text.size() - retry.size());
  }
  ShowMessage(text, "Error", MessageIcon::Error);
  return false;
}

void TerminalProgress::FinishJob(JobOutcome) {
  stage_text_.clear();
  counter_text_.clear();
  Redraw();
}

void TerminalProgress::ShowMessage(const std::string& text, const std::string& caption, MessageIcon) {
  // Clears the progress line so the message starts at the left edge; the next Redraw brings the
  // progress back below it.
  if (line_shown_) std::fputs("\r\033[K", stderr);
  std::fprintf(stderr, "trevik-cli: %s: %s%s", caption.c_str(), text.c_str(),
               (!text.empty() && text.back() == '\n') ? "" : "\n");
}

}  // namespace trevik
