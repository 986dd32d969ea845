#!/usr/bin/env python3
"""Runs the command blocks of README.md, docs/TOOLS.md and docs/SCRIPTS.md in order, as a person
pasting them would, and fails on any command whose exit status or output is not what the text
says beside it.

How the documents mark their examples (a reader sees ordinary shell blocks and transcripts):

  ```sh            one command a line (a trailing backslash continues it). A trailing comment
                   "# exit N" is the exit status the command must end with; without one it must
                   exit 0. A command ending in "&" is started in the background (the devserver) and
                   stopped when the test ends.
  ```output        right after a sh block: what the block prints, standard output and standard
                   error together, as a terminal shows it: its commands' output in order, and what
                   a server it started in the background printed meanwhile. Lines compare exactly,
                   except that "..." inside a line stands for any text (ports, times, ids) and a
                   line that is only "..." for any number of lines. A sh block without one prints
                   nothing.
  ```script NAME   a velkor script; the test writes it to NAME in the scratch folder, as a reader
                   saves it before running the command that names it.
  ```text          prose: synopses.

A fence of any other kind (```bash, or none) fails the test: a command in it would go unchecked.
Indented blocks are prose as well.

The commands run in a scratch folder, laid out as a checkout whose build/ is a link to the build
under test, with LP_NUM_THREADS=0. The fixed port 8080 the documents name is mapped to a free one,
in the commands and in the output they print. The application's window command runs under
xvfb-run where it is installed, and gets SIGTERM once it says it is running, as a person closes the
window. Before the documents' examples, the scratch folder gets out/demo/Documents as scripts/run
makes it (the demo city from its own update server, installed by cityctl fetch), since the script
language's sample runs on that folder. After them, the top of the scratch folder must hold nothing
the commands wrote but out/.
"""

import argparse
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

DOCUMENTS = ["README.md", "docs/TOOLS.md", "docs/SCRIPTS.md"]

# Commands the documents show but the test does not run, by how they start, and why. An entry that
# no command starts with fails the test, so that none outlives the command it was for.
SKIPPED = [
    ("scripts/setup", "installs system packages, then the main job (minutes; CI runs it) or every test "
                      "in both builds, this one among them"),
    ("JOBS=", "scripts/test with a job count: builds twice and runs every test, this one among them"),
    ("scripts/configure build-fuzz", "the fuzz build needs clang and builds the tree again"),
    ("cmake --build build-fuzz", "the fuzz build, as above"),
    ("mkdir -p /tmp/found && build-fuzz/", "runs a fuzzer built by the fuzz build"),
]

# The kinds of fenced block the documents use.
FENCES = ("sh", "output", "script", "text")

# What the documents' commands may leave at the top of the checkout: out/, and the links the test
# makes to stand for the checkout's own folders.
TOP_LEVEL = {"out", "build", "tests", "scripts"}


def is_window_command(command):
    return command.startswith("build/velkor ") and "--headless" not in command.split()


def skip_reason(command, used=None):
    for prefix, reason in SKIPPED:
        if command.startswith(prefix):
            if used is not None:
                used.add(prefix)
            return reason
    if is_window_command(command) and not shutil.which("xvfb-run"):
        return "opens the application in a window, and xvfb-run is not installed"
    return None

COMMAND_TIMEOUT = 120


class Failure(Exception):
    pass


def parse_blocks(path):
    """The fenced blocks of a markdown file: (info string, lines, line number of the fence)."""
    blocks = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        m = re.match(r"^```(.*)$", lines[i])
        if not m:
            i += 1
            continue
        start = i + 1
        body = []
        i += 1
        while i < len(lines) and not lines[i].startswith("```"):
            body.append(lines[i])
            i += 1
        if i == len(lines):
            raise Failure(f"{path}:{start}: a code block is never closed")
        blocks.append((m.group(1).strip(), body, start))
        i += 1
    return blocks


def commands_of(body):
    """The commands of a sh block, continuation lines joined."""
    commands = []
    current = ""
    for line in body:
        if not current and (not line.strip() or line.lstrip().startswith("#")):
            continue
        if line.endswith("\\"):
            current += line[:-1] + " "
            continue
        commands.append(current + line)
        current = ""
    if current:
        commands.append(current)
    return commands


def expected_status(command):
    m = re.search(r"#\s*exit\s+(\d+)\s*$", command)
    return (command[: m.start()].rstrip(), int(m.group(1))) if m else (command, 0)


def line_matches(pattern, line):
    parts = [re.escape(p) for p in pattern.split("...")]
    return re.fullmatch(".*".join(parts), line) is not None


