#pragma once

namespace wexo::review {

class ReviewEngine;

// The sign checks of the GL phase: ledger amounts of the data set under
// review whose sign is wrong. Each runs one statement that returns only the
// offending rows, reports each of them and passes when there is none. The
// totals pool funds 01, 03 and 06 as fund "01" before the sign is tested.

// Totals by fund and object (1000-9999, fifteen objects left out) at or
// below -1,000.00.
void TRC_OBJ_POSITIVE(ReviewEngine& engine);
// Revenue totals by fund and resource (8000-8979) at or below -10.00.
void TRC_REV_POSITIVE(ReviewEngine& engine);
// Expenditure totals by fund and function (1000-7999) at or below -10.00,
// functions 7200-7600 taken as one.
void TRC_EXP_POSITIVE(ReviewEngine& engine);
// Contributions (8980-8999) of resource 6300 of any amount and of resource
// 1100 above zero, line by line.
void TRC_LOTTERY_CONTRIB(ReviewEngine& engine);

} // namespace wexo::review
