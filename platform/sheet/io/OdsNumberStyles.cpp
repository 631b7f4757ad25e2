#include "OdsNumberStyles.h"

#include "platform/sheet/NumberFormat.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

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

// The integer places: so many zeros, with "#" before them up to a group of
// four when grouped ("#,##0"), a lone "#" for none.
QString integerPattern(int integers, bool grouping)
{
    if (!grouping)
        return integers > 0 ? QString(integers, QLatin1Char('0')) : QStringLiteral("#");
    QString integer = QString(std::max(integers, 4), QLatin1Char('#'));
    integer.replace(integer.size() - integers, integers, QString(integers, QLatin1Char('0')));
    integer.insert(integer.size() - 3, QLatin1Char(','));
    return integer;
}

// number:embedded-text: a text among the integer places, so many places from
// the right ("(000) 000-0000" keeps its ") " and "-" there).
using EmbeddedTexts = QList<QPair<int, QString>>;

QString withEmbeddedTexts(const QString& integer, const EmbeddedTexts& texts)
{
    QString out;
    int places = 0; // placeholders passed, from the right
    const auto insertAt = [&](int position) {
        for (const auto& [at, text] : texts) {
            if (at == position)
                out.prepend(quoted(text));
        }
    };
    for (qsizetype i = integer.size(); i-- > 0;) {
        insertAt(places);
        out.prepend(integer[i]);
        if (integer[i] != QLatin1Char(','))
            ++places;
    }
    for (const auto& [at, text] : texts) {
        if (at >= places)
            out.prepend(quoted(text));
    }
    return out;
}

// number:display-factor: a factor of a thousand, a million ... divides the
// number as the same count of trailing commas does ("#,##0," thousands).
QString scalingCommas(const QXmlStreamAttributes& attributes)
{
    double factor = attributes.value(QLatin1String("number:display-factor")).toDouble();
    QString commas;
    while (factor >= 1000 && commas.size() < 8 && std::fmod(factor, 1000) == 0) {
        commas += QLatin1Char(',');
        factor /= 1000;
    }
    return commas;
}

// number:number: integer digits with optional grouping, then decimals ("0"
// for the decimals always shown, "#" for the rest, or "?" when blanks stand
// in for them: number:decimal-replacement " "; the empty replacement the
// reference spreadsheet writes beside "#" stands for nothing).
QString numberPattern(const QXmlStreamAttributes& attributes, const EmbeddedTexts& texts)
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
    const auto replacement = attributes.value(QLatin1String("number:decimal-replacement"));
    const bool blanks = !replacement.isEmpty() && replacement.trimmed().isEmpty();
    const QString integer = withEmbeddedTexts(integerPattern(integers, grouping), texts);
    const QString commas = scalingCommas(attributes);
    if (decimals <= 0)
        return integer + commas;
    return integer + QLatin1Char('.') + QString(std::min(shown, decimals), QLatin1Char('0')) +
           QString(std::max(0, decimals - shown), blanks ? QLatin1Char('?') : QLatin1Char('#')) +
           commas;
}

// number:fraction: a whole part when it has min-integer-digits ("#" for
// none shown at zero), the numerator's places as blanks, and a denominator
// of fixed value or of so many places.
QString fractionPattern(const QXmlStreamAttributes& attributes)
{
    QString out;
    if (attributes.hasAttribute(QLatin1String("number:min-integer-digits"))) {
        const int integers =
            intAttribute(attributes, QLatin1String("number:min-integer-digits"), 0);
        const bool grouping =
            attributes.value(QLatin1String("number:grouping")) == QLatin1String("true");
        out = integerPattern(integers, grouping) + QLatin1Char(' ');
    }
    const int numerator =
        std::clamp(intAttribute(attributes, QLatin1String("number:min-numerator-digits"), 1), 1, 9);
    out += QString(numerator, QLatin1Char('?')) + QLatin1Char('/');
    const int fixed = intAttribute(attributes, QLatin1String("number:denominator-value"), 0);
    if (fixed > 0)
        return out + QString::number(fixed);
    const QString largest =
        attributes.value(QLatin1String("number:max-denominator-value")).toString();
    const int digits =
        largest.isEmpty()
            ? intAttribute(attributes, QLatin1String("number:min-denominator-digits"), 1)
            : int(largest.size());
    return out + QString(std::clamp(digits, 1, 9), QLatin1Char('?'));
}

// number:scientific-number; an exponent-interval above the integer places
// shows the exponent in steps of that many ("##0.0E+0").
QString scientificPattern(const QXmlStreamAttributes& attributes)
{
    const int integers =
        std::max(intAttribute(attributes, QLatin1String("number:min-integer-digits"), 1), 1);
    const int decimals = intAttribute(attributes, QLatin1String("number:decimal-places"), 0);
    const int exponent = intAttribute(attributes, QLatin1String("number:min-exponent-digits"), 2);
    const int interval =
        std::clamp(intAttribute(attributes, QLatin1String("number:exponent-interval"), 1), 1, 9);
    QString out = QString(std::max(0, interval - integers), QLatin1Char('#')) +
                  QString(integers, QLatin1Char('0'));
    if (decimals > 0)
        out += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    const bool forcedSign =
        attributes.value(QLatin1String("number:forced-exponent-sign")) != QLatin1String("false");
    return out + (forcedSign ? QStringLiteral("E+") : QStringLiteral("E-")) +
           QString(std::max(exponent, 1), QLatin1Char('0'));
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
    if (element == QLatin1String("seconds")) {
        // The reference spreadsheet shows at most 20 decimals of a second.
        const int decimals =
            std::clamp(intAttribute(attributes, QLatin1String("number:decimal-places"), 0), 0, 20);
        return (isLong ? QStringLiteral("ss") : QStringLiteral("s")) +
               (decimals > 0 ? QLatin1Char('.') + QString(decimals, QLatin1Char('0')) : QString());
    }
    if (element == QLatin1String("week-of-year"))
        return QStringLiteral("ww");
    if (element == QLatin1String("quarter"))
        return isLong ? QStringLiteral("qq") : QStringLiteral("q");
    if (element == QLatin1String("am-pm"))
        return QStringLiteral("AM/PM");
    return QString();
}

