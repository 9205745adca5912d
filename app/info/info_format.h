// SPDX-License-Identifier: GPL-3.0-or-later
// The info dialog's texts built from figures: version line, clock rate, memory size and ratings.
#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

namespace vantrel {

// Pattern "0.0": one decimal, the locale's decimal separator, no thousands separators.
QString FormatOneDecimal(double value, const QLocale &locale = QLocale());

// "Version 1.00 Build 0", always with a decimal point whatever the locale.
QString VersionLine(double version, std::int32_t revision);

// The clock rate with " Mhz", or strNoX86CPU when it could not be measured (-1).
QString CPUValueText(double mhz, const QLocale &locale = QLocale());
// SizeToText with the locale's decimal separator.
QString MemoryValueText(std::int64_t bytes, const QLocale &locale = QLocale());

QString MemoryRatingText(double transferRate, const QLocale &locale = QLocale());
QString HarddiskRatingText(double readRate, double writeRate, const QLocale &locale = QLocale());
// kips above 10000 is shown in WMIPS, else in WKIPS; ms is the Dhrystone time of 200 x 1000 iterations.
QString CPURatingText(double kips, std::int64_t ms, const QLocale &locale = QLocale());

}  // namespace vantrel
