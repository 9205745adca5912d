// SPDX-License-Identifier: GPL-3.0-or-later
// The user-interface language: German texts are the program's own; another language comes from a
// compiled translation file in the program's languages folder and is switched while running.
#pragma once

#include <QString>
#include <QTranslator>
#include <memory>

namespace vantrel {

class LanguageSwitch {
public:
    // folder: where the translation files lie (vantrel_<code>.qm).
    explicit LanguageSwitch(QString folder);
    ~LanguageSwitch();
    LanguageSwitch(const LanguageSwitch &) = delete;
    LanguageSwitch &operator=(const LanguageSwitch &) = delete;

    // Makes the named language (a line of the language list, e.g. "English") current. German, an
    // unknown name or a missing or unreadable file give the German texts; the return value says
    // whether the wanted language is now shown. Every window gets a LanguageChange event when the
    // texts change.
    bool Switch(const QString &languageName);
    // The translation file for a language name, empty for German.
    QString FileFor(const QString &languageName) const;

private:
    QString folder_;
    std::unique_ptr<QTranslator> translator_;
};

}  // namespace vantrel
