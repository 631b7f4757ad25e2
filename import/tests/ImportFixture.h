#pragma once

#include "db/tests/TestDatabase.h"
#include "import/WexoUImp.h"
#include "util/WexoUtilities.h"
#include "util/WexoVars.h"
#include "util/WexodBU.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace wexo::test {

using Engine = db::test::TestEngine;

// What one import run left: the run trace (nothing after an unexpected
// error) and the whole log.
struct ImportResult
{
    std::optional<QStringList> trace;
    QString log;

    QString finalStatus() const { return trace && !trace->isEmpty() ? trace->last() : QString(); }
};

struct ImportCall
{
    bool official = false;
    bool deleteAll = false;
    bool autoRun = true;
    WexoUImp::Options options;
};

// An import host on the sample database (every engine): the program is on
// LEA 12345 (county 12), period "A", budget year 2003, actuals year 2002,
// version 1.0.0; the engine's clock stands at 06/30/2003 05:10:00 PM. The
// handshake answers `answer` (PROCEED unless a test sets another).
class ImportTest : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs one import of file and collects its log.
    ImportResult run(const QString& file, const ImportCall& call = {});
    // A file of the given lines (CR LF) in the test's folder.
    QString writeFile(const QString& name, const QStringList& lines);
    // A sample import file of the kit.
    static QString sample(const QString& name);
    // Rows of a query, values as text ("NULL" for null); "{P}" is the owner
    // prefix.
    QList<QStringList> rows(const QString& query) const;
    void execute(const QString& statement) const;
    QString sql(const QString& text) const;

    std::unique_ptr<schema::TestDatabase> database;
    std::shared_ptr<WexoVars> vars;
    std::shared_ptr<WexodBU> dbu;
    std::shared_ptr<WexoUtilities> utils;
    std::unique_ptr<WexoUImp> engine;
    QString answer = QStringLiteral("PROCEED");
    int handshakes = 0;
    QStringList dataRecords;
    // Runs at every status change, for hosts that act on progress.
    std::function<void()> onStatus;

private:
    QTemporaryDir m_folder;
    QString m_log;
};

std::string engineTestName(const ::testing::TestParamInfo<Engine>& info);

} // namespace wexo::test
