// The small XML property store behind the main window's settings: named text values kept as the
// attributes of one element path in one file, written atomically and only when something changed.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace vantrel {

class TXMLPropertyStore {
public:
    // elementPath: the elements from the root down to the one carrying the values,
    // e.g. CONFIG, TApplication, fMain.
    explicit TXMLPropertyStore(QStringList elementPath);

    void SetFileName(const QString &fileName);
    const QString &FileName() const { return FFileName; }

    // Reads the file; a missing or malformed file leaves the values as they are.
    void Load();
    // Writes every value when one of them is new or differs from what the file held.
    // Returns false when the file could not be written.
    bool Save();

    // The value of name, or def when the store holds none.
    QString Value(const QString &name, const QString &def = QString()) const;
    void SetValue(const QString &name, const QString &value);
    bool Modified() const { return FValues != FStored; }

private:
    QStringList FElementPath;
    QString FFileName;
    QMap<QString, QString> FValues;  // what the program holds now
    QMap<QString, QString> FStored;  // what the file held when read or last written
};

}  // namespace vantrel
