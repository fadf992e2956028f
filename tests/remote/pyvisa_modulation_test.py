"""Modulation over remote control as a lab script uses it: PyVISA (pyvisa-py) drives
the program on the simulated PCI board, and the board's play records show what
plays: the AM envelope, the FM and FSK instantaneous frequency, the PWM widths;
the queries answer realised values; one of sweep, burst and modulation at a time.

    /usr/bin/python3 pyvisa_modulation_test.py GENERATOR REGISTRY
Exit status 77 (skipped) without PyVISA."""

import math
import sys
import unittest

from visa_case import InstrumentCase


def crossing_times(codes, middle, clock):
    """Times (s) of every crossing of `middle`, up or down, linearly interpolated."""
    times = []
    for i in range(len(codes) - 1):
        a, b = codes[i] - middle, codes[i + 1] - middle
        if (a < 0 <= b) or (a >= 0 > b):
            times.append((i + a / (a - b)) / clock)
    return times


class Modulation(InstrumentCase):

    def play(self):
        self.generator.write("OUTP ON")
        self.assertEqual(self.generator.query("*OPC?"), "1")
        record = self.program.latest_record()
        self.generator.write("OUTP OFF")
        return record["codes"], float(record["clock"])

    def test_am_envelope_spans_the_depth(self):
        self.generator.write("FUNC SIN;:FREQ 10 KHZ;:VOLT 2;:VOLT:OFFS 0;"
                             ":AM:STAT ON;DEPT 50;INT:FREQ 100")
        self.assertEqual(self.generator.query("AM:STAT?"), "1")
        self.assertEqual(float(self.generator.query("AM:DEPT?")), 50)
        self.assertAlmostEqual(float(self.generator.query("AM:INT:FREQ?")), 100, delta=1e-6)
        codes, clock = self.play()
        # The full swing of the unmodulated sine at this amplitude.
        self.generator.write("AM:STAT OFF")
        plain, _ = self.play()
        swing = (max(plain) - min(plain)) / 2
        middle = (max(plain) + min(plain)) / 2
        # The envelope: the peak of every carrier cycle, over whole modulating periods.
        per_cycle = round(clock / 10000)
        peaks = [max(codes[k:k + per_cycle]) - middle for k in range(0, len(codes), per_cycle)]
        self.assertAlmostEqual(min(peaks) / swing, 0.25, delta=0.01)
        self.assertAlmostEqual(max(peaks) / swing, 0.75, delta=0.01)
        # At 100 Hz: the envelope's highest peak once per 10 ms.
        seconds = len(codes) / clock
        self.assertAlmostEqual(seconds * 100, round(seconds * 100), delta=1e-9)
        top = [i for i, p in enumerate(peaks) if p > 0.745 * swing]
        runs = 1 + sum(1 for a, b in zip(top, top[1:]) if b - a > 5)
        self.assertEqual(runs, round(seconds * 100))
        self.assertEqual(self.errors(), [])

    def test_fm_instantaneous_frequency_between_9_and_11_khz(self):
        self.generator.write("FUNC SIN;:FREQ 10 KHZ;:VOLT 2;:FM:STAT ON;:FM:DEV 1 KHZ;"
                             ":FM:INT:FREQ 100")
        self.assertAlmostEqual(float(self.generator.query("FM:DEV?")), 1000, delta=1e-6)
        codes, clock = self.play()
        middle = (max(codes) + min(codes)) / 2
        times = crossing_times(codes, middle, clock)
        frequencies = [0.5 / (b - a) for a, b in zip(times, times[1:])]
        self.assertAlmostEqual(min(frequencies), 9000, delta=20)
        self.assertAlmostEqual(max(frequencies), 11000, delta=20)
        # The sine law: the frequency at the middle of each half cycle.
        worst = max(abs(f - (10000 + 1000 * math.sin(2 * math.pi * 100 * (a + b) / 2)))
                    for f, a, b in zip(frequencies, times, times[1:]))
        self.assertLess(worst, 20)
        self.assertEqual(self.errors(), [])

    def test_fsk_hops_at_its_rate(self):
        self.generator.write("FUNC SIN;:FREQ 10 KHZ;:VOLT 2;:FSK:FREQ 12 KHZ;:FSK:INT:RATE 100;"
                             ":FSK:STAT ON")
        self.assertAlmostEqual(float(self.generator.query("FSK:FREQ?")), 12000, delta=1e-6)
        self.assertAlmostEqual(float(self.generator.query("FSK:INT:RATE?")), 100, delta=1e-9)
        codes, clock = self.play()
        middle = (max(codes) + min(codes)) / 2
        times = crossing_times(codes, middle, clock)
        for a, b in zip(times, times[1:]):
            where = ((a + b) / 2 * 100) % 1
            if min(abs(where - 0.5), where, 1 - where) < 0.01:
                continue  # the half cycle of a hop
            self.assertAlmostEqual(0.5 / (b - a), 10000 if where < 0.5 else 12000, delta=2)
        self.assertEqual(self.errors(), [])

    def test_pwm_widths_follow_the_shape(self):
        self.generator.write("FUNC PULS;:FREQ 10 KHZ;:VOLT 2;:FUNC:PULS:WIDT 40 US;"
                             ":PWM:DEV 20 US;:PWM:INT:FUNC TRI;:PWM:INT:FREQ 100;:PWM:STAT ON")
        self.assertEqual(self.errors(), [])
        self.assertEqual(self.generator.query("PWM:INT:FUNC?"), "TRI")
        self.assertAlmostEqual(float(self.generator.query("PWM:DEV?")), 20e-6, delta=1e-9)
        self.assertAlmostEqual(float(self.generator.query("PWM:DEV:DCYC?")), 20, delta=1e-6)
        codes, clock = self.play()
        high = max(codes)
        n = 0
        widths = []
        while n < len(codes):
            if codes[n] != high:
                n += 1
                continue
            end = n
            while end < len(codes) and codes[end] == high:
                end += 1
            # The pulse ends where the triangle's width of that moment is reached.
            x = (100 * end / clock) % 1
            triangle = 4 * x if x < 0.25 else (2 - 4 * x if x < 0.75 else 4 * x - 4)
            if n > 0 and end < len(codes):
                widths.append((end - n) / clock - (40e-6 + 20e-6 * triangle))
            n = end
        self.assertGreater(len(widths), 50)
        self.assertLess(max(abs(w) for w in widths), 1.01 / clock)
        self.assertEqual(self.errors(), [])

    def test_one_of_sweep_burst_and_modulation_at_a_time(self):
        self.generator.write("FUNC SIN;:FREQ 1 KHZ;:SWE:STAT ON")
        self.assertEqual(self.errors(), [])
        self.generator.write("AM:STAT ON")
        self.assertEqual(self.generator.query("SWE:STAT?"), "0")
        self.assertEqual(self.generator.query("AM:STAT?"), "1")
        entry = self.errors()
        self.assertEqual(len(entry), 1, entry)
        self.assertTrue(entry[0].startswith('-221,"Settings conflict;turned the sweep off'), entry)
        self.generator.write("FM:STAT ON")
        self.assertEqual(self.generator.query("AM:STAT?"), "0")
        self.assertTrue(self.errors()[0].startswith('-221,"Settings conflict;turned AM off'))
        self.generator.write("BURS:STAT ON")
        self.assertEqual(self.generator.query("FM:STAT?"), "0")
        self.assertEqual(self.generator.query("BURS:STAT?"), "1")
        self.assertTrue(self.errors()[0].startswith('-221,"Settings conflict;turned FM off'))
        # Turning the sweep or the burst off leaves a modulation that is on as it is.
        self.generator.write("PM:STAT ON;:SWE:STAT OFF;:BURS:STAT OFF")
        self.assertEqual(self.generator.query("PM:STAT?"), "1")

    def test_what_does_not_fit_or_play_is_said(self):
        self.generator.write("FUNC PULS;:AM:STAT ON")
        self.assertTrue(self.generator.query("SYST:ERR?").startswith('-221,"Settings conflict;'))
        self.generator.write("FUNC SIN;:FREQ 1 KHZ;:AM:INT:FREQ 0.001")
        entry = self.generator.query("SYST:ERR?")
        self.assertTrue(entry.startswith('-221,"Settings conflict;nothing fits'), entry)
        self.generator.write("AM:DEPT 130")
        self.assertTrue(self.generator.query("SYST:ERR?").startswith("-222,"))
        self.assertEqual(float(self.generator.query("AM:DEPT?")), 120)
        self.generator.write("AM:SOUR EXT")
        self.assertTrue(self.generator.query("SYST:ERR?").startswith("-221,"))
        self.assertEqual(self.generator.query("AM:SOUR?"), "INT")

    def test_noise_modulates_am_and_fm_only(self):
        self.generator.write("FUNC SIN;:FREQ 10 KHZ;:VOLT 2;:VOLT:OFFS 0;"
                             ":AM:STAT ON;DEPT 100;INT:FREQ 200;:AM:INT:FUNC NOIS")
        self.assertEqual(self.generator.query("AM:INT:FUNC?"), "NOIS")
        rate = float(self.generator.query("AM:INT:FREQ?"))
        self.assertAlmostEqual(rate, 200, delta=0.2)
        codes, clock = self.play()
        # One envelope a value period (5 ms, 50 carrier cycles): the envelope from the
        # mean square of its two halves agrees, and the envelopes of the periods take
        # many levels between 0 and the swing.
        per_value = clock / rate
        middle = (max(codes) + min(codes)) / 2

        def envelope(part):
            return math.sqrt(2 * sum((c - middle) ** 2 for c in part) / len(part))

        envelopes = []
        for j in range(min(200, int(len(codes) / per_value))):
            start, end = math.ceil(j * per_value), math.floor((j + 1) * per_value)
            half = (start + end) // 2
            first, second = envelope(codes[start:half]), envelope(codes[half:end])
            self.assertLess(abs(first - second), 0.02 * (max(codes) - middle) + 2)
            envelopes.append((first + second) / 2)
        self.assertGreater(len(envelopes), 50)
        levels = sorted(set(round(e / max(envelopes), 2) for e in envelopes))
        self.assertGreater(len(levels), 30)
        self.assertLess(min(envelopes) / max(envelopes), 0.1)

        self.generator.write("AM:STAT OFF;:FM:STAT ON;:FM:DEV 1 KHZ;:FM:INT:FUNC NOIS;"
                             ":FM:INT:FREQ 200")
        self.assertEqual(self.generator.query("FM:INT:FUNC?"), "NOIS")
        codes, clock = self.play()
        codes = codes[:200000]
        times = crossing_times(codes, (max(codes) + min(codes)) / 2, clock)
        frequencies = [0.5 / (b - a) for a, b in zip(times, times[1:])]
        self.assertGreaterEqual(min(frequencies), 9000 - 20)
        self.assertLessEqual(max(frequencies), 11000 + 20)
        self.assertLess(min(frequencies), 9300)
        self.assertGreater(max(frequencies), 10700)
        self.assertEqual(self.errors(), [])

        # The other subsystems have no noise.
        for command in ("PM:INT:FUNC NOIS", "PWM:INT:FUNC NOIS"):
            self.generator.write(command)
            self.assertTrue(self.generator.query("SYST:ERR?").startswith("-141,"), command)
        self.assertEqual(self.generator.query("PM:INT:FUNC?"), "SIN")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
