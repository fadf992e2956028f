"""The shapes a lab script asks for by the common commands (ramp symmetry, square
duty cycle, pulse edges, start phase, noise, PRBS) and the byte order of blocks,
driven over PyVISA as the common drivers send them; the board's play record is
the oracle.

    /usr/bin/python3 pyvisa_shapes_test.py GENERATOR REGISTRY
Exit status 77 (skipped) without PyVISA."""

import math
import sys
import unittest

from visa_case import InstrumentCase


def m_sequence(taps, order, count):
    """The maximal-length sequence of a Fibonacci register of `order` bits with the
    feedback `taps` (1 = the newest bit), all bits set at the start."""
    state = (1 << order) - 1
    bits = []
    for _ in range(count):
        bit = 0
        for tap in taps:
            bit ^= (state >> (tap - 1)) & 1
        state = ((state << 1) | bit) & ((1 << order) - 1)
        bits.append(bit)
    return bits


def crossing(codes, level, rising, start=0):
    """The fractional index where the codes first cross `level` upwards (or
    downwards) at or after `start`."""
    for i in range(start + 1, len(codes)):
        a, b = codes[i - 1], codes[i]
        if (a < level <= b) if rising else (a > level >= b):
            return i - 1 + (level - a) / (b - a)
    return None


class Shapes(InstrumentCase):

    def play(self, commands):
        self.generator.write(commands)
        self.generator.write("OUTP ON")
        self.assertEqual(self.generator.query("*OPC?"), "1")
        return self.program.latest_record()

    def test_ramp_symmetry_sets_where_the_ramp_turns(self):
        for symmetry in (25, 80):
            record = self.play("FUNC RAMP;:FUNC:RAMP:SYMM %d;:FREQ 1 KHZ;:VOLT 2" % symmetry)
            realised = float(self.generator.query("FUNC:RAMP:SYMM?"))
            self.assertAlmostEqual(realised, symmetry, delta=0.01)
            self.assertEqual(self.generator.query("FUNC?"), "RAMP")
            codes = record["codes"]
            period = round(float(record["clock"]) / float(self.generator.query("FREQ?")))
            one = codes[:period]
            top = max(one)
            first = one.index(top)
            last = period - 1 - one[::-1].index(top)
            self.assertAlmostEqual((first + last) / 2 / period, realised / 100,
                                   delta=((last - first) / 2 + 2) / period)
            self.assertEqual(one[0], min(one))
        # 100 % is the rising saw, 0 % the falling one, 50 % the triangle.
        for symmetry, function in ((100, "RAMP"), (0, "NRAM"), (50, "TRI")):
            self.generator.write("FUNC:RAMP:SYMM %d" % symmetry)
            self.assertEqual(self.generator.query("FUNC?"), function)
        # Set before FUNC RAMP, as some drivers send it, it still holds.
        self.generator.write("FUNC SIN;:FUNC:RAMP:SYMM 30;:FUNC RAMP")
        self.assertAlmostEqual(float(self.generator.query("FUNC:RAMP:SYMM?")), 30, delta=0.01)
        self.assertEqual(self.errors(), [])

    def test_square_duty_cycle_is_the_share_at_the_high_level(self):
        record = self.play("FUNC SQU;:FREQ 10 KHZ;:VOLT 2;:FUNC:SQU:DCYC 20")
        codes = record["codes"]
        high = max(codes)
        period = round(float(record["clock"]) / float(self.generator.query("FREQ?")))
        share = sum(1 for c in codes if c == high) / len(codes)
        realised = float(self.generator.query("FUNC:SQU:DCYC?"))
        self.assertAlmostEqual(share * 100, realised, delta=100 / period)
        self.assertAlmostEqual(realised, 20, delta=100 / period)
        self.assertEqual(self.errors(), [])

    def test_pulse_edges_and_width_as_asked(self):
        record = self.play("FUNC PULS;:FREQ 10 KHZ;:VOLT 2;:FUNC:PULS:WIDT 20 US;"
                           ":FUNC:PULS:TRAN:LEAD 1 US;:FUNC:PULS:TRAN:TRA 2 US")
        codes = record["codes"]
        clock = float(record["clock"])
        low, high = min(codes), max(codes)
        level = lambda share: low + share * (high - low)
        rise = crossing(codes, level(0.9), True) - crossing(codes, level(0.1), True)
        middle_up = crossing(codes, level(0.5), True)
        fall_start = crossing(codes, level(0.9), False, int(middle_up))
        fall = crossing(codes, level(0.1), False, int(middle_up)) - fall_start
        width = crossing(codes, level(0.5), False, int(middle_up)) - middle_up
        leading = float(self.generator.query("FUNC:PULS:TRAN:LEAD?"))
        trailing = float(self.generator.query("FUNC:PULS:TRAN:TRA?"))
        self.assertAlmostEqual(leading, 1e-6, delta=1 / clock)
        self.assertAlmostEqual(trailing, 2e-6, delta=1 / clock)
        self.assertAlmostEqual(rise / clock, leading, delta=1.01 / clock)
        self.assertAlmostEqual(fall / clock, trailing, delta=1.01 / clock)
        self.assertAlmostEqual(width / clock, 20e-6, delta=1.01 / clock)
        # HOLD DCYCle: a new frequency keeps the duty cycle (20 % of the period).
        self.generator.write("FUNC:PULS:TRAN 0;:FUNC:PULS:HOLD DCYC;:FREQ 20 KHZ")
        self.assertEqual(self.generator.query("FUNC:PULS:HOLD?"), "DCYC")
        self.assertAlmostEqual(float(self.generator.query("FUNC:PULS:WIDT?")), 10e-6, delta=1e-7)
        self.assertEqual(float(self.generator.query("FUNC:PULS:TRAN?")), 0)
        self.assertEqual(self.errors(), [])

    def test_start_phase_starts_the_sine_there(self):
        record = self.play("FUNC SIN;:FREQ 1 KHZ;:VOLT 2;:PHAS 90")
        codes = record["codes"]
        self.assertAlmostEqual(float(self.generator.query("PHAS?")), 90)
        self.assertGreaterEqual(codes[0], max(codes) - 1)
        record = self.play("PHAS -90")
        codes = record["codes"]
        self.assertLessEqual(codes[0], min(codes) + 1)
        self.assertEqual(self.errors(), [])

    def test_noise_has_no_mean_and_no_short_period(self):
        record = self.play("FUNC NOIS;:FREQ 1 MHZ;:VOLT 1")
        self.assertEqual(self.generator.query("FUNC?"), "NOIS")
        codes = record["codes"]
        n = len(codes)
        mean = sum(codes) / n
        rms = math.sqrt(sum((c - mean) ** 2 for c in codes) / n)
        self.assertGreater(rms, 10)
        self.assertLess(abs(mean), 5 * rms / math.sqrt(n) + 1)
        self.assertAlmostEqual(float(self.generator.query("FREQ?")), float(record["clock"]),
                               delta=1e-3)
        # No repeat shorter than the buffer: a stretch of 64 codes is nowhere else.
        words = b"".join(c.to_bytes(2, "little", signed=True) for c in codes)
        head = words[:128]
        at = words.find(head, 2)
        while at != -1 and at % 2 != 0:
            at = words.find(head, at + 1)
        self.assertEqual(at, -1)
        self.assertEqual(self.errors(), [])

    def test_prbs_plays_its_sequence_at_its_bit_rate(self):
        self.generator.write("FUNC SIN;:FUNC:PRBS:BRAT 1 MHZ")
        self.assertTrue(self.generator.query("SYST:ERR?").startswith("-221,"))
        record = self.play("FUNC PRBS;:FUNC:PRBS:DATA PN7;:FUNC:PRBS:BRAT 1 MHZ;:VOLT 2")
        self.assertEqual(self.generator.query("FUNC:PRBS:DATA?"), "PN7")
        rate = float(self.generator.query("FUNC:PRBS:BRAT?"))
        self.assertAlmostEqual(rate, 1e6, delta=1)
        codes = record["codes"]
        clock = float(record["clock"])
        per_bit = round(clock / rate)
        self.assertEqual(len(codes), 127 * per_bit)
        high = max(codes)
        bits = [1 if codes[j * per_bit + per_bit // 2] == high else 0 for j in range(127)]
        self.assertEqual(bits, m_sequence((7, 6), 7, 127))
        # The saved sets hold the classic types only: saving a PRBS is refused, not
        # reported as done.
        self.generator.write("*SAV 1")
        self.assertTrue(self.generator.query("SYST:ERR?").startswith("-221,"))
        # Every bit holds one level for all its points.
        for j in range(127):
            self.assertEqual(len(set(codes[j * per_bit:(j + 1) * per_bit])), 1, j)
        self.assertEqual(self.errors(), [])

    def test_blocks_in_either_byte_order(self):
        codes = [(i * 37) % 16000 - 8000 for i in range(2000)]
        self.assertEqual(self.generator.query("FORM:BORD?"), "SWAP")
        self.generator.write("FORM:BORD NORM")
        self.generator.write_binary_values("DATA:DAC ", codes, datatype="h", is_big_endian=True)
        self.generator.write("FUNC:ARB:SRAT 1 MHZ;:OUTP ON")
        self.assertEqual(self.generator.query("*OPC?"), "1")
        self.assertEqual(self.program.latest_record()["words"], codes)
        self.assertEqual(self.generator.query("FORM:BORD?"), "NORM")
        self.generator.write("FORM:BORD SWAP")
        self.assertEqual(self.errors(), [])

    def test_named_waveforms_are_kept_and_played_by_name(self):
        self.generator.write("DATA:VOL:CLE")
        self.assertEqual(self.generator.query("DATA:VOL:CAT?"), '""')
        ramp = [i / 500 - 1 for i in range(1000)]
        self.generator.write_binary_values("DATA:ARB MyRamp,", ramp)
        step = [-32000 if i < 50 else 32000 for i in range(100)]
        self.generator.write_binary_values("DATA:ARB:DAC STEP,", step, datatype="h")
        self.generator.write("DATA:ARB LISTED, 0.5, -0.5, 0.25")
        self.assertEqual(self.generator.query("DATA:VOL:CAT?"), '"MYRAMP","STEP","LISTED"')
        self.assertEqual(int(self.generator.query("DATA:VOL:FREE?")), 2 ** 25 - 1103)
        self.assertEqual(self.errors(), [])
        # Kept, not played: the output stays as it was until FUNC:ARB names one.
        record = self.play("FUNC:ARB STEP;:FUNC:ARB:SRAT 1 MHZ")
        self.assertEqual(record["words"], step)
        self.assertEqual(self.generator.query("FUNC:ARB?"), '"STEP"')
        self.assertEqual(self.generator.query("FUNC?"), "ARB")
        record = self.play("FUNC:USER MYRAMP")
        self.assertEqual(len(record["words"]), 1000)
        self.assertEqual(record["words"].index(max(record["words"])), 999)
        self.assertEqual(self.errors(), [])
        # What is refused, each with its reason.
        for command, code in (("FUNC:ARB NOSUCH", "-224,"), ("DATA:ARB TOO_LONG_NAME_X, 0.1", "-224,"),
                              ('DATA:ARB "A B", 0.1, 0.2', "-224,"),
                              ("FUNC:ARB:ADV TRIG", "-221,")):
            self.generator.write(command)
            self.assertTrue(self.generator.query("SYST:ERR?").startswith(code), command)
        self.generator.write("DATA:VOL:CLE")
        for i in range(32):
            self.generator.write("DATA:ARB:DAC W%d, 1, 2" % i)
        self.assertEqual(self.errors(), [])
        self.generator.write("DATA:ARB:DAC ONEMORE, 1, 2")
        self.assertTrue(self.generator.query("SYST:ERR?").startswith('-225,"Out of memory'))
        self.generator.write("DATA:VOL:CLE;:FUNC:ARB:FILT NORM")
        self.assertEqual(self.generator.query("FUNC:ARB:FILT?"), "NORM")
        self.assertEqual(self.generator.query("FUNC:ARB:ADV?"), "SRAT")
        self.assertEqual(self.errors(), [])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
