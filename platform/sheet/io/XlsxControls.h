#pragma once

#include "platform/sheet/CellRange.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QXmlStreamReader;

namespace wexo::sheet {

// The form controls of one .xlsx sheet part: each control's name, anchor
// cells and the relationship of its properties part, and the relationship
// of the sheet's legacy drawing, which holds the captions.
class XlsxControls
{
public:
    struct Control
    {
        QString name;
        QString propertiesId; // relationship id of its properties part
        int shapeId = 0;
        CellRange cells;
    };

    // Takes the element the reader stands at (at its start) when it belongs
    // to the controls; reads on to the element's end where it must.
    void readElement(QXmlStreamReader& xml);

    const QList<Control>& controls() const { return m_controls; }
    QString legacyDrawingId() const { return m_legacyDrawing; }

    // Whether a control properties part describes a push button.
    static bool isButton(const QByteArray& properties);
    // The captions of the buttons of a legacy (VML) drawing, by shape id
    // where the drawing numbers its shapes as the sheet does, and in order.
    struct Caption
    {
        int shapeId = 0; // 0 when the drawing's id is no number
        QString text;
    };
    static QList<Caption> buttonCaptions(const QByteArray& drawing);

private:
    QList<Control> m_controls;
    QString m_legacyDrawing;
    bool m_inFrom = false;
};

} // namespace wexo::sheet
