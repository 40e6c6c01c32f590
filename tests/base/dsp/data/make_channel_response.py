#!/usr/bin/env python3
"""Writes channel_response.csv: the expected response of the output channel that
presetfilters_test.cpp builds, computed without the program's filter code.

Each section is evaluated as its analog prototype at the pre-warped normalised frequency
s = j*tan(theta/2)/tan(pi*f0/fs), which is what the bilinear transform with pre-warping
gives on the unit circle; crossover filters come from their analog pole positions.
"""
import cmath
import math

FS = 48000.0


def prewarped(freq_hz, f0_hz):
    theta = 2.0 * math.pi * freq_hz / FS
    return 1j * math.tan(theta / 2.0) / math.tan(math.pi * f0_hz / FS)


def bell(freq_hz, f0, q, gain_db):
    s = prewarped(freq_hz, f0)
    v = 10.0 ** (abs(gain_db) / 20.0)
    qc = q * math.cos(math.pi * f0 / FS)
    num = s * s + (v / qc) * s + 1.0
    den = s * s + (1.0 / qc) * s + 1.0
    return num / den if gain_db >= 0 else den / num


def low_shelf12(freq_hz, f0, q, gain_db):
    s = prewarped(freq_hz, f0)
    v = 10.0 ** (abs(gain_db) / 20.0)
    boost = (s * s + math.sqrt(v) / q * s + v) / (s * s + s / q + 1.0)
    return boost if gain_db >= 0 else 1.0 / boost


def butterworth_poles(order):
    return [cmath.exp(1j * math.pi * (2 * k + order - 1) / (2 * order)) for k in range(1, order + 1)]


def butterworth_lowpass(freq_hz, f0, order):
    s = prewarped(freq_hz, f0)
    h = 1.0 + 0j
    for p in butterworth_poles(order):
        h *= -p / (s - p)
    return h


def butterworth_highpass(freq_hz, f0, order):
    # Low pass to high pass: s -> 1/s.
    s = prewarped(freq_hz, f0)
    h = 1.0 + 0j
    for p in butterworth_poles(order):
        h *= -p / (1.0 / s - p)
    return h


def channel(freq_hz):
    omega = 2.0 * math.pi * freq_hz
    h = bell(freq_hz, 1000.0, 1.4, 6.0)
    h *= low_shelf12(freq_hz, 120.0, 0.7, -3.0)
    # Linkwitz-Riley of order 4: a Butterworth of order 2, squared.
    h *= butterworth_highpass(freq_hz, 80.0, 2) ** 2
    h *= butterworth_lowpass(freq_hz, 12000.0, 3)
    # 96 samples of delay, -6 dB, polarity inverted.
    h *= 10.0 ** (-6.0 / 20.0) * cmath.exp(1j * (math.pi - omega * 96.0 / FS))
    return h


with open("channel_response.csv", "w") as out:
    out.write("frequency_hz,real,imag\n")
    count = 40
    for i in range(count):
        f = 10.0 * (23000.0 / 10.0) ** (i / (count - 1))
        h = channel(f)
        out.write(f"{f!r},{h.real!r},{h.imag!r}\n")
