#pragma once

#include "HeldText.h"

#include <QString>
#include <memory>

namespace wexo::db {
class Recordset;
}

namespace wexo::review {

// What the result logger remembers between its calls: whether the running
// check's exception header is written, and the key of the previous result.
struct ResultMemory
{
    QString HeaderWritten;
    QString LastTRCID;
    QString LastParm1;
    QString LastParm2;
    QString LastParm3;
};

// The state of one review engine instance: the run, the data set under
// review and the running check. Each instance has its own (the user's review
// window and every unattended official check), so runs never share it.
//
// Other names for the same fields: the data set's CheckLEA, CheckLEAType,
// CheckFiscalYear, CheckColCode and CheckKeyString are TRCLEAID, TRCLEAType,
// TRCFiscalYear, TRCColCode and TRCKeyString; a check's CheckDetail is
// DetailLine.
struct ReviewState
{
    // ---- Run control -------------------------------------------------------
    // The instance serves an official check of the export: progress goes to
    // the shared progress window and phases make no validity update.
    bool CalledFromExport = false;
    // A run has been started in this instance; never set back.
    bool RunStarted = false;
    // The run may go on; cbStop_Click sets it false.
    bool ContinueRun = false;
    // The check catalogue of the run (TRCID, PHASE, SEQUENCE ordered by
    // PHASE and SEQUENCE) and its record count.
    std::shared_ptr<db::Recordset> CheckRS;
    int CheckCount = 0;
    // Checks finished so far (counted at each check's end).
    int ChecksDone = 0;
    // Sequence passed with each result; counted up by the IMPORT loop.
    int CheckSequence = 0;
    // Date and time of the run's report, as text.
    QString RunTimestamp;

    // ---- Data set under review ---------------------------------------------
    QString TRCLEAID;
    QString TRCLEAType;
    QString TRCLEAName;
    QString TRCFiscalYear;
    QString TRCColCode;
    QString TRCTable;
    // The data-set condition of (TRCFiscalYear, TRCColCode, TRCLEAID, the
    // current period), without a leading "where".
    QString TRCKeyString;
    // Where the prior-year data of the year-to-year checks lies. PYPeriod
    // empty means the current period.
    QString PYFiscalYear;
    QString PYColCode;
    QString PYTable;
    QString PYPeriod;

    // ---- The running check -------------------------------------------------
    QString CheckTRCID;
    QString CheckRequirement;
    QString CheckSeverity;
    QString CheckMessage;
    QString CheckHeading1;
    QString CheckHeading2;
    QString CheckStatus;
    QString DetailLine;
    // Detail lines of the running check's exceptions, written at its end.
    HeldText CheckReport;

    ResultMemory CheckState;
};

} // namespace wexo::review
