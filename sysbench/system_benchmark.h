// SPDX-License-Identifier: GPL-3.0-or-later
// The system benchmark suite: operating system, clock rate, memory, disk, Whetstone, Dhrystone, ratings.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace vantrel {

// Operating-system name, then " 64bit" or " 32bit", then the service pack where there is one.
std::string GetOSVersion();

// Clock rate in MHz from the time-stamp counter over 500 ms; -1 where it cannot be measured.
double CalcCPUSpeed();

// Total physical memory in bytes, 64-bit so that memory above 2 GiB is reported as it is.
std::int64_t GetMemorySize();

// Fills a cached 1 KiB buffer with about MBToTest megabytes; the fill rate in MB/s.
double GetMemoryTransferRate(std::int32_t MBToTest);
// The fill loop of GetMemoryTransferRate; returns the number of 2 KiB passes it made.
std::int64_t FillTestMemory(std::int32_t MBToTest);

// Writes and reads back a temporary file of about MBToTest megabytes; rates in MB/s.
// An I/O failure raises EInOutError; the file is deleted however the test ends.
void GetHarddiskTransferRates(std::int32_t MBToTest, double &ReadRate, double &WriteRate);
// The same in a given folder (the temporary folder in the call above).
void GetHarddiskTransferRates(std::int32_t MBToTest, double &ReadRate, double &WriteRate, const std::string &folder);

// Whetstone speed in KIPS for the loop multiplier NLoops (400 passes).
double GetWhetstone(std::int32_t NLoops);
// Milliseconds taken by NLoops x 1000 Dhrystone iterations.
std::int64_t GetDrystone(std::int32_t NLoops);

double GetProcessorRating(double WKIPS, double DryTime);
double GetHarddiskRating(double FReadTime, double FWriteTime);
double GetMemoryRating(double TransferRate);

// An input/output failure of the disk test, carrying the system's error code.
class EInOutError : public std::system_error {
public:
    EInOutError(int code, const std::string &what);
};

}  // namespace vantrel
