// SPDX-License-Identifier: GPL-3.0-or-later
// What a chain shifts, written as SVF: played back on the same simulated board it passes, with a
// pin held at the other level it fails at that pin's bit; the MASK holds the bits a replay reads
// again and no others; a file that cannot be written or a probe that fails leaves no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "chain/interface_backend.h"
#include "link/vantrel_jtag_interface.h"
#include "sim_fixture.h"
#include "svf/svf_chain_recording.h"
#include "svf/svf_file.h"
#include "svf/svf_reader.h"
#include "text/errors.h"
#include "text/text_utils.h"

using namespace vantrel;
namespace fs = std::filesystem;

namespace {

const fs::path dataDir = VANTREL_SOURCE_DATA_DIR;

// A's tri-state port B drives B's inputs; C has no file and no IDCODE.
const char *const board =
    "adapter\n"
    "chip A bsdl=vt40d.bsd\n"
    "chip B bsdl=vt44q.bsd\n"
    "chip C irlen=5\n"
    "net A.PB(0) B.PB(0)\nnet A.PB(1) B.PB(1)\n"
    "tie A.EN high\ntie A.INT0 low\ntie A.RESET high\ntie B.OE high\ntie B.MODE low\ntie B.RESET high\n";

std::int64_t cellOf(const TJTAGDevice &device, const std::string &port, TBoundaryCellFunction function) {
    for (const auto &cell : device.FPins->FBoundaryRegister)
        if (cell.PORT == port && cell.CELLFUNCTION == function) return cell.CELLNUMBER;
    return -1;
}

class SvfExportOnAdapter : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        loadScenario(board, dataDir.string());
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(::testing::TempDir()) / (std::string("vantrel_svf_export_") + info->name());
        fs::create_directories(dir);
        chain = std::make_unique<TScanChain>(std::make_unique<TVantrelJTAGInterface>(onlyAdapter()), dataDir);
        ASSERT_TRUE(chain->Enumerate()) << chain->Message;
        ASSERT_EQ(chain->Count(), 3);
        for (int i = 0; i < 2; ++i) {
            TJTAGDevice &d = *chain->GetDevices(i);
            d.FPins->SetPinout(trimmedCopy(d.FDefaultPinout));
        }
    }
    void TearDown() override {
        chain.reset();
        fs::remove_all(dir);
        SimTest::TearDown();
    }
    TJTAGDevice &chip(int i) const { return *chain->GetDevices(i); }
    // A drives PB(0) low and PB(1) high under EXTEST, B samples them: two passes.
    void recordBoard(const fs::path &file) {
        SvfChainRecording recording(*chain, file, "svf_export_test");
        chip(1).SetInstruction("SAMPLE");
        chip(0).FPins->GetPin("PB(0)")->SetState(JSOFF);
        chip(0).FPins->GetPin("PB(1)")->SetState(JSON);
        chip(0).SetInstruction("EXTEST");
        chain->ShiftDataPath();
        chain->ShiftDataPath();
        recording.commit();
    }
    SvfSummary replay(const fs::path &file) const {
        JtagInterfaceBackend backend(std::make_unique<TVantrelJTAGInterface>(onlyAdapter()));
        backend.open();
        ScanQueue queue(backend);
        SvfPlayOptions options;
        options.wait = false;
        const SvfSummary summary = playSvfFile(file, queue, options);
        backend.close();
        return summary;
    }

    fs::path dir;
    std::unique_ptr<TScanChain> chain;
};

TEST_F(SvfExportOnAdapter, ReplaysOnTheSameBoardAndFailsAtThePinHeldOtherwise) {
    const fs::path file = dir / "board.svf";
    recordBoard(file);
    ASSERT_EQ(chip(1).FPins->GetPin("PB(0)")->GetInState(), JSOFF);
    ASSERT_EQ(chip(1).FPins->GetPin("PB(1)")->GetInState(), JSON);
    const SvfSummary good = replay(file);
    EXPECT_TRUE(good.passed) << svfMismatchText(file.string(), good.mismatch);
    EXPECT_GE(good.compared, 3);

    // The board now holds B.PB(0) high: B's capture of it differs, nothing else does.
    ASSERT_EQ(vsim_drive_pin("B", "PB(0)", 1), 0);
    const SvfSummary bad = replay(file);
    ASSERT_FALSE(bad.passed);
    EXPECT_EQ(bad.mismatch.command, "SDR");
    EXPECT_EQ(bad.mismatch.firstBit, chip(0).DataRegisterLength() + cellOf(chip(1), "PB(0)", BFINPUT));
}

// Statements of a written file, read back by the player's reader.
std::vector<SvfStatement> statementsOf(const std::string &text) {
    std::istringstream in(text);
    SvfReader reader(in, "out.svf");
    std::vector<SvfStatement> statements;
    SvfStatement st;
    while (reader.next(st)) statements.push_back(st);
    return statements;
}

