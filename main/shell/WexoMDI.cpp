#include "WexoMDI.h"

#include "AppState.h"
#include "ChildFrame.h"
#include "LockService.h"
#include "Module1.h"
#include "platform/ui/CallByName.h"
#include "platform/ui/DialogService.h"
#include "ui_WexoMDI.h"
#include "util/PeriodDataSets.h"
#include "util/WexoUtilities.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <algorithm>

namespace wexo::shell {

using ui::CallByName;
using ui::DialogService;

namespace {

bool hasInvokable(const QObject* object, const char* signature)
{
    return object != nullptr &&
           object->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature)) >= 0;
}

// Whether a child that can print may print now: a child whose printing
// depends on its state says so in its "printEnabled" property.
bool printsNow(const QObject* child)
{
    if (!hasInvokable(child, "PrintMe()"))
        return false;
    const QVariant enabled = child->property("printEnabled");
    return !enabled.isValid() || enabled.toBool();
}

QString templateFile(const QString& folder, const QString& fileName)
{
    return QDir(WexoUtilities::FolderPath(folder)).filePath(fileName);
}

bool isInterimPeriod(const QString& period)
{
    return period == u"I1" || period == u"I2" || period == u"I3";
}

} // namespace

WexoMDI::WexoMDI(AppState& state, const WindowFactory& windows, QWidget* parent)
    : QMainWindow(parent), ui(new Ui::WexoMDI), m_state(state), m_windows(windows)
{
    ui->setupUi(this);
    fitToScreen();
    ui->mChildMenu->menuAction()->setVisible(false);
    ui->mChildMenu->menuAction()->setEnabled(false);
    ui->mDebugMenu->menuAction()->setVisible(false);
    ui->mDebugMenu->menuAction()->setEnabled(false);
    ui->mPrintForm->menuAction()->setVisible(false);
    buildMenuArrays();
    connectMenus();

    ShowCaption();
    ui->mAbout->setText(QStringLiteral("&About ") + m_state.AppTitle + QStringLiteral("..."));
    m_state.OpenWindowCount = 1;
    refreshMenus();
}

void WexoMDI::fitToScreen()
{
    // The window opens at its designed size, but never larger than the
    // screen: on a small one the bottom of every child (its buttons) and the
    // status bar would otherwise be out of reach. The window manager's frame
    // is not known before the window shows, so room is kept for a common
    // one; a window that does not fit with it opens maximized.
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QSize available = screen->availableGeometry().size();
    const QSize frame(2 * FrameAllowance, 3 * FrameAllowance);
    const QSize designed = size();
    resize(designed.boundedTo(available - frame));
    if (designed.height() + frame.height() > available.height() ||
        designed.width() + frame.width() > available.width())
        setWindowState(windowState() | Qt::WindowMaximized);
}

WexoMDI::~WexoMDI()
{
    // The base class closes the child frames after this body has run, when the
    // menus are gone: their activation changes must not reach the menus.
    disconnect(ui->mdiArea, nullptr, this, nullptr);
}

void WexoMDI::ShowCaption()
{
    const QString year = m_state.periodFiscalYear();
    const QString nextYear = QString::number(year.toInt() + 1).right(2);
    setWindowTitle(m_state.AppTitle + QStringLiteral(" - ") + m_state.CurrentCounty +
                   QLatin1Char('-') + m_state.CurrentLEA + QLatin1Char(' ') +
                   m_state.CurrentLEAName + QStringLiteral(" - ") + year + QLatin1Char('/') +
                   nextYear + QLatin1Char(' ') + Module1::PeriodDesc(m_state.CurrentPeriod));
}

QMdiSubWindow* WexoMDI::addChild(QWidget* child)
{
    auto* frame = new ChildFrame(child);
    // A child opens at the size it was designed at (its frame around it), so
    // that its content shows, but never larger than the area it lies in.
    const QSize designed = child->size();
    ui->mdiArea->addSubWindow(frame);
    frame->ensurePolished();
    const QMargins margins = frame->contentsMargins();
    QSize size =
        designed + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    if (ui->mdiArea->isVisible())
        size = size.boundedTo(ui->mdiArea->viewport()->size());
    frame->resize(size.expandedTo(frame->minimumSizeHint()));
    keepInsideArea(frame);
    // A child whose printing comes and goes keeps File > Print in step.
    if (child->metaObject()->indexOfSignal("printEnabledChanged()") >= 0)
        connect(child, SIGNAL(printEnabledChanged()), this, SLOT(updateChildMenus()));
    ++m_state.OpenWindowCount;
    connect(frame, &ChildFrame::unloaded, this, [&state = m_state] { --state.OpenWindowCount; });
    return frame;
}

