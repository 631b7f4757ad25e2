#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace wexo {

// The 8-bit text of submission files: the Windows ANSI code page of the
// machines that write and read them (Windows-1252). Bytes below 0x80 and from
// 0xA0 on are the Latin-1 characters of the same code; 0x80 to 0x9F hold the
// page's own characters (euro sign, curly quotes, dashes...). The five
// positions the page leaves unassigned read as the C1 control of the same
// code, as Windows reads them, so every byte reads and writes back unchanged.
// A character the page cannot hold is never written as another: its text is
// refused.
class Windows1252
{
public:
    static QString decode(QByteArrayView bytes);
    // Nothing when text holds a character the page cannot hold.
    static std::optional<QByteArray> encode(QStringView text);
    // Appends the encoding of text to out; false, with out as it was, when
    // text holds a character the page cannot hold.
    static bool encodeInto(QStringView text, QByteArray& out);
    // The first character of text the page cannot hold, whole (a character
    // beyond 16 bits is its pair of surrogates); empty when it holds every
    // one. Half of a pair is passed over (encode refuses it all the same).
    static QString firstUnheld(QStringView text);
    // Every character of text the page cannot hold, each once, in the order
    // they first come; empty when it holds every one.
    static QStringList unheld(QStringView text);
};

} // namespace wexo
