#pragma once

#include "ServiceDatabase.h"

#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace wexo::test {

// The account of a fund, resource and object with project year 0 and goal
// and function 0000, as the recalculations write it.
inline QString account(const char* fund, const char* resource, const char* object)
{
    return QLatin1String(fund) + QLatin1String(resource) + QStringLiteral("000000000") +
           QLatin1String(object);
}

// One ledger row of the fixture, of LEA 12345.
struct Posting
{
    int year;
    const char* colCode;
    QString account;
    const char* value;
    const char* period = "A";
    const char* flag = "I";
};

// A database with the program's services on it, a fixed clock, and helpers
// that write ledger and element rows and read them back.
class RecalculationTest : public ServiceTest
{
protected:
    void SetUp() override;

    WexoUtilities& utils() { return *program.utils; }
    void setClock(const QDateTime& moment)
    {
        utils().setClock([moment] { return moment; });
    }

    void post(const QList<Posting>& rows);
    void queue(int year, const char* colCode, const char* period = "A");
    void element(int year, const char* colCode, const char* period, const QString& code,
                 const QString& value);

    // Account, amount and flag of the data set's rows of the given objects
    // (by default those the fund-balance recalculation writes), by account.
    QList<QStringList>
    ledger(int year, const char* colCode, const char* period = "A",
           const QString& objects = QStringLiteral("'9711','9712','9713','9790','9791','979Z'"));
    // Year, column code and period of the queued data sets.
    QList<QStringList> queued();
    // Year, column code, element code and value of every element row.
    QList<QStringList> elements();
    // Every ledger and element row.
    QList<QStringList> everything();
};

// A progress window with the members the recalculations drive by name; it
// keeps every label it was given and whether its Cancel button showed then.
class FakeProgress : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ windowTitle WRITE setWindowTitle)
    Q_PROPERTY(QString Label READ label WRITE setLabel)

public:
    FakeProgress();
    QString label() const { return labels.value(labels.size() - 1); }
    void setLabel(const QString& text)
    {
        labels.append(text);
        cancelShownWhileWorking = cancelShownWhileWorking || !m_cancel->isHidden();
    }
    int value() const { return m_bar->value(); }
    bool cancelVisible() const { return !m_cancel->isHidden(); }
    Q_INVOKABLE void Refresh() {}

    QStringList labels;
    bool cancelShownWhileWorking = false;
    int shown = 0;
    int hidden = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QProgressBar* m_bar;
    QPushButton* m_cancel;
};

} // namespace wexo::test
