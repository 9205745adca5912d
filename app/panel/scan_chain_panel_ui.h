// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of the scan-chain panel by their form names, with what they are (as a form's
// generated header has them); the panel builds and owns them, tests and the documentation's
// screenshots reach them through TfScanChain::ui().
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>

#include "package_view.h"
#include "pin_search.h"
#include "pin_tree.h"
#include "tck_control.h"

namespace vantrel {

struct ScanChainPanelUi {
    QAction *acSingleShift = nullptr;
    QAction *acReset = nullptr;
    // Every chip of the chain in EXTEST with its outputs released: the safe start of a net check.
    QAction *acExtestAll = nullptr;
    QComboBox *cbDevices = nullptr;
    QComboBox *cbPinout = nullptr;
    QCheckBox *cbOnlyJTAGablePins = nullptr;
    QComboBox *cbInstruction = nullptr;
    QLabel *lInstruction = nullptr;
    QLabel *lPinout = nullptr;
    QLabel *lFManufacturer = nullptr;
    QLabel *lFDeviceName = nullptr;
    QLabel *lManufacturer = nullptr;
    QLabel *lDeviceName = nullptr;
    QLabel *lChecks = nullptr;  // the chip compared with its file, under maker and device
    // Shown when several files of the library match the chosen chip: how many, and the one used
    // (the first entry; choosing another binds the chip to it and reads the chain again).
    QLabel *lBSDLFile = nullptr;
    QComboBox *cbBSDLFile = nullptr;
    // In the checks' row while chips are unknown and no BSDL folder is set: a link to the folders.
    QLabel *lLibraryHint = nullptr;
    QLabel *lHint = nullptr;  // shown while the chain has devices but none is chosen
    PackageView *pbPins = nullptr;
    QWidget *pView = nullptr;  // holds Splitter1 with tvPins and pbPins
    QSplitter *Splitter1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *sbContinousShift = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QToolButton *sbExtestAll = nullptr;
    PinTree *tvPins = nullptr;
    QStatusBar *sbStatus = nullptr;
    QLabel *lStatusInstruction = nullptr;
    QLabel *lStatusRate = nullptr;
    QLabel *lStatusError = nullptr;
    QLabel *lStatusConflicts = nullptr;  // how many driven pins read the other level, when any do
    PinSearch *edPinSearch = nullptr;    // above tvPins: finds a pin by name or designator
    // Beside the instruction: the probe's TCK; null for a probe that sets its own (the Vantrel adapter).
    TckControl *tckControl = nullptr;
};

}  // namespace vantrel
