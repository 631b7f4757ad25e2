/*
 * Runs the dialog for entering one general-ledger line. GLAdd or GLChange pass through fill, which
 * stores the caller's data-set keys and codes and puts the seven entries in the text boxes. OK
 * runs ValidateGLfields, and only if it passes copies the boxes back into the public variables.
 * Validation goes field by field through checkFund and checkCode, then the object, value and
 * duplicate-account rules. Each refusal passes through refuse, which records the message and the
 * field that onOK then focuses. Table checks use the context's database: isCodeValid for code
 * lists and countLines for existing usergl rows of the current data set.
 */
#include "DoviZareSubInput.h"

#include "BoundSql.h"
#include "LedgerAmount.h"
#include "OverwriteHandler.h"
#include "main/shell/AppState.h"
#include "main/shell/Wexodb.h"
#include "platform/db/Recordset.h"
#include "platform/ui/DialogService.h"
#include "ui_DoviZareSubInput.h"
#include "util/CriteriaValue.h"

#include <QFocusEvent>
#include <QRegularExpression>

namespace wexo::entry {

// One account code field and the words of its messages.
struct DoviZareSubInput::CodeField
{
    QLineEdit* box;
    QString name;           // "Resource" gives "No Resource", "Invalid Resource"...
    // Used by isDigits and by the message wording, where a length of 1 gives "digit" and any other
    // length gives "digits".
    int length;             // exact number of digits
    QString validationType; // empty: no table lookup
    // Index into textBoxes(), 1 resource to 5 object, which onOK uses to put the focus back on the
    // box that was refused.
    int number;             // field number in error
};

namespace {

// True only for exactly length ASCII digits: with length 2, "07" passes while "7", "007" and "0A"
// fail, and an empty text fails the size test at once.
bool isDigits(const QString& text, int length)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return text.size() == length && digits.match(text).hasMatch();
}

QString entryErrorTitle(const QString& name)
{
    return name + QStringLiteral(" Entry Error");
}

} // namespace

DoviZareSubInput::DoviZareSubInput(const EntryContext& context, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::DoviZareSubInput>()), m_context(context),
      m_overwrite(new OverwriteHandler(this))
{
    ui->setupUi(this);
    connect(ui->cmdOK, &QPushButton::clicked, this, &DoviZareSubInput::onOK);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &DoviZareSubInput::reject);
    // The filter is installed on the seven text boxes only, which is why eventFilter treats every
    // watched object as a QLineEdit.
    for (QLineEdit* box : textBoxes())
        box->installEventFilter(this);

    m_overwrite->setForm(this);
    m_overwrite->setBlockCaret(true);
    m_overwrite->setDefaultOverWriteMode(2);
    m_overwrite->setOverwriteMode(true);
}

DoviZareSubInput::~DoviZareSubInput() = default;

QList<QLineEdit*> DoviZareSubInput::textBoxes() const
{
    return {ui->txtFund,     ui->txtResource, ui->txtProjectYear, ui->txtGoal,
            ui->txtFunction, ui->txtObject,   ui->txtValue};
}

void DoviZareSubInput::GLAdd(const QString& xLeaid, const QString& xFY, const QString& xPeriod,
                             const QString& xColcode, const QString& xFund, const QString& xResourc,
                             const QString& xProjectYear, const QString& xGoal,
                             const QString& xFunction, const QString& xObject,
                             const QString& xValue)
{
    fill(1, {xLeaid, xFY, xPeriod, xColcode, xFund, xResourc, xProjectYear, xGoal, xFunction,
             xObject, xValue});
}

void DoviZareSubInput::GLChange(const QString& xLeaid, const QString& xFY, const QString& xPeriod,
                                const QString& xColcode, const QString& xFund,
                                const QString& xResourc, const QString& xProjectYear,
                                const QString& xGoal, const QString& xFunction,
                                const QString& xObject, const QString& xValue)
{
    fill(2, {xLeaid, xFY, xPeriod, xColcode, xFund, xResourc, xProjectYear, xGoal, xFunction,
             xObject, xValue});
}

// gStatus is cleared so that an OK from an earlier use of the dialog does not survive a new fill.
void DoviZareSubInput::fill(int mode, const QStringList& values)
{
    gStatus = false;
    gMode = mode;
    QString* const variables[] = {&gLeaid,       &gFY,   &gPeriod,   &gColcode, &gFund, &gResourc,
                                  &gProjectYear, &gGoal, &gFunction, &gObject,  &gValue};
    for (int i = 0; i < values.size(); ++i)
        *variables[i] = values[i];
    const QList<QLineEdit*> boxes = textBoxes();
    // The eleven values hold four data-set keys and then the seven entries, so box i takes
    // values[4 + i]: the fund box gets the fifth value and the value box the eleventh.
    for (int i = 0; i < boxes.size(); ++i)
        boxes[i]->setText(values[4 + i]);
}

