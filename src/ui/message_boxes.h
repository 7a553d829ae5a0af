// Message boxes of the desktop program behind one interface, so that tests
// can answer them; the real ones show their texts as plain text.
#pragma once

#include <QString>

#include "model/error_reporter.h"

class QWidget;

namespace trevik {

enum class BoxButtons { Ok, RetryCancel, YesNo };
enum class BoxAnswer { Ok, Retry, Cancel, Yes, No };

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows a modal box over `owner` (null: over the active window) and
  // returns the button pressed.
  virtual BoxAnswer Show(QWidget* owner, MessageIcon icon, const QString& caption, const QString& text,
                         BoxButtons buttons = BoxButtons::Ok) = 0;
};

class QtMessageBoxes : public MessageBoxes {
 public:
  BoxAnswer Show(QWidget* owner, MessageIcon icon, const QString& caption, const QString& text,
                 BoxButtons buttons) override;
};

}  // namespace trevik
