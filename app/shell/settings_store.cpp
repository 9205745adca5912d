// The XML property store: reading with QXmlStreamReader, writing with QXmlStreamWriter into a QSaveFile.
#include "settings_store.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace vantrel {

TXMLPropertyStore::TXMLPropertyStore(QStringList elementPath) : FElementPath(std::move(elementPath)) {}

void TXMLPropertyStore::SetFileName(const QString &fileName) {
    FFileName = fileName;
}

void TXMLPropertyStore::Load() {
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly)) return;
    QXmlStreamReader xml(&file);
    QMap<QString, QString> found;
    int depth = 0;  // how many elements of the path are open, in order
    int level = 0;  // how deep the reader is
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (depth == level && depth < FElementPath.size() && xml.name() == FElementPath[depth]) {
                ++depth;
                if (depth == FElementPath.size()) {
                    for (const QXmlStreamAttribute &a : xml.attributes())
                        found.insert(a.name().toString(), a.value().toString());
                }
            }
            ++level;
        } else if (xml.isEndElement()) {
            --level;
            if (depth > level) depth = level;
        }
    }
    // A damaged file is treated as absent: the defaults stay and the next close writes a sound one.
    if (xml.hasError()) return;
    for (auto it = found.cbegin(); it != found.cend(); ++it) FValues.insert(it.key(), it.value());
    FStored = found;
}

bool TXMLPropertyStore::Save() {
    if (!Modified() || FFileName.isEmpty()) return true;
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    for (const QString &element : FElementPath) xml.writeStartElement(element);
    for (auto it = FValues.cbegin(); it != FValues.cend(); ++it) xml.writeAttribute(it.key(), it.value());
    for (qsizetype i = 0; i < FElementPath.size(); ++i) xml.writeEndElement();
    xml.writeEndDocument();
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
