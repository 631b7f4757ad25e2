/*
 * Scans a stored element value for the first number past its bounds: a run of more than Run digits
 * and points, or more than ExponentDigits exponent digits after one. It returns an English message
 * naming the first one found, or an empty string. pastBoundOfUtf8 skips decoding when the bytes
 * cannot hold either.
 */
#include "ElementNumber.h"

#include <QLocale>
#include <algorithm>

namespace wexo {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool inNumber(QChar c)
{
    return isDigit(c) || c == u'.';
}

QString english(qsizetype n)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(qlonglong(n));
}

} // namespace

QString ElementNumber::pastBound(QStringView stored)
{
    qsizetype run = 0;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (!inNumber(stored[i])) {
            run = 0;
            continue;
        }
        // The run is first caught on passing Run, so the scan carries on to its end. With Run 3
        // and "12345", i=3 gives run=4 and end=5, and 5-3+4-1 counts all 5.
        if (++run > Run) {
            qsizetype end = i;
            while (end < stored.size() && inNumber(stored[end]))
                ++end;
            return QStringLiteral("%1 digits and points in a row, and a number an element value "
                                  "holds has at most %2")
                .arg(english(end - i + run - 1), english(Run));
        }
        // An exponent counts only right after a digit or point: "e", an optional sign, then
        // digits.
        if (i + 1 == stored.size() || (stored[i + 1] != u'e' && stored[i + 1] != u'E'))
            continue;
        qsizetype at = i + 2;
        if (at < stored.size() && (stored[at] == u'+' || stored[at] == u'-'))
            ++at;
        qsizetype digits = 0;
        while (at + digits < stored.size() && isDigit(stored[at + digits]))
            ++digits;
        if (digits <= ExponentDigits)
            continue;
        // The message quotes at most twelve exponent digits, adding "..." when more follow.
        constexpr qsizetype Shown = 12;
        const QString exponent =
            stored.mid(i + 1, at + std::min(digits, Shown) - i - 1).toString() +
            (digits > Shown ? QStringLiteral("...") : QString());
        return QStringLiteral("the exponent \"%1\" of %2 digits after a number, and a number an "
                              "element value holds has an exponent of at most %3")
            .arg(exponent, english(digits), english(ExponentDigits));
    }
    return {};
}

QString ElementNumber::pastBoundOfUtf8(QByteArrayView stored)
{
    // A character past ASCII takes more than one byte, and none is a digit,
    // a point or an "e".
    if (stored.size() <= Run && !stored.contains('e') && !stored.contains('E'))
        return {};
    return pastBound(QString::fromUtf8(stored));
}

} // namespace wexo
