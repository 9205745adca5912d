// SPDX-License-Identifier: GPL-3.0-or-later
// The system language from the system locale, which Qt reads from the platform on every system.
#include "system_lang.h"

#include <QLocale>

namespace vantrel {

namespace {
constexpr qsizetype Size = 250;  // the name's buffer, terminating zero included
}

QString GetSystemLang() {
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C || system.language() == QLocale::AnyLanguage) return {};
    QString name = system.nativeLanguageName();
    if (name.isEmpty()) name = QLocale::languageToString(system.language());
    return name.left(Size - 1);
}

}  // namespace vantrel
