#!/usr/bin/env python3
"""What an editor waits for after an edit: the wall time from writing a didChange
to reading the publishDiagnostics of that version, for any language server run
as an editor runs it (a child process on stdin/stdout, Content-Length framing,
its folder a temporary one holding the document).

The document is opened, then edited EDITS times, each edit a line typed at the
top of a different function body (full-text sync), with a typist's pause between
edits so that a server's debounce and background work settle. Prints the median,
min and max. Not a test: CI does not run it.

  python3 bench/editor_documents.py kest 10000 /tmp/doc.kest
  python3 bench/editor_documents.py c 10000 /tmp/doc.c
  python3 bench/editor_latency.py build/release/kest-lsp /tmp/doc.kest kest
  python3 bench/editor_latency.py clangd /tmp/doc.c c

Run the servers alternately in one session (kest, clangd, kest, clangd): the
machine's load moves both the same way only when they run close together.
"""
import argparse
import json
import os
import pathlib
import queue
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

# A line typed at the top of a body, a new name for each edit, so that the
# document stays clean.
TYPED = {
    "kest": "    let _typed_{0} = {0}",
    "c": "    int typed_{0} = {0}; (void)typed_{0};",
}


class Server:
    def __init__(self, command, folder):
        self.proc = subprocess.Popen(command, cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        self.messages = queue.Queue()  # (time read, message)
        self.write_lock = threading.Lock()
        self.next_id = 0
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        out = self.proc.stdout
        while True:
            length = None
            while True:
                line = out.readline()
                if not line:
                    self.messages.put((time.perf_counter(), None))
                    return
                if line in (b"\r\n", b"\n"):
                    break
                name, _, value = line.decode("ascii").partition(":")
                if name.strip().lower() == "content-length":
                    length = int(value)
            message = json.loads(out.read(length))
            read = time.perf_counter()
            if "method" in message and "id" in message:  # a request of the server's own: answer it
                self.send({"jsonrpc": "2.0", "id": message["id"], "result": None})
            self.messages.put((read, message))

    def send(self, message):
        body = json.dumps(message).encode("utf-8")
        framed = b"Content-Length: %d\r\n\r\n" % len(body) + body
        with self.write_lock:
            # The time the write starts: a large body fills the pipe, and the
            # server reading it is part of its answer.
            started = time.perf_counter()
            self.proc.stdin.write(framed)
            self.proc.stdin.flush()
        return started

    def notify(self, method, params):
        return self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def request(self, method, params, timeout):
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": self.next_id, "method": method, "params": params})
        return self.wait(lambda m: m.get("id") == self.next_id and "method" not in m, timeout)[1]

    def wait(self, wanted, timeout):
        deadline = time.monotonic() + timeout
        while True:
            try:
                read, message = self.messages.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                sys.exit("no answer from the server in %.0f s" % timeout)
            if message is None:
                sys.exit("the server closed its output")
            if wanted(message):
                return read, message

    def drain(self):
        while not self.messages.empty():
            self.messages.get_nowait()


def body_starts(lines):
    """The lines that open a function body: at column 0, with a '(' and ending in '{'
    (a kest macro's body is a template, not a function's), followed by a line that
    starts with a word: a typed line before '[' or '(' would be continued by it."""
    return [i for i, line in enumerate(lines[:-1]) if line[:1].isalpha() and "(" in line and line.rstrip().endswith("{")
            and not line.startswith("macro ") and re.match(r"\s*[A-Za-z_]", lines[i + 1])]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("server", help="the server's command line, e.g. 'clangd'")
    parser.add_argument("document")
    parser.add_argument("language", choices=sorted(TYPED))
    parser.add_argument("--edits", type=int, default=30)
    parser.add_argument("--pause", type=float, default=0.3, help="seconds between a publish and the next edit")
    parser.add_argument("--timeout", type=float, default=60.0)
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="editor_latency_")
    path = pathlib.Path(folder) / pathlib.Path(args.document).name
    shutil.copyfile(args.document, path)
    text = path.read_text()
    uri = path.as_uri()
    command = shlex.split(args.server)
    if "/" in command[0]:  # the server runs in the temporary folder
        command[0] = os.path.abspath(command[0])
    server = Server(command, folder)
    try:
        server.request("initialize", {
            "processId": os.getpid(),
            "rootUri": pathlib.Path(folder).as_uri(),
            "workspaceFolders": [{"uri": pathlib.Path(folder).as_uri(), "name": "bench"}],
            "capabilities": {"textDocument": {
                "synchronization": {"didSave": True, "dynamicRegistration": False},
                "publishDiagnostics": {"relatedInformation": True, "versionSupport": True},
            }},
        }, args.timeout)
        server.notify("initialized", {})
        is_publish = lambda m: m.get("method") == "textDocument/publishDiagnostics" and m["params"]["uri"] == uri
        server.notify("textDocument/didOpen",
                      {"textDocument": {"uri": uri, "languageId": args.language, "version": 1, "text": text}})
        _, first = server.wait(is_publish, args.timeout)
        problems = [len(first["params"]["diagnostics"])]

        lines = text.split("\n")
        starts = body_starts(lines)
        picked = [starts[(k * len(starts)) // args.edits] for k in range(args.edits)]
        times = []
        for k, start in enumerate(picked):
            time.sleep(args.pause)
            lines.insert(start + 1 + k, TYPED[args.language].format(k))  # earlier edits moved it down k lines
            version = k + 2
            server.drain()
            sent = server.notify("textDocument/didChange", {
                "textDocument": {"uri": uri, "version": version},
                "contentChanges": [{"text": "\n".join(lines)}],
            })
            read, message = server.wait(
                lambda m: is_publish(m) and m["params"].get("version", version) == version, args.timeout)
            times.append((read - sent) * 1000.0)
            problems.append(len(message["params"]["diagnostics"]))
        server.request("shutdown", None, args.timeout)
        server.notify("exit", None)
        try:
            server.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            server.proc.kill()
    finally:
        if server.proc.poll() is None:
            server.proc.kill()
        shutil.rmtree(folder, ignore_errors=True)

    print("%s on %s (%d lines, %d edits): median %.1f ms, min %.1f, max %.1f; diagnostics published: %s" % (
        args.server, path.name, len(text.split("\n")) - 1, len(times), statistics.median(times), min(times),
        max(times), "none" if not any(problems) else "at most %d" % max(problems)))


if __name__ == "__main__":
    main()
