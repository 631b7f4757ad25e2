#pragma once

#include <QString>
#include <optional>

namespace wexo {

// The system's Boolean text: the words True and False in any letter case, or
// a number (0 false, any other value true), blanks around it allowed. Empty
// when the text is none of these.
std::optional<bool> BooleanFromText(const QString& text);

// As BooleanFromText; other text throws RuntimeError 13 "Type mismatch".
bool BooleanFromTextOrThrow(const QString& text);

// "True" or "False".
QString BooleanText(bool value);

} // namespace wexo
