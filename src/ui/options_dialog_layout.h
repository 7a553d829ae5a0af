// The controls of the options dialog ConstrDB: kind, identifier, text and
// place in dialog units (across: average character width / 4; down:
// character height / 8), in tab order.
#pragma once

#include <array>

namespace trevik {

// Holds the options dialog as constant data: one record per control in a single table, plus the
// size of the dialog, and no code that creates a widget. The ids link the table to the rest of the
// dialog, since a check box's id is the value of its OptionControl and a field's id that of its
// FieldId, so a number changed here must change there too.
enum class DialogControlKind { CheckBox, Field, Label, GroupBox, Button };

struct DialogControl {
  DialogControlKind kind;
  int id;  // 0 for labels and the group box
  const char* text;
  int x, y, width, height;
  int buddy = 0;  // a label's field, which its mnemonic focuses
};

inline constexpr int OptionsDialogX = 20;
inline constexpr int OptionsDialogY = 20;
// The buttons show how the width is used: they start at 12 and end at 98 + 38 = 136, which leaves
// 12 units on either side of 148.
inline constexpr int OptionsDialogWidth = 148;
inline constexpr int OptionsDialogHeight = 250;

// The array size has to match the rows: with fewer than 28 the rest would be zero-filled, which
// makes CheckBox controls with a null text. Each label with a buddy comes before its field, so the
// field's widget may not exist yet when the label is made in table order.
inline constexpr std::array<DialogControl, 28> OptionsDialogControlTable = {{
    {DialogControlKind::CheckBox, 20, " &Winnow attributes ", 16, 12, 70, 8},
    {DialogControlKind::CheckBox, 3, " &Rulesets ", 16, 28, 70, 8},
    {DialogControlKind::CheckBox, 18, " Sort by u&tility ", 16, 44, 70, 8},
    {DialogControlKind::Field, 19, "", 88, 42, 14, 12},
    {DialogControlKind::Label, 0, "bands", 106, 44, 24, 8},
    {DialogControlKind::CheckBox, 4, " &Boost ", 16, 60, 70, 8},
    {DialogControlKind::Field, 5, "", 88, 58, 14, 12},
    {DialogControlKind::Label, 0, "trials", 106, 60, 24, 8},
    {DialogControlKind::CheckBox, 6, " &Subsets of values ", 16, 76, 74, 8},
    {DialogControlKind::CheckBox, 12, " &Use sample of ", 16, 92, 70, 8},
    {DialogControlKind::Field, 13, "", 88, 90, 14, 12},
    {DialogControlKind::Label, 0, "%", 106, 92, 24, 8},
    {DialogControlKind::CheckBox, 14, " &Lock sample ", 16, 108, 70, 8},
    {DialogControlKind::CheckBox, 10, " &Cross-validate ", 16, 124, 70, 8},
    {DialogControlKind::Field, 11, "", 88, 122, 14, 12},
    {DialogControlKind::Label, 0, "folds", 106, 124, 24, 8},
    {DialogControlKind::CheckBox, 15, " &Ignore costs file ", 16, 140, 70, 8},
    {DialogControlKind::GroupBox, 0, "Advanced options", 8, 156, 132, 66},
    {DialogControlKind::CheckBox, 7, " &Fuzzy thresholds ", 16, 172, 70, 8},
    {DialogControlKind::Label, 0, "&Pruning CF", 30, 188, 44, 8, 8},
    {DialogControlKind::Field, 8, "", 88, 186, 14, 12},
    {DialogControlKind::Label, 0, "%", 106, 188, 6, 8},
    {DialogControlKind::Label, 0, "&Minimum", 30, 204, 32, 8, 9},
    {DialogControlKind::Field, 9, "", 76, 202, 26, 12},
    {DialogControlKind::Label, 0, "cases", 106, 204, 20, 8},
    {DialogControlKind::Button, 1, "OK", 12, 232, 38, 12},
    {DialogControlKind::Button, 16, "Defaults", 55, 232, 38, 12},
    {DialogControlKind::Button, 2, "Cancel", 98, 232, 38, 12},
}};

inline const std::array<DialogControl, 28>& OptionsDialogControls() { return OptionsDialogControlTable; }

}  // namespace trevik
