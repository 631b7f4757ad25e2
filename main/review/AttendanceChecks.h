#pragma once

namespace wexo::review {

class ReviewEngine;

// SUPP-phase checks of the attendance (ADA) that Form A reports for adults in
// correctional facilities and for community day schools against what must go
// with it. Each reports through the engine's TRCManager and throws
// RuntimeError when it cannot go on. ADA counts as reported when its amount
// is not 0 (a negative amount is reported; blank or not numeric is not).

// Reported ADA requires the program's form to have been saved; one
// exception per reported ADA line.
void TRC_CORR_ADA(ReviewEngine& engine);
void TRC_DAY_ADA(ReviewEngine& engine);
// Without reported ADA the ledger holds no non-zero amount of the program's
// resource and goal; one exception per such row, keyed by resource and goal.
void TRC_CORR_NO_ADA(ReviewEngine& engine);
void TRC_DAY_NO_ADA(ReviewEngine& engine);

} // namespace wexo::review
