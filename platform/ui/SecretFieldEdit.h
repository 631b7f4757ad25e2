#pragma once

#include "DialogService.h"

#include <QLineEdit>

namespace wexo::ui {

// A line for a text whose part is a secret, such as a connection string with
// its password: every character of the secret part shows as the style's
// password character, from the keystroke that types it. The secret part is
// found again after every edit; a character once inside it stays masked
// wherever an edit moves it (a separator typed before the password must not
// show it in the next field), so the secret never reaches the screen, the
// clipboard or the undo history (each edit leaves none). value() is the text
// typed; text() is what shows.
class SecretFieldEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit SecretFieldEdit(QWidget* parent = nullptr);

    using SecretSpan = DialogService::SecretSpan;

    // Where the secret part of a text lies (see DialogService::secretInput).
    void setSecretSpan(SecretSpan span);
    void setValue(const QString& value);
    QString value() const { return m_value; }

private:
    // Takes an edit of the shown text over into the value: what lies after
    // the cursor was not touched, and the edit replaced the part between the
    // text both versions begin with and that.
    void takeEdit(const QString& shown);
    void showMasked(qsizetype cursor);

    SecretSpan m_span;
    QString m_value;
    QList<bool> m_secret;
    QString m_shown;
};

} // namespace wexo::ui