def output_matches(expected, actual):
    """Matches lines against the expected ones; a line of only "..." takes any run of lines."""
    memo = {}

    def match(i, j):
        key = (i, j)
        if key in memo:
            return memo[key]
        if i == len(expected):
            result = j == len(actual)
        elif expected[i].strip() == "...":
            result = any(match(i + 1, k) for k in range(j, len(actual) + 1))
        else:
            result = j < len(actual) and line_matches(expected[i], actual[j]) and match(i + 1, j + 1)
        memo[key] = result
        return result

    return match(0, 0)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def port_answers(port):
    with socket.socket() as s:
        s.settimeout(0.5)
        return s.connect_ex(("127.0.0.1", port)) == 0


def session_process(session, name):
    """The process called `name` in the session led by `session`, or None."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
            exe = os.path.basename(os.readlink(f"/proc/{entry}/exe"))
        except OSError:
            continue
        # The fields after the command's name, which is in brackets and may hold spaces.
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[3]) == session and exe == name:
            return int(entry)
    return None


class Runner:
    def __init__(self, source, build, scratch, private):
        self.source = source
        self.scratch = scratch
        self.private = private
        self.port = free_port()
        self.background = []  # [process, its terminal output, how much of that a block has shown]
        self.env = dict(os.environ, LP_NUM_THREADS="0", LC_ALL="C.UTF-8")
        self.env.pop("DISPLAY", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env["XDG_DATA_HOME"] = os.path.join(private, "xdg")
        os.symlink(build, os.path.join(scratch, "build"))
        # The sources a few examples read (fixtures, scripts), as in a checkout.
        for name in ("tests", "scripts"):
            os.symlink(os.path.join(source, name), os.path.join(scratch, name))
        self.ran = 0
        self.skips_used = set()

    def local(self, text):
        """The documents' fixed port 8080 as the free one this run uses."""
        text = text.replace("127.0.0.1:8080", f"127.0.0.1:{self.port}")
        return text.replace("--port 8080", f"--port {self.port}")

    def start_background(self, where, command):
        if f"--port {self.port}" not in command:
            raise Failure(f"{where}: {command}: only a server on port 8080 runs in the background")
        log = open(os.path.join(self.private, f"background-{len(self.background)}.log"), "w+b")
        proc = subprocess.Popen(["bash", "-c", "exec " + command], cwd=self.scratch, env=self.env,
                                stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        self.background.append([proc, log, 0])
        # A server is ready once its port answers.
        for _ in range(100):
            if port_answers(self.port):
                return
            if proc.poll() is not None:
                break
            time.sleep(0.1)
        log.seek(0)
        raise Failure(f"{where}: {command}: did not start: {log.read().decode(errors='replace')}")

    def background_output(self):
        """What the servers in the background printed since the last block."""
        text = b""
        for entry in self.background:
            _, log, shown = entry
            log.seek(shown)
            more = log.read()
            entry[2] = shown + len(more)
            text += more
        return text.decode("utf-8", errors="replace")

    def stop_background(self):
        for proc, _, _ in self.background:
            if proc.poll() is None:
                os.killpg(proc.pid, signal.SIGTERM)
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    os.killpg(proc.pid, signal.SIGKILL)
                    proc.wait()

    def run_window(self, where, command):
        """The application in a window of its own X server, ended with SIGTERM once it runs, as
        closing the window ends it. Its exit status and what it printed."""
        log = open(os.path.join(self.private, "window.log"), "w+b")
        proc = subprocess.Popen(["bash", "-c", "exec xvfb-run -a " + command], cwd=self.scratch, env=self.env,
                                stdout=log, stderr=subprocess.STDOUT, start_new_session=True)

        def printed():
            log.seek(0)
            return log.read().decode("utf-8", errors="replace")

        try:
            deadline = time.monotonic() + COMMAND_TIMEOUT
            while "velkor: running" not in printed():
                if proc.poll() is not None:
                    return proc.returncode, printed()
                if time.monotonic() > deadline:
                    raise Failure(f"{where}: {command}: not running after {COMMAND_TIMEOUT} s:\n{printed()}")
                time.sleep(0.1)
            velkor = session_process(proc.pid, "velkor")
            if velkor is None:
                raise Failure(f"{where}: {command}: said it runs, but no velkor process is there")
            os.kill(velkor, signal.SIGTERM)
            proc.wait(timeout=COMMAND_TIMEOUT)
            return proc.returncode, printed()
        except subprocess.TimeoutExpired:
            raise Failure(f"{where}: {command}: still running {COMMAND_TIMEOUT} s after SIGTERM")
        finally:
            if proc.poll() is None:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()

    def run(self, where, command):
        """Runs one command as the text says; what it printed, or None when it is not run."""
        command, status = expected_status(command)
        reason = skip_reason(command, self.skips_used)
        if reason:
            print(f"{where}: skipped ({reason}): {command}")
            return None
        command = self.local(command)
        print(f"{where}: {command}", flush=True)
        self.ran += 1
        if command.endswith("&"):
            self.start_background(where, command[:-1].rstrip())
            return ""
        if is_window_command(command):
            returncode, output = self.run_window(where, command)
        else:
            try:
                done = subprocess.run(["bash", "-c", command], cwd=self.scratch, env=self.env,
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                      timeout=COMMAND_TIMEOUT)
            except subprocess.TimeoutExpired:
                raise Failure(f"{where}: {command}: still running after {COMMAND_TIMEOUT} s")
            returncode, output = done.returncode, done.stdout.decode("utf-8", errors="replace")
        if returncode != status:
            raise Failure(f"{where}: {command}: exit status {returncode}, the text says {status}:\n{output}")
        return output

    def run_block(self, where, commands, expected_output):
        outputs = [self.run(where, command) for command in commands]
        if all(output is None for output in outputs):
            return
        if any(output is None for output in outputs):
            raise Failure(f"{where}: a block runs some of its commands and skips others; "
                          "its output could not be checked")
        output = "".join(outputs) + self.background_output()
        actual = output.split("\n")
        if actual and actual[-1] == "":
            actual.pop()
        expected = [self.local(line) for line in expected_output or []]
        if not output_matches(expected, actual):
            says = "\n".join(expected) if expected_output is not None else "(no output block: nothing)"
            raise Failure(f"{where}: the block prints\n{output}\nwhere the text says\n{says}")

    def run_document(self, name):
        path = os.path.join(self.source, name)
        blocks = parse_blocks(path)
        for index, (info, body, line) in enumerate(blocks):
            where = f"{name}:{line}"
            kind = info.split()[0] if info else ""
            if kind not in FENCES:
                raise Failure(f"{where}: a ```{info} block: the test knows only " +
                              ", ".join("```" + fence for fence in FENCES))
            if kind == "script":
                target = os.path.join(self.scratch, info.split()[1])
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target, "w", encoding="utf-8") as f:
                    f.write("\n".join(body) + "\n")
            elif kind == "output":
                previous = blocks[index - 1][0] if index else ""
                if previous.split()[:1] != ["sh"]:
                    raise Failure(f"{where}: an output block follows no sh block")
            elif kind == "sh":
                following = blocks[index + 1] if index + 1 < len(blocks) else None
                expected = following[1] if following and following[0] == "output" else None
                commands = commands_of(body)
                if not commands:
                    raise Failure(f"{where}: a sh block without a command")
                self.run_block(where, commands, expected)

    def check_leftovers(self):
        unused = [prefix for prefix, _ in SKIPPED if prefix not in self.skips_used]
        if unused:
            raise Failure("no command of the documents starts like these entries of the skip list: " +
                          ", ".join(unused))
        strays = sorted(set(os.listdir(self.scratch)) - TOP_LEVEL)
        if strays:
            raise Failure("the commands left these at the top of the checkout, not under out/: " +
                          ", ".join(strays))

    def make_demo_documents(self):
        """out/demo/Documents as scripts/run installs it: the demo city from its update server."""
        demo = os.path.join(self.scratch, "out", "demo")
        os.makedirs(demo)
        build = os.path.join(self.scratch, "build")
        subprocess.run([f"{build}/citygen", "server-root", f"{demo}/server", "--scale", "3", "--seed", "2026"],
                       check=True, stdout=subprocess.DEVNULL, env=self.env)
        server = subprocess.Popen([f"{build}/devserver", "--root", f"{demo}/server", "--port", "0"],
                                  stderr=subprocess.PIPE, env=self.env)
        try:
            first = server.stderr.readline().decode()
            m = re.search(r"http://127\.0\.0\.1:(\d+)", first)
            if not m:
                raise Failure(f"the demo city's devserver did not say its port: {first}")
            subprocess.run([f"{build}/cityctl", "fetch", "--server", f"http://127.0.0.1:{m.group(1)}",
                            "--documents", f"{demo}/Documents", "--city", "1"],
                           check=True, stdout=subprocess.DEVNULL, env=self.env)
        finally:
            server.terminate()
            server.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source", required=True, help="the source tree holding the documents")
    parser.add_argument("--build", required=True, help="the build folder whose programs the examples run")
    parser.add_argument("--keep", action="store_true", help="leave the scratch folder for a look")
    args = parser.parse_args()

    # The checkout the commands run in, and beside it what the test itself keeps (logs, XDG_DATA_HOME).
    scratch = tempfile.mkdtemp(prefix="readme-examples-")
    checkout = os.path.join(scratch, "checkout")
    private = os.path.join(scratch, "test")
    os.makedirs(checkout)
    os.makedirs(private)
    runner = Runner(os.path.abspath(args.source), os.path.abspath(args.build), checkout, private)
    # ctest ends a test that runs too long with SIGTERM: still stop the servers and clear up.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        runner.make_demo_documents()
        for name in DOCUMENTS:
            runner.run_document(name)
        runner.check_leftovers()
        print(f"{runner.ran} commands ran as the documents say")
        return 0
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        runner.stop_background()
        if args.keep:
            print(f"scratch folder kept: {scratch}")
        else:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
