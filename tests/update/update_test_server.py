#!/usr/bin/env python3
"""A local HTTPS update service for the update tests.

usage: update_test_server.py DIR

DIR holds the certificates the test made (good.pem/good.key for 127.0.0.1,
wrongname.pem/.key, selfsigned.pem/.key) and "answers.json", which maps an
app key to the JSON object the service answers with ("{base}" in a text is
replaced by this server's https base address). Prints one line
"good=PORT wrongname=PORT selfsigned=PORT plain=PORT" and serves until its
standard input closes. Every request to the good server is appended to
DIR/requests.log as one JSON line.
"""
import hashlib
import json
import os
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

DIR = sys.argv[1]
PORTS = {}
LOG_LOCK = threading.Lock()

# The download files: deterministic bytes.
GOOD_FILE = bytes((i * 7 + 3) % 251 for i in range(200_000))


def file_info():
    return {"sha256": hashlib.sha256(GOOD_FILE).hexdigest(), "size": len(GOOD_FILE)}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def base(self):
        return "https://127.0.0.1:%d" % PORTS["good"]

    def send_body(self, status, body, content_type="application/json", length=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def head(self, content_type, length=None):
        # A 200 head; without a length the connection's end ends the body.
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        if length is None:
            self.send_header("Connection", "close")
        else:
            self.send_header("Content-Length", str(length))
        self.end_headers()
        self.close_connection = True

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def stall(self, seconds=30):
        # Headers, then nothing: the client must give up or cancel.
        self.head("application/json", 1000)
        self.wfile.write(b"{")
        self.wfile.flush()
        end = time.time() + seconds
        while time.time() < end:
            time.sleep(0.05)

    def do_GET(self):
        self.route(b"")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self.route(self.rfile.read(length) if length > 0 else b"")

    def route(self, body):
        path = self.path
        with LOG_LOCK:
            with open(os.path.join(DIR, "requests.log"), "a") as log:
                log.write(json.dumps({
                    "method": self.command, "path": path, "body": body.hex(),
                    "headers": {k: v for k, v in self.headers.items()},
                }) + "\n")
        if path == "/api/updates":
            return self.answer(body)
        if path == "/garbage/api/updates":
            return self.send_body(200, b"{\"path\": \"https://x/\", \"name\": ")
        if path in ("/big/api/updates", "/bigchunked/api/updates"):
            # Ten mebibytes of blanks, with or without an announced length.
            self.head("application/json", 10 * 1024 * 1024 if path.startswith("/big/") else None)
            try:
                for _ in range(160):
                    self.wfile.write(b" " * 65536)
            except OSError:
                pass
            return
        if path == "/type/api/updates":
            return self.send_body(200, b"<html>update</html>", "text/html")
        if path == "/err/api/updates":
            return self.send_body(500, b"{\"error\": 1}")
        if path == "/tohttp/api/updates":
            return self.redirect("http://127.0.0.1:%d/api/updates" % PORTS["plain"])
        if path == "/loop/api/updates":
            return self.redirect(self.base() + "/loop/api/updates")
        if path == "/hop/api/updates":
            return self.redirect(self.base() + "/api/updates")
        if path == "/stall/api/updates":
            return self.stall()
        if path == "/files/good.bin":
            return self.send_body(200, GOOD_FILE, "application/octet-stream")
        if path == "/files/short.bin":
            # Announces the whole file, sends half of it, closes.
            self.head("application/octet-stream", len(GOOD_FILE))
            self.wfile.write(GOOD_FILE[: len(GOOD_FILE) // 2])
            return
        if path == "/files/unannounced.bin":
            # No length at all; the connection's end ends the file.
            self.head("application/octet-stream")
            self.wfile.write(GOOD_FILE)
            return
        if path == "/files/stall.bin":
            return self.stall()
        if path == "/files/missing.bin":
            return self.send_body(404, b"not here", "text/plain")
        return self.send_body(404, b"{}")

    def answer(self, body):
        fields = dict(p.split("=", 1) for p in body.rstrip(b"\0").decode().split("&") if "=" in p)
        try:
            with open(os.path.join(DIR, "answers.json")) as f:
                answers = json.load(f)
        except (OSError, ValueError):
            answers = {}
        answer = answers.get(fields.get("app_key", ""))
        if answer is None:
            answer = {"path": "", "name": "none", "version_name": "", "version": "0",
                      "device_id": 0}
        if isinstance(answer, dict):
            text = json.dumps(answer).replace("{base}", self.base())
            info = file_info()
            text = text.replace("{sha256}", info["sha256"]).replace("\"{size}\"",
                                                                    str(info["size"]))
        else:
            text = str(answer)
        self.send_body(200, text.encode(), "application/prs.Brixel.v1+json")


def serve(name, cert):
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(os.path.join(DIR, cert + ".pem"), os.path.join(DIR, cert + ".key"))
        server.socket = ctx.wrap_socket(server.socket, server_side=True,
                                        do_handshake_on_connect=False)
    PORTS[name] = server.server_address[1]
    threading.Thread(target=server.serve_forever, daemon=True).start()


def main():
    serve("good", "good")
    serve("wrongname", "wrongname")
    serve("selfsigned", "selfsigned")
    serve("plain", None)
    print(" ".join("%s=%d" % (k, PORTS[k]) for k in ("good", "wrongname", "selfsigned", "plain")),
          flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
