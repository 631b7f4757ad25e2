/*
 * Turns program values into SQL text and checks text before it leaves the program. QuoteLiteral
 * and ValueText build literal text, and BindableValue gives a null the type a driver binds.
 * TextFault scans UTF-16 for a NUL or an unpaired surrogate (found by isHalf), and ValueFault
 * applies it to text values only. Utf8Fault does the same for UTF-8 bytes. Utf8Bytes keeps an
 * unpaired surrogate as its own three bytes, so Utf8Fault reports it at the same place.
 */
#include "SqlText.h"

#include <charconv>
#include <cmath>

namespace wexo::db {

namespace {

// Whether unit i of the text is a UTF-16 surrogate without its other half.
bool isHalf(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (!c.isSurrogate())
        return false;
    // A high surrogate is half when it is last or the next unit is no low surrogate. A low
    // surrogate is half when it is first or the unit before is no high surrogate.
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
    return i == 0 || !text[i - 1].isHighSurrogate();
}

} // namespace

QString QuoteLiteral(const QString& value)
{
    QString quoted = value;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

QString ValueText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double number = value.toDouble();
        // Infinities and NaN take QVariant's own text.
        if (!std::isfinite(number))
            return value.toString();
        // With no precision given, to_chars writes the shortest fixed form that reads back to the
        // same double, so 1e21 becomes "1000000000000000000000". The longest such form, about 309
        // integer digits or about 324 decimals for the smallest subnormal, fits in 400 bytes.
        char buffer[400];
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
        QString text = QString::fromLatin1(buffer, result.ptr - buffer);
        // Negative zero would read "-0".
        return text == QLatin1String("-0") ? QStringLiteral("0") : text;
    }
    return value.toString();
}

QVariant BindableValue(const QVariant& value)
{
    return value.isNull() ? QVariant(QMetaType::fromType<QString>()) : value;
}

QString TextFault(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit == 0)
            return QStringLiteral("a NUL character at position %1").arg(i + 1);
        if (isHalf(text, i))
            return QStringLiteral("half of a character (the UTF-16 unit %1 without its other "
                                  "half) at position %2")
                .arg(QString::number(unit, 16).toUpper())
                .arg(i + 1);
    }
    return QString();
}

QString ValueFault(const QVariant& value)
{
    // Only a QString is scanned, read in place without conversion; every other type passes.
    return value.typeId() == QMetaType::QString
               ? TextFault(*static_cast<const QString*>(value.constData()))
               : QString();
}

QString Utf8Fault(const char* text, qsizetype size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        // Bytes 0x01 to 0x7F stand alone. Leads 0x80 to 0xC1 and 0xF5 to 0xFF keep length 0 and
        // are refused below.
        if (lead != 0 && lead < 0x80) {
            ++i;
            continue;
        }
        if (lead == 0)
            return QStringLiteral("a NUL character at byte %1").arg(i + 1);
        // The length of the sequence, and the range of its second byte that
        // excludes overlong forms, surrogates and code points past U+10FFFF.
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        bool valid =
            length > 0 && i + length <= size && bytes[i + 1] >= low && bytes[i + 1] <= high;
        for (int k = 2; valid && k < length; ++k)
            valid = bytes[i + k] >= 0x80 && bytes[i + k] <= 0xBF;
        // ED followed by A0 or above encodes a surrogate. ED A0 80 rebuilds as 0xD000 | 0x20 << 6
        // | 0 = D800, the unit TextFault would name.
        if (!valid && lead == 0xED && i + 2 < size && bytes[i + 1] >= 0xA0) {
            const int unit = 0xD000 | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F);
            return QStringLiteral("half of a character (the UTF-16 unit %1 without its other "
                                  "half) at byte %2")
                .arg(QString::number(unit, 16).toUpper())
                .arg(i + 1);
        }
        if (!valid)
            return QStringLiteral("bytes that are no valid UTF-8 at byte %1").arg(i + 1);
        i += length;
    }
    return QString();
}

QByteArray Utf8Bytes(QStringView text)
{
    qsizetype half = 0;
    // Text before the first half takes the plain conversion.
    while (half < text.size() && !isHalf(text, half))
        ++half;
    if (half == text.size())
        return text.toUtf8();
    QByteArray bytes = text.left(half).toUtf8();
    for (qsizetype i = half; i < text.size(); ++i) {
        if (isHalf(text, i)) {
            const char16_t unit = text[i].unicode();
            // The unit D800 becomes ED A0 80, the form Utf8Fault reports.
            bytes += char(0xE0 | (unit >> 12));
            bytes += char(0x80 | ((unit >> 6) & 0x3F));
            bytes += char(0x80 | (unit & 0x3F));
        } else {
            // A high surrogate here is not half, so its low half follows and both convert
            // together.
            const qsizetype length = text[i].isHighSurrogate() ? 2 : 1;
            bytes += text.mid(i, length).toUtf8();
            i += length - 1;
        }
    }
    return bytes;
}

} // namespace wexo::db
