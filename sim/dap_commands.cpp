// SPDX-License-Identifier: GPL-3.0-or-later
// The CMSIS-DAP commands the simulated probe carries out, one per packet (several inside
// DAP_ExecuteCommands): information, connection, clock, pins and the JTAG sequences that clock
// the chain. A command it does not know is answered with DAP_Invalid alone.
#include <algorithm>
#include <string>

#include "dap_probe.h"

namespace vantrel::sim {

namespace {

constexpr std::uint8_t kInfo = 0x00;
constexpr std::uint8_t kHostStatus = 0x01;
constexpr std::uint8_t kConnect = 0x02;
constexpr std::uint8_t kDisconnect = 0x03;
constexpr std::uint8_t kTransferConfigure = 0x04;
constexpr std::uint8_t kSwjPins = 0x10;
constexpr std::uint8_t kSwjClock = 0x11;
constexpr std::uint8_t kSwjSequence = 0x12;
constexpr std::uint8_t kSwdConfigure = 0x13;
constexpr std::uint8_t kJtagSequence = 0x14;
constexpr std::uint8_t kJtagConfigure = 0x15;
constexpr std::uint8_t kExecuteCommands = 0x7F;
constexpr std::uint8_t kInvalid = 0xFF;
constexpr std::uint8_t kOk = 0x00;
constexpr std::uint8_t kError = 0xFF;

constexpr std::uint8_t kPortDefault = 0, kPortSwd = 1, kPortJtag = 2;
constexpr std::uint8_t kCapsSwd = 0x01, kCapsJtag = 0x02;

// DAP_Info's IDs.
constexpr std::uint8_t kInfoVendor = 0x01;
constexpr std::uint8_t kInfoProduct = 0x02;
constexpr std::uint8_t kInfoSerial = 0x03;
constexpr std::uint8_t kInfoProtocol = 0x04;
constexpr std::uint8_t kInfoFirmware = 0x09;
constexpr std::uint8_t kInfoCapabilities = 0xF0;
constexpr std::uint8_t kInfoPacketCount = 0xFE;
constexpr std::uint8_t kInfoPacketSize = 0xFF;

// DAP_SWJ_Pins' bits.
constexpr std::uint8_t kPinTck = 0x01, kPinTms = 0x02, kPinTdi = 0x04, kPinTdo = 0x08, kPinTrst = 0x20, kPinSrst = 0x80;

// DAP_JTAG_Sequence's info byte.
constexpr std::uint8_t kSequenceClocks = 0x3F;
constexpr std::uint8_t kSequenceTms = 0x40;
constexpr std::uint8_t kSequenceCapture = 0x80;
constexpr int kMaxSequenceClocks = 64;

bool bitAt(const std::uint8_t *bytes, int k) {
    return ((bytes[k / 8] >> (k % 8)) & 1) != 0;
}

void appendText(std::vector<std::uint8_t> &answer, const std::string &text) {
    answer.push_back(static_cast<std::uint8_t>(text.size() + 1));
    answer.insert(answer.end(), text.begin(), text.end());
    answer.push_back(0);
}

}  // namespace

std::vector<std::uint8_t> DapProbe::command(const std::uint8_t *data, std::size_t size) {
    std::vector<std::uint8_t> answer;
    if (size == 0) return {kInvalid};
    if (one(data, size, answer) == 0) answer = {data[0], kError};
    // The answer goes out in one packet: what does not fit is lost, as on a probe whose buffer ends.
    if (answer.size() > static_cast<std::size_t>(settings.packetSize))
        answer.resize(static_cast<std::size_t>(settings.packetSize));
    return answer;
}

std::size_t DapProbe::one(const std::uint8_t *data, std::size_t size, std::vector<std::uint8_t> &answer) {
    const std::uint8_t id = data[0];
    const auto status = [&](std::uint8_t s, std::size_t took) {
        answer.push_back(id);
        answer.push_back(s);
        return took;
    };
    switch (id) {
        case kInfo:
            return info(data, size, answer);
        case kHostStatus:
            return size < 3 ? 0 : status(kOk, 3);
        case kConnect: {
            if (size < 2) return 0;
            std::uint8_t port = data[1] == kPortDefault ? (settings.jtag ? kPortJtag : kPortSwd) : data[1];
            if (port == kPortJtag && !settings.jtag) port = 0;
            if (port != kPortJtag && port != kPortSwd) port = 0;
            connected_ = port == kPortJtag;
            return status(port, 2);
        }
        case kDisconnect:
            connected_ = false;
            return status(kOk, 1);
        case kTransferConfigure:
            return size < 6 ? 0 : status(kOk, 6);  // taken: no debug-port transfers are simulated
        case kSwdConfigure:
            return size < 2 ? 0 : status(kOk, 2);
        case kSwjPins:
            return pins(data, size, answer);
        case kSwjClock: {
            if (size < 5) return 0;
            const std::uint32_t hz = data[1] | data[2] << 8 | data[3] << 16 | static_cast<std::uint32_t>(data[4]) << 24;
            if (hz != 0) clockHz_ = hz;
            return status(hz != 0 ? kOk : kError, 5);
        }
        case kSwjSequence:
            return swjSequence(data, size, answer);
        case kJtagSequence:
            if (!settings.jtag) break;
            return jtagSequence(data, size, answer);
        case kJtagConfigure:
            if (!settings.jtag) break;
            if (size < 2 || size < 2u + data[1]) return 0;
            return status(kOk, 2u + data[1]);
        case kExecuteCommands:
            return execute(data, size, answer);
        default:
            break;
    }
    answer.push_back(kInvalid);
    return 1;
}

std::size_t DapProbe::info(const std::uint8_t *data, std::size_t size, std::vector<std::uint8_t> &answer) const {
    if (size < 2) return 0;
    answer.push_back(kInfo);
    switch (data[1]) {
        case kInfoVendor:
            appendText(answer, "Vantrel");
            break;
        case kInfoProduct:
            appendText(answer, productString);
            break;
        case kInfoSerial:
            if (serial.empty())
                answer.push_back(0);
            else
                appendText(answer, serial);
            break;
        case kInfoProtocol:
            appendText(answer, settings.version == 1 ? "1.3.0" : "2.1.0");
            break;
        case kInfoFirmware:
            appendText(answer, "1.0");
            break;
        case kInfoCapabilities:
            answer.push_back(1);
            answer.push_back(settings.jtag ? kCapsSwd | kCapsJtag : kCapsSwd);
            break;
        case kInfoPacketCount:
            answer.push_back(1);
            answer.push_back(static_cast<std::uint8_t>(settings.packetCount));
            break;
        case kInfoPacketSize:
            answer.push_back(2);
            answer.push_back(static_cast<std::uint8_t>(settings.packetSize & 0xFF));
            answer.push_back(static_cast<std::uint8_t>(settings.packetSize >> 8));
            break;
        default:
            answer.push_back(0);  // no such information
            break;
    }
    return 2;
}

// The pins are the probe's outputs only while it is connected in JTAG mode; TCK edges made this
// way clock the chain like any other. nTRST low holds every controller in Test-Logic-Reset.
bool DapProbe::clock(bool tms, bool tdi) {
    tms_ = tms;
    tdi_ = tdi;
    if (!connected_) return true;
    if (!trst_) return chain.tdo(tdi);
    return chain.clock(tms, tdi);
}

std::size_t DapProbe::pins(const std::uint8_t *data, std::size_t size, std::vector<std::uint8_t> &answer) {
    if (size < 7) return 0;
    const std::uint8_t out = data[1], select = data[2];
    if (connected_) {
        if (select & kPinTms) tms_ = (out & kPinTms) != 0;
        if (select & kPinTdi) tdi_ = (out & kPinTdi) != 0;
        if (select & kPinSrst) srst_ = (out & kPinSrst) != 0;
        if (select & kPinTrst) {
            trst_ = (out & kPinTrst) != 0;
            if (!trst_) chain.powerUp();
        }
        if (select & kPinTck) {
            const bool tck = (out & kPinTck) != 0;
            if (tck && !tck_ && trst_) chain.risingEdge(tms_, tdi_);
            if (!tck && tck_ && trst_) chain.fallingEdge();
            tck_ = tck;
        }
    }
    std::uint8_t in = 0;
    if (tck_) in |= kPinTck;
    if (tms_) in |= kPinTms;
    if (tdi_) in |= kPinTdi;
    if (!connected_ || chain.tdo(tdi_)) in |= kPinTdo;
    if (trst_) in |= kPinTrst;
    if (srst_) in |= kPinSrst;
    answer.push_back(kSwjPins);
    answer.push_back(in);
    return 7;
}

std::size_t DapProbe::swjSequence(const std::uint8_t *data, std::size_t size, std::vector<std::uint8_t> &answer) {
    if (size < 2) return 0;
    const int bits = data[1] == 0 ? 256 : data[1];
    const std::size_t took = 2 + static_cast<std::size_t>((bits + 7) / 8);
    if (size < took) return 0;
    for (int k = 0; k < bits; ++k) clock(bitAt(data + 2, k), tdi_);
    answer.push_back(kSwjSequence);
    answer.push_back(kOk);
    return took;
}

// Each sequence: 1..64 clocks at one TMS level, TDI from its bytes, TDO captured when asked.
// A run with TMS low goes through the chain's shift run, the rest clock by clock.
std::size_t DapProbe::jtagSequence(const std::uint8_t *data, std::size_t size, std::vector<std::uint8_t> &answer) {
    if (size < 2) return 0;
    const int count = data[1];
    std::size_t at = 2;
    std::vector<std::uint8_t> tdo;
    for (int s = 0; s < count; ++s) {
        if (at >= size) return 0;
        const std::uint8_t seqInfo = data[at];
        const int clocks = (seqInfo & kSequenceClocks) == 0 ? kMaxSequenceClocks : seqInfo & kSequenceClocks;
        const bool tms = (seqInfo & kSequenceTms) != 0;
        const std::size_t bytes = static_cast<std::size_t>((clocks + 7) / 8);
        if (at + 1 + bytes > size) return 0;
        const std::uint8_t *tdi = data + at + 1;
        std::vector<std::uint8_t> captured(bytes, 0);
        if (!tms && connected_ && trst_) {
            runIn_.resize(static_cast<std::size_t>(clocks));
            for (int k = 0; k < clocks; ++k) runIn_[static_cast<std::size_t>(k)] = bitAt(tdi, k) ? 1 : 0;
            chain.shiftRun(runIn_, runOut_);
            for (int k = 0; k < clocks; ++k)
                if (runOut_[static_cast<std::size_t>(k)]) captured[static_cast<std::size_t>(k / 8)] |= 1 << (k % 8);
            tms_ = false;
            tdi_ = bitAt(tdi, clocks - 1);
        } else {
            for (int k = 0; k < clocks; ++k)
                if (clock(tms, bitAt(tdi, k))) captured[static_cast<std::size_t>(k / 8)] |= 1 << (k % 8);
        }
        if (seqInfo & kSequenceCapture) tdo.insert(tdo.end(), captured.begin(), captured.end());
        at += 1 + bytes;
    }
    answer.push_back(kJtagSequence);
    answer.push_back(kOk);
    answer.insert(answer.end(), tdo.begin(), tdo.end());
    return at;
}

std::size_t DapProbe::execute(const std::uint8_t *data, std::size_t size, std::vector<std::uint8_t> &answer) {
    if (size < 2) return 0;
    const int count = data[1];
    answer.push_back(kExecuteCommands);
    answer.push_back(static_cast<std::uint8_t>(count));
    std::size_t at = 2;
    for (int c = 0; c < count; ++c) {
        if (at >= size) return 0;
        const std::size_t took = one(data + at, size - at, answer);
        if (took == 0) return 0;
        at += took;
    }
    return at;
}

}  // namespace vantrel::sim
