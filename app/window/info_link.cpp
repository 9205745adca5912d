// SPDX-License-Identifier: GPL-3.0-or-later
// The info dialog with this program's facts.
#include "info_link.h"

#include <QCoreApplication>
#include <QString>

#include "info_dialog.h"

namespace vantrel {
namespace {

constexpr double kVersion = 1.0;
const QString kProgramName = QStringLiteral("Vantrel Boundary Scan Tool");
const QString kCopyright = QStringLiteral("Copyright © Vantrel");
// strInfo: contact and credit lines and the liability disclaimer.
const char *const strInfo = QT_TRANSLATE_NOOP(
    "vantrel::TfMain",
    "Vantrel Boundary Scan Tool\n"
    "Ein Werkzeug zum Testen von Baugruppen über IEEE 1149.1 (JTAG) Boundary Scan mit dem Vantrel "
    "USB-Adapter.\n\n"
    "Kontakt: über die Projektseite.\n\n"
    "Haftungsausschluss: Die Software wird ohne jede Gewährleistung bereitgestellt. Für Schäden, die "
    "durch die Benutzung der Software oder der angeschlossenen Hardware entstehen, wird keine Haftung "
    "übernommen.");

}  // namespace

TfInfo *createInfoDialog(QWidget *owner) {
    auto *info = new TfInfo(owner);
    info->Version = kVersion;
    info->ProgramName = kProgramName;
    info->Copyright = kCopyright;
    retranslateInfoDialog(info);
    return info;
}

void retranslateInfoDialog(TfInfo *info) {
    info->InfoText = QCoreApplication::translate("vantrel::TfMain", strInfo);
    info->SetLanguage();
}

void showInfoDialog(TfInfo *info) {
    info->exec();
}

}  // namespace vantrel
