#pragma once

#include <QPointer>
#include <QString>
#include <QStringView>
#include <QValidator>
#include <functional>

class QLineEdit;

namespace wexo::ui {

// Guards a line editor whose text a row stores and a submission file carries
// (a form's cell): an edit that types or pastes a character the file's code
// page cannot hold, however it comes (keys, input method, clipboard, drop),
// is refused where it is made. The editor keeps the text it had, and once
// the edit is over a notice beside it names every such character with its
// code, taking none of the keys typed on.
// Only what an edit puts in is looked at, so an entry stored before with
// such a character can still be mended; the editor's commit refuses the
// whole entry as the last guard.
class StoredTextLineGuard : public QValidator
{
public:
    // holder names the text in the notice ("A cell"); title gives the
    // notice's title when one is shown.
    StoredTextLineGuard(QLineEdit* editor, const QString& holder, std::function<QString()> title);

    // The text the editor's owner is about to give it: no typing of the
    // user's (call before setting it).
    void accept(const QString& text) { m_accepted = text; }

    // Refuses what is about to be typed before any editor has it, with the
    // notice; true when it is refused.
    bool refuse(QStringView typed) const;

    State validate(QString& input, int& pos) const override;

private:
    QPointer<QLineEdit> m_editor;
    QString m_holder;
    std::function<QString()> m_title;
    // The editor's text as it stands, before and after each edit it took.
    QString m_accepted;
};

} // namespace wexo::ui
