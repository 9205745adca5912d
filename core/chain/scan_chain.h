// SPDX-License-Identifier: GPL-3.0-or-later
// The chain behind one adapter: counting its devices, reading their IDCODEs, resetting it, and the
// whole instruction and data paths every device's loads and shift passes go through.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "chain/scan_queue.h"
#include "model/bsdl_index.h"
#include "model/chain_path.h"
#include "model/jtag_device.h"
#include "model/jtag_interface.h"
#include "text/errors.h"

namespace vantrel {

// TDO at one level where a working chain gives both: no chip answers. `when` says during what.
// Its kind is ErrorKind::StuckTdo.
class StuckTdoError : public EModelError {
public:
    StuckTdoError(bool high, StuckWhen when);
    bool high;
};

class TScanChain : public TChainPath {
public:
    // Owns the interface (destroying the chain closes the adapter); devices are identified
    // against the files of dataDir.
    TScanChain(std::unique_ptr<TJTAGInterface> intf, std::filesystem::path dataDir);
    // The same over any probe of the scan layer.
    TScanChain(std::unique_ptr<ScanBackend> probe, std::filesystem::path dataDir);
    // A chain of devices made elsewhere (a file a user opened; nearest TDO first). Neither the
    // devices nor the interface are owned; the devices must outlive the chain.
    TScanChain(TJTAGInterface &intf, std::vector<TJTAGDevice *> devices);
    // The same over any probe of the scan layer, not owned either.
    TScanChain(ScanBackend &probe, std::vector<TJTAGDevice *> devices);
    ~TScanChain() override;
    TScanChain(const TScanChain &) = delete;
    TScanChain &operator=(const TScanChain &) = delete;

    // Reads the chain again by the IEEE 1149.1 rule: BYPASS everywhere, the instruction path
    // measured and the devices counted by the bypass path; then Test-Logic-Reset and the captured
    // data path walked from TDO: a 1 starts a 32-bit IDCODE, a 0 is the one-bit BYPASS register of
    // a chip without IDCODE. The old devices are freed first, so drop every pointer to them before
    // calling. True when the chain was read to the end. False, with Message saying why and no
    // devices, when the adapter failed, TDO is stuck at one level, or the walk and the count
    // disagree. Errors of identifying a device (its BSDL file or idcodes.dat) propagate.
    bool Enumerate();
    // Identifies the devices of later reads across a BSDL library: the folders (the data folder
    // first, then the user's), searched with their sub-folders in name order, through an index kept
    // in indexFile (empty: in memory). Without a library (or with no folders) only the data folder
    // is searched.
    void SetLibrary(std::vector<std::filesystem::path> folders, std::filesystem::path indexFile);
    // The BSDL file the user chose for the chip at each chain position (nearest TDO 0), for later
    // reads: a chip whose IDCODE several files of the library match is bound to the chosen one when
    // it is among them, else to the first. A chosen file that cannot be bound leaves the first, with
    // a note (TJTAGDevice::FNotes).
    void SetFileChoices(std::map<int, std::filesystem::path> choices) { FFileChoices = std::move(choices); }
    // A sequence some chips need before their boundary register works (a compliance-enable
    // sequence), played through the chain's queue after every read of a chain with devices and
    // after Reset (Test-Logic-Reset undoes what it did). `play` checks the whole sequence before it
    // sends anything and throws when it is bad or a TDO differs. The sequence may leave any
    // instruction in any chip: BYPASS is loaded into every one afterwards, the TAP state being the
    // one the queue tracked through the sequence. A failed sequence fails the read (MessageInfo
    // StartupFailed, no devices); after Test-Logic-Reset nothing it left drives. No `play`: none.
    struct StartupSequence {
        std::filesystem::path file;
        std::function<void(ScanQueue &)> play;
    };
    void SetStartup(StartupSequence startup) { FStartup = std::move(startup); }
    const StartupSequence &Startup() const { return FStartup; }
    // Test-Logic-Reset, then the start-up sequence, then Shift-DR, then IDCODE loaded into every
    // device. Throws EAdapterError when the adapter fails, EModelError (StartupFailed) when the
    // sequence does; until a sequence succeeds again no instruction that drives pins is loaded.
    void Reset();

