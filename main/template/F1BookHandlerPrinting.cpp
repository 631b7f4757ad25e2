// Printing a loaded form: the sheet objects kept out of the printout, the
// template's one-time offer to turn the paper, the print itself through the
// control, and everything put back so that a print never marks the form as
// changed. Each sheet's print header and footer come from defined names.

#include "F1BookHandler.h"
#include "platform/base/RuntimeError.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/PrintSettings.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/widget/F1Book.h"
#include "platform/sheet/widget/SheetPrinter.h"
#include "platform/ui/DialogService.h"
#include "util/WexoUtilities.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace wexo::tmpl {

namespace {

const QString kPrintTitle = QStringLiteral("Printing Workbook...");

void reportPrintError(const RuntimeError& error)
{
    if (error.number() == sheet::SheetError::LoadCancelled)
        return;
    // A print without a printer (Print Blank prints to the default one
    // without asking) says where a printout to a file is offered; a file
    // that could not be written says why, and no more.
    if (error.number() == sheet::SheetPrinter::PrintFailed &&
        error.source() != sheet::SheetPrinter::FileSource) {
        WexoUtilities::ErrorProc(
            RuntimeError(error.number(),
                         error.description() +
                             QStringLiteral(" To print to a file instead, open the form, press "
                                            "Print and choose \"Print to File (PDF)\" as the "
                                            "printer; Forms > Table of Contents/Print Forms asks "
                                            "for a printer or a PDF file for the forms it "
                                            "prints, blank ones too."),
                         error.source()),
            kPrintTitle);
        return;
    }
    WexoUtilities::ErrorProc(error, kPrintTitle);
}

// The name a printout of the form carries, its print job's and the file's
// that printing to a file offers: the form's code and name as its window
// shows them, without the characters a file name cannot hold. The printer
// dialog takes what follows a last dot for an extension and leaves it out
// of the file's name: a name that looks so gets one of its own.
QString printoutName(const QString& abbr, const QString& name)
{
    QString text = abbr.isEmpty() || name.isEmpty() || abbr == name
                       ? (name.isEmpty() ? abbr : name)
                       : abbr + QStringLiteral(" - ") + name;
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control || QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'-';
    }
    static const QRegularExpression extension(QStringLiteral("\\A.*\\.\\S+\\z"));
    if (extension.match(text).hasMatch())
        text += QStringLiteral(".pdf");
    return text;
}

} // namespace

QList<F1BookHandler::ObjectCaption> F1BookHandler::hideSheetObjects()
{
    // A sheet button's caption is the text of the first cell it covers: off
    // the paper with the button, so that no control shows in a printout.
    QList<ObjectCaption> captions;
    for (int index = 1; index <= book().sheetCount(); ++index) {
        book().setCurrentSheet(index);
        sheet::Sheet& sheet = currentSheet();
        try {
            for (const sheet::SheetObject& object : sheet.objects()) {
                sheet.setObjectShown(object.name, false);
                const int row = object.anchor.r1;
                const int col = object.anchor.c1;
                const QString entry = sheet.entry(row, col);
                if (entry.isEmpty())
                    continue;
                captions.append({index, row, col, entry});
                sheet.setText(row, col, QString());
            }
        } catch (const RuntimeError&) {
            // A sheet whose objects cannot be walked prints with them.
        }
    }
    return captions;
}

void F1BookHandler::showSheetObjects(const QList<ObjectCaption>& captions)
{
    for (const ObjectCaption& caption : captions) {
        book().setCurrentSheet(caption.sheet);
        currentSheet().setText(caption.row, caption.col, caption.entry);
    }
    for (int index = 1; index <= book().sheetCount(); ++index) {
        book().setCurrentSheet(index);
        sheet::Sheet& sheet = currentSheet();
        try {
            for (const sheet::SheetObject& object : sheet.objects())
                sheet.setObjectShown(object.name, true);
        } catch (const RuntimeError&) {
        }
    }
}

void F1BookHandler::PrintBook(bool ShowPrintDialog, bool PrintWorkBook)
{
    bool modified = false;
    int current = 1;
    try {
        modified = book().isModified();
        current = book().currentSheet();
        book().sheetCount();
        if (!m_control)
            throw RuntimeError(91, QStringLiteral("Object variable not set"),
                               QStringLiteral("F1BookHandler"));
    } catch (const RuntimeError& error) {
        reportPrintError(error);
        return;
    }
    const QList<ObjectCaption> captions = hideSheetObjects();
    book().setCurrentSheet(current);

    bool turned = false;
    try {
        if (GetDefinedFlag(QStringLiteral("ChangePrintOrientation")).toUpper() == u"ALLOW") {
            const QString question =
                GetDefinedNameFormulaString(QStringLiteral("ChangePrintOrientationPrompt"));
            const QString title = currentSheet().printSettings().landscape
                                      ? QStringLiteral("Current Print Orientation: Landscape")
                                      : QStringLiteral("Current Print Orientation: Portrait");
            if (ui::DialogService::instance().message(title, question, ui::Buttons::YesNoDefaultNo,
                                                      ui::Icon::None,
                                                      dialogParent()) == ui::Answer::Yes) {
                FlipOrientation();
                turned = true;
            }
        }
    } catch (const RuntimeError&) {
        // No usable orientation names: no question.
    }
    book().setCurrentSheet(current);

    std::optional<RuntimeError> failure;
    try {
        m_control->setPrintDocName(printoutName(m_formAbbr, m_formName));
        m_control->filePrintEx(ShowPrintDialog, PrintWorkBook);
        m_printed = true;
    } catch (const RuntimeError& error) {
        failure = error;
    }
    if (turned)
        FlipOrientation();
    showSheetObjects(captions);
    book().setCurrentSheet(current);

    if (failure) {
        reportPrintError(*failure);
        // A cancelled dialog printed nothing and changed nothing.
        if (failure->number() == sheet::SheetError::LoadCancelled)
            book().setModified(modified);
        return;
    }
    const int scale = book().viewScale();
    ViewScale(scale + 5);
    QCoreApplication::processEvents();
    ViewScale(book().viewScale() - 5);
    book().setModified(modified);
}

bool F1BookHandler::FlipOrientation()
{
    try {
        for (int index = 1; index <= book().sheetCount(); ++index) {
            book().setCurrentSheet(index);
            sheet::Sheet& sheet = currentSheet();
            sheet.setLandscape(!sheet.printSettings().landscape);
        }
    } catch (const RuntimeError&) {
        return false;
    }
    return true;
}

void F1BookHandler::sheetTitle(bool footer)
{
    sheet::Sheet& sheet = currentSheet();
    const QString name =
        (footer ? QStringLiteral("SheetPageFooter") : QStringLiteral("SheetPageHeader")) +
        QString::number(sheet.index());
    const QString text =
        GetDefinedNameFormulaString(name).left(sheet::PrintSettings::MaxHeaderLength);
    if (text.isEmpty())
        return;
    if (footer)
        sheet.setPrintFooter(text);
    else
        sheet.setPrintHeader(text);
}

void F1BookHandler::SheetFormHeader()
{
    sheetTitle(false);
}

void F1BookHandler::SheetFormFooter()
{
    sheetTitle(true);
}

} // namespace wexo::tmpl
