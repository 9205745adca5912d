// SPDX-License-Identifier: GPL-3.0-or-later
// Wording the interconnect test's results for the dialog.
#include "interconnect_texts.h"

#include <QStringList>
#include <algorithm>

#include "interconnect_dialog.h"

namespace vantrel {
namespace {

QString netClassText(NetKind kind, int count) {
    switch (kind) {
        case NetKind::Testable:
            return InterconnectDialog::tr("%n prüfbar", nullptr, count);
        case NetKind::ObserveOnly:
            return InterconnectDialog::tr("%n nur beobachtet", nullptr, count);
        case NetKind::Untestable:
            return InterconnectDialog::tr("%n nicht prüfbar", nullptr, count);
        case NetKind::Power:
            return InterconnectDialog::tr("%n Versorgung", nullptr, count);
        case NetKind::NotDriven:
            return InterconnectDialog::tr("%n nicht getrieben", nullptr, count);
        case NetKind::Held:
            return InterconnectDialog::tr("%n gehalten", nullptr, count);
    }
    return {};
}

}  // namespace

QString faultKindText(const InterconnectFault &fault) {
    if (fault.kind == "short") {
        if (fault.wired == "and") return InterconnectDialog::tr("Kurzschluss (wired-AND)");
        if (fault.wired == "or") return InterconnectDialog::tr("Kurzschluss (wired-OR)");
        return InterconnectDialog::tr("Kurzschluss");
    }
    if (fault.kind == "open") return InterconnectDialog::tr("Unterbrechung");
    if (fault.kind == "stuck0") return InterconnectDialog::tr("hängt auf 0");
    if (fault.kind == "stuck1") return InterconnectDialog::tr("hängt auf 1");
    return QString::fromStdString(fault.kind);
}

QString faultPinsText(const InterconnectFault &fault, const BoundBoard &board) {
    QStringList pins;
    for (const std::string &pin : fault.pins) pins << QString::fromStdString(pin);
    if (!pins.isEmpty()) return pins.join(QStringLiteral(", "));
    for (const std::string &name : fault.nets) {
        const auto net = std::find_if(board.nets.begin(), board.nets.end(),
                                      [&](const BoardNet &candidate) { return candidate.name == name; });
        if (net == board.nets.end()) continue;
        for (const int p : net->pins) {
            const BoardPin &pin = board.pins[static_cast<size_t>(p)];
            pins << QString::fromStdString(pin.ref + "." + pin.pin);
        }
    }
    return pins.join(QStringLiteral(", "));
}

QString summaryText(const InterconnectReport &report, const BoundBoard &board) {
    QStringList classes;
    for (const NetKind kind : {NetKind::Testable, NetKind::ObserveOnly, NetKind::Untestable, NetKind::Power,
                               NetKind::NotDriven, NetKind::Held}) {
        const auto count = std::count_if(board.nets.begin(), board.nets.end(),
                                         [kind](const BoardNet &net) { return net.kind == kind; });
        if (count > 0 || kind == NetKind::Testable) classes << netClassText(kind, static_cast<int>(count));
    }
    const QString verdict =
        report.passed ? InterconnectDialog::tr("PASS: keine Fehler.")
                      : InterconnectDialog::tr("FAIL: %n Fehler.", nullptr, static_cast<int>(report.faults.size()));
    return verdict + QLatin1Char(' ') + InterconnectDialog::tr("%n Netz(e) geprüft", nullptr, report.testableNets) +
           QStringLiteral(", ") + InterconnectDialog::tr("%n Vektor(en).", nullptr, report.vectors) + QLatin1Char(' ') +
           InterconnectDialog::tr("Netze: %1").arg(classes.join(QStringLiteral(", ")));
}

}  // namespace vantrel
