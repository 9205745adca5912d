// SPDX-License-Identifier: GPL-3.0-or-later
// What the scan layer sent, written as an SVF file: every scan of the whole path (the other chips'
// bits included) with its TDI, and the TDO read under a MASK of the bits a replay on the same board
// must read again; the walks between them as the stable states that leave the registers as the
// walks did.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "chain/scan_backend.h"
#include "model/jtag_device.h"

namespace vantrel {

// What the file's comment header says.
struct SvfExportHeader {
    std::string tool;       // "vantrelscan sample", say
    std::string written;    // when, as text (UTC)
    std::uint32_t tck = 0;  // Hz; 0: unknown (no FREQUENCY)
};

class SvfExport {
public:
    // The chips of the chain, nearest TDO first, each holding FInstruction now; `idcodes` as the
    // chain read them (0: none). The chips must outlive the export. The preamble goes out at once.
    SvfExport(std::ostream &out, std::vector<const TJTAGDevice *> chips, std::vector<std::uint32_t> idcodes,
              const SvfExportHeader &header);

    // Operations as the probe carried them out, the TDO of every Shift filled in. Throws
    // EModelError for a sequence SVF cannot write (an nSRST, a TMS walk ending between states).
    void take(std::span<const ScanOp> ops);
    // A TCK set while recording.
    void frequency(std::uint32_t hz);
    // Ends a scan still waiting for its end (the controller left in Shift-xR ends in Pause-xR,
    // which updates nothing).
    void finish();

    std::int64_t scans() const { return scans_; }
    std::int64_t compared() const { return compared_; }

private:
    // The register a chip's instruction selects, as far as a replay can count on its capture.
    enum class Register : std::uint8_t { Unknown, Bypass, Idcode, Boundary, Other };
    struct Chip {
        const TJTAGDevice *device = nullptr;
        int irLength = -1;
        std::vector<std::uint8_t> irValue, irCare;  // the capture pattern, bit 0 nearest TDO
        std::uint32_t idValue = 0, idCare = 0;
        std::vector<std::int64_t> boundaryCells;  // the cells whose capture a pin decides
        Register reg = Register::Unknown;
        std::int64_t length = -1;  // of the register selected
    };
    struct Scan {
        bool ir = false;
        std::int64_t bits = 0;
        std::vector<std::uint8_t> tdi, tdo;
    };

    std::ostream *out_;
    std::vector<Chip> chips_;
    TTapState svf_ = TAP_STATE_UNKNOWN;          // where the file leaves the controller (a stable state)
    TTapState tool_ = TAP_STATE_UNKNOWN;         // where the probe left it
    TTapState pendingMove_ = TAP_STATE_UNKNOWN;  // a walk into Capture/Shift whose scan may follow
    bool scanOpen_ = false;                      // a scan that stayed in its shift state
    Scan scan_;
    TTapState endIr_ = TAP_STATE_IDLE, endDr_ = TAP_STATE_IDLE;
    std::int64_t scans_ = 0, compared_ = 0;

    void take(const ScanOp &op);
    void move(TTapState to);
    void shift(const ScanOp &op);
    void idle(const ScanOp &op);
    void tms(const ScanOp &op);
    void resolveMove();
    void leaveShift() const;
    void closeScan(TTapState to);
    void writeScan(TTapState end);
    void state(TTapState to);
    void reset();
    void chooseRegister(Chip &chip, const std::string &instruction) const;
    void decodeInstructions(const Scan &scan);
    std::vector<std::uint8_t> maskOf(const Scan &scan) const;
    [[noreturn]] void unwritable(const std::string &what) const;
};

// A probe that records what it carries out into an SVF export: every scan's TDO is read, and
// handed back only where the caller asked for it.
class SvfRecordingProbe : public ScanBackend {
public:
    SvfRecordingProbe(ScanBackend &probe, SvfExport &out) : probe_(&probe), out_(&out) {}

    void open() override { probe_->open(); }
    void close() override { probe_->close(); }
    ProbeCapabilities capabilities() const override { return probe_->capabilities(); }
    void execute(std::span<const ScanOp> ops) override;
    std::uint32_t setTckFrequency(std::uint32_t hz) override;
    std::uint32_t tckFrequency() const override { return probe_->tckFrequency(); }

private:
    ScanBackend *probe_;
    SvfExport *out_;
    std::vector<ScanOp> ops_;
    std::vector<std::uint8_t> tdo_;
};

}  // namespace vantrel
