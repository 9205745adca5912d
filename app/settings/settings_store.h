// SPDX-License-Identifier: GPL-3.0-or-later
// The small XML property store behind the main window's settings: named text values kept as the
// attributes of one element path in one file, written atomically and only when something changed.
// Everything else the file holds (other elements, attributes, comments) is kept as it was.
#pragma once

#include <QDomDocument>
#include <QMap>
#include <QString>
#include <QStringList>

namespace vantrel {

class XmlPropertyStore {
public:
    // elementPath: the elements from the root down to the one carrying the values,
    // e.g. CONFIG, TApplication, fMain.
    explicit XmlPropertyStore(QStringList elementPath);

    void SetFileName(const QString &fileName);
    const QString &FileName() const { return fileName_; }

    // Reads the file; a missing file leaves the values as they are. A file that cannot be parsed
    // (or whose root is another element) is copied to FileName() + ".bak" and then treated as
    // absent: LoadError() says why and BackupFile() where it was kept. A file that cannot be
    // written, or that is no regular file, is read (when it can be) and never replaced: ReadOnly().
    void Load();
    // Writes every value when one of them is new or differs from what the file held.
    // Returns false when the file could not be written or is left alone as read-only.
    bool Save();

    // The value of name, or def when the store holds none.
    QString Value(const QString &name, const QString &def = QString()) const;
    void SetValue(const QString &name, const QString &value);
    bool Modified() const { return values_ != stored_; }

    const QString &LoadError() const { return loadError_; }
    const QString &BackupFile() const { return backupFile_; }
    bool ReadOnly() const { return readOnly_; }

    // Settings files larger than this are not read (a settings file is a few hundred bytes).
    static constexpr qint64 MaxFileSize = 1 << 20;

private:
    void keepDamagedFile(const QString &reason);

    QStringList elementPath_;
    QString fileName_;
    QDomDocument document_;          // the file as read; null when there was none
    QMap<QString, QString> values_;  // what the program holds now
    QMap<QString, QString> stored_;  // what the file held when read or last written
    QString loadError_;
    QString backupFile_;
    bool readOnly_ = false;
};

}  // namespace vantrel