    // The device at idx, or null outside 0..count-1.
    TJTAGDevice *GetDevices(int idx) const;
    int Count() const { return static_cast<int>(FDevices.size()); }
    // The 32-bit IDCODE read for the device at idx (0 outside the list and for a chip without one).
    std::uint32_t IDCode(int idx) const;

    // The whole instruction path: every other device is given again the instruction it holds
    // (all ones, BYPASS, when that has no opcode of its own). Without every register length the
    // path cannot be built and nothing is sent. Before an instruction that may drive pins from the
    // boundary register, a pass puts the cells' values in the update latches (see
    // instructionNeedsPreload): the chip drives only what the cells say from the first moment.
    void LoadInstruction(TJTAGDevice &device, const std::string &name) override;
    // Every chip with a boundary register and an EXTEST of its own: its outputs released, EXTEST
    // loaded (preloaded on its way in), and one pass, so that no chip drives anything but what
    // cannot be released: the safe start of any net check. The others keep their instructions.
    // The chips put in EXTEST.
    std::vector<TJTAGDevice *> ExtestAllReleased();
    // To Shift-DR (through Capture-DR, the chips sample their pins, unless the controller stands in
    // Pause-DR holding the capture of a just-loaded instruction), every device's VALUE bits in
    // and the captured bits out into INVALUE, then Update-DR: the chips take what was shifted in.
    // The controller stays in Update-DR, so that nothing captured is ever updated by accident on
    // the way out of Shift-DR.
    void ShiftDataPath() override;
    // Passes with the cells' values unchanged (sampling, or holding what is driven), as many to one
    // probe batch as fit on a probe that clocks bits, one at a time on one that walks named states.
    // After each pass's capture is in the cells, onPass is told when it was taken. A failed pass
    // throws as ShiftDataPath does, the passes before it already told.
    using PassDone = std::function<void(std::chrono::steady_clock::time_point)>;
    void ShiftDataPathRepeated(int passes, const PassDone &onPass);

    // Shift passes per second over the last passes of the present run of passes (passes more
    // than a second apart start a new run); 0 before two passes, and after a failed one.
    double CyclesPerSecond() const;

    // The adapter behind a chain of the Vantrel request protocol (or a fake of it); null for
    // other probes.
    TJTAGInterface *JTAGInterface() const { return FJTAGInterface; }
    ScanBackend &Probe() const { return *FProbe; }
    // The queue every scan of the chain goes through. Scans of others (an SVF file played on the
    // chain's probe) go through it too, so that the host keeps tracking the TAP state; what the
    // chips hold afterwards is unknown, so the chain is read again before it is used.
    ScanQueue &Queue() { return FQueue; }
    // Sends every later batch through `front`, a decorator of the probe (one that records what is
    // shifted, say), not owned; null: straight to the probe again.
    void RouteThrough(ScanBackend *front) { FQueue.setBackend(front ? *front : *FProbe); }
    const std::filesystem::path &DataDir() const { return FDataDir; }

    // Devices counted by the last Enumerate: -1 when counting failed, 0 before the first.
    std::int32_t DeviceCount = 0;
    // Why the last Enumerate failed (German, for the user); empty when it read the chain.
    std::string Message;
    // The same as a kind and its values, for front ends that word it themselves; kind None when
    // the read succeeded.
    ErrorInfo MessageInfo;
    // Length of the whole instruction path, measured by the last Enumerate; -1 when unknown.
    std::int32_t InstructionPathLength = -1;
    // In chain order, the device nearest TDO first.
    std::vector<std::unique_ptr<TJTAGDevice>> FDevices;

private:
    // The probe's ones and zeros of counting and measuring: as many as the Vantrel adapter shifts
    // in one request.
    static constexpr std::int64_t countingBits = std::int64_t{8} * 255;

