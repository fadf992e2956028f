"""A lab script's view of remote control: PyVISA with the pyvisa-py backend drives
the program (`generator --headless --remote 0` on the simulated PCI board) over a
raw socket, and the board's play records show what it plays.

    /usr/bin/python3 pyvisa_test.py GENERATOR REGISTRY
Exit status 77 (skipped) without PyVISA."""

import math
import os
import struct
import sys
import unittest

from program import measure
from visa_case import InstrumentCase


class PyVisaClient(InstrumentCase):

    def test_a_sine_of_1_khz_and_1_v_plays(self):
        self.generator.write("FUNC SIN;:FREQ 1 KHZ;:VOLT 2 V;:VOLT:OFFS 0")
        self.generator.write("OUTP ON")
        self.assertEqual(self.generator.query("*OPC?"), "1")
        frequency, amplitude = measure(self.program.latest_record())
        self.assertAlmostEqual(frequency, 1000, delta=1)
        self.assertAlmostEqual(amplitude, 1, delta=0.001)
        self.assertEqual(self.generator.query("OUTP?"), "1")
        self.assertEqual(self.errors(), [])

    def test_a_frequency_the_board_cannot_hit_answers_the_realised_one(self):
        self.generator.write("FUNC SIN;:GEN:MODE CLOS;:FREQ 7.777 MHZ")
        realised = float(self.generator.query("FREQ?"))
        self.assertGreater(abs(realised - 7.777e6), 7.777e6 * 1e-3)
        self.generator.write("OUTP ON")
        self.generator.query("*OPC?")
        played, _ = measure(self.program.latest_record())
        self.assertAlmostEqual(played, realised, delta=realised * 1e-6)
        self.assertEqual(float(self.generator.query("FREQ?")), realised)

    def test_uploaded_samples_play_exactly(self):
        codes = [int((math.sin(i / 100) * 8000)) * 4 for i in range(10000)]
        self.generator.write_binary_values("DATA:DAC ", codes, datatype="h")
        self.generator.write("FUNC:ARB:SRAT 1 MHZ;:OUTP ON")
        self.assertEqual(self.generator.query("*OPC?"), "1")
        self.assertEqual(self.generator.query("FUNC?"), "ARB")
        record = self.program.latest_record()
        self.assertEqual(record["words"], codes)
        self.assertEqual(float(record["clock"]), 1e6)
        # Floats of -1 to 1 of the amplitude, as write_binary_values sends them by
        # default: with 1.2 Vpp a sample of 1 plays 0.6 V at the load.
        samples = [math.sin(i / 50) for i in range(4000)]
        self.generator.write("OUTP OFF;:VOLT 1.2")
        self.generator.write_binary_values("DATA ", samples)
        self.generator.write("OUTP ON")
        self.generator.query("*OPC?")
        record = self.program.latest_record()
        self.assertEqual(len(record["words"]), 4000)
        volts_per_code = float(record["volts_per_code_at_load"])
        for i in (50, 78, 235):
            self.assertAlmostEqual(record["codes"][i] * volts_per_code, 0.6 * samples[i],
                                   delta=volts_per_code, msg=i)
        self.assertAlmostEqual(float(self.generator.query("VOLT?")), 1.2, delta=1e-6)
        self.assertEqual(self.errors(), [])

    def test_errors_go_to_the_error_queue(self):
        self.generator.write("FOO:BAR 3")
        self.assertEqual(self.generator.query("SYST:ERR?"), '-113,"Undefined header;FOO:BAR"')
        self.generator.write("FUNC SIN;:VOLT 100")
        entry = self.generator.query("SYST:ERR?")
        self.assertTrue(entry.startswith('-222,"Data out of range;'), entry)
        self.assertEqual(float(self.generator.query("VOLT?")), 10.0)
        self.assertEqual(self.generator.query("SYST:ERR?"), '0,"No error"')

    def test_single_play_with_trg(self):
        self.generator.write("FUNC SIN;:FREQ 10 KHZ;:VOLT 1;:BURS:STAT ON;:BURS:NCYC 1")
        self.generator.write("*TRG")
        self.assertEqual(self.generator.query("*OPC?"), "1")
        record = self.program.latest_record()
        self.assertEqual(record["continuous"], "0")
        # One period of 10 kHz, then the base level.
        codes = record["codes"]
        clock = float(record["clock"])
        low, high = min(codes), max(codes)
        self.assertEqual(crossings(codes, (low + high) / 2), 1)
        self.assertEqual(codes[-1], codes[-2])
        self.assertEqual(self.errors(), [])
        # Without bursts or single play there is nothing to trigger.
        self.generator.write("*RST;*TRG")
        self.assertTrue(self.generator.query("SYST:ERR?").startswith("-211,"))
        self.assertGreater(clock, 0)

    def test_sweeps_follow_their_law(self):
        for spacing, law in (("LIN", lambda f1, f2, t: f1 + (f2 - f1) * t),
                             ("LOG", lambda f1, f2, t: f1 * (f2 / f1) ** t)):
            self.generator.write("*RST;:FUNC SIN;:VOLT 1;:FREQ:STAR 1 KHZ;:FREQ:STOP 10 KHZ;"
                                 ":SWE:TIME 1 S;:SWE:SPAC " + spacing + ";:SWE:STAT ON")
            start = float(self.generator.query("FREQ:STAR?"))
            stop = float(self.generator.query("FREQ:STOP?"))
            sweep_time = float(self.generator.query("SWE:TIME?"))
            self.assertAlmostEqual(start, 1000, delta=1)
            self.assertAlmostEqual(stop, 10000, delta=10)
            self.assertAlmostEqual(sweep_time, 1, delta=1e-5)
            self.assertEqual(self.generator.query("SWE:SPAC?"), spacing)
            self.generator.write("OUTP ON")
            self.assertEqual(self.generator.query("*OPC?"), "1")
            record = self.program.latest_record()
            codes = record["codes"]
            clock = float(record["clock"])
            self.assertAlmostEqual(len(codes) / clock, sweep_time, delta=1e-6)
            middle = (min(codes) + max(codes)) / 2
            times = upward_crossings(codes, middle, clock)
            worst = max(abs((1 / (b - a)) / law(start, stop, (a + b) / 2 / sweep_time) - 1)
                        for a, b in zip(times, times[1:]))
            self.assertLess(worst, 2e-3, spacing)
            self.generator.write("OUTP OFF")
            self.assertEqual(self.errors(), [])

    def test_bursts_of_five_periods_every_10_ms(self):
        self.generator.write("*RST;:FUNC SIN;:VOLT 2;:FREQ 1 KHZ;:BURS:NCYC 5;"
                             ":BURS:INT:PER 10 MS;:BURS:STAT ON")
        self.assertEqual(self.generator.query("BURS:STAT?"), "1")
        self.assertEqual(self.generator.query("BURS:NCYC?"), "5")
        self.assertAlmostEqual(float(self.generator.query("BURS:INT:PER?")), 0.01, delta=1e-7)
        self.generator.write("OUTP ON")
        self.assertEqual(self.generator.query("*OPC?"), "1")
        record = self.program.latest_record()
        codes = record["codes"]
        clock = float(record["clock"])
        self.assertEqual(record["continuous"], "1")
        self.assertEqual(len(codes), round(0.01 * clock))
        burst_end = 5 * round(clock / 1000)
        low, high = min(codes[:burst_end]), max(codes[:burst_end])
        self.assertEqual(crossings(codes[:burst_end], (low + high) / 2), 5)
        self.assertEqual(set(codes[burst_end:]), {codes[burst_end]})
        self.assertLessEqual(abs(codes[burst_end] - (low + high) / 2), 4)
        # The levels at the load: 2 Vpp, 1 V of amplitude.
        _, amplitude = measure(record)
        self.assertAlmostEqual(amplitude, 1, delta=0.001)
        self.generator.write("OUTP OFF")
        self.assertEqual(self.errors(), [])

    def test_a_sweep_needs_a_sine_and_room(self):
        self.generator.write("FUNC PULS;:SWE:STAT ON")
        self.assertTrue(self.generator.query("SYST:ERR?").startswith('-221,"Settings conflict;'))
        self.generator.write("FUNC SIN;:SWE:TIME 1000")
        entry = self.generator.query("SYST:ERR?")
        self.assertTrue(entry.startswith('-221,"Settings conflict;nothing fits'), entry)
        self.generator.write("SWE:TIME 1E9")
        self.assertTrue(self.generator.query("SYST:ERR?").startswith("-222,"))
        self.assertEqual(float(self.generator.query("SWE:TIME?")), 1000)

    # --- The common meaning of the commands, as the drivers for the 33500-style
    # tree use them; the play record is the oracle. ---

    def levels(self, record):
        """Lowest and highest level at the load of a play record, volts."""
        volts_per_code = float(record["volts_per_code_at_load"])
        codes = record["codes"]
        return min(codes) * volts_per_code, max(codes) * volts_per_code

    def play(self):
        self.assertEqual(self.generator.query("*OPC?"), "1")
        return self.program.latest_record()

    def test_amplitude_is_peak_to_peak_around_the_offset_in_every_unit(self):
        for polarity in ("BIP", "POS", "NEG"):
            self.generator.write("*RST;:FUNC SIN;:FREQ 1 KHZ;:VOLT:POL " + polarity +
                                 ";:VOLT 0.8;:VOLT:OFFS 0.3;:OUTP ON")
            low, high = self.levels(self.play())
            self.assertAlmostEqual(low, -0.1, delta=0.002, msg=polarity)
            self.assertAlmostEqual(high, 0.7, delta=0.002, msg=polarity)
            self.assertAlmostEqual(float(self.generator.query("VOLT?")), 0.8, delta=0.002)
            self.assertAlmostEqual(float(self.generator.query("VOLT:OFFS?")), 0.3, delta=0.002)
            self.assertAlmostEqual(float(self.generator.query("VOLT:HIGH?")), high, delta=0.002)
            self.assertAlmostEqual(float(self.generator.query("VOLT:LOW?")), low, delta=0.002)
        # RMS and dBm of a sine into 50 ohms: 10 dBm is 0.7071 Vrms, 2 Vpp.
        self.generator.write("*RST;:FUNC SIN;:VOLT:UNIT VRMS;:VOLT 0.5")
        self.assertEqual(self.generator.query("VOLT:UNIT?"), "VRMS")
        self.assertAlmostEqual(float(self.generator.query("VOLT?")), 0.5, delta=0.001)
        self.generator.write("VOLT:UNIT DBM;:VOLT 10;:OUTP ON")
        low, high = self.levels(self.play())
        self.assertAlmostEqual(high - low, 2.0, delta=0.003)
        self.assertAlmostEqual(float(self.generator.query("VOLT?")), 10, delta=0.01)
        # An open load has no power.
        self.generator.write("OUTP:LOAD INF;:VOLT 0")
        self.assertTrue(self.generator.query("SYST:ERR?").startswith("-221,"))
        self.generator.write("OUTP OFF")
        self.assertEqual(self.errors(), [])

    def test_a_change_plays_at_once_and_opc_waits_for_it(self):
        self.generator.write("*RST;:FUNC SIN;:FREQ 1000;:VOLT 1;:OUTP ON")
        self.play()
        for frequency in (2000, 3000):
            self.generator.write("FREQ %d" % frequency)
            played, _ = measure(self.play())
            self.assertAlmostEqual(played, frequency, delta=frequency * 1e-4)
        self.generator.write("VOLT 2")
        low, high = self.levels(self.play())
        self.assertAlmostEqual(high - low, 2, delta=0.003)
        self.generator.write("OUTP OFF")
        self.assertEqual(self.errors(), [])

    def test_levels_beyond_the_output_are_limited_and_said(self):
        self.generator.write("*RST;:FUNC SIN;:VOLT 8;:VOLT:OFFS 2")
        entry = self.generator.query("SYST:ERR?")
        self.assertTrue(entry.startswith('-221,"Settings conflict;offset limited to'), entry)
        self.assertAlmostEqual(float(self.generator.query("VOLT:OFFS?")), 1, delta=0.002)
        self.generator.write("VOLT:OFFS 0;:VOLT 1;:VOLT:OFFS 10")
        self.assertTrue(self.generator.query("SYST:ERR?").startswith("-222,"))
        self.assertTrue(self.generator.query("SYST:ERR?").startswith("-221,"))
        self.generator.write("OUTP ON")
        low, high = self.levels(self.play())
        self.assertAlmostEqual(high, 5, delta=0.003)
        self.assertAlmostEqual(high - low, 1, delta=0.003)  # a sine, not a flat line
        self.assertAlmostEqual(float(self.generator.query("VOLT:OFFS?")), 4.5, delta=0.002)
        self.generator.write("OUTP OFF")
        self.assertEqual(self.errors(), [])

    def test_rst_is_one_known_state(self):
        self.generator.write("FUNC SQU;:FREQ 5 KHZ;:VOLT 2;:OUTP:LOAD 1000;:GEN:MODE CLOS;"
                             ":BURS:STAT ON;:VOLT:UNIT VRMS;:VOLT:POL POS")
        self.generator.write("*RST")
        for query, answer in (("FUNC?", "SIN"), ("OUTP?", "0"), ("BURS:STAT?", "0"),
                              ("SWE:STAT?", "0"), ("TRIG:SOUR?", "IMM"),
                              ("VOLT:UNIT?", "VPP"), ("VOLT:POL?", "BIP")):
            self.assertEqual(self.generator.query(query), answer, query)
        self.assertEqual(float(self.generator.query("OUTP:LOAD?")), 50)
        self.assertAlmostEqual(float(self.generator.query("FREQ?")), 1000, delta=0.01)
        self.assertAlmostEqual(float(self.generator.query("VOLT?")), 0.1, delta=0.001)
        self.assertAlmostEqual(float(self.generator.query("VOLT:OFFS?")), 0, delta=0.001)
        generation_mode = self.generator.query("GEN:MODE?")
        self.generator.write("FUNC SQU")
        self.assertEqual(self.generator.query("GEN:MODE?"), generation_mode)
        self.generator.write("FUNC SIN;:OUTP ON")
        record = self.play()
        frequency, amplitude = measure(record)
        self.assertAlmostEqual(frequency, 1000, delta=0.1)
        self.assertAlmostEqual(amplitude, 0.05, delta=0.001)
        self.assertEqual(record["continuous"], "1")
        self.generator.write("OUTP OFF")
        self.assertEqual(self.errors(), [])

    def test_dc_plays_its_offset(self):
        self.generator.write("*RST;:FUNC DC;:VOLT:OFFS 0.5;:OUTP ON")
        low, high = self.levels(self.play())
        self.assertAlmostEqual(low, 0.5, delta=0.002)
        self.assertAlmostEqual(high, 0.5, delta=0.002)
        self.assertAlmostEqual(float(self.generator.query("VOLT:OFFS?")), 0.5, delta=0.002)
        # The amplitude of a level plays nothing: the level stays.
        self.generator.write("VOLT 2")
        low, high = self.levels(self.play())
        self.assertAlmostEqual(low, 0.5, delta=0.002)
        self.generator.write("FREQ 1000")
        self.assertAlmostEqual(float(self.generator.query("FREQ:STAR?")), 1000, delta=0.01)
        self.generator.write("OUTP OFF")
        self.assertEqual(self.errors(), [])

    def test_trg_arms_single_play_for_its_burst_only(self):
        self.generator.write("*RST;:FUNC SIN;:FREQ 10 KHZ;:BURS:STAT ON;:BURS:NCYC 1;*TRG")
        self.assertEqual(self.play()["continuous"], "0")
        self.generator.write("BURS:STAT OFF;:OUTP OFF;:OUTP ON")
        record = self.play()
        self.assertEqual(record["continuous"], "1")
        self.assertEqual(self.generator.query("OUTP?"), "1")
        self.generator.write("OUTP OFF")
        self.assertEqual(self.errors(), [])

    def test_sav_stores_in_its_location(self):
        self.generator.write("*RST;:FREQ 1000;*SAV 1;:FREQ 2000;*SAV 2;:FREQ 3000;*SAV 1")
        self.generator.write("*RCL 2")
        self.assertAlmostEqual(float(self.generator.query("FREQ?")), 2000, delta=0.01)
        self.generator.write("*RCL 1")
        self.assertAlmostEqual(float(self.generator.query("FREQ?")), 3000, delta=0.01)
        self.assertEqual(len(self.generator.query("MEM:STAT:CAT?").split(",")), 2)
        self.generator.write('MEM:STAT:SAVE ""')
        self.assertTrue(self.generator.query("SYST:ERR?").startswith("-224,"))
        self.assertEqual(self.errors(), [])

    def test_a_start_that_fails_is_off_with_one_error(self):
        self.generator.write("*RST;:FUNC SIN;:FREQ 1 KHZ;:BURS:NCYC 50;:BURS:INT:PER MIN;"
                             ":BURS:STAT ON")
        self.errors()
        self.generator.write("OUTP ON")
        self.generator.query("*OPC?")
        self.assertEqual(self.generator.query("OUTP?"), "0")
        self.assertEqual(len(self.errors()), 1)

    # --- Commands the common drivers send, added for them ---

    def test_levels_by_high_and_low(self):
        self.generator.write("*RST;:FUNC SIN;:FREQ 1 KHZ;:VOLT:HIGH 1.5;:VOLT:LOW -0.5;:OUTP ON")
        low, high = self.levels(self.play())
        self.assertAlmostEqual(high, 1.5, delta=0.002)
        self.assertAlmostEqual(low, -0.5, delta=0.002)
        self.assertAlmostEqual(float(self.generator.query("VOLT?")), 2, delta=0.003)
        self.assertAlmostEqual(float(self.generator.query("VOLT:OFFS?")), 0.5, delta=0.002)
        self.generator.write("VOLT:HIGH -1")
        self.assertTrue(self.generator.query("SYST:ERR?").startswith("-221,"))
        self.generator.write("OUTP OFF")
        self.assertEqual(self.errors(), [])

    def test_pulse_by_period_and_duty_cycle(self):
        # The closest frequency keeps the buffer short (a few periods).
        self.generator.write("*RST;:FUNC PULS;:GEN:MODE CLOS;:FUNC:PULS:PER 1 MS;"
                             ":FUNC:PULS:DCYC 25;:VOLT 2;:OUTP ON")
        record = self.play()
        frequency, _ = measure(record)
        self.assertAlmostEqual(frequency, 1000, delta=1)
        codes = record["codes"]
        middle = (min(codes) + max(codes)) / 2
        duty = sum(1 for c in codes if c > middle) / len(codes)
        self.assertAlmostEqual(duty, 0.25, delta=0.01)
        self.assertAlmostEqual(float(self.generator.query("FUNC:PULS:DCYC?")), 25, delta=0.5)
        self.assertAlmostEqual(float(self.generator.query("FUNC:PULS:PER?")), 1e-3, delta=1e-6)
        self.generator.write("OUTP OFF")
        self.assertEqual(self.errors(), [])

    def test_what_the_board_lacks_is_refused_with_its_reason(self):
        for command in ("BURS:MODE GAT", "OUTP:TRIG ON"):
            self.generator.write(command)
            entry = self.generator.query("SYST:ERR?")
            self.assertTrue(entry.startswith('-221,"Settings conflict;'), command + ": " + entry)
        for command, answer in (("BURS:MODE TRIG;:BURS:MODE?", "TRIG"),
                                ("OUTP:TRIG OFF;:OUTP:TRIG?", "0"),
                                ("TRIG:SOUR BUS;:TRIG:SOUR?", "BUS"),
                                ("*OPT?", "0")):
            self.assertEqual(self.generator.query(command), answer, command)
        self.generator.write("PHAS:SYNC;:SYST:BEEP")
        self.assertEqual(self.errors(), [])

    def test_bus_trigger_plays_a_burst_per_trg(self):
        self.generator.write("*RST;:FUNC SIN;:FREQ 10 KHZ;:BURS:MODE TRIG;:BURS:NCYC 2;"
                             ":TRIG:SOUR BUS;:BURS:STAT ON;*TRG")
        record = self.play()
        self.assertEqual(record["continuous"], "0")
        codes = record["codes"]
        self.assertEqual(crossings(codes, (min(codes) + max(codes)) / 2), 2)
        self.assertEqual(self.errors(), [])

    def test_display_text_and_older_spellings(self):
        self.generator.write('DISP:TEXT "Measuring, do not touch"')
        self.assertEqual(self.generator.query("DISP:TEXT?"), '"Measuring, do not touch"')
        self.generator.write("DISP:TEXT:CLE")
        self.assertEqual(self.generator.query("DISP:TEXT?"), '""')
        self.generator.write('DISP:TEXT "' + "x" * 201 + '"')
        self.assertTrue(self.generator.query("SYST:ERR?").startswith("-223,"))
        for spelling, answer in (("SINUSOID", "SIN"), ("SQUARE", "SQU"), ("RAMP", "RAMP")):
            self.generator.write("FUNC " + spelling)
            self.assertEqual(self.generator.query("FUNC?"), answer, spelling)
        self.generator.write_binary_values("DATA:DAC ", [i * 4 for i in range(-50, 50)],
                                           datatype="h")
        self.generator.write("FUNC SIN;:FUNC USER")
        self.assertEqual(self.generator.query("FUNC?"), "ARB")
        self.assertEqual(self.errors(), [])

    def test_idn_tells_the_board_without_asking_the_driver_each_time(self):
        journal = os.path.join(self.program.sim_out, "journal.txt")

        def serial_reads():
            with open(journal, errors="replace") as lines:
                return [line for line in lines if "name=SerialNumber" in line]

        first = self.generator.query("*IDN?").split(",")
        before = serial_reads()
        for _ in range(20):
            self.assertEqual(self.generator.query("*IDN?").split(","), first)
        self.assertEqual(len(serial_reads()), len(before))
        # The serial number is the driver's.
        self.assertTrue(before, "the driver was never asked for its serial number")
        self.assertIn("value=%s " % first[2], before[-1])
        self.assertEqual(first[0], "Quorvel LTD")
        self.assertEqual(first[1], "KORD77PCI")
        self.assertEqual(self.errors(), [])


def crossings(codes, middle):
    """Upward crossings of `middle` in a burst (not cyclic)."""
    return sum(1 for a, b in zip(codes, codes[1:]) if a < middle <= b)


def upward_crossings(codes, middle, clock):
    """Times (s) of the upward crossings of `middle`, linearly interpolated."""
    times = []
    for i in range(len(codes) - 1):
        a, b = codes[i] - middle, codes[i + 1] - middle
        if a < 0 <= b:
            times.append((i + a / (a - b)) / clock)
    return times


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
