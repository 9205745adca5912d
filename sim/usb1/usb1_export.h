// SPDX-License-Identifier: GPL-3.0-or-later
// Marks the functions that leave the libusb-1.0 stand-in; the version script keeps the rest inside.
#pragma once

#define USB1_API __attribute__((visibility("default")))
