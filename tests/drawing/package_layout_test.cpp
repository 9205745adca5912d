// SPDX-License-Identifier: GPL-3.0-or-later
// The recognised packages: family by name and designators, grid arrays, chip carriers, guesses,
// and the legibility rules every layout keeps (readable labels only, clear corners, no clipping).
#include "drawing/package_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "recording_canvas.h"
#include "test_pinouts.h"

namespace vantrel::test {
namespace {

// A pin-out from (name, designator) pairs; numeric designators also give the pin number.
std::unique_ptr<TDrawableICPinout> designated(const std::string &package,
                                              const std::vector<std::pair<std::string, std::string>> &pins) {
    auto pinout = std::make_unique<TDrawableICPinout>(package);
    for (const auto &[name, designator] : pins) {
        const bool numeric =
            std::all_of(designator.begin(), designator.end(), [](char c) { return c >= '0' && c <= '9'; });
        TDrawableICPin *pin = pinout->Add(std::make_unique<TDrawableICPin>(numeric ? std::stoi(designator) : 0, name));
        pin->FDesignator = designator;
    }
    return pinout;
}

// A full grid of rows x columns (row letters as given), minus the places in `empty`.
std::unique_ptr<TDrawableICPinout> grid(const std::string &package, const std::vector<std::string> &rows, int columns,
                                        const std::vector<std::string> &empty = {}) {
    std::vector<std::pair<std::string, std::string>> pins;
    for (const std::string &row : rows)
        for (int c = 1; c <= columns; ++c) {
            const std::string d = row + std::to_string(c);
            if (std::find(empty.begin(), empty.end(), d) == empty.end()) pins.emplace_back("N" + d, d);
        }
    return designated(package, pins);
}

std::vector<std::pair<std::string, std::string>> numbered(int n) {
    std::vector<std::pair<std::string, std::string>> pins;
    // std::string("P").append(...): GCC 12 wrongly warns about "literal" + std::string in release builds.
    for (int i = 1; i <= n; ++i) pins.emplace_back(std::string("P").append(std::to_string(i)), std::to_string(i));
    return pins;
}

TDrawableICPin *byDesignator(const TDrawableICPinout &pinout, const std::string &d) {
    for (int i = 0; i < pinout.Count(); ++i)
        if (pinout.Get(i)->FDesignator == d) return pinout.Get(i);
    return nullptr;
}

int centreX(const TRect &r) {
    return (r.Left + r.Right) / 2;
}
int centreY(const TRect &r) {
    return (r.Top + r.Bottom) / 2;
}

TEST(ChooseLayout, FamiliesByNameAndGridsByDesignators) {
    const struct {
        const char *name;
        bool gridDesignators;
        int pins;
        TPackageLayout want;
        bool guessed;
    } cases[] = {
        {"LQFP64_PACKAGE", false, 64, TPackageLayout::QuadLeaded, false},
        {"PQFP240", false, 240, TPackageLayout::QuadLeaded, false},
        {"R_LQ048_D", false, 48, TPackageLayout::QuadLeaded, false},
        {"cq352", false, 352, TPackageLayout::QuadLeaded, false},
        {"qfn64", false, 64, TPackageLayout::QuadLeadless, false},
        {"VFQFPN36_PACKAGE", false, 36, TPackageLayout::QuadLeadless, false},
        {"qn68", false, 68, TPackageLayout::QuadLeadless, false},
        {"SOIC16", false, 16, TPackageLayout::SmallOutline, false},
        {"DW_PACKAGE", false, 28, TPackageLayout::SmallOutline, false},
        {"TSSOP20", false, 20, TPackageLayout::SmallOutline, false},
        {"NT", false, 24, TPackageLayout::DualInLine, false},
        {"PLCC_PACKAGE", false, 44, TPackageLayout::ChipCarrier, false},
        {"FK", false, 28, TPackageLayout::ChipCarrier, false},
        {"FBGA1760", true, 16, TPackageLayout::GridArray, false},
        {"ZCZ", true, 16, TPackageLayout::GridArray, false},        // a name that says nothing
        {"LQFP_GRID", true, 16, TPackageLayout::GridArray, false},  // the designators decide
        {"NONE", false, 44, TPackageLayout::QuadLeaded, true},      // a multiple of 4, at least 32
        {"DIOS", false, 30, TPackageLayout::SmallOutline, true},
        {"XYZ", false, 28, TPackageLayout::SmallOutline, true},  // a multiple of 4 below 32
        {"BGA", false, 20, TPackageLayout::SmallOutline, true},  // a grid name with numbers
    };
    for (const auto &c : cases) {
        auto pinout = c.gridDesignators ? grid(c.name, {"A", "B", "C", "D"}, 4) : designated(c.name, numbered(c.pins));
        EXPECT_EQ(chooseLayout(*pinout), (TLayoutChoice{c.want, c.guessed})) << c.name;
    }
    EXPECT_EQ(chooseLayout(TDrawableICPinout("BGA")), TLayoutChoice{}) << "no pins: nothing";
}

TEST(GridDesignators, LettersThenAColumnFromOne) {
    TGridPosition p;
    ASSERT_TRUE(parseGridDesignator("AC17", p));
    EXPECT_EQ(p.Row, "AC");
    EXPECT_EQ(p.Column, 17);
    ASSERT_TRUE(parseGridDesignator("b3", p));
    EXPECT_EQ(p.Row, "B");
    for (const char *bad : {"", "12", "A", "A0", "BARE158", "A1B", "1A", "A 1"})
        EXPECT_FALSE(parseGridDesignator(bad, p)) << bad;
}

TEST(GridLayout, RowsAreTheUsedLettersInOrderAndA1IsTopLeft) {
    // JEDEC rows skip I and O; AA comes after the single letters. H5 is an empty place.
    auto pinout = grid("FBGA", {"AA", "A", "B", "H", "J", "K"}, 5, {"H5"});
    RecordingCanvas canvas;
    pinout->Draw(canvas, {0, 0, 400, 400});
    EXPECT_EQ(gridRows(*pinout), (std::vector<std::string>{"A", "B", "H", "J", "K", "AA"}));
    const TRect a1 = byDesignator(*pinout, "A1")->FRect, a5 = byDesignator(*pinout, "A5")->FRect;
    const TRect b1 = byDesignator(*pinout, "B1")->FRect, aa1 = byDesignator(*pinout, "AA1")->FRect;
    EXPECT_LT(a1.Left, a5.Left);
    EXPECT_EQ(a1.Top, a5.Top);
    EXPECT_LT(a1.Top, b1.Top);
    const int pitch = b1.Top - a1.Top;
    EXPECT_NEAR(byDesignator(*pinout, "H1")->FRect.Top - b1.Top, pitch, 1) << "no gap for the rows C to G";
    EXPECT_NEAR(aa1.Top - byDesignator(*pinout, "K1")->FRect.Top, pitch, 1);
    // The empty place has no ball: nothing is hit there.
    const TRect h4 = byDesignator(*pinout, "H4")->FRect;
    EXPECT_EQ(pinout->GetPinAt(centreX(h4) + pitch, centreY(h4)), nullptr);
    EXPECT_EQ(pinout->GetPinAt(centreX(h4), centreY(h4)), byDesignator(*pinout, "H4"));
    // Ball A1's corner is marked with a circle, left of and above ball A1.
    ASSERT_NE(canvas.arc(), nullptr);
    EXPECT_LE(canvas.arc()->box.Right, a1.Left);
    EXPECT_LE(canvas.arc()->box.Bottom, a1.Top);
    // Every ball is drawn (an ellipse falls back to its box on this canvas) with its state colour.
    int balls = 0;
    for (int i = 0; i < pinout->Count(); ++i) balls += canvas.rect(pinout->Get(i)->FRect) != nullptr;
    EXPECT_EQ(balls, pinout->Count());
    // Row and column names stand outside the body.
    EXPECT_NE(canvas.text("AA"), nullptr);
    EXPECT_NE(canvas.text("5"), nullptr);
}

TEST(GridLayout, BallsCarryTheirNamesOnlyWhenTheyAreLargeEnough) {
    auto pinout = grid("BGA", {"A", "B"}, 2);
    RecordingCanvas small, large;
    pinout->Draw(small, {0, 0, 40, 40});
    EXPECT_EQ(small.text("NA1"), nullptr);
    pinout->Draw(large, {0, 0, 800, 800});
    ASSERT_NE(large.text("NA1"), nullptr);
    EXPECT_GE(large.text("NA1")->font.Height, kMinLabelHeight);
    EXPECT_NE(large.text("A1"), nullptr) << "room for the designator under the name";
}

TEST(ChipCarrier, PinOneStandsInTheMiddleOfTheTopSideAndCountsCounterClockwise) {
    auto pinout = designated("PLCC44", numbered(44));
    RecordingCanvas canvas;
    pinout->Draw(canvas, {0, 0, 600, 600});
    auto pin = [&](int k) { return pinout->GetPins(k)->FRect; };
    // Top side, left to right: 6 5 4 3 2 1 44 43 42 41 40; left side from the top: 7 .. 17.
    EXPECT_EQ(centreY(pin(1)), centreY(pin(6)));
    EXPECT_EQ(centreY(pin(1)), centreY(pin(40)));
    EXPECT_LT(centreX(pin(6)), centreX(pin(1)));
    EXPECT_LT(centreX(pin(1)), centreX(pin(44)));
    EXPECT_NEAR(centreX(pin(1)), 300, pin(1).Right - pin(1).Left + 2);
    EXPECT_EQ(centreX(pin(7)), centreX(pin(17)));
    EXPECT_LT(centreY(pin(7)), centreY(pin(17)));
    EXPECT_LT(centreX(pin(18)), centreX(pin(28)));  // bottom, left to right
    EXPECT_GT(centreY(pin(29)), centreY(pin(39)));  // right, upward
}

TEST(RecognisedLayouts, PlacedByNumberWithEmptySlotsAndEveryPinHits) {
    // An SO16 map that leaves out pins 4 and 13, listed in scrambled order.
    auto pins = numbered(16);
    pins.erase(pins.begin() + 12);
    pins.erase(pins.begin() + 3);
    std::swap(pins[0], pins[9]);
    for (const char *name : {"SOIC16", "QFN16", "LQFP16", "PLCC16"}) {
        auto pinout = designated(name, pins);
        RecordingCanvas canvas;
        pinout->Draw(canvas, {0, 0, 500, 500});
        for (int i = 0; i < pinout->Count(); ++i) {
            const TDrawableICPin *p = pinout->Get(i);
            ASSERT_NE(p->FRect, TRect{}) << name << " " << p->FName;
            EXPECT_EQ(pinout->GetPinAt(centreX(p->FRect), centreY(p->FRect)), p) << name << " " << p->FName;
            // A gull-wing lead is drawn in three pieces; every other pin's hit area is its shape.
            if (std::string(name) != "LQFP16") {
                EXPECT_NE(canvas.rect(p->FRect), nullptr) << name << " " << p->FName;
            }
        }
    }
    // SOIC: 1..8 down the left, 16..9 down the right; the slot of pin 4 stays empty. (GetPins
    // keeps its rule of answering only up to the pin count, so the pins are found by designator.)
    auto so = designated("SOIC16", pins);
    RecordingCanvas canvas;
    so->Draw(canvas, {0, 0, 500, 500});
    auto top = [&](int k) { return byDesignator(*so, std::to_string(k))->FRect.Top; };
    EXPECT_EQ(top(5) - top(3), 2 * (top(3) - top(2)));
    EXPECT_EQ(top(16), top(1));
    EXPECT_EQ(top(9), top(8));
    EXPECT_NE(canvas.arc()->length, 2880) << "surface-mount: no notch";
}

TEST(RecognisedLayouts, AGuessSaysSoAtTheTop) {
    auto pinout = designated("MYSTERY", numbered(48));
    RecordingCanvas canvas;
    pinout->Draw(canvas, {0, 0, 600, 600});
    EXPECT_TRUE(pinout->Layout().Guessed);
    const DrawOp *caption = canvas.text(guessedLayoutCaption(TPackageLayout::QuadLeaded));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->box.Top, 2);
    for (int i = 0; i < pinout->Count(); ++i)
        EXPECT_GT(pinout->Get(i)->FRect.Top, caption->box.Top + caption->font.Height) << "the picture keeps clear";
}

// The cell a recorded text covers: rotated text reads upward from its point, its cell right of x.
TRect cellOf(const DrawOp &op, int charWidth) {
    const int w = static_cast<int>(op.text.size()) * charWidth, h = op.font.Height;
    if (op.font.Escapement == 900) return {op.box.Left, op.box.Top - w, op.box.Left + h, op.box.Top};
    return {op.box.Left, op.box.Top, op.box.Left + w, op.box.Top + h};
}

TEST(Legibility, QuadCornerNumbersDoNotOverlap) {
    for (const char *name : {"TQFP44", "LQFP100"}) {
        const int n = name[0] == 'T' ? 44 : 100, q = n / 4;
        auto pinout = designated(name, numbered(n));
        for (const TRect box : {TRect{0, 0, 201, 275}, TRect{0, 0, 900, 700}, TRect{0, 0, 1600, 1600}}) {
            RecordingCanvas canvas;
            pinout->Draw(canvas, box);
            const int charWidth = canvas.text("1") ? canvas.text("1")->font.Height / 2 : 0;
            for (const auto &[a, b] :
                 std::vector<std::pair<int, int>>{{q, q + 1}, {2 * q, 2 * q + 1}, {3 * q, 3 * q + 1}, {n, 1}}) {
                const DrawOp *ta = canvas.text(std::to_string(a)), *tb = canvas.text(std::to_string(b));
                if (!ta || !tb) continue;
                const TRect ca = cellOf(*ta, charWidth), cb = cellOf(*tb, charWidth);
                const bool overlap =
                    ca.Left < cb.Right && cb.Left < ca.Right && ca.Top < cb.Bottom && cb.Top < ca.Bottom;
                EXPECT_FALSE(overlap) << name << " " << box.Right << "x" << box.Bottom << ": " << a << "/" << b;
            }
        }
    }
}

TEST(Legibility, QuadLabelsStayInsideAWideBox) {
    for (const char *name : {"MLF44", "TQFP44", "QFN32"}) {
        auto pinout = designated(name, numbered(name[0] == 'Q' ? 32 : 44));
        for (const TRect box : {TRect{0, 0, 900, 300}, TRect{0, 0, 300, 900}, TRect{0, 0, 700, 700}}) {
            RecordingCanvas canvas([](int h) { return h / 2; });
            pinout->Draw(canvas, box);
            int texts = 0;
            for (const DrawOp &op : canvas.ops) {
                if (op.kind != DrawOp::Text) continue;
                ++texts;
                const TRect c = cellOf(op, op.font.Height / 2);
                EXPECT_TRUE(c.Left >= 0 && c.Top >= 0 && c.Right <= box.Right && c.Bottom <= box.Bottom)
                    << name << " " << box.Right << "x" << box.Bottom << ": " << op.text;
            }
            EXPECT_GT(texts, 0) << name;
        }
    }
}

TEST(Legibility, NoLabelBelowTheReadableSizeAndTheDipColumnFitsTheBox) {
    for (const char *name : {"DIP40", "TQFP100", "MLF44", "SOIC28", "QFN64", "BGA"}) {
        auto pinout = std::string(name) == "BGA" ? grid(name, {"A", "B", "C"}, 30) : designated(name, numbered(100));
        RecordingCanvas canvas;
        pinout->Draw(canvas, {0, 0, 201, 275});
        for (const DrawOp &op : canvas.ops)
            if (op.kind == DrawOp::Text) {
                EXPECT_GE(op.font.Height, kMinLabelHeight) << name << ": " << op.text;
            }
    }
    // A DIP in a tall box: the last pin of each column ends inside the box.
    for (int height = 300; height <= 1400; height += 37) {
        auto pinout = makePinout("DIP40", 40);
        RecordingCanvas canvas;
        pinout->Draw(canvas, {0, 0, 2000, height});
        EXPECT_LE(pinout->GetPins(20)->FRect.Bottom, height) << height;
        EXPECT_LE(pinout->GetPins(21)->FRect.Bottom, height) << height;
    }
}

TEST(GetPinAt, TheIndexAnswersAsTheScanDoes) {
    // A dense grid with touching hit areas, and a quad whose areas overlap nothing: every point of
    // a coarse raster gives the same pin with the index (after Draw) as by scanning the list.
    std::unique_ptr<TDrawableICPinout> pinouts[] = {grid("BGA", {"A", "B", "C", "D", "E", "F", "G", "H"}, 40),
                                                    designated("LQFP64", numbered(64))};
    for (auto &pinout : pinouts) {
        RecordingCanvas canvas;
        pinout->Draw(canvas, {0, 0, 640, 480});
        auto scan = [&](int x, int y) -> TDrawableICPin * {
            for (int i = 0; i < pinout->Count(); ++i) {
                const TRect &r = pinout->Get(i)->FRect;
                if (r.Left < x && x < r.Right && r.Top < y && y < r.Bottom) return pinout->Get(i);
            }
            return nullptr;
        };
        int hits = 0;
        for (int y = -5; y < 490; y += 3)
            for (int x = -5; x < 650; x += 3) {
                TDrawableICPin *want = scan(x, y);
                hits += want != nullptr;
                ASSERT_EQ(pinout->GetPinAt(x, y), want) << x << "," << y;
            }
        EXPECT_GT(hits, 100);
    }
}

}  // namespace
}  // namespace vantrel::test

namespace vantrel::test {
namespace {

TEST(RecognisedLayouts, AFarOffNumberGoesToTheMiddleInsteadOfStretchingThePackage) {
    auto pins = numbered(63);
    pins.emplace_back("PAD", "999999");
    auto pinout = designated("QFN64", pins);
    RecordingCanvas canvas;
    pinout->Draw(canvas, {0, 0, 600, 600});
    const TRect pad = byDesignator(*pinout, "999999")->FRect;
    EXPECT_NEAR(centreX(pad), 300, 3);
    EXPECT_NEAR(centreY(pad), 300, 3);
    EXPECT_EQ(pinout->GetPinAt(centreX(pad), centreY(pad)), byDesignator(*pinout, "999999"));
    // The 63 others keep the places of a 64-pin package: pin 17 starts the bottom side.
    EXPECT_GT(byDesignator(*pinout, "17")->FRect.Top, byDesignator(*pinout, "16")->FRect.Top);
}

}  // namespace
}  // namespace vantrel::test
