// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's link to the info dialog: creating it with the program's facts and showing it.
#pragma once

class QWidget;

namespace vantrel {

class TfInfo;

// Creates the dialog (it measures the machine as it is created) and gives it the program's facts.
TfInfo *createInfoDialog(QWidget *owner);
// Gives the dialog the program's facts in the current language again.
void retranslateInfoDialog(TfInfo *info);
// Shows the dialog modally.
void showInfoDialog(TfInfo *info);

}  // namespace vantrel
