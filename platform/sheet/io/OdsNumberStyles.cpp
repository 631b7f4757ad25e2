#include "OdsNumberStyles.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace wexo::sheet {

namespace {

QString quoted(const QString& text)
{
    if (text.isEmpty())
        return QString();
    QString escaped = text;
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// A text of a percentage style: its percent signs scale the number, the
// rest is shown as written ("%)" closes a bracketed negative section).
QString percentText(const QString& text)
{
    QStringList pieces;
    for (const QString& piece : text.split(QLatin1Char('%')))
        pieces << quoted(piece);
    return pieces.join(QLatin1Char('%'));
}

int intAttribute(const QXmlStreamAttributes& attributes, QLatin1String name, int fallback)
{
    bool ok = false;
    const int value = attributes.value(name).toInt(&ok);
    return ok ? value : fallback;
}

// number:number: integer digits with optional grouping, then decimals ("0"
// for the decimals always shown, "#" for the rest).
QString numberPattern(const QXmlStreamAttributes& attributes)
{
    // Without a number of decimals the number shows as many as it needs.
    const bool general = !attributes.hasAttribute(QLatin1String("number:decimal-places"));
    const bool grouping =
        attributes.value(QLatin1String("number:grouping")) == QLatin1String("true");
    if (general && !grouping)
        return QStringLiteral("General");
    if (general)
        return QStringLiteral("#,##0.##########");
    const int integers = intAttribute(attributes, QLatin1String("number:min-integer-digits"), 1);
    const int decimals = intAttribute(attributes, QLatin1String("number:decimal-places"), 0);
    const int shown =
        intAttribute(attributes, QLatin1String("number:min-decimal-places"), decimals);
    QString integer;
    if (grouping) {
        integer = QString(std::max(integers, 4), QLatin1Char('#'));
        integer.replace(integer.size() - integers, integers, QString(integers, QLatin1Char('0')));
        integer.insert(integer.size() - 3, QLatin1Char(','));
    } else {
        integer = integers > 0 ? QString(integers, QLatin1Char('0')) : QStringLiteral("#");
    }
    if (decimals <= 0)
        return integer;
    return integer + QLatin1Char('.') + QString(std::min(shown, decimals), QLatin1Char('0')) +
           QString(std::max(0, decimals - shown), QLatin1Char('#'));
}

QString scientificPattern(const QXmlStreamAttributes& attributes)
{
    const int integers = intAttribute(attributes, QLatin1String("number:min-integer-digits"), 1);
    const int decimals = intAttribute(attributes, QLatin1String("number:decimal-places"), 0);
    const int exponent = intAttribute(attributes, QLatin1String("number:min-exponent-digits"), 2);
    QString out = QString(std::max(integers, 1), QLatin1Char('0'));
    if (decimals > 0)
        out += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return out + QStringLiteral("E+") + QString(std::max(exponent, 1), QLatin1Char('0'));
}

// Date and time parts: "long" is the two-digit (or four-digit year) form.
QString datePart(QStringView element, const QXmlStreamAttributes& attributes)
{
    const bool isLong = attributes.value(QLatin1String("number:style")) == QLatin1String("long");
    const bool textual = attributes.value(QLatin1String("number:textual")) == QLatin1String("true");
    if (element == QLatin1String("day"))
        return isLong ? QStringLiteral("dd") : QStringLiteral("d");
    if (element == QLatin1String("month") && textual)
        return isLong ? QStringLiteral("mmmm") : QStringLiteral("mmm");
    if (element == QLatin1String("month"))
        return isLong ? QStringLiteral("mm") : QStringLiteral("m");
    if (element == QLatin1String("year"))
        return isLong ? QStringLiteral("yyyy") : QStringLiteral("yy");
    if (element == QLatin1String("day-of-week"))
        return isLong ? QStringLiteral("dddd") : QStringLiteral("ddd");
    if (element == QLatin1String("hours"))
        return isLong ? QStringLiteral("hh") : QStringLiteral("h");
    if (element == QLatin1String("minutes"))
        return isLong ? QStringLiteral("mm") : QStringLiteral("m");
    if (element == QLatin1String("seconds"))
        return isLong ? QStringLiteral("ss") : QStringLiteral("s");
    if (element == QLatin1String("am-pm"))
        return QStringLiteral("AM/PM");
    return QString();
}

// The section prefix a map's condition stands for.
QString conditionPrefix(const QString& condition)
{
    QString c = condition;
    c.remove(QLatin1String("value()")).remove(QLatin1Char(' '));
    if (c == QLatin1String(">0") || c == QLatin1String(">=0") || c == QLatin1String("<0") ||
        c == QLatin1String("=0"))
        return QString();
    return QLatin1Char('[') + c + QLatin1Char(']');
}

} // namespace

void OdsNumberStyles::read(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    QString current;
    bool percentage = false;
    while (!reader.atEnd()) {
        reader.readNext();
        const QStringView name = reader.qualifiedName();
        if (reader.isEndElement() && name.startsWith(QLatin1String("number:")) &&
            name.endsWith(QLatin1String("-style"))) {
            current.clear();
            continue;
        }
        if (!reader.isStartElement())
            continue;
        const auto attributes = reader.attributes();
        if (name.startsWith(QLatin1String("number:")) && name.endsWith(QLatin1String("-style"))) {
            current = attributes.value(QLatin1String("style:name")).toString();
            percentage = name == QLatin1String("number:percentage-style");
            m_styles[current].isText = name == QLatin1String("number:text-style");
            continue;
        }
        if (current.isEmpty())
            continue;
        Style& style = m_styles[current];
        const QStringView element = name.mid(7); // after "number:"
        if (name == QLatin1String("style:map")) {
            style.maps << attributes.value(QLatin1String("style:condition")).toString()
                       << attributes.value(QLatin1String("style:apply-style-name")).toString();
        } else if (element == QLatin1String("number")) {
            style.body += numberPattern(attributes);
        } else if (element == QLatin1String("scientific-number")) {
            style.body += scientificPattern(attributes);
        } else if (element == QLatin1String("text-content")) {
            style.body += QLatin1Char('@');
        } else if (element == QLatin1String("text")) {
            const QString text = reader.readElementText();
            style.body += percentage ? percentText(text) : quoted(text);
        } else if (element == QLatin1String("currency-symbol")) {
            const QString symbol = reader.readElementText();
            style.body += quoted(symbol.isEmpty() ? QStringLiteral("$") : symbol);
        } else if (name.startsWith(QLatin1String("number:"))) {
            style.body += datePart(element, attributes);
        }
    }
}

QString OdsNumberStyles::code(const QString& styleName) const
{
    const auto found = m_styles.constFind(styleName);
    if (found == m_styles.constEnd())
        return QString();
    QStringList sections;
    for (qsizetype i = 0; i + 1 < found->maps.size(); i += 2) {
        const auto mapped = m_styles.constFind(found->maps[i + 1]);
        sections << conditionPrefix(found->maps[i]) +
                        (mapped == m_styles.constEnd() ? QString() : mapped->body);
    }
    // A text style without maps holds the text section alone.
    if (found->isText && sections.isEmpty())
        return found->body.isEmpty() ? QStringLiteral("@") : found->body;
    QString body = found->body;
    if (body.isEmpty() && sections.isEmpty())
        return QStringLiteral("General");
    sections << body;
    return sections.join(QLatin1Char(';'));
}

} // namespace wexo::sheet
