"""The common start of the PyVISA tests: the program (`generator --headless
--remote 0` on the simulated PCI board, GENERATOR and REGISTRY from the command
line) opened as a raw-socket instrument once per test class, *RST;*CLS before each
test, and the error queue read out. Importing it exits with status 77 (skipped)
when PyVISA is missing."""

import sys
import unittest

try:
    import pyvisa
except ImportError:
    print("%s: skipped, no pyvisa (Debian: python3-pyvisa python3-pyvisa-py)" % sys.argv[0])
    sys.exit(77)

from program import Program

PROGRAM, REGISTRY = sys.argv[1], sys.argv[2]


class InstrumentCase(unittest.TestCase):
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
        """Every entry of the error queue, oldest first; the queue is empty after."""
        found = []
        while True:
            entry = self.generator.query("SYST:ERR?")
            if entry.startswith("0,"):
                return found
            found.append(entry)
