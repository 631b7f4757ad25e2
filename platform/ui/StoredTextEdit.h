#pragma once

#include <QString>
#include <QStringView>
#include <QTextEdit>

namespace wexo::ui {

// A plain-text box for a text a row stores and a submission file carries
// (an explanation). Typing or a paste (keys, input method, clipboard, drop)
// holding a character the file's code page cannot hold is refused where it
// is made: nothing of it goes in, the box stays as it was, and a notice
// beside the typing names every such character with its code, taking none
// of the keys typed on. A text the window itself puts
// in (a stored text) is not checked here: the window's save checks the
// whole text as the last guard.
class StoredTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit StoredTextEdit(QWidget* parent = nullptr);

    // How the refusal names the text: "An explanation".
    void setHolder(const QString& holder) { m_holder = holder; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Whether inserted is refused; the notice is shown when it is.
    bool refuse(QStringView inserted);

    QString m_holder = QStringLiteral("This box");
};

} // namespace wexo::ui
