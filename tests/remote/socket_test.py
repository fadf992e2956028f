"""Remote control against hostile and unlucky clients, over raw sockets: garbage
bytes, a 100 MiB line, a block header that promises more than it sends before the
client disconnects, five clients at once. The program keeps running, answers the
next good client, and loses no setting. And data files of the program's computer
loaded by MMEMory:LOAD:DATA: a WAV and a CSV play as the board's record shows,
files that cannot be loaded say why in the error queue.

    /usr/bin/python3 socket_test.py GENERATOR REGISTRY"""

import os
import socket
import struct
import sys
import time
import unittest
import wave

from program import Program, wait_for

PROGRAM, REGISTRY = sys.argv[1], sys.argv[2]


def connect(program):
    client = socket.create_connection((program.address, program.port), timeout=20)
    return client


def ask(client, line):
    client.sendall(line.encode() + b"\n")
    reply = b""
    while not reply.endswith(b"\n"):
        piece = client.recv(65536)
        if not piece:
            raise ConnectionError("closed")
        reply += piece
    return reply.decode().strip()


class HostileClients(unittest.TestCase):
    def setUp(self):
        self.program = Program(PROGRAM, REGISTRY)
        self.good = connect(self.program)
        ask(self.good, "FUNC SIN;:FREQ 1234;*OPC?")
        self.frequency = ask(self.good, "FREQ?")  # as realised

    def tearDown(self):
        self.good.close()
        status = self.program.stop()
        self.assertEqual(status, 0, self.program.stderr)

    def check_unharmed(self):
        self.assertTrue(self.program.running())
        # The clients just closed may still count for a moment: a script connects
        # again, as lab scripts do.
        fresh = None
        until = time.monotonic() + 20
        while fresh is None and time.monotonic() < until:
            try:
                candidate = connect(self.program)
                identity = ask(candidate, "*IDN?")
                fresh = candidate
            except ConnectionError:
                time.sleep(0.1)
        self.assertIsNotNone(fresh, "no client answered again")
        self.assertTrue(identity.startswith("Quorvel LTD,KORD77PCI,"))
        self.assertEqual(ask(fresh, "FUNC?;:FREQ?"), "SIN;" + self.frequency)
        fresh.close()

    def test_garbage_bytes(self):
        bad = connect(self.program)
        bad.sendall(os.urandom(200000) + b"\n\x00\xff;;;:::***???\n")
        bad.close()
        self.check_unharmed()
        errors = ask(self.good, "SYST:ERR:COUN?")
        self.assertTrue(int(errors) >= 1)

    def test_a_100_mib_line(self):
        bad = connect(self.program)
        piece = b"A" * (1 << 20)
        try:
            for _ in range(100):
                bad.sendall(piece)
            bad.sendall(b"\n")
            bad.sendall(b"SYST:ERR?\n")
            bad.settimeout(30)
            reply = b""
            while not reply.endswith(b"\n"):
                reply += bad.recv(1024)
            self.assertTrue(reply.startswith(b"-363,"), reply)
        except (ConnectionError, socket.timeout):
            pass  # refused by closing is as good
        bad.close()
        self.check_unharmed()

    def test_a_block_cut_short_by_a_disconnect(self):
        bad = connect(self.program)
        bad.sendall(b"FREQ 99;:DATA:DAC #520000" + b"\x01\x02" * 1000)
        bad.close()
        time.sleep(0.2)
        self.check_unharmed()  # not even FREQ 99 of the message was applied

    def test_five_clients_at_once(self):
        clients = [connect(self.program) for _ in range(4)]  # with the good one: 5
        refused = clients[-1]
        # One of them is refused: closed at once by the program.
        refused.settimeout(5)
        try:
            closed = refused.recv(10) == b""
        except (ConnectionError, socket.timeout):
            closed = True
        self.assertTrue(closed)
        for client in clients[:-1]:
            self.assertEqual(ask(client, "FREQ?"), self.frequency)
        for client in clients:
            client.close()
        self.check_unharmed()

    def test_a_silent_client_blocks_nobody(self):
        silent = connect(self.program)
        silent.sendall(b"*OPC?;" * 10)  # no line end: nothing runs
        self.assertEqual(ask(self.good, "FREQ?"), self.frequency)
        silent.close()
        self.check_unharmed()


def word_of_sample(sample):
    """A 16-bit sample as the board's word: its nearest 14-bit code (halves away from
    zero, at most 8191), left-justified with the two synchronisation bits clear."""
    code = int(abs(sample) / 4 + 0.5)
    code = -code if sample < 0 else min(code, 8191)
    return code * 4


