// SPDX-License-Identifier: GPL-3.0-or-later
// The per-probe TCK lines of the settings: "<id>=<hz>", the id percent-encoded so that no serial
// number can break a line or hide an '='.
#include "probe_tck_settings.h"

#include <QStringList>
#include <QUrl>

#include "probe/stored_settings.h"

namespace vantrel {
namespace {

const QString kProbeTck = QStringLiteral("PROBETCK");
constexpr QChar kSeparator = QLatin1Char('=');

QString encoded(const QString &id) {
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// The line's frequency when it is the line of `key`, else 0.
std::uint32_t lineTck(const QString &line, const QString &key) {
    const qsizetype at = line.lastIndexOf(kSeparator);
    if (at < 0 || line.left(at) != key) return 0;
    bool ok = false;
    const std::uint32_t hz = line.mid(at + 1).toUInt(&ok);
    return ok ? hz : 0;
}

QStringList tckLines(const XmlPropertyStore &store) {
    return store.Value(kProbeTck).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

QString probeSettingId(const FoundProbe &probe) {
    return QString::fromStdString(storedProbeId(probe));
}

std::uint32_t storedTck(const XmlPropertyStore &store, const QString &id) {
    const QString key = encoded(id);
    for (const QString &line : tckLines(store))
        if (const std::uint32_t hz = lineTck(line, key)) return hz;
    return 0;
}

void storeTck(XmlPropertyStore &store, const QString &id, std::uint32_t hz) {
    const QString key = encoded(id);
    QStringList lines;
    for (const QString &line : tckLines(store))
        if (line.left(line.lastIndexOf(kSeparator)) != key) lines << line;
    if (hz) lines << key + kSeparator + QString::number(hz);
    store.SetValue(kProbeTck, lines.join(QLatin1Char('\n')));
}

}  // namespace vantrel
