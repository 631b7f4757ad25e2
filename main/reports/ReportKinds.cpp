/*
 * Maps a form's container type and LEA type to a report window kind, creates the window of that
 * kind, and resolves template files. The template resolvers give a path inside the template
 * folder, or, for wexo-openform, a file named directly on its command line. Stored folder strings
 * pass through WexoUtilities::FolderPath before any lookup.
 */
#include "ReportKinds.h"

#include "WexoReport1.h"
#include "WexoReport2.h"
#include "WexoReport3.h"
#include "WexoReport4.h"
#include "main/template/TemplateFolder.h"
#include "util/WexoUtilities.h"

#include <QDir>
#include <QFileInfo>

namespace wexo::reports {

ReportKind ReportKindOf(const QString& vbContainer, const QString& form, const QString& leaType)
{
    // The container is trimmed and upper-cased first, so " 2" counts as "2". Any other value,
    // empty included, gives None.
    const QString container = vbContainer.trimmed().toUpper();
    if (container == u"1")
        return ReportKind::Report1;
    // Only the form code is trimmed, not the LEA type. Container "2" with form " 01 " and LEA type
    // "J" gives Report3; the same form with LEA type "D" gives Report2.
    if (container == u"2")
        return form.trimmed() == u"01" && leaType == u"J" ? ReportKind::Report3
                                                          : ReportKind::Report2;
    if (container == u"3")
        return ReportKind::Report3;
    if (container == u"4")
        return ReportKind::Report4;
    return ReportKind::None;
}

ReportWindow* CreateReportWindow(ReportKind kind, shell::AppState& state, WexodBU& db)
{
    switch (kind) {
    case ReportKind::Report1:
        return new WexoReport1(state, db);
    case ReportKind::Report2:
        return new WexoReport2(state, db);
    case ReportKind::Report3:
        return new WexoReport3(state, db);
    case ReportKind::Report4:
        return new WexoReport4(state, db);
    case ReportKind::None:
        break;
    }
    return nullptr;
}

QString TemplateFileFor(const QString& leaType, const QString& countyFile,
                        const QString& districtFile, const QString& jpaFile)
{
    if (leaType == u"C")
        return countyFile;
    if (leaType == u"D")
        return districtFile;
    if (leaType == u"J")
        return jpaFile;
    return {};
}

QString TemplatePath(const QString& folder, const QString& prefix, const QString& file)
{
    const QString dir = WexoUtilities::FolderPath(folder);
    const QString name = prefix + file;
    const QString found = tmpl::TemplateFolder::find(dir, name);
    // When nothing is found, backslashes become "/" so that fileName keeps only the last part. For
    // example, "sub\01.VTS" names "01.VTS" in the folder.
    if (!found.isEmpty())
        return found;
    // A missing or refused name still names a file of the folder, never one
    // outside it, so that the load reports that file as not opened.
    return QDir(dir).filePath(QFileInfo(QString(name).replace(u'\\', u'/')).fileName());
}

QString OpenFormTemplate(const QString& given, const QString& templateFolder)
{
    const QFileInfo asGiven(given);
    // A file found as given wins over the template folder, even when the same bare name also
    // exists there.
    if (asGiven.isFile())
        return asGiven.absoluteFilePath();
    // A name with folder parts that is not a file gives empty, and the template folder is never
    // searched for it.
    if (!tmpl::TemplateFolder::isBareName(given))
        return QString();
    return tmpl::TemplateFolder::find(WexoUtilities::FolderPath(templateFolder), given);
}

} // namespace wexo::reports
