// SPDX-License-Identifier: GPL-3.0-or-later
// The XML property store: the file is kept as a document, so a save changes only the values' attributes.
#include "settings_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vantrel {

XmlPropertyStore::XmlPropertyStore(QStringList elementPath) : elementPath_(std::move(elementPath)) {}

void XmlPropertyStore::SetFileName(const QString &fileName) {
    fileName_ = fileName;
}

void XmlPropertyStore::keepDamagedFile(const QString &reason) {
    loadError_ = reason;
    document_ = QDomDocument();
    const QString backup = fileName_ + QStringLiteral(".bak");
    // Only an older copy is replaced: a device, a pipe or a folder under that name stays.
    const QFileInfo old(backup);
    if (old.isFile() || old.isSymLink()) QFile::remove(backup);
    if (QFile::copy(fileName_, backup))
        backupFile_ = backup;
    else
        readOnly_ = true;  // without a copy the damaged file is the only one: leave it alone
}

void XmlPropertyStore::Load() {
    loadError_.clear();
    backupFile_.clear();
    readOnly_ = false;
    document_ = QDomDocument();
    const QFileInfo info(fileName_);
    if (!info.exists() && !info.isSymLink()) return;
    // A pipe, a device or a folder under the settings name is never opened (a pipe would block).
    if (!info.isFile()) {
        readOnly_ = true;
        loadError_ = QCoreApplication::translate("vantrel::TfMain", "keine gewöhnliche Datei");
        return;
    }
    // The owner's write permission counts, so a file made read-only stays so also for the superuser.
    readOnly_ = !info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner);
    if (info.size() > MaxFileSize) {
        keepDamagedFile(QCoreApplication::translate("vantrel::TfMain", "die Datei ist zu groß"));
        return;
    }
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly)) {
        readOnly_ = true;
        loadError_ = file.errorString();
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
    if (!elementPath_.isEmpty() && document.documentElement().tagName() != elementPath_.first()) {
        keepDamagedFile(
            QCoreApplication::translate("vantrel::TfMain", "das Wurzelelement ist nicht %1").arg(elementPath_.first()));
        return;
    }
    document_ = document;
    QMap<QString, QString> found;
    QDomElement element = document_.documentElement();
    for (qsizetype i = 1; i < elementPath_.size() && !element.isNull(); ++i)
        element = element.firstChildElement(elementPath_[i]);
    if (!element.isNull()) {
        const QDomNamedNodeMap attributes = element.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr a = attributes.item(i).toAttr();
            found.insert(a.name(), a.value());
        }
    }
    for (auto it = found.cbegin(); it != found.cend(); ++it) values_.insert(it.key(), it.value());
    stored_ = found;
}

bool XmlPropertyStore::Save() {
    if (!Modified() || fileName_.isEmpty()) return true;
    if (readOnly_) return false;
    // The file is written in UTF-8, so its declaration must say so: one read in UTF-16 would
    // otherwise be written with a declaration that makes the next start set it aside.
    const QString declaration = QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"");
    if (document_.isNull()) {
        document_ = QDomDocument();
        document_.appendChild(document_.createProcessingInstruction(QStringLiteral("xml"), declaration));
    } else if (QDomProcessingInstruction first = document_.firstChild().toProcessingInstruction();
               !first.isNull() && first.target() == QStringLiteral("xml")) {
        first.setData(declaration);
    }
    QDomNode parent = document_;
    QDomElement element;
    for (const QString &name : elementPath_) {
        element = parent.firstChildElement(name);
        if (element.isNull()) element = parent.appendChild(document_.createElement(name)).toElement();
        parent = element;
    }
    for (auto it = values_.cbegin(); it != values_.cend(); ++it) element.setAttribute(it.key(), it.value());
    QSaveFile file(fileName_);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(document_.toByteArray(4));
    if (!file.commit()) return false;
    stored_ = values_;
    return true;
}

QString XmlPropertyStore::Value(const QString &name, const QString &def) const {
    return values_.value(name, def);
}

void XmlPropertyStore::SetValue(const QString &name, const QString &value) {
    values_.insert(name, value);
}

}  // namespace vantrel
