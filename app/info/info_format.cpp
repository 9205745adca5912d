// SPDX-License-Identifier: GPL-3.0-or-later
// Number and rating texts of the info dialog.
#include "info_format.h"

#include <QCoreApplication>

#include "info_texts.h"
#include "system_benchmark.h"
#include "text/utils.h"

namespace vantrel {

namespace {
// The dialog's Dhrystone run: 200 outer iterations of 1000.
constexpr double DrystoneThousands = 200;
// Above this Whetstone speed the figure is shown in WMIPS.
constexpr double WMIPSThreshold = 10000;
}  // namespace

QString FormatOneDecimal(double value, const QLocale &locale) {
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    return plain.toString(value, 'f', 1);
}

QString VersionLine(double version, std::int32_t revision) {
    // Formatted without the locale, so the decimal point is a point on every system.
    return QString::asprintf("Version %.2f Build %d", version, revision);
}

QString CPUValueText(double mhz, const QLocale &locale) {
    if (mhz > -1) return FormatOneDecimal(mhz, locale) + QStringLiteral(" Mhz");
    return QCoreApplication::translate("vantrel::TfInfo", strNoX86CPU);
}

QString MemoryValueText(std::int64_t bytes, const QLocale &locale) {
    return QString::fromStdString(SizeToText(bytes, '.')).replace(QLatin1Char('.'), locale.decimalPoint());
}

QString MemoryRatingText(double transferRate, const QLocale &locale) {
    return FormatOneDecimal(GetMemoryRating(transferRate), locale) + QStringLiteral(" (") +
           FormatOneDecimal(transferRate, locale) + QStringLiteral("Mb/s)");
}

QString HarddiskRatingText(double readRate, double writeRate, const QLocale &locale) {
    return FormatOneDecimal(GetHarddiskRating(readRate, writeRate), locale) + QStringLiteral(" (") +
           FormatOneDecimal(readRate, locale) + QStringLiteral(" Mb/s,") + FormatOneDecimal(writeRate, locale) +
           QStringLiteral(" Mb/s)");
}

QString CPURatingText(double kips, std::int64_t ms, const QLocale &locale) {
    const double rating = GetProcessorRating(kips, static_cast<double>(ms) / DrystoneThousands);
    const bool inMIPS = kips > WMIPSThreshold;
    const QString speed = inMIPS ? FormatOneDecimal(kips / 1000, locale) + QStringLiteral(" WMIPS,")
                                 : FormatOneDecimal(kips, locale) + QStringLiteral(" WKIPS,");
    return FormatOneDecimal(rating, locale) + QStringLiteral(" (") + speed + QString::number(ms) +
           QStringLiteral("ms)");
}

}  // namespace vantrel
