#!/usr/bin/python3
"""Reference log-likelihoods for likelihood_test.cpp, from statsmodels.

Simple smoothing and Holt on times 1..n with fixed constants and the start
the program takes for them (simple smoothing from one observation: level
y_1; Holt from two: slope y_2 - y_1, level y_1 - slope one step before).
The textbook Gaussian log-likelihood of the residuals is
    -n/2 (ln(2 pi) + ln(SSE / n) + 1).
Run once; its output is pasted into the test.
"""
import math

import numpy as np
from statsmodels.tsa.holtwinters import Holt, SimpleExpSmoothing

t = np.arange(1, 31)
y = 20 + 0.3 * t + 3 * np.sin(1.3 * t) + 1.5 * np.cos(2.9 * t)


def textbook(residuals):
    n = len(residuals)
    sse = float(np.sum(np.asarray(residuals) ** 2))
    return -n / 2 * (math.log(2 * math.pi) + math.log(sse / n) + 1)


print("values:", ", ".join(repr(float(v)) for v in y))
for alpha in (0.3, 0.7):
    fit = SimpleExpSmoothing(y, initialization_method="known", initial_level=y[0]).fit(
        smoothing_level=alpha, optimized=False)
    print(f"simple alpha={alpha}: {textbook(y - fit.fittedvalues)!r}")
for alpha, beta in ((0.3, 0.1), (0.6, 0.4)):
    slope = y[1] - y[0]
    fit = Holt(y, initialization_method="known", initial_level=y[0] - slope, initial_trend=slope).fit(
        smoothing_level=alpha, smoothing_trend=beta, optimized=False)
    print(f"holt alpha={alpha} gamma={beta}: {textbook(y - fit.fittedvalues)!r}")
