// SPDX-License-Identifier: GPL-3.0-or-later
// The package view of the scan-chain panel under the offscreen platform: hovering a pin, zooming
// around the pointer and panning, the fit button, finding a pin with the search box, and
// switching a pin by double-clicking it in a zoomed picture.
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleOptionViewItem>
#include <QToolTip>
#include <QTreeWidgetItemIterator>
#include <QWheelEvent>
#include <algorithm>

#include "drawing/canvas.h"
#include "drawing/drawable_ic_pinout.h"
#include "package_picture.h"
#include "paint_box.h"
#include "pin_search.h"
#include "shell_fixture.h"

using namespace vantrel;

namespace {

QPoint centre(const TDrawableICPin *pin) {
    const TRect &r = pin->FRect;
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

void mouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
           Qt::MouseButtons buttons = Qt::LeftButton) {
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

void wheel(QWidget *w, QPoint pos, int notches) {
    QWheelEvent event(QPointF(pos), w->mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &event);
}

}  // namespace

// One VT100Q (TQFP100) in a window large enough for its pins to be several pixels wide.
class PackageViewTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, "chip U1 bsdl=" VANTREL_SOURCE_DATA_DIR "/vt100q.bsd"), 0)
            << vsim_last_error();
        makeMain().resize(1100, 800);
        QCoreApplication::processEvents();
        panel = &onlyPanel();
        choose(*panel, 0, QStringLiteral("TQFP100"), QStringLiteral("EXTEST"));
        box = panel->ui().pbPins;
        ASSERT_GT(box->width(), 50);
    }
    TDrawableICPin *drawable(const char *port) {
        TJTAGPin *pin = panel->selectedDevice()->FPins->GetPin(port);
        return pin ? pin->FDrawable : nullptr;
    }
    TfScanChain *panel = nullptr;
    PaintBox *box = nullptr;
};

