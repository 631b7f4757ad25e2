#include "OdsFormula.h"

#include <QStringList>

namespace wexo::sheet {

namespace {

// Splits at a separator that stands outside single quotes (sheet names).
QStringList splitOutsideQuotes(const QString& text, QChar separator)
{
    QStringList parts(QString{});
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (c == separator && !quoted)
            parts.append(QString());
        else
            parts.last() += c;
    }
    return parts;
}

// "$Sheet.$A$1" -> sheet "Sheet" (quotes kept, "$" dropped) and cell "$A$1".
void splitAddress(const QString& address, QString& sheet, QString& cell)
{
    const QStringList parts = splitOutsideQuotes(address, QLatin1Char('.'));
    cell = parts.last();
    sheet = parts.size() > 1 ? parts.mid(0, parts.size() - 1).join(QLatin1Char('.')) : QString();
    if (sheet.startsWith(QLatin1Char('$')))
        sheet.remove(0, 1);
}

} // namespace

QString OdsFormula::referenceToA1(const QString& reference)
{
    const QStringList ends = splitOutsideQuotes(reference.trimmed(), QLatin1Char(':'));
    QString firstSheet;
    QString lastSheet;
    QString cells;
    for (qsizetype i = 0; i < ends.size(); ++i) {
        QString sheet;
        QString cell;
        splitAddress(ends[i], sheet, cell);
        if (i > 0)
            cells += QLatin1Char(':');
        if (i == 0)
            firstSheet = sheet;
        else if (!sheet.isEmpty() && sheet != firstSheet)
            lastSheet = sheet;
        cells += cell;
    }
    if (firstSheet.isEmpty())
        return cells;
    const QString span =
        lastSheet.isEmpty() ? firstSheet : firstSheet + QLatin1Char(':') + lastSheet;
    return span + QLatin1Char('!') + cells;
}

namespace {

// A function name at i of an OpenDocument formula, or an empty text when
// none starts there.
QString functionNameAt(const QString& text, qsizetype i)
{
    if (!text[i].isLetter() ||
        (i > 0 && (text[i - 1].isLetterOrNumber() || text[i - 1] == QLatin1Char('.') ||
                   text[i - 1] == QLatin1Char('_'))))
        return QString();
    qsizetype end = i;
    while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == QLatin1Char('.') ||
                                 text[end] == QLatin1Char('_')))
        ++end;
    return end < text.size() && text[end] == QLatin1Char('(') ? text.mid(i, end - i) : QString();
}

// The name the book gives a function of this format: FLOOR and CEILING,
// which take a mode here and refuse what the functions of .xlsx files
// take, are FLOOR.ODF and CEILING.ODF.
QString ownName(const QString& name)
{
    for (const QLatin1String own : {QLatin1String("FLOOR"), QLatin1String("CEILING")}) {
        if (name.compare(own, Qt::CaseInsensitive) == 0)
            return own + QLatin1String(".ODF");
    }
    return name;
}

} // namespace

QString OdsFormula::toA1(const QString& formula)
{
    QString text = formula;
    if (text.startsWith(QLatin1String("of:"), Qt::CaseInsensitive))
        text.remove(0, 3);
    if (text.startsWith(QLatin1Char('=')))
        text.remove(0, 1);

    QString out;
    out.reserve(text.size());
    // Inside an array constant, "|" ends a row as ";" does in A1 syntax.
    bool inArray = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"')) {
            // A text constant, "" standing for one quote inside.
            qsizetype end = i + 1;
            while (end < text.size()) {
                if (text[end] == QLatin1Char('"')) {
                    if (end + 1 < text.size() && text[end + 1] == QLatin1Char('"'))
                        ++end;
                    else
                        break;
                }
                ++end;
            }
            out += text.mid(i, end - i + 1);
            i = end;
        } else if (c == QLatin1Char('[')) {
            qsizetype end = i + 1;
            bool quoted = false;
            while (end < text.size() && (quoted || text[end] != QLatin1Char(']'))) {
                if (text[end] == QLatin1Char('\''))
                    quoted = !quoted;
                ++end;
            }
            out += referenceToA1(text.mid(i + 1, end - i - 1));
            i = end;
        } else if (c == QLatin1Char('#')) {
            // An error constant ("#REF!", "#NULL!"), whose "!" is no
            // intersection.
            qsizetype end = i + 1;
            while (end < text.size() &&
                   (text[end].isLetterOrNumber() || text[end] == QLatin1Char('/')))
                ++end;
            if (end < text.size() &&
                (text[end] == QLatin1Char('!') || text[end] == QLatin1Char('?')))
                ++end;
            out += text.mid(i, end - i);
            i = end - 1;
        } else if (c == QLatin1Char('{') || c == QLatin1Char('}')) {
            inArray = c == QLatin1Char('{');
            out += c;
        } else if (c == QLatin1Char('|') && inArray) {
            out += QLatin1Char(';');
        } else if (c == QLatin1Char(';')) {
            out += QLatin1Char(',');
        } else if (c == QLatin1Char('!')) {
            out += QLatin1Char(' ');
        } else if (const QString name = functionNameAt(text, i); !name.isEmpty()) {
            out += ownName(name);
            i += name.size() - 1;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace wexo::sheet