TEST_F(SvfExportOnAdapter, MaskHoldsWhatAReplayReadsAgainAndNothingElse) {
    std::ostringstream text;
    SvfExport out(text, {&chip(0), &chip(1), &chip(2)}, {chain->IDCode(0), chain->IDCode(1), 0}, {"test", "now", 0});
    SvfRecordingProbe probe(chain->Probe(), out);
    chain->RouteThrough(&probe);
    chain->Reset();
    chain->ShiftDataPath();  // IDCODE, IDCODE, BYPASS
    chip(1).SetInstruction("SAMPLE");
    chain->ShiftDataPath();  // IDCODE, boundary, BYPASS
    chain->RouteThrough(nullptr);
    out.finish();
    std::vector<SvfStatement> scans;
    for (const SvfStatement &st : statementsOf(text.str()))
        if (st.command == SvfCommand::Sir || st.command == SvfCommand::Sdr) scans.push_back(st);
    // The first pass, the instruction load, the second pass.
    ASSERT_EQ(scans.size(), 3u) << text.str();
    const std::int64_t b = 32;  // B's place: behind A's IDCODE
    const std::int64_t internal = cellOf(chip(1), "*", BFINTERNAL);
    ASSERT_GE(internal, 0);
    struct Case {
        std::size_t scan;
        std::int64_t bit;
        bool masked;
        const char *what;
    };
    const Case cases[] = {
        {0, 0, true, "A's IDCODE, bit 0"},
        {0, 28, true, "A's IDCODE version, given in its file"},
        {0, b + 1, true, "B's IDCODE"},
        {0, 64, true, "C's BYPASS bit"},
        {0, 65, true, "the guard behind the chain"},
        {1, 0, true, "A's instruction capture ...01"},
        {1, 1, true, "A's instruction capture ...01"},
        {1, 4 + 4, true, "C's instruction capture, 01 without a file"},
        {1, 4 + 4 + 2, false, "C's instruction capture above 01"},
        {2, b + cellOf(chip(1), "PB(0)", BFINPUT), true, "B's input cell"},
        {2, b + cellOf(chip(1), "Q(0)", BFOUTPUT2), true, "B's output cell"},
        {2, b + internal, false, "B's internal cell"},
        {2, b + chip(1).DataRegisterLength(), true, "C's BYPASS bit behind B's boundary register"},
    };
    for (const Case &c : cases) {
        const SvfStatement &st = scans[c.scan];
        ASSERT_TRUE(st.hasTdo && st.hasMask) << c.what;
        ASSERT_LT(c.bit, st.length) << c.what;
        EXPECT_EQ(st.mask.bit(c.bit), c.masked) << c.what << " (scan " << c.scan << ", bit " << c.bit << ")";
    }
    // Bits left out are written as 0: the same pass gives the same line.
    for (std::int64_t k = 0; k < scans[2].length; ++k) {
        if (!scans[2].mask.bit(k)) {
            EXPECT_FALSE(scans[2].tdo.bit(k)) << k;
        }
    }
}

TEST_F(SvfExportOnAdapter, NoFileWhenTheTargetIsRefusedOrTheProbeFails) {
    // A folder under the name: refused before anything is sent.
    fs::create_directories(dir / "folder.svf");
    vsim_log_clear();
    EXPECT_THROW(SvfChainRecording(*chain, dir / "folder.svf", "test"), EFileWriteError);
    EXPECT_EQ(vsim_log_count(), 0);

    // A request that fails while recording: the file that was there stays as it was.
    const fs::path file = dir / "kept.svf";
    std::ofstream(file) << "! kept\n";
    {
        SvfChainRecording recording(*chain, file, "test");
        ASSERT_EQ(vsim_fault_error(0, VSIM_ANY, VSIM_ANY, 0, VSIM_ANY, -5), 0);
        EXPECT_ANY_THROW(chain->ShiftDataPath());
        vsim_clear_faults(0);
        EXPECT_THROW(recording.commit(), EModelError);
    }
    std::ifstream in(file);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), "! kept\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);  // no temporary left
}

TEST(SvfExport, ASequenceSvfCannotWriteIsRefused) {
    std::ostringstream text;
    SvfExport out(text, {}, {}, {"test", "now", 0});
    ScanOp srst;
    srst.kind = ScanOpKind::ResetLines;
    srst.srst = true;
    EXPECT_THROW(out.take(std::span<const ScanOp>(&srst, 1)), EModelError);
    ScanOp exit;
    exit.kind = ScanOpKind::Move;
    exit.from = TAP_STATE_IDLE;
    exit.to = TAP_STATE_EXIT1_DR;
    EXPECT_THROW(out.take(std::span<const ScanOp>(&exit, 1)), EModelError);
}

}  // namespace