void WexoMDI::keepInsideArea(QMdiSubWindow* frame) const
{
    // The area placed the frame for the size it had on entering, before it
    // took its designed size: grown, it may reach past the area's right or
    // bottom edge with its buttons out of reach. It moves back as far as it
    // must. An area not yet shown places its frames when it shows, at their
    // sizes then.
    if (!ui->mdiArea->isVisible())
        return;
    const QSize area = ui->mdiArea->viewport()->size();
    const QPoint at = frame->pos();
    frame->move(std::max(0, std::min(at.x(), area.width() - frame->width())),
                std::max(0, std::min(at.y(), area.height() - frame->height())));
}

QWidget* WexoMDI::activeChild() const
{
    // The current window, not the active one: while another top-level window
    // (the progress window) has the focus, commands still go to it.
    QMdiSubWindow* window = ui->mdiArea->currentSubWindow();
    return window ? window->widget() : nullptr;
}

QMdiArea* WexoMDI::mdiArea() const
{
    return ui->mdiArea;
}

QWidget* WexoMDI::showSingle(WindowKind kind)
{
    QPointer<QWidget>& single = m_singles[kind];
    if (!single) {
        single = m_windows.create(kind, nullptr);
        if (!single)
            return nullptr;
        addChild(single);
    }
    single->show();
    if (auto* window = qobject_cast<QMdiSubWindow*>(single->parentWidget())) {
        window->show();
        ui->mdiArea->setActiveSubWindow(window);
    }
    return single;
}

void WexoMDI::setLockService(LockService* locks)
{
    m_locks = locks;
    refreshMenus();
}

void WexoMDI::setValidationUpdate(std::function<void()> update)
{
    m_validationUpdate = std::move(update);
    refreshMenus();
}

void WexoMDI::refreshMenus()
{
    for (const WindowEntry& entry : m_windowEntries)
        entry.action->setEnabled(m_windows.contains(entry.kind) && allowedNow(entry.action));
    ui->mUpdateValidation->setEnabled(bool(m_validationUpdate));
    updateChildMenus();
}

void WexoMDI::EnableTopMenus(bool enabled)
{
    for (QMenu* menu :
         {ui->mFile, ui->mFormS, ui->mSetup, ui->mTRC, ui->mWindow, ui->mHelp, ui->mReports})
        menu->menuAction()->setEnabled(enabled);
}

bool WexoMDI::allowedNow(const QAction* action) const
{
    const bool actuals = m_state.CurrentPeriod == u"A";
    if (action == ui->mRepDTERM || action == ui->mRepGov)
        return actuals;
    if (action == ui->mRepSEMOE)
        return actuals && m_state.CurrentLEAType != u"J";
    if (action == ui->mCS)
        return !actuals;
    if (action == ui->mExpl)
        return m_locks != nullptr;
    // The hidden duplicate of LEA Maintenance stays off.
    return action != ui->mMaintLEA;
}

void WexoMDI::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refreshMenus();
}

