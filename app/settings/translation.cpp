// SPDX-License-Identifier: GPL-3.0-or-later
// Switching the translation: one translator installed at a time.
#include "translation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QWidget>

namespace vantrel {
namespace {

// The language list names languages in their own words; the file names use the ISO codes.
QString codeFor(const QString &languageName) {
    QString name = languageName.trimmed().toLower();
    if (name.isEmpty() || name == QStringLiteral("deutsch") || name == QStringLiteral("german")) return {};
    if (name == QStringLiteral("english") || name == QStringLiteral("englisch")) return QStringLiteral("en");
    // Another name is taken as the code itself when it looks like one (e.g. "fr").
    for (const QChar c : name)
        if (!c.isLetter() || c.unicode() > 127) return QStringLiteral("?");
    return name;
}

}  // namespace

LanguageSwitch::LanguageSwitch(QString folder) : folder_(std::move(folder)) {}

LanguageSwitch::~LanguageSwitch() {
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
}

QString LanguageSwitch::FileFor(const QString &languageName) const {
    const QString code = codeFor(languageName);
    if (code.isEmpty() || code == QStringLiteral("?")) return {};
    return QDir(folder_).filePath(QStringLiteral("vantrel_%1.qm").arg(code));
}

bool LanguageSwitch::Switch(const QString &languageName) {
    const QString file = FileFor(languageName);
    auto next = std::make_unique<QTranslator>();
    const bool german = codeFor(languageName).isEmpty();
    // Only a regular file is read (a pipe under that name would block the start).
    const bool loaded = !file.isEmpty() && QFileInfo(file).isFile() && next->load(file);
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
    }
    if (loaded) {
        QCoreApplication::installTranslator(next.get());
        translator_ = std::move(next);
    }
    // The application posts the change to its windows for later: every window gets it now instead,
    // so the texts change at once (each widget passes it on to its children).
    QCoreApplication::removePostedEvents(nullptr, QEvent::LanguageChange);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(window, &change);
    }
    return german || loaded;
}

}  // namespace vantrel