class DataFilesOverASocket(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.program = Program(PROGRAM, REGISTRY)
        cls.client = connect(cls.program)

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        status = cls.program.stop()
        assert status == 0, "the program ended with %d: %r" % (status, cls.program.stderr)

    def setUp(self):
        ask(self.client, "*RST;*CLS;*OPC?")

    def file(self, name, content):
        path = os.path.join(self.program.folder, name)
        with open(path, "wb") as out:
            out.write(content)
        return path

    def errors(self):
        found = []
        while True:
            entry = ask(self.client, "SYST:ERR?")
            if entry.startswith("0,"):
                return found
            found.append(entry)

    def play(self):
        self.assertEqual(ask(self.client, "OUTP ON;*OPC?"), "1")
        return self.program.latest_record()

    def test_a_wav_plays_its_samples_at_its_rate(self):
        samples = [(i * 2731) % 65536 - 32768 for i in range(2000)]
        path = os.path.join(self.program.folder, "tone.wav")
        with wave.open(path, "wb") as sound:
            sound.setnchannels(1)
            sound.setsampwidth(2)
            sound.setframerate(44100)
            sound.writeframes(struct.pack("<%dh" % len(samples), *samples))
        self.assertEqual(ask(self.client, 'MMEM:LOAD:DATA "%s";*OPC?' % path), "1")
        self.assertEqual(ask(self.client, "FUNC?"), "ARB")
        realised = float(ask(self.client, "FUNC:ARB:SRAT?"))
        self.assertAlmostEqual(realised, 44100, delta=44100 * 1e-3)
        record = self.play()
        self.assertEqual(record["words"], [word_of_sample(s) for s in samples])
        self.assertEqual(float(record["clock"]), realised)
        self.assertEqual(self.errors(), [])

    def test_csv_volts_play_at_the_load(self):
        volts = [round(0.3 * ((i % 40) - 20) / 20, 4) for i in range(400)]
        text = "Voltage (V)\n" + "".join(("%.4f" % v).replace(".", ",") + "\n" for v in volts)
        path = self.file("scope.csv", text.encode())
        ask(self.client, "OUTP:LOAD 75;*OPC?")
        self.assertEqual(ask(self.client, 'MMEM:LOAD:DATA "%s";*OPC?' % path), "1")
        self.assertEqual(float(ask(self.client, "VOLT?")), 0.3)
        record = self.play()
        self.assertEqual(record["load_impedance"], "75")
        per_code = float(record["volts_per_code_at_load"])
        self.assertEqual(len(record["codes"]), len(volts))
        for code, wanted in zip(record["codes"], volts):
            self.assertLessEqual(abs(code * per_code - wanted), per_code / 2 + 1e-12)
        self.assertEqual(self.errors(), [])

    def test_files_that_cannot_be_loaded_say_why(self):
        missing = os.path.join(self.program.folder, "none.csv")
        cases = [
            (self.file("bad.csv", b"volts\n0.1\nabc\n0.2\n"),
             '-230,"Data corrupt or stale;Line 3: ""abc"" is not a number."'),
            (missing, '-200,"Execution error;Cannot read ""%s""."' % missing),
            (self.file("big.csv", b"1\n-90\n"), '-222,"Data out of range;The peak 90.0000 V'),
            (self.file("broken.wav", b"RIFF\x10\0\0\0WAVEdata"),
             '-230,"Data corrupt or stale;Cannot read the sound file'),
        ]
        function = ask(self.client, "FUNC?")
        for path, reason in cases:
            ask(self.client, 'MMEM:LOAD:DATA "%s";*OPC?' % path)
            found = self.errors()
            self.assertEqual(len(found), 1, found)
            self.assertTrue(found[0].startswith(reason), found[0])
        self.assertEqual(ask(self.client, "FUNC?"), function)  # nothing was loaded

    def test_a_text_like_raw_file_loads_as_samples_and_says_so(self):
        content = b"0.25\n-0.5\n0.125\n0.0\n"
        path = self.file("scope.dat", content)
        self.assertEqual(ask(self.client, 'MMEM:LOAD:DATA "%s";*OPC?' % path), "1")
        found = self.errors()
        self.assertEqual(len(found), 1, found)
        self.assertTrue(found[0].startswith('-300,"Device-specific error;""%s"" looks like a text'
                                            % path), found[0])
        record = self.play()
        self.assertEqual(record["words"],
                         list(struct.unpack("<%dh" % (len(content) // 2), content)))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
