#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QProxyStyle;

namespace wexo::entry {

// Gives the text boxes of one window an overwrite typing mode, toggled with
// the Insert key, and a caret that shows it: a block caret while overwriting
// (when BlockCaret is on), the usual thin caret otherwise. The handler watches
// the window's key and activation events before its controls get them; the
// window only sets the properties and calls UpdateCaret when a text box gets
// the focus. A text box is a line edit or a plain-text edit; every other
// control is left alone.
class OverwriteHandler : public QObject
{
    Q_OBJECT

public:
    explicit OverwriteHandler(QObject* parent = nullptr);
    ~OverwriteHandler() override;

    QWidget* Form() const { return m_hookedForm; }
    void setForm(QWidget* form);

    // Reading the mode first notices a focus change, which applies
    // DefaultOverWriteMode.
    bool OverwriteMode();
    void setOverwriteMode(bool mode);

    bool BlockCaret() const { return m_blockCaret; }
    void setBlockCaret(bool blockCaret);

    // The mode applied when the focus moves to another control: 0 insert,
    // 1 overwrite, any other value keeps the mode.
    int DefaultOverWriteMode() const { return m_defaultOverWriteMode; }
    void setDefaultOverWriteMode(int mode) { m_defaultOverWriteMode = mode; }

    // Gives the focused text box the caret of the current mode.
    void UpdateCaret();

    // Caret widths, in pixels.
    static constexpr int BlockCaretWidth = 6;
    static constexpr int ThinCaretWidth = 1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Follows the focus: a newly focused control applies DefaultOverWriteMode.
    // True when the tracked control is a text box.
    bool IsTextControl();
    static bool isTextBox(const QWidget* widget);
    void overwriteNextCharacter(QWidget* textBox) const;
    void restoreCaret(QWidget* textBox);

    QPointer<QWidget> m_hookedForm;
    QPointer<QWidget> m_trackedControl;
    bool m_overwriteMode = false;
    bool m_blockCaret = false;
    int m_defaultOverWriteMode = 0;
    QProxyStyle* m_blockStyle = nullptr;
    QPointer<QWidget> m_styledBox;
};

} // namespace wexo::entry
