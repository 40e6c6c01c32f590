#!/usr/bin/env python3
"""Prints the quartiles that outlierdetection_test.cpp expects, computed without the program.

Hazen's rule gives the k-th smallest of N values (k = 1..N) the plotting position
(k - 0.5) / N; a quantile at probability p is read off the straight lines through these
points, and is the smallest or largest value outside them. Exact arithmetic with fractions,
then printed with 17 significant digits.
"""
from fractions import Fraction

COLUMNS = {
    "five": [3.0, -1.0, 7.5, 2.0, 10.0],
    "four": [4.0, 1.0, 2.0, 8.0],
    "two": [5.0, -5.0],
    "one": [42.0],
    "sevenWithTie": [0.3, 0.1, 0.4, 0.1, 0.5, 0.9, 0.2],
}


def hazen(values, p):
    xs = sorted(Fraction(v) for v in values)
    n = len(xs)
    positions = [Fraction(2 * k - 1, 2 * n) for k in range(1, n + 1)]
    if p <= positions[0]:
        return xs[0]
    if p >= positions[-1]:
        return xs[-1]
    for (p0, x0), (p1, x1) in zip(zip(positions, xs), zip(positions[1:], xs[1:])):
        if p0 <= p <= p1:
            return x0 + (x1 - x0) * (p - p0) / (p1 - p0)
    raise AssertionError("unreachable")


for name, values in COLUMNS.items():
    q = [hazen(values, Fraction(k, 4)) for k in (1, 2, 3)]
    print(f"{name}: " + ", ".join(f"{float(v):.17g}" for v in q))
