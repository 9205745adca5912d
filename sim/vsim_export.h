// SPDX-License-Identifier: GPL-3.0-or-later
// Marks the functions that leave the simulator library: the usb_* and vsim_* entry points. The
// version script keeps everything else inside on Linux; on Windows only dllexport functions leave.
#pragma once

#ifdef _WIN32
#define VSIM_EXPORT extern "C" __declspec(dllexport)
#else
#define VSIM_EXPORT extern "C" __attribute__((visibility("default")))
#endif
