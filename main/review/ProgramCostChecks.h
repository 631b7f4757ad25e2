#pragma once

namespace wexo::review {

class ReviewEngine;

// SUPP-phase checks of the program cost report (form PCR) and its allocation
// factors (form PCRAF) against the ledger of the pooled general fund (funds
// 01, 03 and 06). Each reports through the engine's TRCManager and throws
// RuntimeError when it cannot go on (a form value that is not a number, too).

// The form's general fund expenditures agree with the ledger's (objects 1000
// to 7999 but 731A) within 100.00 either way.
void TRC_PCR_GF_EXPENDITURES(ReviewEngine& engine);
// Each group of support functions with costs in the undistributed goals has
// its allocation factor; one exception names each kind of factor missing.
void TRC_PCRAF_UNDISTRIBUTED(ReviewEngine& engine);

} // namespace wexo::review
