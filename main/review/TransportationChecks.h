#pragma once

namespace wexo::review {

class ReviewEngine;

// SUPP-phase checks of the pupil-transportation form TRAN, whose lines hold a
// Home-to-School column (".HS") and an SH/OH column (".SH"). Each is a
// warning that reports one result without a key (at most one exception) and
// throws RuntimeError when it cannot go on. Missing form values count 0.

// Ledger amounts of resources 7230 and 7240 beyond 100.00 either way require
// an approved expenditure on the form; else one exception lists the rows.
void TRC_TRAN_IMPORT(ReviewEngine& engine);
// Grant-funded desegregation transportation (resources 7035, 7040, 7045 in
// function 3600) must be reported on the form.
void TRC_TRAN_EQUAL(ReviewEngine& engine);
// Charges in error to the non-transportation account stay within 100.
void TRC_TRAN_CHARGE(ReviewEngine& engine);
// The other-miles answers agree with the other-miles costs where
// transportation costs are reported.
void TRC_TRAN_OTHER_MILES(ReviewEngine& engine);
// Reimbursements less their adjustment agree with the service schedules
// beyond their first line; each column that does not is shown in a block.
void TRC_TRAN_REIMB(ReviewEngine& engine);
// Repairs and other services by an LEA require the schedule of services
// received.
void TRC_TRAN_REPAIRS(ReviewEngine& engine);
void TRC_TRAN_SERVICES(ReviewEngine& engine);
// Pupils or miles reported require a positive approved expenditure.
void TRC_TRAN_PUPIL_DATA(ReviewEngine& engine);

} // namespace wexo::review
