#!/usr/bin/env python3
"""Tests of scripts/web-serve, the browser build's server, against a small folder of its own:
precompressed copies sent by what the client accepts, silent connections dropped, no folder
listings, a 400 for paths that name no file, one line for a busy port, real addresses for
--host 0.0.0.0, and https with a certificate the test makes."""
import gzip
import http.client
import os
import re
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest

SERVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "web-serve")
WASM = bytes(range(256)) * 400  # compresses, and its bytes tell a wrong body apart


class Served:
    """scripts/web-serve on a free loopback port over a folder with a page, a wasm with its
    gzip and Brotli copies, and a folder of songs."""

    def __init__(self, root, *extra):
        env = {**os.environ, "SHARK_WEB_QUIET": "1"}
        self.process = subprocess.Popen([sys.executable, SERVE, "--root", root, "--port", "0", *extra],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
        self.banner = [self.process.stdout.readline()]
        match = re.search(r":(\d+)/? ?", self.banner[0]) or re.search(r"port (\d+)", self.banner[0])
        if not match:
            raise AssertionError("no port in " + self.banner[0] + self.process.stderr.read())
        self.port = int(match.group(1))

    def get(self, path, headers=None, tls=None):
        connection = (http.client.HTTPSConnection("127.0.0.1", self.port, timeout=10, context=tls) if tls else
                      http.client.HTTPConnection("127.0.0.1", self.port, timeout=10))
        connection.request("GET", path, headers=headers or {})
        response = connection.getresponse()
        body = response.read()
        connection.close()
        return response, body

    def stop(self):
        self.process.terminate()
        _, errors = self.process.communicate(timeout=10)
        return errors


class WebServeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        root = cls.root = cls.folder.name
        with open(os.path.join(root, "index.html"), "w") as f:
            f.write("<!doctype html><title>page</title>")
        with open(os.path.join(root, "game.wasm"), "wb") as f:
            f.write(WASM)
        with open(os.path.join(root, "game.wasm.gz"), "wb") as f:
            f.write(gzip.compress(WASM))
        # Not real Brotli: the test only needs to tell which copy was sent.
        with open(os.path.join(root, "game.wasm.br"), "wb") as f:
            f.write(b"brotli copy")
        os.makedirs(os.path.join(root, "songs"))
        with open(os.path.join(root, "songs", "Reef1.mp3"), "wb") as f:
            f.write(b"ID3 not really")
        cls.server = Served(root)

    @classmethod
    def tearDownClass(cls):
        errors = cls.server.stop()
        cls.folder.cleanup()
        # Nothing the tests sent, malformed paths and dropped connections included, is worth a
        # traceback.
        assert "Traceback" not in errors, errors

    def test_sends_the_copy_the_client_accepts(self):
        cases = [
            ("br, gzip", "br", b"brotli copy"),
            ("gzip, deflate, br", "br", b"brotli copy"),
            ("gzip", "gzip", WASM),
            ("br;q=0, gzip", "gzip", WASM),
            ("GZIP;q=0.5", "gzip", WASM),
            ("", None, WASM),
            ("identity", None, WASM),
            ("br;q=0, gzip;q=0", None, WASM),
        ]
        for accepted, coding, content in cases:
            with self.subTest(accept_encoding=accepted):
                response, body = self.server.get("/game.wasm", {"Accept-Encoding": accepted})
                self.assertEqual(response.status, 200)
                self.assertEqual(response.getheader("Content-Encoding"), coding)
                self.assertEqual(response.getheader("Content-Type"), "application/wasm")
                self.assertEqual(response.getheader("Vary"), "Accept-Encoding")
                self.assertEqual(int(response.getheader("Content-Length")), len(body))
                self.assertEqual(gzip.decompress(body) if coding == "gzip" else body, content)

    def test_a_copy_older_than_its_file_is_not_sent(self):
        # A rebuilt file whose copies were not written again.
        files = [os.path.join(self.root, name) for name in ("game.wasm", "game.wasm.gz", "game.wasm.br")]
        before = [os.stat(f).st_mtime for f in files]
        now = time.time()
        os.utime(files[0], (now, now))
        for copy in files[1:]:
            os.utime(copy, (now - 100, now - 100))
        try:
            response, body = self.server.get("/game.wasm", {"Accept-Encoding": "br, gzip"})
            self.assertIsNone(response.getheader("Content-Encoding"))
            self.assertEqual(body, WASM)
        finally:
            for f, mtime in zip(files, before):
                os.utime(f, (mtime, mtime))

    def test_a_current_copy_is_revalidated_not_sent_again(self):
        first, _ = self.server.get("/game.wasm", {"Accept-Encoding": "gzip"})
        stamp = first.getheader("Last-Modified")
        cases = [(stamp, 304), ("Thu, 01 Jan 1970 00:00:00 GMT", 200), ("not a date", 200)]
        for since, status in cases:
            with self.subTest(if_modified_since=since):
                response, got = self.server.get("/game.wasm", {"Accept-Encoding": "gzip", "If-Modified-Since": since})
                self.assertEqual(response.status, status)
                if status == 304:
                    self.assertEqual(got, b"")
                else:
                    self.assertEqual(gzip.decompress(got), WASM)

    def test_folders_are_not_listed(self):
        response, body = self.server.get("/songs/")
        self.assertEqual(response.status, 404)
        self.assertNotIn(b"Reef1.mp3", body)
        response, body = self.server.get("/songs/Reef1.mp3")
        self.assertEqual((response.status, body), (200, b"ID3 not really"))
        response, body = self.server.get("/")
        self.assertEqual(body, b"<!doctype html><title>page</title>")

    def test_paths_that_name_no_file_get_a_400(self):
        for path in ["/%00", "/index.html%00.png", "/%ff%fe", "/songs%5c..%5cindex.html"]:
            with self.subTest(path=path):
                response, _ = self.server.get(path)
                self.assertEqual(response.status, 400)
        # Still serving.
        response, _ = self.server.get("/index.html")
        self.assertEqual(response.status, 200)

    def test_silent_connections_are_closed(self):
        # Half-sent requests and an idle keep-alive connection, all at once: each is closed
        # within a few seconds, and the server answers others meanwhile.
        half_sent = []
        for _ in range(50):
            s = socket.create_connection(("127.0.0.1", self.server.port))
            s.sendall(b"GET /index.html HTTP/1.1\r\nHost: x\r\n")  # no blank line: never ends
            half_sent.append(s)
        idle = http.client.HTTPConnection("127.0.0.1", self.server.port, timeout=10)
        idle.request("GET", "/index.html")
        self.assertEqual(idle.getresponse().read(), b"<!doctype html><title>page</title>")
        response, _ = self.server.get("/index.html")
        self.assertEqual(response.status, 200)
        started = time.monotonic()
        for s in half_sent + [idle.sock]:
            s.settimeout(15)
            self.assertEqual(s.recv(1024), b"", "the server closes a silent connection")
            s.close()
        self.assertLess(time.monotonic() - started, 10)

    def test_a_busy_port_is_one_line(self):
        result = subprocess.run([sys.executable, SERVE, "--root", self.root, "--port", str(self.server.port)],
                                capture_output=True, text=True, timeout=10)
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(result.stderr.strip().count("\n"), 0, result.stderr)
        self.assertIn("--port", result.stderr)
        self.assertIn(str(self.server.port), result.stderr)

    def test_every_address_prints_the_ones_a_phone_can_open(self):
        everywhere = Served(self.root, "--host", "0.0.0.0")
        try:
            printed = everywhere.banner[0]
            while not printed.endswith("Ctrl+C stops\n"):
                printed += everywhere.process.stdout.readline()
            addresses = re.findall(r"http://([\d.]+):(\d+)/", printed)
            self.assertTrue(addresses, printed)
            for address, port in addresses:
                self.assertNotEqual(address, "0.0.0.0", printed)
                self.assertEqual(int(port), everywhere.port)
            # Each printed address answers.
            for address, _ in addresses:
                connection = http.client.HTTPConnection(address, everywhere.port, timeout=5)
                connection.request("GET", "/index.html")
                self.assertEqual(connection.getresponse().status, 200)
                connection.close()
        finally:
            everywhere.stop()


@unittest.skipUnless(shutil.which("openssl"), "openssl makes the test's certificate")
class WebServeHttpsTest(unittest.TestCase):
    """--cert and --key: the page over https, where browsers ask for Brotli."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        root = cls.folder.name
        with open(os.path.join(root, "index.html"), "w") as f:
            f.write("<!doctype html><title>page</title>")
        with open(os.path.join(root, "game.wasm"), "wb") as f:
            f.write(WASM)
        with open(os.path.join(root, "game.wasm.br"), "wb") as f:
            f.write(b"brotli copy")
        cls.cert, cls.key = os.path.join(root, "cert.pem"), os.path.join(root, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-days", "2",
                        "-keyout", cls.key, "-out", cls.cert], check=True, capture_output=True)
        cls.tls = ssl.create_default_context(cafile=cls.cert)
        cls.server = Served(root, "--cert", cls.cert, "--key", cls.key)

    @classmethod
    def tearDownClass(cls):
        errors = cls.server.stop()
        cls.folder.cleanup()
        assert "Traceback" not in errors, errors

    def test_serves_https_with_the_compressed_copies(self):
        self.assertIn("https://127.0.0.1:", self.server.banner[0])
        response, body = self.server.get("/game.wasm", {"Accept-Encoding": "gzip, deflate, br"}, self.tls)
        self.assertEqual((response.status, response.getheader("Content-Encoding"), body), (200, "br", b"brotli copy"))

    def test_clients_that_never_finish_a_handshake_hold_no_one_up(self):
        # Plain http on the https port, and connections that send nothing: each is closed, and
        # an https client is answered meanwhile.
        plain = socket.create_connection(("127.0.0.1", self.server.port))
        plain.sendall(b"GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n")
        silent = [socket.create_connection(("127.0.0.1", self.server.port)) for _ in range(20)]
        started = time.monotonic()
        response, body = self.server.get("/index.html", tls=self.tls)
        self.assertEqual((response.status, body), (200, b"<!doctype html><title>page</title>"))
        self.assertLess(time.monotonic() - started, 2)
        for s in [plain] + silent:
            s.settimeout(15)
            try:
                rest = s.recv(1024)
                while rest and not rest.startswith(b"HTTP/"):
                    rest = s.recv(1024)  # an alert is fine; an http answer is not
                self.assertFalse(rest.startswith(b"HTTP/"), rest)
            except ConnectionResetError:
                pass
            s.close()

    def test_a_bad_certificate_is_one_line(self):
        cases = [(["--cert", self.cert], "--key"), (["--cert", self.key, "--key", self.key], self.key),
                 (["--cert", "/nonexistent.pem", "--key", self.key], "/nonexistent.pem")]
        for extra, named in cases:
            with self.subTest(args=extra):
                result = subprocess.run([sys.executable, SERVE, "--root", self.folder.name, "--port", "0", *extra],
                                        capture_output=True, text=True, timeout=10)
                self.assertNotEqual(result.returncode, 0)
                self.assertEqual(result.stderr.strip().count("\n"), 0, result.stderr)
                self.assertIn(named, result.stderr)


if __name__ == "__main__":
    unittest.main()
