// SPDX-License-Identifier: GPL-3.0-or-later
// The recording of one scan-chain panel: every capture of every pin of the chain's chips that show a
// package, the watch list, the differences of the last snapshot comparison, and how the panel's tree
// and picture mark both (the tree's decoration, the picture's overlay). It hangs on the panel as a
// child object (PanelRecording::of).
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pin_tree.h"
#include "record/recording.h"
#include "record/snapshot.h"

class QMenu;
class QPainter;
class QTreeWidgetItem;

namespace vantrel {

class TfScanChain;
class TJTAGDevice;
class TJTAGPin;

class PanelRecording : public QObject {
    Q_OBJECT
public:
    // The panel's recording, made on first use.
    static PanelRecording *of(TfScanChain *panel);

    explicit PanelRecording(TfScanChain *panel, std::size_t capacity = TRecording::kDefaultCapacity);
    ~PanelRecording() override;

    TfScanChain *Panel() const { return panel_; }
    const TRecording &Recording() const { return *recording_; }

    // Takes the capture a pass of the chain left in the chips, taken at `nanoseconds` of the steady
    // clock (the panel tells every pass).
    void Capture(qint64 nanoseconds);
    void Clear();

    // The watch list: pins of any chip of the chain, by chip and pin name.
    bool IsWatched(const TJTAGPin *pin) const;
    void SetWatched(const TJTAGPin *pin, bool watched);
    void ToggleWatched(const TJTAGPin *pin);
    // The recorded signals of the watched pins, in the order they were added (pins not recorded, such
    // as those of a chip that shows no package, are left out).
    std::vector<int> WatchedSignals() const;
    int WatchCount() const { return static_cast<int>(watched_.size()); }
    // Counts every change of the watch list.
    int WatchGeneration() const { return watchGeneration_; }

    // Adds "Beobachten" (checked when watched) for `pin` to a context menu.
    void AddMenuEntry(QMenu *menu, const TJTAGPin *pin);

    // Pins left out of snapshot comparisons ("don't care"), by chip and pin name: kept in the snapshot
    // saved next, and honoured by the next comparison.
    bool IsIgnored(const TJTAGPin *pin) const;
    void SetIgnored(const TJTAGPin *pin, bool ignored);
    int IgnoredCount() const { return static_cast<int>(ignored_.size()); }
    // Adds "Im Vergleich ignorieren" (or "Im Vergleich beachten" for an ignored pin) to a context menu.
    void AddIgnoreEntry(QMenu *menu, const TJTAGPin *pin);
    // A golden snapshot loaded for a comparison: its don't-care pins join the ignored ones the first
    // time the file is loaded, then every pin takes the window's mark (so "beachten" counts).
    void AdoptDontCare(TSnapshot &golden, const std::string &file);

    // Snapshots of the whole chain: the levels of the last shift, with the chain's IDCODEs and the
    // ignored pins marked "don't care".
    TSnapshot TakeSnapshot() const;
    // Differences of the last comparison, marked in the tree and the picture until cleared.
    void SetDifferences(std::vector<TSnapshotDifference> differences);
    const std::vector<TSnapshotDifference> &Differences() const { return differences_; }
    bool IsDifferent(const TJTAGPin *pin) const;

    // Marks watched and differing pins again in the panel's tree (bold blue text, red background)
    // and picture (rings).
    void MarkTree();

Q_SIGNALS:
    // New captures, or another watch list: the waveform view draws again.
    void Changed();

private:
    using PinKey = std::pair<const TJTAGDevice *, std::string>;
    static PinKey keyOf(const TJTAGPin *pin);
    std::vector<const TJTAGDevice *> chainDevices() const;
    void restartIfChanged();
    PinDecoration decorationOf(const TJTAGPin &pin) const;
    void paintMarks(QPainter &painter) const;

    TfScanChain *panel_;
    std::unique_ptr<TRecording> recording_;
    std::vector<PinKey> watched_;
    int watchGeneration_ = 0;
    std::set<PinKey> ignored_;
    std::string adoptedFile_;  // the golden file whose don't-care pins were taken in last
    std::vector<TSnapshotDifference> differences_;
    std::set<PinKey> different_;
    // What the recording was started for: per chip, the device, its pins, package and register. A chain
    // read again (new devices, perhaps at the same addresses) or another package starts a new one.
    struct Layout {
        const TJTAGDevice *device;
        const void *pins;
        std::string package;
        int pinCount;
        std::size_t cells;
        bool operator==(const Layout &) const = default;
    };
    std::vector<Layout> layout_;
};

}  // namespace vantrel
