#pragma once

#include "EntryContext.h"

#include <QDialog>
#include <QString>
#include <memory>

class QLineEdit;

namespace Ui {
class DoviZareSubInput;
}

namespace wexo::entry {

class OverwriteHandler;

// The modal "Input" dialog in which the user types one general-ledger line:
// the six account codes and the amount. The caller fills it with GLAdd or
// GLChange, shows it with exec() and reads the public variables: gStatus is
// true only after OK with every field valid, and only then do gFund to gValue
// hold the fields as typed. The dialog writes nothing; it is hidden, not
// destroyed, after each use. Its text boxes type in overwrite mode.
class DoviZareSubInput : public QDialog
{
    Q_OBJECT

public:
    explicit DoviZareSubInput(const EntryContext& context, QWidget* parent = nullptr);
    ~DoviZareSubInput() override;

    bool gStatus = false;
    int gMode = 0; // 1 add, 2 change
    QString gLeaid;
    QString gFY;
    QString gPeriod;
    QString gColcode;
    QString gFund;
    QString gResourc;
    QString gProjectYear;
    QString gGoal;
    QString gFunction;
    QString gObject;
    QString gValue;

    // Fill the variables and the text boxes; neither shows the dialog.
    void GLAdd(const QString& xLeaid, const QString& xFY, const QString& xPeriod,
               const QString& xColcode, const QString& xFund, const QString& xResourc,
               const QString& xProjectYear, const QString& xGoal, const QString& xFunction,
               const QString& xObject, const QString& xValue);
    void GLChange(const QString& xLeaid, const QString& xFY, const QString& xPeriod,
                  const QString& xColcode, const QString& xFund, const QString& xResourc,
                  const QString& xProjectYear, const QString& xGoal, const QString& xFunction,
                  const QString& xObject, const QString& xValue);

    // Checks the fields in their fixed order; the first rule that refuses
    // shows its message and records the field in error. True when the line
    // may be written.
    bool ValidateGLfields();

    // The field of the last refusal: 0 fund to 6 value, -1 a line refused in
    // add mode, -2 in change mode.
    int errorField() const { return m_errorField; }
    QString lastMessage() const { return m_message; }

    // The overwrite typing mode of the dialog's text boxes.
    OverwriteHandler& overwriteHandler() const { return *m_overwrite; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct CodeField;

    void fill(int mode, const QStringList& values);
    void onOK();
    bool refuse(const QString& message, const QString& title, int field);
    bool checkCode(const CodeField& field);
    bool checkFund(const QString& fund);
    bool isCodeValid(const QString& validationType, const QString& code);
    int countLines(const QString& condition, const QString& value);
    QList<QLineEdit*> textBoxes() const;

    std::unique_ptr<Ui::DoviZareSubInput> ui;
    EntryContext m_context;
    OverwriteHandler* m_overwrite;
    QString m_message;
    int m_errorField = 0;
};

} // namespace wexo::entry