// A map's condition as a format code writes it: "value()>=1000" ">=1000".
QString conditionText(const QString& condition)
{
    QString c = condition;
    return c.remove(QLatin1String("value()")).remove(QLatin1Char(' '));
}

// The maps a style of plain sections is saved with: positive;negative
// (">=0"), positive;negative;zero (">0", "<0"), and those with a text
// section after them (">0", "<0", "=0"). Their sections take numbers by
// their place, each showing its own sign; any other maps are conditions
// the sections keep.
bool plainSections(const QStringList& conditions)
{
    static const QList<QStringList> plain{
        {QStringLiteral(">=0")},
        {QStringLiteral(">0"), QStringLiteral("<0")},
        {QStringLiteral(">0"), QStringLiteral("<0"), QStringLiteral("=0")}};
    return plain.contains(conditions);
}

// The number:embedded-text children of a number:number, read up to its end.
EmbeddedTexts embeddedTexts(QXmlStreamReader& reader)
{
    EmbeddedTexts texts;
    while (reader.readNextStartElement()) {
        if (reader.qualifiedName() == QLatin1String("number:embedded-text")) {
            const int position =
                intAttribute(reader.attributes(), QLatin1String("number:position"), 0);
            texts.append({std::clamp(position, 0, 64), reader.readElementText()});
        } else {
            reader.skipCurrentElement();
        }
    }
    return texts;
}

} // namespace

void OdsNumberStyles::read(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    QString current;
    bool percentage = false;
    // number:truncate-on-overflow="false": the first of the hours, minutes
    // and seconds counts the whole time ("[h]:mm" 36:00).
    bool elapsed = false;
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
            elapsed = attributes.value(QLatin1String("number:truncate-on-overflow")) ==
                      QLatin1String("false");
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
        } else if (name == QLatin1String("style:text-properties")) {
            style.color = NumberFormat::colorCode(
                QColor::fromString(attributes.value(QLatin1String("fo:color"))));
        } else if (element == QLatin1String("number")) {
            style.body += numberPattern(attributes, embeddedTexts(reader));
        } else if (element == QLatin1String("fraction")) {
            style.body += fractionPattern(attributes);
        } else if (element == QLatin1String("scientific-number")) {
            style.body += scientificPattern(attributes);
        } else if (element == QLatin1String("fill-character")) {
            const QString fill = reader.readElementText();
            style.body += QLatin1Char('*') + (fill.isEmpty() ? QStringLiteral(" ") : fill.left(1));
        } else if (element == QLatin1String("text-content")) {
            style.body += QLatin1Char('@');
        } else if (element == QLatin1String("text")) {
            const QString text = reader.readElementText();
            style.body += percentage ? percentText(text) : quoted(text);
        } else if (element == QLatin1String("currency-symbol")) {
            // Blanks written just before the symbol (where .xlsx files have
            // "_(") do not show: the reference spreadsheet drops them.
            static const QRegularExpression blanks(QStringLiteral("\"\\s+\"$"));
            style.body.remove(blanks);
            const QString symbol = reader.readElementText();
            style.body += quoted(symbol.isEmpty() ? QStringLiteral("$") : symbol);
        } else if (name.startsWith(QLatin1String("number:"))) {
            QString part = datePart(element, attributes);
            if (elapsed &&
                (element == QLatin1String("hours") || element == QLatin1String("minutes") ||
                 element == QLatin1String("seconds"))) {
                const qsizetype point = part.indexOf(QLatin1Char('.'));
                part.insert(point < 0 ? part.size() : point, QLatin1Char(']'));
                part.prepend(QLatin1Char('['));
                elapsed = false;
            }
            style.body += part;
        }
    }
}

QString OdsNumberStyles::code(const QString& styleName) const
{
    const auto found = m_styles.constFind(styleName);
    if (found == m_styles.constEnd())
        return QString();
    QStringList conditions;
    for (qsizetype i = 0; i + 1 < found->maps.size(); i += 2)
        conditions << conditionText(found->maps[i]);
    const bool plain = plainSections(conditions);
    QStringList sections;
    for (qsizetype i = 0; i + 1 < found->maps.size(); i += 2) {
        const auto mapped = m_styles.constFind(found->maps[i + 1]);
        const QString prefix =
            plain ? QString() : QLatin1Char('[') + conditions[i / 2] + QLatin1Char(']');
        sections << prefix +
                        (mapped == m_styles.constEnd() ? QString() : mapped->color + mapped->body);
    }
    // A text style without maps holds the text section alone.
    if (found->isText && sections.isEmpty())
        return found->color + (found->body.isEmpty() ? QStringLiteral("@") : found->body);
    QString body = found->color + found->body;
    if (body.isEmpty() && sections.isEmpty())
        return QStringLiteral("General");
    sections << body;
    return sections.join(QLatin1Char(';'));
}

} // namespace wexo::sheet
