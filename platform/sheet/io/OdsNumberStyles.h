#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace wexo::sheet {

// The number styles of an OpenDocument file (number:number-style,
// percentage, currency, date, time and text styles) turned into the format
// codes NumberFormat reads. A style's conditional maps become the sections
// before its own, in their order: the maps of plain sections ("value()>=0";
// "value()>0", "value()<0" and "value()=0") without their conditions, any
// other maps with their conditions in brackets ("[<0]", "[>=1000]").
class OdsNumberStyles
{
public:
    // Adds the number styles of one XML part (styles.xml or content.xml).
    void read(const QByteArray& xml);
    // The format code of a style; empty when the style is unknown.
    QString code(const QString& styleName) const;

private:
    struct Style
    {
        QString body;     // this style's own section
        QString color;    // the colour's bracket ("[Red]"), or empty
        QStringList maps; // condition and style name pairs, in order
        bool isText = false;
    };

    QHash<QString, Style> m_styles;
};

} // namespace wexo::sheet
