"""Remote control against hostile and unlucky clients, over raw sockets: garbage
bytes, a 100 MiB line, a block header that promises more than it sends before the
client disconnects, five clients at once. The program keeps running, answers the
next good client, and loses no setting. And data files of the program's computer
loaded by MMEMory:LOAD:DATA: a WAV and a CSV play as the board's record shows,
files that cannot be loaded say why in the error queue.

    /usr/bin/python3 socket_test.py GENERATOR REGISTRY"""

import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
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


def closed_by_the_program(client, seconds=60):
    """Whether the program closes `client` within `seconds` (a generous limit)."""
    client.settimeout(seconds)
    try:
        return client.recv(100) == b""
    except ConnectionError:
        return True
    except socket.timeout:
        return False


class ClientPlaces(unittest.TestCase):
    """No client holds the instrument: silent clients make way, a closed connection
    frees its place at once."""

    def tearDown(self):
        status = self.program.stop()
        self.assertEqual(status, 0, self.program.stderr)

    def test_four_silent_clients_make_way_for_a_fifth(self):
        self.program = Program(PROGRAM, REGISTRY, "RemoteIdleGrace = 2\n")
        silent = [connect(self.program) for _ in range(4)]
        for client in silent[:3]:
            self.assertEqual(ask(client, "*OPC?"), "1")  # each is served, then silent
        fifth = connect(self.program)
        # It waits until one of them has been silent for the grace time, then is served.
        self.assertTrue(ask(fifth, "*IDN?").startswith("Quorvel LTD,"))
        # The one silent longest gave way: the fourth never sent a byte.
        self.assertTrue(closed_by_the_program(silent[3]))
        for client in silent[:3]:
            self.assertEqual(ask(client, "*OPC?"), "1")
        for client in silent + [fifth]:
            client.close()

    def test_busy_clients_keep_their_places(self):
        self.program = Program(PROGRAM, REGISTRY, "RemoteIdleGrace = 1\n")
        busy = [connect(self.program) for _ in range(4)]
        for client in busy:
            self.assertEqual(ask(client, "*OPC?"), "1")
        fifth = connect(self.program)
        # While the four keep talking, the newcomer waits and is then refused.
        refused = False
        until = time.monotonic() + 60
        while not refused and time.monotonic() < until:
            for client in busy:
                self.assertEqual(ask(client, "*OPC?"), "1")
            fifth.setblocking(False)
            try:
                refused = fifth.recv(10) == b""
            except BlockingIOError:
                pass
            except ConnectionError:
                refused = True
        self.assertTrue(refused)
        for client in busy:
            client.close()
        fifth.close()

    def test_a_client_silent_beyond_the_idle_limit_is_closed(self):
        self.program = Program(PROGRAM, REGISTRY, "RemoteIdleLimit = 1\n")
        silent = connect(self.program)
        self.assertEqual(ask(silent, "*OPC?"), "1")
        self.assertTrue(closed_by_the_program(silent))
        silent.close()
        again = connect(self.program)
        self.assertTrue(ask(again, "*IDN?").startswith("Quorvel LTD,"))
        again.close()

    def test_a_closed_connection_frees_its_place_at_once(self):
        # The default grace of 30 s: a place still counted after its close would make
        # each of the 100 reconnections wait for it.
        self.program = Program(PROGRAM, REGISTRY)
        staying = [connect(self.program) for _ in range(3)]
        for client in staying:
            self.assertEqual(ask(client, "*OPC?"), "1")
        for round in range(100):
            fourth = connect(self.program)
            fourth.settimeout(20)
            self.assertEqual(ask(fourth, "*OPC?"), "1", round)
            fourth.close()
        for client in staying:
            self.assertEqual(ask(client, "*OPC?"), "1")
            client.close()


