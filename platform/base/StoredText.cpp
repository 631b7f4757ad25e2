#include "StoredText.h"

namespace wexo {

qsizetype StoredText::length(QStringView text)
{
    qsizetype length = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"')
            length += 3;
        else if ((c == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')) ||
                 (c == u'\n' && (i == 0 || text[i - 1] != u'\r')))
            length += 1; // a lone CR or LF; a CR LF pair counts its two
    }
    return length;
}

} // namespace wexo
