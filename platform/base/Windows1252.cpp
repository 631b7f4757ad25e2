#include "Windows1252.h"

#include <array>

namespace wexo {

namespace {

// The characters of bytes 0x80 to 0x9F.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The byte of a character, or nothing when the page has none for it.
std::optional<char> encodeChar(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (std::size_t i = 0; i < HighControls.size(); ++i) {
        if (HighControls[i] == c)
            return char(0x80 + i);
    }
    return std::nullopt;
}

} // namespace

QString Windows1252::decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? HighControls[b - 0x80] : char16_t(b);
    }
    return text;
}

std::optional<QByteArray> Windows1252::encode(QStringView text)
{
    QByteArray out;
    if (!encodeInto(text, out))
        return std::nullopt;
    return out;
}

bool Windows1252::encodeInto(QStringView text, QByteArray& out)
{
    const qsizetype start = out.size();
    out.reserve(start + text.size());
    for (const QChar c : text) {
        const std::optional<char> byte = encodeChar(c.unicode());
        if (!byte) {
            out.truncate(start);
            return false;
        }
        out.append(*byte);
    }
    return true;
}

namespace {

// The first character from position from on that the page cannot hold,
// whole, and where it starts; empty when there is none.
QStringView nextUnheld(QStringView text, qsizetype& from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (encodeChar(text[i].unicode()))
            continue;
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        // Half of a pair is no character to name: a text holding one is
        // refused as broken where it is read.
        if (!pair && text[i].isSurrogate())
            continue;
        from = i;
        return text.mid(i, pair ? 2 : 1);
    }
    from = text.size();
    return {};
}

} // namespace

QString Windows1252::firstUnheld(QStringView text)
{
    qsizetype from = 0;
    return nextUnheld(text, from).toString();
}

QStringList Windows1252::unheld(QStringView text)
{
    QStringList characters;
    for (qsizetype from = 0; from < text.size();) {
        const QStringView character = nextUnheld(text, from);
        if (character.isEmpty())
            break;
        if (!characters.contains(character))
            characters << character.toString();
        from += character.size();
    }
    return characters;
}

} // namespace wexo
