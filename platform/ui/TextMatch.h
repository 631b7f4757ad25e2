#pragma once

#include <QRegularExpression>
#include <QString>

namespace wexo::ui {

// How a scripted dialog expectation compares a title or text: exactly, by a
// substring, by a regular expression (matched anywhere unless anchored), or
// not at all. A plain string converts to an exact match.
class TextMatch
{
public:
    TextMatch(const QString& text) : m_mode(Mode::Exact), m_text(text) {}
    TextMatch(const char* text) : TextMatch(QString::fromUtf8(text)) {}

    static TextMatch any() { return TextMatch(Mode::Any, QString()); }
    static TextMatch exact(const QString& text) { return TextMatch(Mode::Exact, text); }
    static TextMatch contains(const QString& text) { return TextMatch(Mode::Contains, text); }
    static TextMatch regex(const QString& pattern) { return TextMatch(Mode::Regex, pattern); }

    bool matches(const QString& actual) const;
    // The expectation in words, for failure reports.
    QString describe() const;

private:
    enum class Mode { Any, Exact, Contains, Regex };
    TextMatch(Mode mode, const QString& text) : m_mode(mode), m_text(text) {}

    Mode m_mode;
    QString m_text;
};

} // namespace wexo::ui
