#include "WriteBinding.h"

#include "platform/sheet/Book.h"
#include "util/WexoUtilities.h"

namespace wexo::tmpl {

namespace {

// Reads "<letter><digits>" at the start of text (ASCII digits), the digits
// as a number (0 when too large); moves text past them.
std::optional<int> part(QStringView& text, QStringView lead)
{
    if (!text.startsWith(lead))
        return std::nullopt;
    qsizetype end = lead.size();
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9')
        ++end;
    if (end == lead.size())
        return std::nullopt;
    const int value = text.mid(lead.size(), end - lead.size()).toInt();
    text = text.mid(end);
    return value;
}

} // namespace

std::optional<WriteBinding> WriteBinding::fromName(const QString& name)
{
    QStringView rest(name);
    const auto row = part(rest, u"R");
    const auto col = row ? part(rest, u"__C") : std::nullopt;
    const auto sheet = col ? part(rest, u"__S") : std::nullopt;
    if (!sheet || !rest.isEmpty())
        return std::nullopt;
    return WriteBinding{*row, *col, *sheet};
}

QString WriteBinding::name() const
{
    return QStringLiteral("R%1__C%2__S%3").arg(row).arg(col).arg(sheet);
}

QString WriteBinding::definitionOf(const QString& callString)
{
    QString stored = callString;
    stored.replace(u'"', u'~');
    return u'"' + stored + u'"';
}

QString WriteBinding::callStringAt(const sheet::Book& book, int index)
{
    // A text constant without a double quote, as the load defines them, is
    // its own first token: read without writing the definition back and
    // splitting it again.
    QString text;
    if (const std::optional<QString> constant = book.nameTextAt(index);
        constant && !constant->contains(u'"'))
        text = *constant;
    else
        text = WexoUtilities::GetToken(book.nameDefinitionAt(index), 1, QStringLiteral(","));
    text.replace(u'~', u'"');
    return text;
}

} // namespace wexo::tmpl
