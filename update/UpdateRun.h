#pragma once

#include "UpdateFiles.h"

#include <QElapsedTimer>
#include <QHashFunctions>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <memory>

namespace wexo::db {
class Recordset;
}

namespace wexo::update {

class UpdateDB;
class UpdateFile;
class frmStatus;

// One run of the validation-table update on an UpdateDB that is connected:
// the status window, one transaction, the deletion of every VALIDATION row,
// the combination pass into one batch of pair rows, the years step, the code
// passes, the names pass, then commit, or rollback when the user cancelled
// or any step failed. Nothing of a run outlives it.
//
// The run yields to the message loop at its steps, and at most every
// YieldIntervalMs while it reads lines, so that the Cancel button (and the
// caller's windows) are served. The cancel flag is tested before each file,
// line and code pass; a cancelled run finishes its remaining steps quickly
// and rolls everything back, the deletion included.
class UpdateRun
{
public:
    static constexpr qint64 YieldIntervalMs = 20;
    // The most pair rows a run keeps for its batch: far beyond the state's
    // full code set, short of exhausting memory on a file that never ends.
    static constexpr qsizetype MaxPairRows = 2'000'000;

    explicit UpdateRun(UpdateDB& db);
    // Unloads the status window.
    ~UpdateRun();
    UpdateRun(const UpdateRun&) = delete;
    UpdateRun& operator=(const UpdateRun&) = delete;

    // The run: 0 when the table was rebuilt and committed, -1 when the user
    // cancelled or a step failed (after the failure was shown and everything
    // rolled back).
    int GetUpdateFiles();
    // Whether the run ended with its box saying whether the table was
    // updated: a completed or cancelled run. A failed one showed what
    // failed, not what became of the table.
    bool OutcomeTold() const { return m_outcomeTold; }

private:
    // A failure already shown (by the database object): the run ends.
    struct Ended
    {
    };

    // The key of a pair row (LEA type, validation type, both codes) held in
    // place, so that telling a pair listed twice costs no allocation.
    struct PairKey
    {
        std::array<char16_t, 13> chars{};

        bool operator==(const PairKey&) const = default;
        friend size_t qHash(const PairKey& key, size_t seed = 0)
        {
            return qHashBits(key.chars.data(), sizeof(key.chars), seed);
        }
    };
    static PairKey pairKey(const QString& leaType, const QString& validationType,
                           const CombinationLine& line);
    // A year of use as stored: none for a blank or 0.
    static QVariant useYear(const QString& year);

    int run();
    int budgetYear() const;
    void listFiles();
    int finishCancelled();
    int finishCompleted();
    void tellOutcome(const QString& title, const QString& outcome);
    void unloadStatus();
    // A failure of a file or of the run itself: the trap box, then the
    // database's own errors.
    void trap(int number, const QString& description);
    void rollbackIfOpen();
    // Ends the run when a database operation reported a failure.
    static void require(int result);

    // ---- Steps ----
    void deleteAll();
    void openBatch();
    void combinationPass();
    // Whether a pass meets a file the first time (and notes it): a pass reads
    // each file once, so that a backup beside its file
    // (FUNDxRESOURCE.OLD.TXT, which stands for FUNDxRESOURCE.TXT) neither
    // reads the file again nor is read itself.
    static bool firstTime(QSet<QString>& filesRead, const QString& file);
    // The file a listed name stands for by its cut name; refused when the
    // folder does not hold it.
    QString fileStandingFor(const QString& listed, const QString& cutName) const;
    void sendBatch();
    void CreateValidCombos(const QString& first, const QString& second, const QString& fileName);
    void addPairRows(const UpdateFile& file, const QString& validationType,
                     const CombinationLine& line);
    void UpdateBeginandEndYears();
    void codePasses();
    void CreateValidCodesfromCombos(const QString& abbreviation, const QString& leaType);
    void UpdateAllNames();
    void UpdateNames(const QString& elementName, const QString& fileName);
    void nameCode(const QString& abbreviation, const CodeNameLine& line);
    void UpdateProgressBar();

    // ---- Status window ----
    void append(const QString& piece);
    QString now() const;
    bool cancelled() const;
    void yield();
    // A yield at most every YieldIntervalMs, for the loops over lines.
    void yieldOften();

    QString owner() const;

    UpdateDB& m_db;
    QPointer<frmStatus> m_status;
    std::shared_ptr<db::Recordset> m_batch;
    QSet<PairKey> m_pairKeys;
    QStringList m_files;
    int m_stepTotal = 0;
    int m_stepsDone = 0;
    int m_fiscalYear = 0;
    bool m_outcomeTold = false;
    QElapsedTimer m_sinceYield;
};

} // namespace wexo::update