void WexoMDI::closeEvent(QCloseEvent* event)
{
    // The update yields to the message loop; the program must outlive it.
    if (m_updateRunning) {
        event->ignore();
        return;
    }
    // Every child window may refuse (to let its user save first); one that
    // does keeps the program running.
    ui->mdiArea->closeAllSubWindows();
    if (!ui->mdiArea->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    event->accept();
}

void WexoMDI::buildMenuArrays()
{
    for (int i = 0; i < 8; ++i) {
        const QString index = QString::number(i);
        m_childSubMenu[i] = ui->mChildMenu->addAction(QStringLiteral("ChildSubMenu"));
        m_childSubMenu[i]->setObjectName(QStringLiteral("mChildSubMenu_") + index);
        connect(m_childSubMenu[i], &QAction::triggered, this,
                [this, index] { callActiveChild(QStringLiteral("Menu") + index); });
        m_childSubMenu[i]->setEnabled(false);
        m_childSubMenu[i]->setVisible(i == 0);

        m_debugSubMenu[i] = ui->mDebugMenu->addAction(QStringLiteral("DebugSubMenu"));
        m_debugSubMenu[i]->setObjectName(QStringLiteral("mDebugSubMenu_") + index);
        connect(m_debugSubMenu[i], &QAction::triggered, this,
                [this, index] { callActiveChild(QStringLiteral("DebugMenu") + index); });
    }
}

void WexoMDI::connectWindow(QAction* action, WindowKind kind, std::function<void()> open)
{
    m_windowEntries.push_back({action, kind});
    connect(action, &QAction::triggered, this, std::move(open));
}

void WexoMDI::connectMenus()
{
    const auto single = [this](QAction* action, WindowKind kind) {
        connectWindow(action, kind, [this, kind] { showSingle(kind); });
    };
    single(ui->mImport, WindowKind::WexoImport);
    single(ui->mExport, WindowKind::WexoExport);
    single(ui->mDataSets, WindowKind::WexoDelete);
    single(ui->mMaintLEA, WindowKind::WexoMaintLEA);
    single(ui->mLEAMaint, WindowKind::WexoMaintLEA);
    single(ui->mGLInput, WindowKind::DoviZareInput);
    single(ui->mCEFB, WindowKind::WexoCEFB);
    single(ui->mCustom, WindowKind::WexoLEACustom);
    single(ui->mTechRev, WindowKind::WexoTech1);
    connectWindow(ui->mExpl, WindowKind::WexoExpl, [this] { openExplanations(); });

    const auto chooser = [this](QAction* action, const QString& formType, bool checks) {
        connectWindow(action, WindowKind::WexoForms, [this, action, formType, checks] {
            openChooser(formType, checks ? action : nullptr);
        });
    };
    chooser(ui->mFund, QStringLiteral("F"), true);
    chooser(ui->mSupp, QStringLiteral("S"), true);
    chooser(ui->mCS, QStringLiteral("C"), true);
    chooser(ui->mRep1, QStringLiteral("R"), false);
    chooser(ui->mRepGov, QStringLiteral("G"), false);
    connectWindow(ui->mPrintDataForm, WindowKind::WexoForms, [this] { printChosenForm(false); });
    connectWindow(ui->mPrintBlankForm, WindowKind::WexoForms, [this] { printChosenForm(true); });

    connectWindow(ui->mTC, WindowKind::WexoReport5, [this] {
        const bool interim = isInterimPeriod(m_state.CurrentPeriod);
        openReport(WindowKind::WexoReport5, QStringLiteral("Table of Contents"),
                   interim ? QStringLiteral("TCI") : QStringLiteral("TC"),
                   interim ? QStringLiteral("TCI.vts") : QStringLiteral("TC.vts"));
    });
    connectWindow(ui->mRepDTERM, WindowKind::WexoReport3, [this] {
        if (m_state.CurrentPeriod == u"A")
            openReport(WindowKind::WexoReport3, QStringLiteral("Determination of Major Funds"),
                       QStringLiteral("DTERM"), QStringLiteral("DTERM.vts"));
    });
    connectWindow(ui->mRepSEMOE, WindowKind::WexoReport1, [this] {
        if (m_state.CurrentPeriod == u"A")
            openReport(WindowKind::WexoReport1,
                       QStringLiteral("Special Education Maintenance of Effort"),
                       QStringLiteral("SEMOE"), QStringLiteral("SEMOE.vts"));
    });

    connectWindow(ui->mPreferences, WindowKind::WexoPref, [this] {
        if (!refuseWhileWindowsOpen(
                QStringLiteral("All windows must be closed before preferences may be changed")))
            showModal(WindowKind::WexoPref);
    });
    connectWindow(ui->mAbout, WindowKind::WexoAbout, [this] { showModal(WindowKind::WexoAbout); });

    connect(ui->mUpdateValidation, &QAction::triggered, this, [this] {
        if (!m_validationUpdate || m_updateRunning ||
            refuseWhileWindowsOpen(QStringLiteral("All windows must be closed before running the "
                                                  "update of Validation tables. ")))
            return;
        m_updateRunning = true;
        m_validationUpdate();
        m_updateRunning = false;
    });
    connect(ui->mPrint, &QAction::triggered, this,
            [this] { callActiveChild(QStringLiteral("PrintMe")); });
    connect(ui->mExit, &QAction::triggered, this, &QWidget::close);

    connect(ui->mFormS, &QMenu::aboutToShow, this, [this] {
        refreshMenus();
        if (!activeChild()) {
            ui->mFund->setChecked(false);
            ui->mSupp->setChecked(false);
            ui->mCS->setChecked(false);
        }
    });
    connect(ui->mWindow, &QMenu::aboutToShow, this, &WexoMDI::listChildWindows);
    connect(ui->mCascade, &QAction::triggered, ui->mdiArea, &QMdiArea::cascadeSubWindows);
    connect(ui->mTileHorizontal, &QAction::triggered, this, [this] { tile(Qt::Horizontal); });
    connect(ui->mTileVertical, &QAction::triggered, this, [this] { tile(Qt::Vertical); });
    connect(ui->mArrangeIcons, &QAction::triggered, this, &WexoMDI::arrangeIcons);
    connect(ui->mdiArea, &QMdiArea::subWindowActivated, this, &WexoMDI::updateChildMenus);
}

void WexoMDI::updateChildMenus()
{
    // What the active child offers decides the child-dependent items, so that
    // switching between children can never leave them stale.
    QWidget* child = activeChild();
    ui->mPrint->setEnabled(printsNow(child));

    QStringList captions;
    QVariant result;
    if (m_state.DebugMode && child &&
        CallByName::invoke(child, QStringLiteral("DebugMenuCaptions"), {}, &result,
                           Qt::CaseSensitive))
        captions = result.toStringList().mid(0, int(m_debugSubMenu.size()));

    QAction* menu = ui->mDebugMenu->menuAction();
    menu->setText(captions.isEmpty() ? QStringLiteral("DebugMenu") : QStringLiteral("Debug"));
    menu->setVisible(!captions.isEmpty());
    menu->setEnabled(!captions.isEmpty());
    for (int i = 0; i < int(m_debugSubMenu.size()); ++i) {
        const bool offered = i < captions.size();
        m_debugSubMenu[i]->setText(offered ? captions[i] : QStringLiteral("DebugSubMenu"));
        m_debugSubMenu[i]->setEnabled(offered);
        m_debugSubMenu[i]->setVisible(offered || i == 0);
    }
}

void WexoMDI::listChildWindows()
{
    qDeleteAll(m_windowList);
    m_windowList.clear();
    const QMdiSubWindow* current = ui->mdiArea->currentSubWindow();
    for (QMdiSubWindow* window : ui->mdiArea->subWindowList()) {
        if (!window->isVisible())
            continue;
        if (m_windowList.isEmpty())
            m_windowList.append(ui->mWindow->addSeparator());
        QAction* entry = ui->mWindow->addAction(window->windowTitle());
        entry->setCheckable(true);
        entry->setChecked(window == current);
        connect(entry, &QAction::triggered, ui->mdiArea,
                [area = ui->mdiArea, window = QPointer<QMdiSubWindow>(window)] {
                    if (window)
                        area->setActiveSubWindow(window);
                });
        m_windowList.append(entry);
    }
}

bool WexoMDI::refuseWhileWindowsOpen(const QString& message)
{
    if (m_state.OpenWindowCount <= 1)
        return false;
    DialogService::instance().message(m_state.AppTitle, message, ui::Buttons::Ok, ui::Icon::None,
                                      this);
    return true;
}

void WexoMDI::showModal(WindowKind kind)
{
    std::unique_ptr<QWidget> window(m_windows.create(kind, this));
    if (auto* dialog = qobject_cast<QDialog*>(window.get()))
        dialog->exec();
}

void WexoMDI::openChooser(const QString& formType, QAction* checked)
{
    QWidget* chooser = showSingle(WindowKind::WexoForms);
    CallByName::invoke(chooser, QStringLiteral("Display"), {formType});
    if (checked) {
        for (QAction* item : {ui->mFund, ui->mSupp, ui->mCS})
            item->setChecked(item == checked);
    }
}

void WexoMDI::openReport(WindowKind kind, const QString& formName, const QString& formAbbr,
                         const QString& fileName)
{
    // The report window lives until its user closes it; the frame keeps no
    // reference of its own.
    QWidget* report = m_windows.create(kind, nullptr);
    if (!report)
        return;
    addChild(report);
    CallByName::invoke(report, QStringLiteral("LoadBook"),
                       {formName, formAbbr, 1, templateFile(m_state.CurrentWorkbookPath, fileName),
                        false, false, true, true});
}

void WexoMDI::printChosenForm(bool printBlank)
{
    const auto it = m_singles.find(WindowKind::WexoForms);
    if (it != m_singles.end() && it->second)
        CallByName::invoke(it->second, QStringLiteral("GetForm"), {printBlank, true});
}

void WexoMDI::openExplanations()
{
    if (!m_locks)
        return;
    // An open window already holds the lock.
    if (const auto it = m_singles.find(WindowKind::WexoExpl); it != m_singles.end() && it->second) {
        showSingle(WindowKind::WexoExpl);
        return;
    }
    // The period's data sets lie in up to two fiscal years; a lock under
    // either keeps the window closed.
    QStringList years;
    for (const PeriodDataSet& dataSet : PeriodDataSets::of(m_state.CurrentPeriod, m_state.BudgetFY,
                                                           m_state.ActualsFY, m_state.InterimFY)) {
        if (!years.contains(dataSet.fiscalYear))
            years << dataSet.fiscalYear;
    }
    const auto refuse = [this](const QString& locks) {
        DialogService::instance().message(QStringLiteral("Sorry..."), locks, ui::Buttons::Ok,
                                          ui::Icon::None, this);
    };
    for (const QString& lockName : {QStringLiteral("IMPORT"), QStringLiteral("EXPLANATION")}) {
        QString locks;
        for (const QString& year : years)
            locks = WexoUtilities::JoinLockLists(locks, m_locks->CheckLock(m_state.CurrentLEA, year,
                                                                           m_state.CurrentPeriod,
                                                                           QString(), lockName));
        if (!locks.isEmpty()) {
            refuse(locks);
            return;
        }
    }
    const QString heldByOthers =
        m_locks->SetOrReleaseLock(QStringLiteral("SET"), m_state.CurrentLEA, m_state.CurrentPeriod,
                                  QStringLiteral("EXPLANATION"), QString(), m_state.InterimFY);
    if (!heldByOthers.isEmpty()) {
        // Taken by another user in the meantime: what this took goes back.
        m_locks->SetOrReleaseLock(QStringLiteral("RELEASE"), m_state.CurrentLEA,
                                  m_state.CurrentPeriod, QStringLiteral("EXPLANATION"), QString(),
                                  m_state.InterimFY);
        refuse(heldByOthers);
        return;
    }
    showSingle(WindowKind::WexoExpl);
}

void WexoMDI::callActiveChild(const QString& member)
{
    // A child without the member is simply not asked.
    CallByName::invoke(activeChild(), member, {}, nullptr, Qt::CaseSensitive);
}

void WexoMDI::tile(Qt::Orientation orientation)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : ui->mdiArea->subWindowList())
        if (window->isVisible() && !window->isMinimized())
            windows.append(window);
    if (windows.isEmpty())
        return;
    // Horizontal tiling stacks the windows one above the other, each as wide
    // as the frame; vertical tiling puts them side by side.
    const QRect area = ui->mdiArea->viewport()->rect();
    const int count = int(windows.size());
    for (int i = 0; i < count; ++i) {
        windows[i]->showNormal();
        if (orientation == Qt::Horizontal) {
            const int top = area.height() * i / count;
            const int bottom = area.height() * (i + 1) / count;
            windows[i]->setGeometry(0, top, area.width(), bottom - top);
        } else {
            const int left = area.width() * i / count;
            const int right = area.width() * (i + 1) / count;
            windows[i]->setGeometry(left, 0, right - left, area.height());
        }
    }
}

void WexoMDI::arrangeIcons()
{
    // Minimised windows line up from the bottom left, row above row.
    const QRect area = ui->mdiArea->viewport()->rect();
    int x = 0;
    int top = -1;
    for (QMdiSubWindow* window : ui->mdiArea->subWindowList()) {
        if (!window->isVisible() || !window->isMinimized())
            continue;
        const QSize size = window->size();
        if (top < 0) {
            top = area.height() - size.height();
        } else if (x + size.width() > area.width()) {
            x = 0;
            top -= size.height();
        }
        window->move(x, top);
        x += size.width();
    }
}

} // namespace wexo::shell
