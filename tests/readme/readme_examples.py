#!/usr/bin/env python3
"""Runs the command blocks of README.md, docs/TOOLS.md and docs/SCRIPTS.md in order, as a person
pasting them would, and fails on any command whose exit status or output is not what the text
says beside it.

How the documents mark their examples (a reader sees ordinary shell blocks and transcripts):

  ```sh            one command a line (a trailing backslash continues it). A trailing comment
                   "# exit N" is the exit status the command must end with; without one it must
                   exit 0. A command ending in "&" is started in the background (the devserver) and
                   stopped when the test ends.
  ```output        right after a sh block: what the block's last command prints, standard output
                   and standard error together. Lines compare exactly, except that "..." inside a
                   line stands for any text (ports, times, ids) and a line that is only "..." for
                   any number of lines.
  ```script NAME   a velkor script; the test writes it to NAME in the scratch folder, as a reader
                   saves it before running the command that names it.

Every other block (```text and indented blocks) is prose: synopses, a step reference.

The commands run in a scratch folder whose build/ is a link to the build under test, with
LP_NUM_THREADS=0. The fixed port 8080 the documents name is mapped to a free one. Before the
documents' examples, the scratch folder gets out/demo/Documents as scripts/run makes it (the demo
city from its own update server, installed by cityctl fetch), since the script language's sample
runs on that folder.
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

# Commands the documents show but the test does not run, by how they start, and why.
SKIPPED = [
    ("scripts/setup", "installs system packages"),
    ("scripts/run", "the main job: builds and runs for minutes; CI runs it"),
    ("scripts/test", "builds twice and runs every test, this one among them"),
    ("JOBS=", "scripts/run or scripts/test with a job count, as above"),
    ("VELKOR_SKIP_SANITIZERS=", "scripts/test without the sanitizer build, as above"),
    ("scripts/configure build-fuzz", "the fuzz build needs clang and builds the tree again"),
    ("cmake --build build-fuzz", "the fuzz build, as above"),
    ("mkdir -p /tmp/found && build-fuzz/", "runs a fuzzer built by the fuzz build"),
    ("xvfb-run", "opens the application in a window"),
]


def skip_reason(command):
    for prefix, reason in SKIPPED:
        if command.startswith(prefix):
            return reason
    if command.startswith("build/velkor ") and "--headless" not in command.split():
        return "opens the application in a window"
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


class Runner:
    def __init__(self, source, build, scratch):
        self.source = source
        self.scratch = scratch
        self.port = free_port()
        self.background = []
        self.env = dict(os.environ, LP_NUM_THREADS="0", LC_ALL="C.UTF-8")
        self.env.pop("DISPLAY", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env["XDG_DATA_HOME"] = os.path.join(scratch, "xdg")
        os.symlink(build, os.path.join(scratch, "build"))
        # The sources a few examples read (fixtures, scripts), as in a checkout.
        for name in ("tests", "scripts"):
            os.symlink(os.path.join(source, name), os.path.join(scratch, name))
        self.ran = 0

    def start_background(self, command):
        log = open(os.path.join(self.scratch, f"background-{len(self.background)}.log"), "w+b")
        proc = subprocess.Popen(["bash", "-c", "exec " + command], cwd=self.scratch, env=self.env,
                                stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        self.background.append(proc)
        # A server is ready once it has said where it listens.
        for _ in range(100):
            log.seek(0)
            if log.read().strip():
                return
            if proc.poll() is not None:
                break
            time.sleep(0.1)
        log.seek(0)
        raise Failure(f"{command}: did not start: {log.read().decode(errors='replace')}")

    def stop_background(self):
        for proc in self.background:
            if proc.poll() is None:
                os.killpg(proc.pid, signal.SIGTERM)
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    os.killpg(proc.pid, signal.SIGKILL)
                    proc.wait()

    def run(self, where, command, expected_output):
        command, status = expected_status(command)
        reason = skip_reason(command)
        if reason:
            print(f"{where}: skipped ({reason}): {command}")
            return
        command = command.replace("127.0.0.1:8080", f"127.0.0.1:{self.port}")
        command = command.replace("--port 8080", f"--port {self.port}")
        print(f"{where}: {command}", flush=True)
        self.ran += 1
        if command.endswith("&"):
            self.start_background(command[:-1].rstrip())
            return
        try:
            done = subprocess.run(["bash", "-c", command], cwd=self.scratch, env=self.env,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  timeout=COMMAND_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure(f"{where}: {command}: still running after {COMMAND_TIMEOUT} s")
        output = done.stdout.decode("utf-8", errors="replace")
        if done.returncode != status:
            raise Failure(f"{where}: {command}: exit status {done.returncode}, the text says {status}:\n{output}")
        if expected_output is not None:
            actual = output.split("\n")
            if actual and actual[-1] == "":
                actual.pop()
            if not output_matches(expected_output, actual):
                raise Failure(f"{where}: {command}: prints\n{output}\nwhere the text says\n" +
                              "\n".join(expected_output))

    def run_document(self, name):
        path = os.path.join(self.source, name)
        blocks = parse_blocks(path)
        for index, (info, body, line) in enumerate(blocks):
            where = f"{name}:{line}"
            kind = info.split()[0] if info else ""
            if kind == "script":
                target = info.split()[1]
                with open(os.path.join(self.scratch, target), "w", encoding="utf-8") as f:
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
                for k, command in enumerate(commands):
                    self.run(where, command, expected if k == len(commands) - 1 else None)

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

    scratch = tempfile.mkdtemp(prefix="readme-examples-")
    runner = Runner(os.path.abspath(args.source), os.path.abspath(args.build), scratch)
    # ctest ends a test that runs too long with SIGTERM: still stop the servers and clear up.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        runner.make_demo_documents()
        for name in DOCUMENTS:
            runner.run_document(name)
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
