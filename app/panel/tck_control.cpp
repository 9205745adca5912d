// SPDX-License-Identifier: GPL-3.0-or-later
// The TCK box: the usual frequencies, free input through the probe layer's frequency reading,
// and the frequency the probe actually set.
#include "tck_control.h"

#include <QEvent>
#include <QLineEdit>
#include <exception>
#include <limits>

#include "chain/scan_backend.h"
#include "guarded_action.h"
#include "probe/probe_list.h"

namespace vantrel {
namespace {

constexpr std::uint32_t kUsual[] = {100'000, 1'000'000, 6'000'000, 10'000'000, 15'000'000, 30'000'000};
constexpr int kLabelHeight = 15;
constexpr int kBoxHeight = 22;

QString frequencyLabel(std::uint32_t hz) {
    return QString::fromStdString(frequencyText(hz));
}

}  // namespace

TckControl::TckControl(ScanBackend &probe, QWidget *parent)
    : QWidget(parent), probe_(probe), label_(new QLabel(this)), box_(new QComboBox(this)) {
    box_->setEditable(true);
    box_->setInsertPolicy(QComboBox::NoInsert);
    // Completing "1" to "100 kHz" would set a frequency nobody asked for.
    box_->setCompleter(nullptr);
    for (const std::uint32_t hz : usualFrequencies(probe_.capabilities().maxTck)) box_->addItem(frequencyLabel(hz), hz);
    connect(box_, &QComboBox::activated, this, [this](int index) { choose(box_->itemText(index)); });
    connect(box_->lineEdit(), &QLineEdit::returnPressed, this, [this] { choose(box_->lineEdit()->text()); });
    retranslate();
    showActual();
}

std::vector<std::uint32_t> TckControl::usualFrequencies(std::uint32_t maxTck) {
    std::vector<std::uint32_t> offered;
    for (const std::uint32_t hz : kUsual)
        if (hz <= maxTck) offered.push_back(hz);
    return offered;
}

void TckControl::applyPreferred() {
    if (preferred_) probe_.setTckFrequency(preferred_);
    showActual();
}

void TckControl::showActual() {
    const std::uint32_t hz = probe_.tckFrequency();
    const QString text = hz ? frequencyLabel(hz) : QString();
    // The list entry of that frequency, when it has one, so the list opens at it.
    box_->setCurrentIndex(box_->findData(hz));
    box_->setEditText(text);
}

void TckControl::choose(const QString &text) {
    QString written = text.trimmed();
    written.replace(QLatin1Char(','), QLatin1Char('.'));  // "1,5 MHz" as German writes it
    const std::int64_t asked = parseFrequency(written.toStdString());
    if (asked <= 0 || asked > std::numeric_limits<std::uint32_t>::max()) {
        showActual();
        Q_EMIT noted(tr("„%1“ ist keine Frequenz. Beispiele: 500 kHz, 6 MHz, 1.5 MHz.").arg(text.trimmed()));
        return;
    }
    const auto hz = static_cast<std::uint32_t>(asked);
    // The box passes on Enter as a choice of the entry it then shows: the frequency in force,
    // which needs nothing done (and must not hide the note about rounding).
    if (hz == probe_.tckFrequency()) {
        showActual();
        return;
    }
    std::uint32_t made = 0;
    const bool set = runGuarded([&] { made = probe_.setTckFrequency(hz); },
                                [this](const CoreError &error) {
                                    showActual();
                                    Q_EMIT failed(error);
                                });
    if (!set) return;
    preferred_ = made;
    showActual();
    Q_EMIT chosen(made);
    if (made == hz)
        Q_EMIT noted(tr("TCK auf %1 gestellt.").arg(frequencyLabel(made)));
    else
        Q_EMIT noted(tr("TCK %1 gewünscht, %2 eingestellt: der nächste Takt, den die Sonde erzeugen kann.")
                         .arg(frequencyLabel(hz), frequencyLabel(made)));
}

void TckControl::retranslate() {
    label_->setText(tr("TCK"));
    const QString tip = tr("Der Takt der Sonde (TCK). Einen Wert wählen oder eingeben (z. B. 500 kHz, 6 MHz) und mit "
                           "der Eingabetaste bestätigen; die Sonde stellt den nächsten Takt ein, den sie erzeugen "
                           "kann, höchstens %1. Er gilt für diese Sonde auch beim nächsten Start.")
                            .arg(frequencyLabel(probe_.capabilities().maxTck));
    label_->setToolTip(tip);
    box_->setToolTip(tip);
}

// The label above the box, like the instruction's.
void TckControl::resizeEvent(QResizeEvent *) {
    label_->setGeometry(0, 0, width(), kLabelHeight);
    box_->setGeometry(0, kLabelHeight, width(), kBoxHeight);
}

void TckControl::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace vantrel
