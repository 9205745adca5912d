// SPDX-License-Identifier: GPL-3.0-or-later
// The three ratings that turn benchmark figures into single numbers.
#include "system_benchmark.h"

namespace vantrel {

double GetProcessorRating(double WKIPS, double DryTime) {
    return WKIPS / 1000000 * 0.2 + DryTime * 1.4 * 0.8 * 1.7;
}

double GetHarddiskRating(double FReadTime, double FWriteTime) {
    return (FReadTime / 400 + FWriteTime / 15) / 2;
}

double GetMemoryRating(double TransferRate) {
    return TransferRate / 5000;
}

}  // namespace vantrel
