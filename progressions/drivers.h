#pragma once
// The four staking plans' drivers. Each plan has a settle step (SET02...),
// which begins with SET02ALL and moves the plan by the result, and a stake
// step (SET03...), which begins with SET03ALL and writes the stake of the
// chosen bet. Modules: prhol (Dutch), prmart (Martingale), primbatt
// (unbeatable), pramer (American).

namespace prhol {
void SET02HOL();
void SET03HOL();
}  // namespace prhol

namespace prmart {
void SET02MART();
void SET03MART();
// One more bet of the open cycle lost, by a settlement or by a zero: the
// balance becomes minus the cycle's outlay and the next row becomes current.
// A cycle that has no next row is lost: its balance is banked and the table
// starts again at row 1.
void SETLOSTMART();
}  // namespace prmart

namespace primbatt {
void SET02IMB();
void SET03IMB();
}  // namespace primbatt

namespace pramer {
void SET02AMER();
void SET03AMER();
// Closes the American cycle: balance banked, trackers cleared, fresh list
// from the current settings.
void SETCLOSEAMER();
}  // namespace pramer