    // The read failed: Message and MessageInfo say why.
    void fail(const ErrorInfo &info);
    // Plays the start-up sequence, if any, and loads BYPASS everywhere after it. Returns the
    // failure (kind None when it played); after a failure the chain stands in Test-Logic-Reset.
    ErrorInfo playStartup();
    void moveTo(TTapState state);
    // Hands the queue to the probe. When it fails on a probe that clocks bits, the host no longer
    // knows the controller's state and the next walk starts with Test-Logic-Reset, so every device
    // is taken to hold what that gives it (IDCODE, or BYPASS without one) from now on.
    void flush();
    // Shifts `bits` clocks in the present shift state, staying there; the TDO bits when `read`.
    std::vector<std::uint8_t> shiftPacked(const std::vector<std::uint8_t> &tdi, std::int64_t bits, bool read,
                                          const RequestPurpose &what);
    void loadInstructionPath(TJTAGDevice &device, const std::string &name);
    void loadBypass();
    void measureInstructionPath();
    void countDevices();
    bool tdoAnswers();
    bool walkDataPath(std::vector<std::uint32_t> &idcodes);
    // Clocks tdi (one bit a clock) through the present path in whole bytes (zeros after it); TDO,
    // a bit a clock.
    std::vector<std::uint8_t> shiftSequence(const std::vector<std::uint8_t> &tdi, const RequestPurpose &what);
    void checkDevices();
    void checkInstructionPath();
    void checkBoundaryLength(TJTAGDevice &device);
    std::int64_t measureDataPath(std::int64_t expected);
    void makeDevices(const std::vector<std::uint32_t> &idcodes);
    std::unique_ptr<TJTAGDevice> identify(int position, std::int32_t manufacturer, std::int32_t part,
                                          std::int32_t version) const;
    void linkChain();
    void detachDevices();
    void notePass(std::chrono::steady_clock::time_point at);
    // A device's stretch of the data path: `offset` bits from TDO.
    struct Segment {
        TJTAGDevice *device;
        std::int64_t offset;
        bool boundary;
    };
    void checkCapture(const std::vector<Segment> &segments, const std::function<unsigned(std::int64_t)> &bitAt) const;
    // One pass of the data path laid out: every device's stretch, the TDI bits with the guard.
    struct PassPlan {
        std::vector<Segment> segments;
        std::int64_t pathBits = 0;
        std::int64_t total = 0;  // clocks of the scan, the guard included
        bool wholeBytes = false;
        std::vector<std::uint8_t> tdi;
        RequestPurpose what;
    };
    // Bits per batch of repeated passes, and passes at most: a batch stays well inside what a probe
    // buffers and keeps the window responsive.
    static constexpr std::int64_t batchBits = 32768;
    static constexpr std::int64_t maxBatchPasses = 64;
    PassPlan planPass() const;
    void checkPass(const PassPlan &plan, std::span<const std::uint8_t> tdo) const;
    void takeCaptures(const PassPlan &plan, std::span<const std::uint8_t> tdo);
    void forgetReads(const PassPlan &plan);

    std::unique_ptr<ScanBackend> FOwnedProbe;
    ScanBackend *FProbe;
    TJTAGInterface *FJTAGInterface = nullptr;
    ScanQueue FQueue;
    std::vector<TJTAGDevice *> FPath;  // the devices in chain order, owned or not
    std::filesystem::path FDataDir;
    std::vector<std::filesystem::path> FLibrary;
    std::unique_ptr<TBSDLIndex> FIndex;
    std::map<int, std::filesystem::path> FFileChoices;
    StartupSequence FStartup;
    bool FStartupFailed = false;  // the last sequence failed: nothing that drives pins is loaded
    std::vector<std::uint32_t> FIDCodes;
    static constexpr size_t passWindow = 32;
    std::deque<std::chrono::steady_clock::time_point> FPassTimes;
};

}  // namespace vantrel
