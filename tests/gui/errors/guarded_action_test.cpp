// SPDX-License-Identifier: GPL-3.0-or-later
// The guard of the window's actions: an error is noted, then shown in the error box, and goes no
// further; an action that ends well leaves both alone.
#include "guarded_action.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <stdexcept>

#include "chain/chain_error.h"
#include "error_box.h"
#include "text/errors.h"

using namespace vantrel;

namespace {

TEST(RunGuarded, AnErrorIsNotedThenShownAndGoesNoFurther) {
    const struct {
        const char *what;
        std::function<void()> action;
        ErrorKind kind;     // noted
        const char *shown;  // in the box, after the note; null: nothing failed
    } cases[] = {
        {"a core error", [] { throw EAdapterError(tapStateFailedInfo("Shift-DR")); }, ErrorKind::AdapterNoAnswer,
         "Adapter antwortet nicht: TAP-Zustand Shift-DR"},
        {"an error without a kind", [] { throw std::runtime_error("line 3: no entity found"); }, ErrorKind::None,
         "line 3: no entity found"},
        {"no exception of the library", [] { throw 42; }, ErrorKind::None, "Unbekannter Fehler"},
        {"nothing", [] {}, ErrorKind::None, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList events;
        SetErrorSink([&](const QString &message) { events << QStringLiteral("box: ") + message; });
        std::vector<CoreError> noted;
        const bool done = runGuarded(c.action, [&](const CoreError &error) {
            noted.push_back(error);
            events << QStringLiteral("note: ") + coreErrorText(error);
        });
        SetErrorSink({});
        EXPECT_EQ(done, c.shown == nullptr);
        if (!c.shown) {
            EXPECT_TRUE(events.isEmpty()) << events.join(QLatin1Char('|')).toStdString();
            continue;
        }
        const QString shown = QString::fromUtf8(c.shown);
        EXPECT_EQ(events, QStringList({QStringLiteral("note: ") + shown, QStringLiteral("box: ") + shown}));
        ASSERT_EQ(noted.size(), 1u);
        EXPECT_EQ(noted[0].info.kind, c.kind);
    }
}

TEST(RunGuarded, WithoutANoteTheBoxAloneShowsIt) {
    QStringList shown;
    SetErrorSink([&](const QString &message) { shown << message; });
    EXPECT_FALSE(runGuarded([] { throw EModelError(impossibleBypassInfo("U7")); }));
    SetErrorSink({});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Unmögliche Daten aus der Kette: U7 muss")))
        << shown[0].toStdString();
}

}  // namespace
