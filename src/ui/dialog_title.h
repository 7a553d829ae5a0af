// Dialogs whose titles the window manager shows whole: fixed-size dialogs
// are made as wide as their title bar needs.
#pragma once

class QMessageBox;
class QWidget;

namespace trevik {

// The width `window` needs for its title (see WidthForTitle), at least
// `content_width`, at most nine tenths of the screen.
int TitleFitWidth(const QWidget& window, int content_width);

// Widens a fixed-size dialog to its title; the controls move right by half
// the extra width, so the content stays centred. Returns that shift.
int FitFixedDialogToTitle(QWidget& dialog);

// Makes a message box at least as wide as its title.
void KeepTitleWhole(QMessageBox& box);

}  // namespace trevik
