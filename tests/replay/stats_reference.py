#!/usr/bin/env python3
"""quibelo-replay --stats against figures worked out here, independently of
the program, in exact arithmetic: counts, runs and sleepers by their
definitions, the chi-square as a fraction, and its p-value from the closed
form of the chi-square tail for an even number of degrees of freedom
(36 = 2 x 18):  P(X >= x) = e^(-x/2) * sum_{k<18} (x/2)^k / k!,  in 60-digit
decimals. Z-scores, expectations and the chi-square must agree to 1e-12 (relative, or
absolute below 1), the p-value to 1e-9 relative, however small.

Then the tests: the hottest number's p-value where it is 37 times its exact
binomial tail (summed in fractions), the runs of each pair from the exact
law of runs (binomial coefficients), each even chance's longest run by a
walk over run lengths, the Bayes factor of a player who looks after every
spin from its closed form on every prefix, and Wilson's intervals; to 1e-9
relative. The verdict names one of the documented findings in whole
sentences.

    stats_reference.py BINARY
"""
import json
import random
import subprocess
import sys
import tempfile
from decimal import Decimal, getcontext
from fractions import Fraction
from math import comb, exp, lgamma, log, sqrt
from pathlib import Path
from statistics import NormalDist

getcontext().prec = 60

RED = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36}
CHANCES = {
    "R": lambda n: n in RED,
    "N": lambda n: n != 0 and n not in RED,
    "P": lambda n: 19 <= n <= 36,
    "M": lambda n: 1 <= n <= 18,
    "E": lambda n: n != 0 and n % 2 == 0,
    "O": lambda n: n % 2 == 1,
}
DOZENS = [lambda n, d=d: n != 0 and (n - 1) // 12 == d for d in range(3)]
COLUMNS = [lambda n, c=c: n != 0 and (n - 1) % 3 == c for c in range(3)]


def z_score(hits, n, p):
    if n == 0:
        return Decimal(0)
    p = Fraction(p)
    return Decimal((hits - n * p).numerator) / Decimal((hits - n * p).denominator) / (
        Decimal((n * p * (1 - p)).numerator) / Decimal((n * p * (1 - p)).denominator)).sqrt()


def group(numbers, inside, p):
    n = len(numbers)
    hits = sum(1 for x in numbers if inside(x))
    run = longest = 0
    for x in numbers:
        run = run + 1 if inside(x) else 0
        longest = max(longest, run)
    last = max((i for i, x in enumerate(numbers) if inside(x)), default=-1)
    return {"hits": hits, "expected": float(n * Fraction(p)), "z": z_score(hits, n, p),
            "longest_run": longest, "current_run": run, "sleeper": n - 1 - last,
            "interval": wilson(hits, n, 6), "break_even": float(p > Fraction(1, 3)) / 2 + float(p <= Fraction(1, 3)) / 3}


def wilson(hits, n, looks):
    if n == 0:
        return [0.0, 1.0]
    z = NormalDist().inv_cdf(1 - 0.05 / (2 * looks))
    centre = (hits + z * z / 2) / (n + z * z)
    half = z * sqrt(hits * (n - hits) / n + z * z / 4) / (n + z * z)
    return [max(0.0, centre - half), min(1.0, centre + half)]


def binomial_upper(n, p, k):
    """P(X >= k) in 60-digit decimals, p a Fraction."""
    p = Decimal(p.numerator) / Decimal(p.denominator)
    return sum(Decimal(comb(n, j)) * p ** j * (1 - p) ** (n - j) for j in range(max(k, 0), n + 1))


def runs_law(n1, n2, runs):
    """P(R <= runs) and P(R >= runs) for n1 and n2 letters in random order."""
    if n1 == 0 or n2 == 0:
        return 1, 1
    total = Decimal(comb(n1 + n2, n1))

    def c(m, k):
        return comb(m, k) if 0 <= k <= m else 0

    def ways(r):  # the arrangements with r runs
        k = r // 2
        if r % 2 == 0:
            return 2 * c(n1 - 1, k - 1) * c(n2 - 1, k - 1)
        return c(n1 - 1, k) * c(n2 - 1, k - 1) + c(n1 - 1, k - 1) * c(n2 - 1, k)
    top = 2 * min(n1, n2) + 1
    return (Decimal(sum(ways(r) for r in range(2, min(runs, top) + 1))) / total,
            Decimal(sum(ways(r) for r in range(max(runs, 2), top + 1))) / total)


def longest_at_least(n, p, length):
    """The chance of a run of `length` or more in n trials, walking over run lengths."""
    if length <= 0:
        return 1.0
    at = [1.0] + [0.0] * (length - 1)
    reached = 0.0
    for _ in range(n):
        reached += p * at[-1]
        at = [(1 - p) * sum(at)] + [p * v for v in at[:-1]]
    return reached


def bayes_factor(hits, n):
    """The blend of Dirichlet weights 1, 10, 100, 1000 against the fair wheel, from the counts."""
    total = 0.0
    for a in (1, 10, 100, 1000):
        l = lgamma(37 * a) - lgamma(37 * a + n) + n * log(37) + sum(lgamma(a + h) - lgamma(a) for h in hits)
        total += exp(l)
    return total / 4


FINDINGS = {"none", "hot_number", "cold_number", "hot_sector", "group", "too_regular", "runs", "uneven"}
PAIRS = {"RN": ("R", "N"), "PM": ("P", "M"), "EO": ("E", "O")}


def check_tests(got, numbers, problems):
    n = len(numbers)
    hits = [numbers.count(i) for i in range(37)]
    want = {}
    t = got["tests"]
    if 0 < n <= 4000:
        most = max(hits)
        bound = 37 * binomial_upper(n, Fraction(1, 37), most)
        if t["hottest_number"]["number"] != hits.index(most) or t["hottest_number"]["hits"] != most:
            problems.append(f"tests.hottest_number: {t['hottest_number']}")
        if bound <= Decimal("0.05"):
            want["tests.hottest_number.p_value"] = (t["hottest_number"]["p_value"], bound)
    if n <= 4000:
        for pair, (a, b) in PAIRS.items():
            letters = [a if CHANCES[a](x) else b for x in numbers if x != 0]
            runs = sum(1 for i, x in enumerate(letters) if i == 0 or x != letters[i - 1])
            fewer, more = runs_law(letters.count(a), letters.count(b), runs)
            if t["runs"][pair]["runs"] != runs:
                problems.append(f"tests.runs.{pair}.runs: {t['runs'][pair]['runs']}, expected {runs}")
            want[f"tests.runs.{pair}.p_fewer"] = (t["runs"][pair]["p_fewer"], fewer)
            want[f"tests.runs.{pair}.p_more"] = (t["runs"][pair]["p_more"], more)
        for c in CHANCES:
            longest = group(numbers, CHANCES[c], Fraction(18, 37))["longest_run"]
            want[f"tests.longest_runs.{c}.p_value"] = (t["longest_runs"][c]["p_value"],
                                                       Decimal(longest_at_least(n, 18 / 37, longest)))
        highest, so_far = 1.0, [0] * 37
        for i, x in enumerate(numbers):
            so_far[x] += 1
            highest = max(highest, bayes_factor(so_far, i + 1))
        want["tests.sequential.bayes_factor"] = (t["sequential"]["bayes_factor"], Decimal(bayes_factor(hits, n)))
        want["tests.sequential.highest_bayes_factor"] = (t["sequential"]["highest_bayes_factor"], Decimal(highest))
    for i, interval in enumerate(got["intervals"]["numbers"]):
        for j in range(2):
            want[f"intervals.numbers[{i}][{j}]"] = (interval[j], Decimal(wilson(hits[i], n, 37)[j]))
    for where, (g, w) in want.items():
        error = abs(Decimal(repr(float(g))) - w) / max(abs(w), Decimal("1e-300"))
        if error > Decimal("1e-9") and abs(Decimal(repr(float(g))) - w) > Decimal("1e-15"):
            problems.append(f"{where}: {g!r}, expected {w:.15e} (relative error {error:.1e})")
    verdict = got["verdict"]
    if verdict["finding"] not in FINDINGS or not verdict["text"].endswith("."):
        problems.append(f"verdict: {verdict}")


def tail36(chi):
    half = Decimal(chi.numerator) / Decimal(chi.denominator) / 2
    term, total = Decimal(1), Decimal(1)
    for k in range(1, 18):
        term = term * half / k
        total += term
    return (-half).exp() * total


def reference(numbers):
    n = len(numbers)
    hits = [numbers.count(i) for i in range(37)]
    last = {x: i for i, x in enumerate(numbers)}
    chi = sum((Fraction(h) - Fraction(n, 37)) ** 2 / Fraction(n, 37) for h in hits) if n else Fraction(0)
    return {
        "spins": n,
        "hits": hits,
        "chi_square": Decimal(chi.numerator) / Decimal(chi.denominator),
        "degrees_of_freedom": 36,
        "p_value": tail36(chi) if n else Decimal(1),
        "z": [z_score(h, n, Fraction(1, 37)) for h in hits],
        "sleepers": [n - 1 - last[i] if i in last else n for i in range(37)],
        "chances": {k: group(numbers, f, Fraction(18, 37)) for k, f in CHANCES.items()},
        "dozens": [group(numbers, f, Fraction(12, 37)) for f in DOZENS],
        "columns": [group(numbers, f, Fraction(12, 37)) for f in COLUMNS],
    }


def compare(got, want, where, problems):
    if isinstance(want, dict):
        if not isinstance(got, dict) or not set(want) <= set(got):
            problems.append(f"{where}: keys {sorted(got) if isinstance(got, dict) else got}, "
                            f"expected {sorted(want)}")
            return
        for k in want:
            compare(got[k], want[k], f"{where}.{k}", problems)
    elif isinstance(want, list):
        if not isinstance(got, list) or len(got) != len(want):
            problems.append(f"{where}: {got!r} is not a list of {len(want)}")
            return
        for i, (g, w) in enumerate(zip(got, want)):
            compare(g, w, f"{where}[{i}]", problems)
    elif isinstance(want, int):
        if got != want or not isinstance(got, int):
            problems.append(f"{where}: {got!r}, expected {want}")
    else:
        # The p-value relative to itself however small; the other figures
        # relative to themselves or to 1, whichever is larger (a Z near 0 is
        # a difference of two large counts).
        w = Decimal(want)
        g = Decimal(repr(float(got)))
        if where.endswith("p_value"):
            tolerance, scale = Decimal("1e-9"), abs(w)
        else:
            tolerance, scale = Decimal("1e-12"), max(abs(w), Decimal(1))
        error = abs(g - w) / scale if scale != 0 else abs(g)
        if error > tolerance:
            problems.append(f"{where}: {got!r}, expected {w:.15e} (relative error {error:.1e})")


def main():
    binary = sys.argv[1]
    rng = random.Random(2026)
    biased = [17 if rng.random() < 1 / 20 else rng.randrange(37) for _ in range(4000)]
    permanences = {
        # a short one, with zeros breaking runs
        "short": [int(x) for x in "32 15 0 19 4 4 4 21 0 0 2 25 17 34 6 27 13 36 11 30 8 23 10 5".split()],
        # a long one, read as a casino's table with a heading
        "long": [rng.randrange(37) for _ in range(200000)],
        # a wheel that favours 17: a p-value near 1e-15
        "biased": biased,
        # one number only: a p-value near 1e-165
        "one number": [17] * 25,
        "empty": [],
    }
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, numbers in permanences.items():
            path = Path(tmp) / "permanence"
            if name == "long":
                path.write_text("table,number\n" + "".join(f"{i % 12 + 1},{x}\n" for i, x in enumerate(numbers)))
            else:
                path.write_text(" ".join(map(str, numbers)) + "\n")
            run = subprocess.run([binary, "--stats", str(path)], capture_output=True, text=True)
            problems = []
            if run.returncode != 0 or run.stderr:
                problems.append(f"exit status {run.returncode}, standard error {run.stderr!r}")
            else:
                lines = run.stdout.splitlines()
                if len(lines) != 1:
                    problems.append(f"{len(lines)} lines of output, expected 1")
                else:
                    got = json.loads(lines[0])
                    compare(got, reference(numbers), "", problems)
                    check_tests(got, numbers, problems)
            for p in problems[:20]:
                print(f"{name}: {p}")
            failures += bool(problems)
            print(f"{name}: {len(numbers)} numbers, {'FAIL' if problems else 'ok'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
