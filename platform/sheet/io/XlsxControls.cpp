/*
 * Collects the form controls of an .xlsx sheet part while a caller's reader walks it. It also
 * reads two related parts: a control properties part, to tell whether the control is a push
 * button, and a VML drawing, for the button captions. A caller passes each start element to
 * readElement. A <control> appends a control, and the <from>/<to> and <col>/<row> elements that
 * follow set the anchor cells of the last control appended. m_inFrom tells which corner the
 * numbers belong to.
 */
#include "XlsxControls.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>

namespace wexo::sheet {

namespace {

// Matches the local name only, so a prefixed relationship attribute such as r:id is found; the
// first match wins.
QString relationshipId(const QXmlStreamAttributes& attributes)
{
    for (const auto& attribute : attributes) {
        if (attribute.name() == QLatin1String("id"))
            return attribute.value().toString();
    }
    return QString();
}

} // namespace

void XlsxControls::readElement(QXmlStreamReader& xml)
{
    const QStringView name = xml.name();
    const auto attributes = xml.attributes();
    if (name == QLatin1String("legacyDrawing")) {
        m_legacyDrawing = relationshipId(attributes);
    } else if (name == QLatin1String("control")) {
        Control control;
        control.name = attributes.value(QLatin1String("name")).toString();
        control.propertiesId = relationshipId(attributes);
        control.shapeId = attributes.value(QLatin1String("shapeId")).toInt();
        m_controls.append(control);
    } else if (!m_controls.isEmpty() &&
               (name == QLatin1String("from") || name == QLatin1String("to"))) {
        m_inFrom = name == QLatin1String("from");
    } else if (!m_controls.isEmpty() &&
               (name == QLatin1String("col") || name == QLatin1String("row"))) {
        // Anchors count from 0.
        const bool row = name == QLatin1String("row");
        // Example: a zero-based <row>4</row> gives row 5. Text that is no number reads as 0 and so
        // gives 1. readElementText leaves the reader at the element's end.
        const int at = std::clamp(xml.readElementText().toInt() + 1, 1, row ? MaxRow : MaxCol);
        CellRange& cells = m_controls.last().cells;
        (row ? (m_inFrom ? cells.r1 : cells.r2) : (m_inFrom ? cells.c1 : cells.c2)) = at;
        // Keeps the range ordered. If "from" sets r1 = 10 while r2 is still lower, r2 is lifted to
        // 10, and a later "to" of 11 makes r2 12. A "to" below "from" is lifted to r1.
        if (cells.r2 < cells.r1)
            cells.r2 = cells.r1;
        if (cells.c2 < cells.c1)
            cells.c2 = cells.c1;
    }
}

bool XlsxControls::isButton(const QByteArray& properties)
{
    QXmlStreamReader xml(properties);
    // atEnd is also true after a parse error, so damaged properties give false.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("formControlPr"))
            return xml.attributes().value(QLatin1String("objectType")) == QLatin1String("Button");
    }
    return false;
}

QList<XlsxControls::Caption> XlsxControls::buttonCaptions(const QByteArray& drawing)
{
    QList<Caption> captions;
    // Example: id "_x0000_s1025" gives shape id 1025.
    static const QRegularExpression numbered(QStringLiteral("_x0000_s(\\d+)$"));
    QXmlStreamReader xml(drawing);
    Caption shape;
    QString text;
    // Counts the textbox element and every element nested in it, so only text inside the box is
    // gathered.
    int depth = 0; // inside the shape's text box
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == QLatin1String("shape")) {
                const auto match = numbered.match(xml.attributes().value(QLatin1String("id")));
                shape = Caption{match.hasMatch() ? match.captured(1).toInt() : 0, QString()};
                text.clear();
            } else if (name == QLatin1String("textbox")) {
                depth = 1;
            } else if (depth > 0) {
                ++depth;
            } else if (name == QLatin1String("ClientData") &&
                       xml.attributes().value(QLatin1String("ObjectType")) ==
                           QLatin1String("Button")) {
                // The caption is the text gathered since the last shape start, which clears it.
                shape.text = text.trimmed();
                captions.append(shape);
            }
        } else if (xml.isEndElement() && depth > 0) {
            --depth;
        } else if (xml.isCharacters() && depth > 0) {
            text += xml.text();
        }
    }
    return captions;
}

} // namespace wexo::sheet
