#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace wexo::db {

// One value of a row as the engine holds it, read without building a
// QVariant: for a pass over many rows that turns each value straight into
// bytes. A text (or blob) is its UTF-8 bytes, valid until the row moves on.
struct FieldView
{
    enum class Kind { Null, Integer, Real, Text };

    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArrayView text;

    bool isNull() const { return kind == Kind::Null; }
};

} // namespace wexo::db
