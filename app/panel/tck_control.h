// SPDX-License-Identifier: GPL-3.0-or-later
// The TCK of a probe that takes one: the frequency in force in an editable box that offers the
// usual ones up to the probe's highest and takes any frequency as users write it; the probe sets
// the nearest it can make, and the control says when that is not the one asked for.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "core_error_text.h"

namespace vantrel {

class ScanBackend;

class TckControl : public QWidget {
    Q_OBJECT
public:
    // The probe must outlive the control.
    TckControl(ScanBackend &probe, QWidget *parent);

    QComboBox *box() const { return box_; }
    QLabel *label() const { return label_; }

    // The frequency the probe is given whenever its chain is read (the one kept in the settings);
    // 0 leaves the probe's own.
    void setPreferred(std::uint32_t hz) { preferred_ = hz; }
    std::uint32_t preferred() const { return preferred_; }
    // Gives the probe the preferred frequency (an open probe takes it at once) and shows what it
    // set. Throws what the probe throws.
    void applyPreferred();
    // Shows the frequency the probe has now.
    void showActual();
    void retranslate();

    // The usual frequencies the box offers: those up to maxTck, slowest first.
    static std::vector<std::uint32_t> usualFrequencies(std::uint32_t maxTck);

public Q_SLOTS:
    // Asks the probe for the frequency the text names ("6 MHz", "500k", "1,5 MHz").
    void choose(const QString &text);

Q_SIGNALS:
    // The user set a frequency; hz is the one the probe made.
    void chosen(std::uint32_t hz);
    // What came of the user's input: the frequency set, rounded, or no frequency at all.
    void noted(const QString &note);
    // The probe failed to take the frequency (the error box has shown why).
    void failed(const vantrel::CoreError &error);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    ScanBackend &probe_;
    QLabel *label_;
    QComboBox *box_;
    std::uint32_t preferred_ = 0;
};

}  // namespace vantrel
