"""The program under test as a network instrument: `generator --headless --remote 0`
started from a folder of its own (its settings and saved signals live beside the
program file, so the build tree's own stay untouched), on the simulated board,
whose play records go to a folder of the test's own.

Standard library only; used by the tests of this folder."""

import os
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import threading
import time
import wave

LISTENING = re.compile(rb"remote: listening on (.+):(\d+)")


class Program:
    """`remote` is the --remote argument, `arguments` more of the program's options.
    The remote data folder is `data` inside the program's folder."""

    def __init__(self, program, registry, extra_settings="", remote="0", arguments=(),
                 language="English"):
        self.folder = tempfile.mkdtemp(prefix="generator-remote-")
        self.sim_out = os.path.join(self.folder, "sim-out")
        os.mkdir(self.sim_out)
        self.data = os.path.join(self.folder, "data")
        self.program = os.path.join(self.folder, "generator")
        shutil.copy2(program, self.program)
        with open(os.path.join(self.folder, "generator.cfg"), "w") as settings:
            settings.write('DeviceName = "KORD77PCI"\n' +
                           ('Language = "%s"\n' % language if language else "") + extra_settings)
        environment = dict(os.environ)
        environment.update({"QUORVEL_REGISTRY": registry, "KORD77_SIM_OUT": self.sim_out})
        environment.pop("DISPLAY", None)
        self.process = subprocess.Popen(
            [self.program, "--headless", "--remote", remote, "--remote-folder", self.data] +
            list(arguments), stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment)
        # Standard error is read as it comes, so that a program that says much never
        # waits on a full pipe.
        self.stderr = b""
        self._errors = []
        self._reader = threading.Thread(target=self._read_errors, daemon=True)
        self._reader.start()
        line = self.process.stdout.readline()
        found = LISTENING.search(line)
        if not found:
            self.stop()
            raise RuntimeError("no listening line: %r; stderr: %r" % (line, self.stderr))
        self.address = found.group(1).decode()
        self.port = int(found.group(2))

    def _read_errors(self):
        for line in self.process.stderr:
            self._errors.append(line)

    def errors_so_far(self):
        return b"".join(self._errors)

    def data_file(self, name, content):
        """Writes a file into the remote data folder; its path."""
        path = os.path.join(self.data, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(content)
        return path

    def memory(self):
        """The program's resident memory now and at its peak, bytes."""
        fields = {}
        with open("/proc/%d/status" % self.process.pid) as status:
            for line in status:
                key, _, value = line.partition(":")
                fields[key] = value.split()
        return int(fields["VmRSS"][0]) * 1024, int(fields["VmHWM"][0]) * 1024

    def running(self):
        return self.process.poll() is None

    def stop(self):
        """SIGTERM, as a lab server ends it; the exit status."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self._reader.join(timeout=10)
        self.stderr = self.errors_so_far()
        for stream in (self.process.stdout, self.process.stderr):
            stream.close()
        status = self.process.returncode
        shutil.rmtree(self.folder, ignore_errors=True)
        return status

    def latest_record(self):
        """The newest play record: its sidecar values and its codes."""
        sidecars = sorted(name for name in os.listdir(self.sim_out)
                          if name.startswith("record-") and name.endswith(".txt"))
        if not sidecars:
            return None
        fields = {}
        with open(os.path.join(self.sim_out, sidecars[-1])) as sidecar:
            for line in sidecar:
                key, _, value = line.partition("=")
                fields[key.strip()] = value.strip()
        with wave.open(os.path.join(self.sim_out, fields["wav_file"])) as sound:
            frames = sound.readframes(sound.getnframes())
        fields["codes"] = list(struct.unpack("<%dh" % (len(frames) // 2), frames))
        with open(os.path.join(self.sim_out, fields["raw_file"]), "rb") as raw:
            data = raw.read()
        fields["words"] = list(struct.unpack("<%dh" % (len(data) // 2), data))
        return fields


def measure(record):
    """Frequency (from the upward crossings of the middle level) and amplitude at
    the load of a cyclic record (the load the record states)."""
    codes = record["codes"]
    low, high = min(codes), max(codes)
    middle = (low + high) / 2
    crossings = sum(1 for i in range(len(codes))
                    if codes[i] < middle <= codes[(i + 1) % len(codes)])
    clock = float(record["clock"])
    volts_per_code = float(record["volts_per_code_at_load"])
    return clock * crossings / len(codes), (high - low) / 2 * volts_per_code


def wait_for(state, seconds=30):
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        if state():
            return True
        time.sleep(0.05)
    return False
