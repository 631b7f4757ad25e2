#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace wexo::submission {

// The 8-bit text of submission files: the Windows ANSI code page of the
// machines that write and read them (Windows-1252). Bytes below 0x80 and from
// 0xA0 on are the Latin-1 characters of the same code; 0x80 to 0x9F hold the
// page's own characters (euro sign, curly quotes, dashes...). The five
// positions the page leaves unassigned read as the C1 control of the same
// code, as Windows reads them, so every byte reads and writes back unchanged.
class Windows1252
{
public:
    static QString decode(QByteArrayView bytes);
    // A character the page cannot hold is written as "?".
    static QByteArray encode(QStringView text);
    // Appends the encoding of text to out.
    static void encodeInto(QStringView text, QByteArray& out);
};

} // namespace wexo::submission
