#include "TemplateNumber.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace wexo::tmpl {

double leadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    bool point = false;
    qsizetype digits = 0;
    for (; i < text.size(); ++i) {
        if (text[i].isDigit() && text[i].unicode() < 128)
            ++digits;
        else if (text[i] == u'.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return 0;
    return text.mid(start, i - start).toDouble();
}

int leadingInt(const QString& text)
{
    const double value = std::round(leadingNumber(text));
    return int(std::clamp(value, -32768.0, 32767.0));
}

} // namespace wexo::tmpl
