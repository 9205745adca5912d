// SPDX-License-Identifier: GPL-3.0-or-later
// The packing of scans into DAP_JTAG_Sequence packets, judged by a probe that loops TDI back to
// TDO: every packet and answer within the packet size, every bit back in its place (the ones at a
// packet's end too), the last bit of a scan that leaves the shift state on TMS 1.
#include "probe/cmsisdap/dap_encoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "probe/cmsisdap/dap_protocol.h"

namespace {

using namespace vantrel;

struct Clocked {
    std::vector<bool> tms;
    std::vector<std::uint8_t> answer;
};

// Carries out one packet's sequences with TDO = TDI.
Clocked loopBack(const DapPacket &packet) {
    Clocked run;
    run.answer = {dap::jtagSequence, dap::ok};
    std::size_t at = 2;
    for (int s = 0; s < packet.bytes[1]; ++s) {
        const std::uint8_t info = packet.bytes[at++];
        const int clocks = (info & 0x3F) == 0 ? 64 : info & 0x3F;
        const int bytes = (clocks + 7) / 8;
        for (int k = 0; k < clocks; ++k) run.tms.push_back((info & dap::sequenceTms) != 0);
        if (info & dap::sequenceCapture)
            run.answer.insert(run.answer.end(), packet.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                              packet.bytes.begin() + static_cast<std::ptrdiff_t>(at) + bytes);
        at += static_cast<std::size_t>(bytes);
    }
    EXPECT_EQ(at, packet.bytes.size());
    return run;
}

TEST(DapEncoder, EveryBitComesBackAcrossPacketEndsWithinThePacketSize) {
    for (const int packetSize : {64, 512, 1024}) {
        // Around the bits one packet holds (440, 3624, 7264 for these sizes) and a long chain.
        const int full = packetSize == 64 ? 440 : packetSize == 512 ? 3624 : 7264;
        for (const std::int64_t bits : {std::int64_t{1}, std::int64_t{full - 1}, std::int64_t{full},
                                        std::int64_t{full + 1}, std::int64_t{2000}, std::int64_t{3 * full + 7}}) {
            for (const bool leaves : {false, true}) {
                SCOPED_TRACE(std::to_string(packetSize) + " bytes, " + std::to_string(bits) + " bits" +
                             (leaves ? ", leaving" : ""));
                std::vector<std::uint8_t> tdi(static_cast<std::size_t>((bits + 7) / 8)), tdo(tdi.size(), 0xA5);
                for (std::size_t i = 0; i < tdi.size(); ++i) tdi[i] = static_cast<std::uint8_t>(i * 37 + 11);
                ScanOp shift;
                shift.kind = ScanOpKind::Shift;
                shift.from = TAP_STATE_SHIFT_DR;
                shift.to = leaves ? TAP_STATE_IDLE : TAP_STATE_SHIFT_DR;
                if (leaves) shift.tms = tmsPath(TAP_STATE_EXIT1_DR, TAP_STATE_IDLE);
                shift.bits = bits;
                shift.tdi = tdi.data();
                shift.tdo = tdo.data();
                const std::vector<ScanOp> ops{shift};
                DapEncoder encoder(packetSize);
                encoder.encode(ops);
                std::vector<bool> tms;
                for (const DapPacket &p : encoder.packets()) {
                    EXPECT_LE(p.bytes.size(), static_cast<std::size_t>(packetSize));
                    EXPECT_LE(p.answerBytes, static_cast<std::size_t>(packetSize));
                    const Clocked run = loopBack(p);
                    EXPECT_EQ(run.answer.size(), p.answerBytes);
                    DapEncoder::decode(p, run.answer, ops);
                    tms.insert(tms.end(), run.tms.begin(), run.tms.end());
                }
                const std::int64_t walk = leaves ? shift.tms.count : 0;
                ASSERT_EQ(static_cast<std::int64_t>(tms.size()), bits + walk);
                const std::int64_t mask = bits % 8 ? (1 << (bits % 8)) - 1 : 0xFF;
                for (std::size_t i = 0; i + 1 < tdi.size(); ++i) EXPECT_EQ(tdo[i], tdi[i]) << "byte " << i;
                EXPECT_EQ(tdo.back() & mask, tdi.back() & mask);
                for (std::int64_t k = 0; k < bits; ++k)
                    EXPECT_EQ(tms[static_cast<std::size_t>(k)], leaves && k == bits - 1) << "clock " << k;
                // As few packets as the bits need: every packet but the last is full to a sequence.
                const std::int64_t packets = static_cast<std::int64_t>(encoder.packets().size());
                EXPECT_LE(packets, (bits + walk + full - 1) / full + (leaves ? 1 : 0));
            }
        }
    }
}

}  // namespace