void DoviZareSubInput::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each time the dialog is shown, the caret starts in the fund box, the first field that
    // validation checks.
    ui->txtFund->setFocus(Qt::OtherFocusReason);
}

bool DoviZareSubInput::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // The box takes the focus first, which on Tab and Shift+Tab selects
        // its whole text; then the caret goes to the first character with
        // nothing selected, so that overwrite typing replaces one character.
        watched->event(event);
        auto* box = static_cast<QLineEdit*>(watched);
        box->deselect();
        box->setCursorPosition(0);
        m_overwrite->UpdateCaret();
        // The focus event has already been delivered above, so returning true keeps it from
        // reaching the box a second time.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void DoviZareSubInput::onOK()
{
    if (ValidateGLfields()) {
        gStatus = true;
        // The order of fields matches textBoxes(), so box i is copied into the variable at the
        // same index. The passed-in values are replaced only after every rule has passed.
        QString* const fields[] = {&gFund,     &gResourc, &gProjectYear, &gGoal,
                                   &gFunction, &gObject,  &gValue};
        const QList<QLineEdit*> boxes = textBoxes();
        for (int i = 0; i < boxes.size(); ++i)
            *fields[i] = boxes[i]->text();
        accept();
        return;
    }
    gStatus = false;
    // Line-level refusals record -1 or -2, which name no box, so the focus stays where it is.
    if (m_errorField >= 0)
        textBoxes()[m_errorField]->setFocus(Qt::OtherFocusReason);
}

void DoviZareSubInput::reject()
{
    gStatus = false;
    QDialog::reject();
}

// Always returns false, so a check can refuse and return in one statement. The message and field
// are recorded before the message box is shown.
bool DoviZareSubInput::refuse(const QString& message, const QString& title, int field)
{
    m_message = message;
    m_errorField = field;
    ui::DialogService::instance().message(title, message, ui::Buttons::Ok, ui::Icon::None, this);
    return false;
}

bool DoviZareSubInput::ValidateGLfields()
{
    m_message.clear();
    if (!checkFund(ui->txtFund->text()))
        return false;
    // Validation stops at the first field that fails, so the user sees one message at a time,
    // going from resource to object.
    const CodeField codes[] = {
        {ui->txtResource, QStringLiteral("Resource"), 4, QStringLiteral("RS"), 1},
        {ui->txtProjectYear, QStringLiteral("Project Year"), 1, QString(), 2},
        {ui->txtGoal, QStringLiteral("Goal"), 4, QStringLiteral("GO"), 3},
        {ui->txtFunction, QStringLiteral("Function"), 4, QStringLiteral("FN"), 4},
        {ui->txtObject, QStringLiteral("Object"), 4, QStringLiteral("OB"), 5},
    };
    for (const CodeField& code : codes) {
        if (!checkCode(code))
            return false;
    }
    const QString object = ui->txtObject->text();
    // Objects are compared as text, which orders like numbers because checkCode has already made
    // the object exactly four digits. With column code BB, or one starting with I, 9100 and 9699
    // are refused while 9700 passes.
    if ((gColcode == QLatin1String("BB") || gColcode.startsWith(u'I')) &&
        object >= QLatin1String("9100") && object <= QLatin1String("9699")) {
        return refuse(QStringLiteral("Invalid Object-Budget/Interims Assets/Liabilities "
                                     "(9100-9699) not allowed"),
                      entryErrorTitle(QStringLiteral("Object")), 5);
    }
    const QString value = ui->txtValue->text();
    if (value.isEmpty())
        return refuse(QStringLiteral("No Value"), entryErrorTitle(QStringLiteral("Value")), 6);
    if (!LedgerAmount::parse(value)) {
        return refuse(QStringLiteral("Value is not a valid amount"),
                      entryErrorTitle(QStringLiteral("Value")), 6);
    }

    const QList<QLineEdit*> boxes = textBoxes();
    QString account;
    // The account is the six code boxes joined, 2+4+1+4+4+4 = 19 digits. For example, fund 01,
    // resource 0000, project year 0, goal 0000, function 0000 and object 8011 give
    // 0100000000000008011.
    for (int i = 0; i < 6; ++i)
        account += boxes[i]->text();
    if (gMode == 1 && countLines(QStringLiteral("account"), account) > 0) {
        return refuse(QStringLiteral("Already exists - cannot be added"),
                      QStringLiteral("Adding General Ledger Data"), -1);
    }
    const QString passedIn = gFund + gResourc + gProjectYear + gGoal + gFunction + gObject;
    // In change mode an unchanged account is not looked up, since the line being changed would
    // count as its own duplicate. Only a changed account that already has a line is refused.
    if (gMode == 2 && account != passedIn && countLines(QStringLiteral("account"), account) > 0) {
        return refuse(QStringLiteral("Already exists - cannot be added (during change)"),
                      QStringLiteral("Changing General Ledger Data"), -2);
    }
    return true;
}