TEST_F(PackageViewTest, HoveringAPinOutlinesItAndItsToolTipTellsAboutIt) {
    TDrawableICPin *pa3 = drawable("PA(3)");
    ASSERT_NE(pa3, nullptr);
    mouse(box, QEvent::MouseMove, centre(pa3), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(box->HoveredPin(), pa3);
    const QString tip = pinToolTip(*pa3, panel->selectedDevice());
    for (const char *part : {"PA(3)", "Pin 4", "bidir", "Zellen:", "Eingang gelesen:", "Ausgang soll:"})
        EXPECT_TRUE(tip.contains(QString::fromLatin1(part))) << part << " in " << tip.toStdString();
    // The tool tip event over the pin shows that text.
    QHelpEvent help(QEvent::ToolTip, centre(pa3), box->mapToGlobal(centre(pa3)));
    QCoreApplication::sendEvent(box, &help);
    EXPECT_EQ(QToolTip::text(), tip);
    // Away from every pin nothing is hovered.
    mouse(box, QEvent::MouseMove, QPoint(box->width() / 2, box->height() / 2), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(box->HoveredPin(), nullptr);
    // A supply pin has no cells to tell about.
    TJTAGPin *vcc = panel->selectedDevice()->FPins->GetPin("VCC(0)");
    if (vcc && vcc->FDrawable) {
        EXPECT_TRUE(
            pinToolTip(*vcc->FDrawable, panel->selectedDevice()).contains(QStringLiteral("keine Boundary-Scan-Zelle")));
    }
}

TEST_F(PackageViewTest, TheHelpButtonExplainsEveryColourAndEveryTreeIcon) {
    const QString help = box->helpButton()->toolTip();
    EXPECT_EQ(help, packageLegend());
    for (const char *part :
         {"high (1)", "low (0)", "hochohmig (Z)", "noch nicht gelesen", "Eingang", "Takt", "Konflikt", "Mausrad"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(part))) << part;
    EXPECT_EQ(help.count(QStringLiteral("data:image/png;base64,")), 14) << "ten pin types, three states and a conflict";
    for (const TColor c : {clOn, clOff, clTristate})
        EXPECT_TRUE(help.contains(QColor(colorRed(c), colorGreen(c), colorBlue(c)).name())) << c;
}

TEST_F(PackageViewTest, WheelZoomsAroundThePointerDragPansAndFitGoesBack) {
    TDrawableICPin *pa3 = drawable("PA(3)");
    const QPoint at = centre(pa3);
    const TRect fitted = pa3->FRect;
    wheel(box, at, 3);
    EXPECT_GT(box->Zoom(), 1.9);
    const TRect zoomed = pa3->FRect;
    EXPECT_GT(zoomed.Right - zoomed.Left, 1.8 * (fitted.Right - fitted.Left)) << "the picture was drawn again, larger";
    EXPECT_EQ(panel->package()->pinout().GetPinAt(at.x(), at.y()), pa3) << "the pin under the pointer stays there";
    EXPECT_TRUE(box->fitButton()->isVisibleTo(box));

    // Dragging moves the picture with the pointer.
    const TRect before = box->PictureRect();
    const QPoint from(box->width() / 2, box->height() / 2);
    mouse(box, QEvent::MouseButtonPress, from);
    mouse(box, QEvent::MouseMove, from + QPoint(-30, -20));
    mouse(box, QEvent::MouseButtonRelease, from + QPoint(-30, -20), Qt::LeftButton, Qt::NoButton);
    const TRect after = box->PictureRect();
    EXPECT_EQ(after.Left - before.Left, -30);
    EXPECT_EQ(after.Top - before.Top, -20);

    box->fitButton()->click();
    EXPECT_EQ(box->Zoom(), 1.0);
    EXPECT_EQ(box->PictureRect(), (TRect{0, 0, box->width(), box->height()}));
    EXPECT_EQ(pa3->FRect, fitted);
    EXPECT_FALSE(box->fitButton()->isVisibleTo(box));
    // Zooming out beyond the whole picture does nothing.
    wheel(box, at, -2);
    EXPECT_EQ(box->Zoom(), 1.0);
}

TEST_F(PackageViewTest, SearchFindsByNameOrDesignatorAndSelectsInTreeAndPicture) {
    PinSearch *search = panel->ui().edPinSearch;
    ASSERT_NE(search, nullptr);
    // Typing finds as it goes: the exact port name.
    search->setText(QStringLiteral("pb(2)"));
    ASSERT_TRUE(search->Search(false));
    EXPECT_EQ(nodePin(panel->ui().tvPins->currentItem()), panel->selectedDevice()->FPins->GetPin("PB(2)"));
    EXPECT_EQ(box->SelectedPin(), drawable("PB(2)"));
    // A package pin number finds the pin on it.
    search->setText(QStringLiteral("12"));
    ASSERT_TRUE(search->Search(false));
    const TJTAGPin *onTwelve = nodePin(panel->ui().tvPins->currentItem());
    ASSERT_NE(onTwelve, nullptr);
    ASSERT_NE(onTwelve->FDrawable, nullptr);
    EXPECT_EQ(onTwelve->FDrawable->FNumber, 12);
    // The best match while typing (the exact entry PC); Enter goes on through every match.
    search->setText(QStringLiteral("PC"));
    ASSERT_TRUE(search->Search(false));
    const QTreeWidgetItem *first = panel->ui().tvPins->currentItem();
    ASSERT_TRUE(search->Search(true));
    EXPECT_NE(panel->ui().tvPins->currentItem(), first);
    EXPECT_TRUE(panel->ui().tvPins->currentItem()->text(0).startsWith(QStringLiteral("PC")));
    // Nothing matches: the selection stays and the box turns red.
    const QTreeWidgetItem *kept = panel->ui().tvPins->currentItem();
    search->setText(QStringLiteral("NO_SUCH_PIN"));
    EXPECT_FALSE(search->Search(false));
    EXPECT_EQ(panel->ui().tvPins->currentItem(), kept);
    EXPECT_FALSE(search->styleSheet().isEmpty());
    // Choosing a node in the tree outlines its pin in the picture.
    panel->ui().tvPins->setCurrentItem(node(*panel, QStringLiteral("PA5")));
    EXPECT_EQ(box->SelectedPin(), drawable("PA(5)"));
}

TEST_F(PackageViewTest, SearchScrollsAZoomedPictureToThePin) {
    wheel(box, QPoint(5, 5), 8);  // zoomed into the top left corner
    ASSERT_GT(box->Zoom(), 4.0);
    TDrawableICPin *far = drawable("PF(3)");
    ASSERT_NE(far, nullptr);
    panel->ui().edPinSearch->setText(QStringLiteral("PF(3)"));
    ASSERT_TRUE(panel->ui().edPinSearch->Search(false));
    const QPoint c = centre(far);
    EXPECT_TRUE(box->rect().contains(c)) << c.x() << "," << c.y();
    EXPECT_EQ(panel->package()->pinout().GetPinAt(c.x(), c.y()), far);
}

TEST_F(PackageViewTest, DoubleClickingAPinInAZoomedPictureSwitchesThatPin) {
    TDrawableICPin *pa3 = drawable("PA(3)");
    wheel(box, centre(pa3), 4);
    TDrawableICPin *pa2 = drawable("PA(2)");
    const QPoint at = centre(pa2);
    ASSERT_TRUE(box->rect().contains(at));
    TJTAGPin *pin = panel->selectedDevice()->FPins->GetPin("PA(2)");
    panel->ui().acSingleShift->trigger();  // the pin reports its state once it has been read
    EXPECT_NE(pin->GetState(), JSON);
    mouse(box, QEvent::MouseButtonPress, at);
    mouse(box, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    mouse(box, QEvent::MouseButtonDblClick, at);
    mouse(box, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(nodePin(panel->ui().tvPins->currentItem()), pin);
    EXPECT_EQ(pin->GetState(), JSON);
    EXPECT_EQ(pa3->FRect.Right - pa3->FRect.Left, pa2->FRect.Right - pa2->FRect.Left);
}

// At the window's default size every demo package gets a picture of a readable size, while the
// pin tree beside it shows each pin row whole: state icons and names are not cut.
TEST_F(ShellTest, DefaultWindowSharesTheViewBetweenReadableTreeAndPicture) {
    loadDemoBoard();
    TfMain &main = makeMain();
    QCoreApplication::processEvents();
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(main.size(), QSize(qMin(960, avail.width()), qMin(680, avail.height()))) << "the default size";
    TfScanChain &panel = onlyPanel();
    const struct {
        int device;
        const char *package;
    } shown[] = {{0, "DIP40"}, {1, "TQFP44"}, {3, "TQFP100"}, {4, "BGA64"}, {4, "QFN64"}};
    for (const auto &s : shown) {
        choose(panel, s.device, QString::fromLatin1(s.package), QStringLiteral("SAMPLE"));
        QCoreApplication::processEvents();
        EXPECT_GE(std::min(panel.ui().pbPins->width(), panel.ui().pbPins->height()), 110) << s.package;
        const QAbstractItemDelegate *delegate = panel.ui().tvPins->itemDelegate();
        QStyleOptionViewItem option;
        option.initFrom(panel.ui().tvPins);
        option.decorationSize = panel.ui().tvPins->iconSize();
        option.features |= QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
        int rows = 0;
        for (QTreeWidgetItemIterator it(panel.ui().tvPins); *it; ++it) {
            if (!nodePin(*it)) continue;  // a port's row lists all its pins and may be cut
            panel.ui().tvPins->scrollToItem(*it);
            const QModelIndex index = panel.ui().tvPins->indexFromItem(*it);
            const int needed = panel.ui().tvPins->visualRect(index).left() + delegate->sizeHint(option, index).width();
            EXPECT_LE(needed, panel.ui().tvPins->viewport()->width())
                << s.package << " " << (*it)->text(0).toStdString();
            ++rows;
        }
        EXPECT_GT(rows, 0) << s.package;
    }
}
