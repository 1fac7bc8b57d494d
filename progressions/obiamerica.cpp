#include "obiamerica.h"

#include "satmath.h"

namespace obiamerica {

void MTAMER::WRITE(int32_t p, int32_t v) {
  TBL.SETVLAINT(v, p);
  if (p > HIGH) HIGH = p;
}

void MTAMER::SETMATRIX() {
  const int32_t n = GETNELEM() < LISTSLOTS ? GETNELEM() : LISTSLOTS;
  for (int32_t p = 1; p <= n; ++p) WRITE(p, GETVELEM());
  // No number of an earlier list may stay live in the new one.
  for (int32_t p = n < 0 ? 1 : n + 1; p <= HIGH; ++p) TBL.SETVLAINT(0, p);
  HIGH = n > 0 ? n : 0;
}

void MTAMER::SETPUNT() { LOCATE(0); }

void MTAMER::LOCATE(int32_t known) {
  // Within a cycle no position before AA holds a live number (wins cross out
  // from the front, losses append at the back), so the search for the first
  // live number may start at AA; a fresh list sets AA back to 1 first.
  int32_t p = GETAA() < 1 ? 1 : GETAA();
  while (p <= HIGH && TBL.GETVLAINT(p) <= 0) ++p;
  if (p > HIGH) {
    // Nothing live: an empty run just after the list, and no stake.
    const int32_t end = HIGH + 1 <= LISTSLOTS ? HIGH + 1 : LISTSLOTS;
    SETAA(end);
    SETBB(end);
    SETPP(0);
    return;
  }
  SETAA(p);
  // The end of the run: the first position after it that holds no live
  // number. Positions before `known` are live, so the search starts there.
  int32_t q = known > p + 1 ? known : p + 1;
  while (q <= LISTSLOTS && TBL.GETVLAINT(q) > 0) ++q;
  SETBB(q);
  const int32_t first = TBL.GETVLAINT(p);
  SETPP(p == q - 1 ? first : satmath::add(first, TBL.GETVLAINT(q - 1)));
}

void MTAMER::SETBNT1(int32_t V1, int32_t V2) {
  SETNELEM(V1);
  SETVELEM(V2);
  SETMATRIX();
  SETAA(1);
  SETPUNT();
  SETGP(0);
}

void MTAMER::SETBNTPIU() {
  SETGP(satmath::add(GETGP(), GETPP()));
  if (EMPTY()) {
    SETPUNT();
    return;
  }
  const int32_t end = GETBB() - 1;
  const int32_t aa = GETAA();
  TBL.SETVLAINT(-1, end);
  TBL.SETVLAINT(-1, aa);
  // What lies between the two crossed-out numbers is still live. When a
  // number does lie between them, the run is found without a search: it
  // starts just after the first crossed-out number and ends at the second.
  const int32_t next = aa + 1;
  if (aa >= 1 && end > next && next <= HIGH && TBL.GETVLAINT(next) > 0) {
    SETAA(next);
    SETBB(end);
    const int32_t first = TBL.GETVLAINT(next);
    SETPP(next == end - 1 ? first : satmath::add(first, TBL.GETVLAINT(end - 1)));
    return;
  }
  LOCATE(end);
}

bool MTAMER::SETBNTMENO() {
  SETGP(satmath::sub(GETGP(), GETPP()));
  if (GETBB() > LISTSLOTS) COMPACT();
  if (GETBB() > LISTSLOTS) return false;
  const int32_t at = GETBB();
  const int32_t lost = GETPP();
  WRITE(at, lost);
  // The run now reaches the appended number, if that is a live one. When
  // the run before it is live from its first position and nothing live
  // follows the new number, the run's ends are known without a search.
  const int32_t aa = GETAA();
  if (lost > 0 && aa >= 1 && aa <= at && TBL.GETVLAINT(aa) > 0 &&
      (at + 1 > LISTSLOTS || TBL.GETVLAINT(at + 1) <= 0)) {
    SETBB(at + 1);
    const int32_t first = TBL.GETVLAINT(aa);
    SETPP(aa == at ? first : satmath::add(first, lost));
    return true;
  }
  LOCATE(lost > 0 ? at + 1 : 0);
  return true;
}

void MTAMER::COMPACT() {
  const int32_t from = GETAA(), len = GETBB() - GETAA();
  for (int32_t i = 0; i < len; ++i) TBL.SETVLAINT(TBL.GETVLAINT(from + i), 1 + i);
  for (int32_t p = len + 1; p <= HIGH; ++p) TBL.SETVLAINT(0, p);
  HIGH = len;
  SETAA(1);
  SETBB(len + 1);
}

}  // namespace obiamerica