bool DoviZareSubInput::checkFund(const QString& fund)
{
    const QString title = entryErrorTitle(QStringLiteral("Fund"));
    if (fund.isEmpty())
        return refuse(QStringLiteral("No Fund"), title, 0);
    if (!isDigits(fund, 2))
        return refuse(QStringLiteral("Fund not 2 digits"), title, 0);
    // For this column, countLines counts imported lines only. A count of zero falls through to the
    // table lookup and the budget rule.
    if (countLines(QStringLiteral("fundCODE"), fund) > 0) {
        // A fund with imported lines is entered only where imported lines
        // may be changed; the code tests do not apply to it.
        if (gColcode.startsWith(u'I') || m_context.hasSwitch(QStringLiteral("/OVERIMPORT")))
            return true;
        return refuse(QStringLiteral("This Fund already has Imported Data and cannot be Entered."),
                      title, 0);
    }
    if (!isCodeValid(QStringLiteral("FU"), fund))
        return refuse(QStringLiteral("Invalid Fund"), title, 0);
    static const QStringList noBudgetFunds{QStringLiteral("76"), QStringLiteral("95"),
                                           QStringLiteral("96"), QStringLiteral("97")};
    // The rule applies only with column code BB; a listed fund under any other column code passes.
    if (noBudgetFunds.contains(fund) && gColcode == QLatin1String("BB"))
        return refuse(QStringLiteral("Funds 76, 95, 96 or 97 do NOT allow Budget data"), title, 0);
    return true;
}

bool DoviZareSubInput::checkCode(const CodeField& field)
{
    const QString code = field.box->text();
    const QString title = entryErrorTitle(field.name);
    if (code.isEmpty())
        return refuse(QStringLiteral("No ") + field.name, title, field.number);
    if (!isDigits(code, field.length)) {
        // The wording follows the length: the project year, length 1, gives "Project Year not 1
        // digit", and the others give "not 4 digits".
        const QString digits =
            field.length == 1 ? QStringLiteral(" digit") : QStringLiteral(" digits");
        return refuse(field.name + QStringLiteral(" not ") + QString::number(field.length) + digits,
                      title, field.number);
    }
    // An empty validationType, as the project year has, skips the table lookup, so only the digit
    // test applies.
    if (!field.validationType.isEmpty() && !isCodeValid(field.validationType, code))
        return refuse(QStringLiteral("Invalid ") + field.name, title, field.number);
    return true;
}

bool DoviZareSubInput::isCodeValid(const QString& validationType, const QString& code)
{
    // A code is valid when the validation lookup for the current LEA type returns anything
    // non-empty.
    return !m_context.db
                ->GetValidation(Equal(m_context.state->CurrentLEAType), validationType, Equal(code),
                                QStringLiteral("0000"), "Leatype")
                .isEmpty();
}

// Lines of the dialog's data set with one more condition: the imported lines
// of a fund ("fundCODE") or the lines of an account ("account").
int DoviZareSubInput::countLines(const QString& column, const QString& value)
{
    // The column name is joined into the text while the value is bound as a parameter. The shown
    // callers pass only "account" and "fundCODE".
    QString sql = QStringLiteral("select count(*) as abc from ") + m_context.state->DBOwner +
                  QStringLiteral("usergl where leaid = ? and fiscalyear = ? and period = ? and "
                                 "colcode = ? and ") +
                  column + QStringLiteral(" = ?");
    // Only the fund test is limited to imported lines.
    if (column == QLatin1String("fundCODE"))
        sql += QStringLiteral(" and ImportFlag = 'I'");
    const auto rows = BoundSql::query(*m_context.db, sql,
                                      {gLeaid, BoundSql::fiscalYear(gFY), gPeriod, gColcode, value},
                                      QStringLiteral("GetValue"));
    // A missing result set, or one with no row, counts as zero, so neither refuses the line.
    if (!rows || rows->Eof())
        return 0;
    return rows->Value(0).toInt();
}

} // namespace wexo::entry
