#pragma once

#include "WexoUImp.h"

#include <QFile>
#include <QSet>
#include <array>
#include <memory>

namespace wexo {

// The tables of the write pass, in the order their batches are closed.
enum ImportTable { TableLedger = 1, TableElement = 2, TableExplanation = 3, TableCheckLog = 4 };

// Batch states of a table.
enum BatchState { BatchNone = 0, BatchOpen = 1, BatchClosed = 2 };

// Everything one run of the engine keeps; a new run starts from a new one.
struct WexoUImp::Run
{
    QFile file;
    std::unique_ptr<submission::SubmissionReader> reader;
    qint64 fileLength = 0;
    qint64 charactersRead = 0;
    int lineCounter = 0;

    int state = 0;
    int stop = 0;
    int errors = 0;
    // The user answered No to a question of the prescan: the run stops at
    // that answer, not for a fault of the file.
    bool declined = false;
    // The host refused the import's locks after the prescan.
    bool lockRefused = false;
    int officialMarkers = 0;
    // The record of the first data group after the official end group.
    int firstGroupAfterEnd = 0;
    std::array<qint64, 6> officialCounts{};
    // A write that failed, with the reason.
    bool failed = false;

    // The record being handled.
    QString line;
    submission::Record record;
    QString groupType;
    // The key of the last header.
    QString fiscalYear;
    QString county;
    QString lea;
    QString period;
    QString colCode;

    // Prescan.
    QString previousClass;
    int records = 0;
    int groups = 0;
    int details = 0;
    int groupDetails = 0;
    // Details per kind: ledger, element, explanation, check log.
    std::array<int, 4> kindDetails{};
    int skippedZero = 0;
    int skippedAssets = 0;
    int skippedBudgetFunds = 0;
    int skippedReserved = 0;
    QString currentFund;
    QString currentPrefix;
    QString lastElementKey;
    QString lastExplanationKey;
    QString lastCheckLogKey;
    QString lastCountyLEA;
    std::array<QSet<QString>, 6> keySets;
    bool keyValid = true;

    // Data-set checks.
    QString askedLEAs = QStringLiteral(",");
    QString askedPeriods;
    QString conflicts;
    QString countedDataSets;

    // Write pass.
    int groupTotal = 0;
    std::array<QString, 5> batchLEA;
    std::array<QString, 5> batchPeriod;
    std::array<int, 5> batchState{};
    QString lastStamped;
    // The group and fund of the last stamp, to skip rebuilding its key.
    int stampedGroup = 0;
    QString stampedFund;
};

} // namespace wexo
