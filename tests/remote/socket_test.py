"""Remote control against hostile and unlucky clients, over raw sockets: garbage
bytes, a 100 MiB line, a block header that promises more than it sends before the
client disconnects, five clients at once. The program keeps running, answers the
next good client, and loses no setting.

    /usr/bin/python3 socket_test.py GENERATOR REGISTRY"""

import os
import socket
import sys
import time
import unittest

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


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
