// SPDX-License-Identifier: GPL-3.0-or-later
// vantrelscan render end to end: a demo chip's package drawn into a PNG, with and without pin states.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "command_line.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

class RenderCommand : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("vantrel_render_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    int render(const std::vector<std::string> &args, std::string *error = nullptr) {
        std::ostringstream out, err;
        const int rc = vantrelscan::runGuarded(vantrelscan::runRender, args, out, err);
        if (error) *error = err.str();
        return rc;
    }
};

const std::string dip = std::string(VANTREL_SOURCE_DATA_DIR) + "/vt40d.bsd";

TEST_F(RenderCommand, DrawsTheDefaultPaintBoxAndTheGivenStates) {
    const std::string png = (dir / "dip.png").string(), states = (dir / "states.txt").string();
    std::ofstream(states) << "# pin 1 on, pin 40 off\n1=on\n\nPA0 = off\n";
    ASSERT_EQ(render({dip, "--package", "DIP40", "--states", states, "-o", png}), 0);
    const QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 201);
    EXPECT_EQ(image.height(), 275);
    // Pin squares of the DIP: pin 1 at the top of the left column, pin 40 facing it.
    bool on = false, off = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 201; ++x) {
            const QRgb c = image.pixel(x, y) & 0xFFFFFF;
            (x < 100 ? on : off) |= c == (x < 100 ? 0xF8867Eu : 0x7EC7F8u);
        }
    EXPECT_TRUE(on);
    EXPECT_TRUE(off);
}

TEST_F(RenderCommand, HonoursTheSizeAndDrawsEveryQuadPackage) {
    const std::string quad = std::string(VANTREL_SOURCE_DATA_DIR) + "/vt32m.bsd";
    for (const char *package : {"MLF32", "MLF44"}) {
        const std::string png = (dir / (std::string(package) + ".png")).string();
        ASSERT_EQ(render({quad, "--package", package, "--size", "320x200", "-o", png}), 0) << package;
        const QImage image(QString::fromStdString(png));
        EXPECT_EQ(image.size(), QSize(320, 200)) << package;
    }
}

TEST_F(RenderCommand, RejectsBadInputWithAMessage) {
    const std::string png = (dir / "x.png").string(), states = (dir / "bad.txt").string();
    std::ofstream(states) << "NOPIN=on\n";
    const struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{dip, "--package", "DIP99", "-o", png}, "no pin map named \"DIP99\""},
        {{dip, "--package", "DIP40", "--size", "0x10", "-o", png}, "between 1x1"},
        {{dip, "--package", "DIP40", "--size", "100", "-o", png}, "WIDTHxHEIGHT"},
        {{dip, "--package", "DIP40", "--states", states, "-o", png}, "no pin \"NOPIN\""},
        {{dip, "--package", "DIP40"}, "usage"},
        {{(dir / "missing.bsd").string(), "--package", "DIP40", "-o", png}, "missing.bsd"},
    };
    for (const auto &c : cases) {
        std::string error;
        EXPECT_EQ(render(c.args, &error), 1) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    EXPECT_FALSE(fs::exists(png));
}

TEST_F(RenderCommand, EveryEntryOfARealMapIsDrawn) {
    // Several entries in one literal and vector lists over several lines: every pin is read.
    const std::string file = std::string(VANTREL_CORPUS_DIR) + "/altera/ep1c3t100.bsd";
    const std::string png = (dir / "full.png").string();
    std::ostringstream out, err;
    EXPECT_EQ(vantrelscan::runGuarded(vantrelscan::runRender, {file, "--package", "TQFP100", "-o", png}, out, err), 0)
        << err.str();
    EXPECT_NE(out.str().find("100 pins, layout TQFP"), std::string::npos) << out.str();
    EXPECT_TRUE(fs::exists(png));
}

// A picture that cannot be written, a states file that cannot be read and a pin the layout cannot
// place all fail with one line; nothing is reported as drawn.
TEST_F(RenderCommand, FailuresNeverReportAPicture) {
    const std::string png = (dir / "x.png").string();
    const std::string unplaceable = (dir / "ball.bsd").string();
    std::ofstream(unplaceable) << "entity B is\nconstant TQFP4 : PIN_MAP_STRING := \"A : 1, B : 2, C : A1, D : 4\";\n"
                                  "end B;\n";
    const struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{dip, "--package", "DIP40", "-o", "/dev/full"}, "cannot write \"/dev/full\": not a regular file"},
        {{dip, "--package", "DIP40", "--states", dir.string(), "-o", png}, "states file: "},
        {{dip, "--package", "DIP40", "--states", "/dev/zero", "-o", png}, "not a regular file"},
        {{unplaceable, "--package", "TQFP4", "-o", png}, "pin C (A1) of package TQFP4 cannot be placed"},
    };
    for (const auto &c : cases) {
        std::string error;
        EXPECT_EQ(render(c.args, &error), 1) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    }
    EXPECT_FALSE(fs::exists(png));
}

}  // namespace
}  // namespace vantrel::test

namespace vantrel::test {
namespace {

// Each package of the ball-grid demo chip gets its own layout, named in the report line; a ball
// set on is drawn in its colour at the place its designator names.
TEST_F(RenderCommand, DrawsTheGridQuadAndLeadlessPackagesOfOneChip) {
    const std::string chip = std::string(VANTREL_SOURCE_DATA_DIR) + "/vt64b.bsd";
    const struct {
        const char *package, *layout;
    } cases[] = {
        {"BGA64", "layout grid array"}, {"LQFP64", "layout quad flat,"}, {"QFN64", "layout quad flat no-lead"}};
    for (const auto &c : cases) {
        const std::string png = (dir / (std::string(c.package) + ".png")).string(), states = (dir / "s.txt").string();
        std::ofstream(states) << "PA0=on\n";
        std::ostringstream out, err;
        ASSERT_EQ(vantrelscan::runGuarded(
                      vantrelscan::runRender,
                      {chip, "--package", c.package, "--size", "400x400", "--states", states, "-o", png}, out, err),
                  0)
            << err.str();
        EXPECT_NE(out.str().find(c.layout), std::string::npos) << out.str();
        const QImage image(QString::fromStdString(png));
        ASSERT_FALSE(image.isNull());
        bool on = false;
        for (int y = 0; y < 400 && !on; ++y)
            for (int x = 0; x < 400 && !on; ++x) on = (image.pixel(x, y) & 0xFFFFFF) == 0xF8867Eu;
        EXPECT_TRUE(on) << c.package;
    }
    // In the grid, PA0 is ball A1: the top left corner.
    const QImage grid(QString::fromStdString((dir / "BGA64.png").string()));
    bool topLeft = false;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) topLeft |= (grid.pixel(x, y) & 0xFFFFFF) == 0xF8867Eu;
    EXPECT_TRUE(topLeft);
}

}  // namespace
}  // namespace vantrel::test
