#pragma once

#include <QString>
#include <optional>

namespace wexo::sheet {
class Book;
}

namespace wexo::tmpl {

// A write directive the load replaced by its value, kept in a defined name
// "R<row>__C<col>__S<sheet>" whose definition is the directive's call string
// in double quotes, "~" standing for each double quote of the directive.
struct WriteBinding
{
    int row = 0;
    int col = 0;
    int sheet = 0;

    // The binding a name stands for, or nothing when the name is no binding
    // name. A number too large for an int reads 0.
    static std::optional<WriteBinding> fromName(const QString& name);
    QString name() const;

    // The text a binding name's definition is made of, the call string in
    // double quotes.
    static QString definitionOf(const QString& callString);
    // The call string kept by name index of the book: the first token of its
    // definition, "~" back to a double quote.
    static QString callStringAt(const sheet::Book& book, int index);
};

} // namespace wexo::tmpl
