#pragma once

#include <QString>
#include <QStringView>
#include <stdexcept>
#include <string_view>

namespace wexo::sheet::CellTextBound {

// A text a file gives a cell holds at most Calculator::MaxTextLength
// characters, counted as LEN counts them: one for each character, a
// character past the 16-bit range included. The readers count a text as
// it arrives, before they keep it.

// The characters of a piece of UTF-8.
qsizetype utf8Characters(std::string_view piece);
// The characters of a text.
qsizetype characters(QStringView text);
bool fits(qsizetype characters);

// The refusal of a cell whose text is longer than a cell holds; where names
// the sheet ("sheet Data"), cell the cell ("C3").
std::runtime_error tooLong(const QString& where, const QString& cell);

} // namespace wexo::sheet::CellTextBound
