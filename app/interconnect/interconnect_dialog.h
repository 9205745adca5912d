// SPDX-License-Identifier: GPL-3.0-or-later
// The interconnect test of the board on a panel's chain: the board file and its netlist, the run
// with its progress (cancelled at the next pass), the summary, one row per fault and, for the fault
// selected, the package picture of every part it concerns with its pins marked; the JSON report.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "board/board_file.h"
#include "board/board_nets.h"
#include "board/interconnect_run.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace vantrel {

class FaultPicture;
class TfScanChain;

class InterconnectDialog : public QDialog {
    Q_OBJECT
public:
    // boardFile, netlistFile: as chosen last (empty netlist: the one the board file names).
    InterconnectDialog(TfScanChain &panel, const QString &boardFile, const QString &netlistFile,
                       QWidget *parent = nullptr);
    ~InterconnectDialog() override;

    void setBoardFile(const QString &file);
    void setNetlistFile(const QString &file);  // empty: the board file's
    QString boardFile() const;
    QString netlistFile() const;

    // Starts the test (once the panel's continuous shift has ended); returns when it is done,
    // cancelled or failed. The window answers meanwhile.
    void startTest();
    // The test stops before its next pass, every output released.
    void cancelTest();
    bool running() const { return running_; }
    // Writes the last run's JSON report; false (the error shown) when it cannot.
    bool saveReport(const QString &file);
    bool hasReport() const { return !reportJson_.empty(); }

    QTreeWidget *faultTable() const { return faults_; }
    QString summary() const;
    // The pictures of the selected fault's parts, left to right.
    std::vector<FaultPicture *> shownPictures() const;
    // The part a picture stands for ("U3").
    static QString pictureRef(const FaultPicture *picture);

Q_SIGNALS:
    // The user chose other files (the window keeps them).
    void filesChosen(const QString &boardFile, const QString &netlistFile);
    // After each pass of a run.
    void passDone(int done, int total);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

public Q_SLOTS:
    void reject() override;

private:
    void buildControls();
    void retranslate();
    void chooseBoardFile();
    void chooseNetlistFile();
    void askSaveReport();
    void runTest();
    void clearResults();
    void showResults(const BoundBoard &bound);
    void showFault();
    void enableControls();

    QPointer<TfScanChain> panel_;
    QLabel *boardLabel_, *netlistLabel_, *summary_, *legend_, *hint_;
    QLineEdit *boardEdit_, *netlistEdit_;
    QPushButton *chooseBoard_, *chooseNetlist_, *start_, *cancel_, *save_, *close_;
    QProgressBar *progress_;
    QTreeWidget *faults_;
    QWidget *pictureRow_;
    bool running_ = false;
    bool cancelRequested_ = false;
    bool cancelled_ = false;
    InterconnectReport report_;
    std::string reportJson_;
    // The last run's board file and board: its parts point into the file; its nets and pins are
    // worded, its chips never reached again (the panel may have read the chain anew since).
    BoardFile board_;
    BoundBoard bound_;
    std::map<std::string, FaultPicture *> pictures_;  // by reference designator, children of the row
};

}  // namespace vantrel