class LongMessages(unittest.TestCase):
    """No message holds the program: a long one runs in turns between the others."""

    def tearDown(self):
        if self.program.running():
            self.assertEqual(self.program.stop(), 0, self.program.stderr)
        else:
            self.program.stop()

    def test_a_4_mib_message_of_queries_leaves_the_others_served(self):
        self.program = Program(PROGRAM, REGISTRY)
        good = connect(self.program)
        flood = connect(self.program)
        # 699,049 queries in 4,194,294 bytes: just within the 4 MiB a message may have.
        flood.sendall(b"FREQ?;" * 699049 + b"\n*OPC?\n")
        # The other client is answered while the flood runs: its reply comes first.
        self.assertTrue(ask(good, "*IDN?").startswith("Quorvel LTD,"))
        flood.settimeout(120)
        received = b""
        while received.count(b"\n") < 2:
            piece = flood.recv(1 << 20)
            if not piece:
                break
            received += piece
        first, second = received.split(b"\n")[:2]
        # The replies of one message are bounded: the flood was cut with -430.
        self.assertLessEqual(len(first), (1 << 20) + 64)
        self.assertEqual(second, b"1")
        self.assertTrue(ask(good, "SYST:ERR?").startswith('-430,"Query DEADLOCKED'))
        good.close()
        flood.close()

    def test_sigterm_ends_the_program_during_a_flood(self):
        self.program = Program(PROGRAM, REGISTRY)
        flood = connect(self.program)
        flood.sendall(b"FREQ 1000;" * (4 * 1024 * 1024 // 10) + b"*OPC?\n")
        good = connect(self.program)
        self.assertEqual(ask(good, "*OPC?"), "1")  # the flood runs meanwhile
        began = time.monotonic()
        self.program.process.send_signal(signal.SIGTERM)
        self.assertEqual(self.program.process.wait(timeout=60), 0)
        print("SIGTERM to the end during a flood: %.0f ms" % ((time.monotonic() - began) * 1000),
              file=sys.stderr)
        flood.close()
        good.close()

    def test_four_huge_headers_cost_little_memory(self):
        self.program = Program(PROGRAM, REGISTRY)
        good = connect(self.program)
        self.assertEqual(ask(good, "*OPC?"), "1")
        resident, _ = self.program.memory()
        header = b"A:" * (2 * 1024 * 1024 - 1) + b"A\n"  # 4 MiB, 2 million nodes
        clients = [connect(self.program) for _ in range(3)] + [good]
        for client in clients:
            client.sendall(header)
        for client in clients:
            self.assertEqual(ask(client, "*OPC?"), "1")
        _, peak = self.program.memory()
        growth = peak - resident
        print("peak growth for four huge headers: %.1f MiB" % (growth / 2**20), file=sys.stderr)
        self.assertLess(growth, 64 * 2**20)
        errors = [ask(good, "SYST:ERR?") for _ in range(4)]
        self.assertEqual([e[:5] for e in errors], ["-113,"] * 4)
        self.assertTrue(all(len(e) < 300 for e in errors))
        for client in clients:
            client.close()


class EnglishAscii(unittest.TestCase):
    """Replies are 7-bit ASCII with English error texts, whatever the front panel's
    language (the first start's Russian here); saved-set names keep their UTF-8."""

    def test_replies_are_ascii_in_a_russian_program(self):
        program = Program(PROGRAM, REGISTRY, language=None)
        try:
            client = connect(program)
            program.data_file("bad.csv", b"volts\n0.1\nabc\n")
            commands = [
                'MMEM:LOAD:DATA "bad.csv"',  # the program's CSV message
                "MEM:FLAS:WRIT",  # a box: only a data file's block goes to the flash
                "FUNC SIN;:SWE:STAT ON;:FREQ 5 MHZ;:FREQ:STOP 9 MHZ;:SWE:TIME 100;:OUTP ON",
                "FRQ 1",
                "VOLT 1000",
            ]
            for command in commands:
                client.sendall(command.encode() + b"\n")
                self.assertEqual(ask(client, "*OPC?"), "1")
            client.sendall(b"SYST:ERR?\n" * 10)
            raw = b""
            while raw.count(b"\n") < 10:
                raw += client.recv(65536)
            self.assertTrue(all(byte < 0x80 for byte in raw), raw)
            text = raw.decode("ascii")
            self.assertIn("Line 3, column 1: a number was expected.", text)
            self.assertIn("Only a block of a loaded data file can be written to the flash.", text)
            self.assertIn("Error when generating a signal", text)
            self.assertIn("Undefined header", text)
            # A name keeps its letters: UTF-8 (PyVISA: encoding="utf-8").
            client.sendall('MEM:STAT:SAVE "Синус 1 кГц";:MEM:STAT:CAT?\n'.encode())
            reply = b""
            while not reply.endswith(b"\n"):
                reply += client.recv(65536)
            self.assertIn('"Синус 1 кГц"'.encode(), reply)
            client.close()
        finally:
            status = program.stop()
        self.assertEqual(status, 0, program.stderr)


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
        """A file of the remote data folder: its name."""
        self.program.data_file(name, content)
        return name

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
        os.makedirs(self.program.data, exist_ok=True)
        with wave.open(os.path.join(self.program.data, "tone.wav"), "wb") as sound:
            sound.setnchannels(1)
            sound.setsampwidth(2)
            sound.setframerate(44100)
            sound.writeframes(struct.pack("<%dh" % len(samples), *samples))
        self.assertEqual(ask(self.client, 'MMEM:LOAD:DATA "tone.wav";*OPC?'), "1")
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
        name = self.file("runs/scope.csv", text.encode())  # a folder of the data folder
        ask(self.client, "OUTP:LOAD 75;*OPC?")
        self.assertEqual(ask(self.client, 'MMEM:LOAD:DATA "%s";*OPC?' % name), "1")
        self.assertEqual(float(ask(self.client, "VOLT?")), 0.6)  # 0.3 V peak: 0.6 Vpp
        record = self.play()
        self.assertEqual(record["load_impedance"], "75")
        per_code = float(record["volts_per_code_at_load"])
        self.assertEqual(len(record["codes"]), len(volts))
        for code, wanted in zip(record["codes"], volts):
            self.assertLessEqual(abs(code * per_code - wanted), per_code / 2 + 1e-12)
        self.assertEqual(self.errors(), [])

    def test_files_that_cannot_be_loaded_say_why(self):
        cases = [
            (self.file("bad.csv", b"volts\n0.1\nabc\n0.2\n"),
             '-230,"Data corrupt or stale;Line 3, column 1: a number was expected."'),
            ("none.csv", '-256,"File name not found;no ""none.csv"" in the remote data folder"'),
            (self.file("big.csv", b"1\n-90\n"), '-222,"Data out of range;The peak 90.0000 V'),
            (self.file("broken.wav", b"RIFF\x10\0\0\0WAVEdata"),
             '-230,"Data corrupt or stale;Cannot read the sound file ""broken.wav""'),
        ]
        function = ask(self.client, "FUNC?")
        for name, reason in cases:
            ask(self.client, 'MMEM:LOAD:DATA "%s";*OPC?' % name)
            found = self.errors()
            self.assertEqual(len(found), 1, found)
            self.assertTrue(found[0].startswith(reason), found[0])
        self.assertEqual(ask(self.client, "FUNC?"), function)  # nothing was loaded

    def test_no_file_outside_the_folder_is_read(self):
        """The file leak: a NUL inside the name picked the reader by the text after it
        and opened the path cut at it; an absolute path, "..", or a link led out of
        the folder; a CSV's error quoted its lines. None of it is read now, and no
        error says what any file holds."""
        secret = b"daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\nroot:x:0:0\n"
        outside = os.path.join(self.program.folder, "secret.csv")
        with open(outside, "wb") as out:
            out.write(secret)
        self.file("x.dat", struct.pack("<4h", 100, -100, 200, -200))
        os.makedirs(os.path.join(self.program.data, "sub"), exist_ok=True)
        os.symlink(outside, os.path.join(self.program.data, "link.csv"))
        os.symlink(self.program.folder, os.path.join(self.program.data, "up"))
        os.mkfifo(os.path.join(self.program.data, "pipe.csv"))
        cases = [
            (b'"%s\x00.csv"' % outside.encode(), "-151,"),
            (b'"x.dat\x00junk"', "-151,"),
            (b'"/etc/passwd"', '-257,"File name error;an absolute path'),
            (b'"%s"' % outside.encode(), '-257,"File name error;an absolute path'),
            (b'"../secret.csv"', '-257,"File name error;"".."" would lead out'),
            (b'"sub/../../secret.csv"', '-257,"File name error;"".."" would lead out'),
            (b'"link.csv"', '-257,"File name error;""link.csv"" passes a link'),
            (b'"up/secret.csv"', '-257,"File name error;""up/secret.csv"" passes a link'),
            (b'"pipe.csv"', '-257,"File name error;""pipe.csv"" is not a regular file'),
            (b'"sub"', '-257,"File name error;""sub"" is not a regular file'),
        ]
        function = ask(self.client, "FUNC?")
        for name, reason in cases:
            self.client.sendall(b"MMEM:LOAD:DATA " + name + b"\n")
            self.assertEqual(ask(self.client, "*OPC?"), "1")
            found = self.errors()
            self.assertEqual(len(found), 1, (name, found))
            self.assertTrue(found[0].startswith(reason), (name, found[0]))
            self.assertNotIn("daemon", found[0])
            self.assertEqual(ask(self.client, "FUNC?"), function, name)
        # A CSV of the folder that is not numbers: its error names the place only.
        self.file("passwd.csv", secret)
        ask(self.client, 'MMEM:LOAD:DATA "passwd.csv";*OPC?')
        self.assertEqual(self.errors(), ['-230,"Data corrupt or stale;Line 2, column 1: a number '
                                         'was expected."'])

    def test_files_are_listed_stored_and_deleted(self):
        words = struct.pack("<4h", 400, -400, 800, -800)
        ask(self.client, 'MMEM:DOWN:FNAM "up.dat";*OPC?')
        self.client.sendall(b"MMEM:DOWN:DATA #18" + words + b"\n")
        self.assertEqual(ask(self.client, "*OPC?"), "1")
        catalog = ask(self.client, "MMEM:CAT?")
        self.assertIn('"up.dat,RAW,8"', catalog)
        used, free = catalog.split(",")[:2]
        self.assertGreaterEqual(int(used), 8)
        self.assertGreater(int(free), 0)
        with open(os.path.join(self.program.data, "up.dat"), "rb") as stored:
            self.assertEqual(stored.read(), words)
        self.assertEqual(ask(self.client, 'MMEM:LOAD:DATA "up.dat";*OPC?'), "1")
        self.assertEqual(self.play()["words"], [400, -400, 800, -800])
        ask(self.client, 'OUTP OFF;:MMEM:DEL "up.dat";*OPC?')
        self.assertNotIn("up.dat", ask(self.client, "MMEM:CAT:DATA?"))
        self.assertEqual(self.errors(), [])
        # Names that leave the folder, or are not there.
        cases = [
            ('MMEM:DEL "up.dat"', '-256,"File name not found'),
            ('MMEM:DEL "../secret.csv"', '-257,"File name error'),
            ('MMEM:DOWN:FNAM "a/b.csv"', '-257,"File name error'),
            ('MMEM:DOWN:FNAM "..";:MMEM:DOWN:DATA #11x', '-257,"File name error'),
        ]
        for command, reason in cases:
            ask(self.client, command + ";*OPC?")
            found = self.errors()
            self.assertTrue(found and found[0].startswith(reason), (command, found))
        self.assertFalse(os.path.exists(os.path.join(self.program.folder, "b.csv")))

    def test_a_text_like_raw_file_loads_as_samples_and_says_so(self):
        content = b"0.25\n-0.5\n0.125\n0.0\n"
        name = self.file("scope.dat", content)
        self.assertEqual(ask(self.client, 'MMEM:LOAD:DATA "%s";*OPC?' % name), "1")
        found = self.errors()
        self.assertEqual(len(found), 1, found)
        self.assertTrue(found[0].startswith('-300,"Device-specific error;""%s"" looks like a text'
                                            % name), found[0])
        record = self.play()
        self.assertEqual(record["words"],
                         list(struct.unpack("<%dh" % (len(content) // 2), content)))


class TheWholeFileSystemOnRequest(unittest.TestCase):
    def test_any_file_opens_with_a_warning(self):
        program = Program(PROGRAM, REGISTRY, arguments=["--remote-any-file"])
        try:
            path = os.path.join(program.folder, "outside.csv")
            with open(path, "wb") as out:
                out.write(b"0.5\n-0.5\n")
            client = connect(program)
            self.assertEqual(ask(client, 'MMEM:LOAD:DATA "%s";*OPC?' % path), "1")
            self.assertEqual(ask(client, "FUNC?;:SYST:ERR?"), 'ARB;0,"No error"')
            # Control characters are refused all the same.
            client.sendall(b'MMEM:LOAD:DATA "%s\x00.dat";:SYST:ERR?\n' % path.encode())
            self.assertTrue(ask(client, "SYST:ERR?").startswith("-151,"))
            client.close()
        finally:
            status = program.stop()
        self.assertEqual(status, 0)
        self.assertIn(b"WARNING: --remote-any-file", program.stderr)


def local_address():
    """An address of this computer that is not the loopback, or None."""
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        probe.connect(("192.0.2.1", 9))  # no packet is sent
        address = probe.getsockname()[0]
    except OSError:
        return None
    finally:
        probe.close()
    return None if address.startswith("127.") else address


class NetworkAccess(unittest.TestCase):
    def test_beyond_the_loopback_an_allow_list_is_needed(self):
        folder = tempfile.mkdtemp(prefix="generator-refused-")
        try:
            program = os.path.join(folder, "generator")
            shutil.copy2(PROGRAM, program)
            with open(os.path.join(folder, "generator.cfg"), "w") as settings:
                settings.write('DeviceName = "KORD77PCI"\nLanguage = "English"\n')
            environment = dict(os.environ, QUORVEL_REGISTRY=REGISTRY,
                               KORD77_SIM_OUT=os.path.join(folder, "out"))
            environment.pop("DISPLAY", None)
            run = subprocess.run([program, "--headless", "--remote", "0.0.0.0:0"],
                                 capture_output=True, env=environment, timeout=120)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        self.assertEqual(run.returncode, 1)
        self.assertNotIn(b"listening", run.stdout)
        self.assertIn(b"remote control not started", run.stderr)
        self.assertIn(b"--remote-allow", run.stderr)

    def test_only_allowed_peers_are_served(self):
        program = Program(PROGRAM, REGISTRY, remote="0.0.0.0:0",
                          arguments=["--remote-allow", "203.0.113.0/24, 198.51.100.7"])
        try:
            self.assertTrue(wait_for(lambda: b"WARNING" in program.errors_so_far()))
            warning = program.errors_so_far()
            self.assertIn(b"peers allowed: 203.0.113.0/24, 198.51.100.7", warning)
            self.assertIn(b"SSH tunnel", warning)
            # This computer may always connect.
            mine = socket.create_connection(("127.0.0.1", program.port), timeout=20)
            self.assertTrue(ask(mine, "*IDN?").startswith("Quorvel LTD,"))
            mine.close()
            address = local_address()
            if address is not None and not address.startswith("203.0.113.") \
                    and address != "198.51.100.7":
                stranger = socket.create_connection((address, program.port), timeout=20,
                                                    source_address=(address, 0))
                stranger.sendall(b"*IDN?\n")
                try:
                    closed = stranger.recv(100) == b""
                except ConnectionError:
                    closed = True
                self.assertTrue(closed, "a peer outside the list was answered")
                stranger.close()
        finally:
            status = program.stop()
        self.assertEqual(status, 0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
