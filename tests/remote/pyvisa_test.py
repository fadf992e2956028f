"""A lab script's view of remote control: PyVISA with the pyvisa-py backend drives
the program (`generator --headless --remote 0` on the simulated PCI board) over a
raw socket, and the board's play records show what it plays.

    /usr/bin/python3 pyvisa_test.py GENERATOR REGISTRY
Exit status 77 (skipped) without PyVISA."""

import math
import struct
import sys
import unittest

try:
    import pyvisa
except ImportError:
    print("pyvisa_test: skipped, no pyvisa (Debian: python3-pyvisa python3-pyvisa-py)")
    sys.exit(77)

from program import Program, measure

PROGRAM, REGISTRY = sys.argv[1], sys.argv[2]


class PyVisaClient(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.program = Program(PROGRAM, REGISTRY)
        cls.manager = pyvisa.ResourceManager("@py")
        cls.generator = cls.manager.open_resource(
            "TCPIP::%s::%d::SOCKET" % (cls.program.address, cls.program.port),
            read_termination="\n", write_termination="\n", timeout=20000)

    @classmethod
    def tearDownClass(cls):
        cls.generator.close()
        cls.manager.close()
        status = cls.program.stop()
        assert status == 0, "the program ended with %d: %r" % (status, cls.program.stderr)

    def setUp(self):
        self.generator.write("*RST;*CLS")

    def errors(self):
        found = []
        while True:
            entry = self.generator.query("SYST:ERR?")
            if entry.startswith("0,"):
                return found
            found.append(entry)

    def test_a_sine_of_1_khz_and_1_v_plays(self):
        self.generator.write("FUNC SIN;:FREQ 1 KHZ;:VOLT 1 V;:VOLT:OFFS 0")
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
        # Floats of -1 to 1 of the range, as write_binary_values sends them by default.
        samples = [math.sin(i / 50) for i in range(4000)]
        self.generator.write_binary_values("DATA ", samples)
        self.generator.write("OUTP OFF;:OUTP ON")
        self.generator.query("*OPC?")
        words = self.program.latest_record()["words"]
        self.assertEqual(len(words), 4000)
        self.assertEqual(words[50], int(round(math.sin(1) * 32764)) & ~3)
        self.assertEqual(self.errors(), [])

    def test_errors_go_to_the_error_queue(self):
        self.generator.write("FOO:BAR 3")
        self.assertEqual(self.generator.query("SYST:ERR?"), '-113,"Undefined header;FOO:BAR"')
        self.generator.write("FUNC SIN;:VOLT 100")
        entry = self.generator.query("SYST:ERR?")
        self.assertTrue(entry.startswith('-222,"Data out of range;'), entry)
        self.assertEqual(float(self.generator.query("VOLT?")), 5.0)
        self.assertEqual(self.generator.query("SYST:ERR?"), '0,"No error"')

    def test_single_play_with_trg(self):
        self.generator.write("FUNC SIN;:FREQ 10 KHZ;:VOLT 1;:BURS:STAT ON;:BURS:NCYC 1")
        self.generator.write("*TRG")
        self.assertEqual(self.generator.query("*OPC?"), "1")
        record = self.program.latest_record()
        self.assertEqual(record["continuous"], "0")
        self.assertEqual(self.errors(), [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
