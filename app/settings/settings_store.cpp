// SPDX-License-Identifier: GPL-3.0-or-later
// The XML property store: the file is kept as a document, so a save changes only the values' attributes.
#include "settings_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vantrel {

TXMLPropertyStore::TXMLPropertyStore(QStringList elementPath) : FElementPath(std::move(elementPath)) {}

void TXMLPropertyStore::SetFileName(const QString &fileName) {
    FFileName = fileName;
}

void TXMLPropertyStore::keepDamagedFile(const QString &reason) {
    FLoadError = reason;
    FDocument = QDomDocument();
    const QString backup = FFileName + QStringLiteral(".bak");
    QFile::remove(backup);
    if (QFile::copy(FFileName, backup))
        FBackupFile = backup;
    else
        FReadOnly = true;  // without a copy the damaged file is the only one: leave it alone
}

void TXMLPropertyStore::Load() {
    FLoadError.clear();
    FBackupFile.clear();
    FReadOnly = false;
    FDocument = QDomDocument();
    const QFileInfo info(FFileName);
    if (!info.exists() && !info.isSymLink()) return;
    // A pipe, a device or a folder under the settings name is never opened (a pipe would block).
    if (!info.isFile()) {
        FReadOnly = true;
        FLoadError = QCoreApplication::translate("vantrel::TfMain", "keine gewöhnliche Datei");
        return;
    }
    // The owner's write permission counts, so a file made read-only stays so also for the superuser.
    FReadOnly = !info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner);
    if (info.size() > MaxFileSize) {
        keepDamagedFile(QCoreApplication::translate("vantrel::TfMain", "die Datei ist zu groß"));
        return;
    }
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        FReadOnly = true;
        FLoadError = file.errorString();
        return;
    }
    QDomDocument document;
    QString message;
    int line = 0, column = 0;
    if (!document.setContent(file.read(MaxFileSize), &message, &line, &column)) {
        keepDamagedFile(QCoreApplication::translate("vantrel::TfMain", "Zeile %1, Spalte %2: %3")
                            .arg(line)
                            .arg(column)
                            .arg(message));
        return;
    }
    if (!FElementPath.isEmpty() && document.documentElement().tagName() != FElementPath.first()) {
        keepDamagedFile(
            QCoreApplication::translate("vantrel::TfMain", "das Wurzelelement ist nicht %1").arg(FElementPath.first()));
        return;
    }
    FDocument = document;
    QMap<QString, QString> found;
    QDomElement element = FDocument.documentElement();
    for (qsizetype i = 1; i < FElementPath.size() && !element.isNull(); ++i)
        element = element.firstChildElement(FElementPath[i]);
    if (!element.isNull()) {
        const QDomNamedNodeMap attributes = element.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr a = attributes.item(i).toAttr();
            found.insert(a.name(), a.value());
        }
    }
    for (auto it = found.cbegin(); it != found.cend(); ++it) FValues.insert(it.key(), it.value());
    FStored = found;
}

bool TXMLPropertyStore::Save() {
    if (!Modified() || FFileName.isEmpty()) return true;
    if (FReadOnly) return false;
    if (FDocument.isNull()) {
        FDocument = QDomDocument();
        FDocument.appendChild(FDocument.createProcessingInstruction(
            QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    }
    QDomNode parent = FDocument;
    QDomElement element;
    for (const QString &name : FElementPath) {
        element = parent.firstChildElement(name);
        if (element.isNull()) element = parent.appendChild(FDocument.createElement(name)).toElement();
        parent = element;
    }
    for (auto it = FValues.cbegin(); it != FValues.cend(); ++it) element.setAttribute(it.key(), it.value());
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(FDocument.toByteArray(4));
    if (!file.commit()) return false;
    FStored = FValues;
    return true;
}

QString TXMLPropertyStore::Value(const QString &name, const QString &def) const {
    return FValues.value(name, def);
}

void TXMLPropertyStore::SetValue(const QString &name, const QString &value) {
    FValues.insert(name, value);
}

}  // namespace vantrel
