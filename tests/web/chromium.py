"""Headless Chromium driven over the DevTools protocol, with the page served from a folder.

The protocol gives what a test needs in one place: trusted key and mouse input
(Input.dispatch*Event: the browser's own default actions follow), the accessibility tree,
screenshots and paint timings. It needs nothing but Debian's chromium and python3-websocket.
Everything made here (the profile, the server, the browser) is gone when the `with` ends.
"""

import functools
import http.server
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websocket


# A test stopped by its time-out still cleans up: SIGTERM unwinds like an exception.
signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))


class Server:
    """Serves a folder on 127.0.0.1 (port 0: any free one) in a thread."""

    def __init__(self, folder, port=0):
        handler = functools.partial(QuietHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path):
        return "http://127.0.0.1:%d/%s" % (self.port, path)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript"})
    requests = []  # every path asked for, to show the page loads nothing else

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        QuietHandler.requests.append(self.path)
        super().do_GET()


class Chromium:
    FLAGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--disable-default-apps", "--no-default-browser-check", "--mute-audio",
             "--hide-scrollbars", "--force-device-scale-factor=1", "--lang=en-US"]

    def __init__(self, width=800, height=600):
        self.profile = tempfile.mkdtemp(prefix="melquiz-chromium-")
        # Chromium's sockets (its SingletonSocket) go in its TMPDIR, and a socket's path has at
        # most 107 bytes: inside the profile where that is short enough, else under /tmp.
        self.scratch = None
        if len(self.profile) > 40:
            self.scratch = tempfile.mkdtemp(prefix="mq-", dir="/tmp")
        flags = list(self.FLAGS)
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
        flags += ["--user-data-dir=" + self.profile, "--remote-debugging-port=0",
                  "--window-size=%d,%d" % (width, height), "about:blank"]
        # Its home and temporary folder inside the profile: whatever it writes goes with it.
        env = dict(os.environ)
        for variable, folder in (("HOME", "home"), ("TMPDIR", "tmp"),
                                 ("XDG_CONFIG_HOME", "home/.config"),
                                 ("XDG_CACHE_HOME", "home/.cache")):
            env[variable] = os.path.join(self.profile, folder)
            os.makedirs(env[variable], exist_ok=True)
        if self.scratch:
            env["TMPDIR"] = self.scratch
        self.process = subprocess.Popen(["chromium"] + flags, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True, env=env)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 60
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.close()
                raise RuntimeError("chromium did not start")
            time.sleep(0.05)
        port = int(open(port_file).read().split()[0])
        with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port) as answer:
            pages = [t for t in json.load(answer) if t["type"] == "page"]
        self.socket = websocket.create_connection(pages[0]["webSocketDebuggerUrl"],
                                                  suppress_origin=True, timeout=120)
        self.next_id = 0
        self.events = []
        self.console = []
        self.requested = []  # every URL the page asked for
        self.send("Runtime.enable")
        self.send("Page.enable")
        self.send("Network.enable")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        try:
            self.socket.close()
        except Exception:
            pass
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        # Helpers of a Chromium that ended by itself (its crash handler) may still write there.
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        shutil.rmtree(self.profile, ignore_errors=True)
        if self.scratch:
            shutil.rmtree(self.scratch, ignore_errors=True)

    def _event(self, message):
        self.events.append(message)
        if message["method"] == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in
                            message["params"]["args"])
            self.console.append(text)
        elif message["method"] == "Network.requestWillBeSent":
            self.requested.append(message["params"]["request"]["url"])
        elif message["method"] == "Runtime.exceptionThrown":
            details = message["params"]["exceptionDetails"]
            self.console.append("exception: " + details.get("exception", {}).get(
                "description", details.get("text", "")))

    def send(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if "method" in message:
                self._event(message)
            elif message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message["result"]

    def pump(self, seconds):
        """Takes in the events that arrive for that long."""
        self.socket.settimeout(seconds)
        try:
            while True:
                self._event(json.loads(self.socket.recv()))
        except websocket.WebSocketTimeoutException:
            pass
        finally:
            self.socket.settimeout(120)

    def evaluate(self, expression, await_promise=True):
        result = self.send("Runtime.evaluate", expression=expression, awaitPromise=await_promise,
                           returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, timeout=30):
        deadline = time.monotonic() + timeout
        # While a page is still loading, what it looks at may not exist yet.
        guarded = "(() => { try { return !!(%s); } catch (e) { return false; } })()" % expression
        while time.monotonic() < deadline:
            if self.evaluate(guarded):
                return
            time.sleep(0.02)
        raise AssertionError("timed out waiting for " + expression)

    def navigate(self, url):
        self.send("Page.navigate", url=url)

    # Trusted input, as a person's keyboard and mouse give it.
    KEYS = {"Enter": (13, "\r"), "Backspace": (8, ""), "Tab": (9, ""), "Escape": (27, ""),
            "Delete": (46, ""), "Home": (36, ""), "End": (35, ""), "ArrowLeft": (37, ""),
            " ": (32, " ")}

    def key(self, key, modifiers=0, code=None):
        """One key pressed and released; modifiers: 1 Alt, 2 Ctrl, 8 Shift."""
        keycode, text = self.KEYS.get(key, (ord(key.upper()) if len(key) == 1 else 0, key))
        if modifiers & 3 and key != "Enter":
            text = ""
        if key == "Enter" and modifiers & 2:
            text = "\n"
        if code is None:
            code = ("Key" + key.upper()) if len(key) == 1 and key.isalpha() and key.isascii() \
                else {" ": "Space"}.get(key, key)
        base = dict(key=key, code=code, windowsVirtualKeyCode=keycode, modifiers=modifiers)
        self.send("Input.dispatchKeyEvent", type="keyDown" if text else "rawKeyDown", text=text,
                  **base)
        self.send("Input.dispatchKeyEvent", type="keyUp", **base)

    def type(self, text):
        for character in text:
            self.send("Input.dispatchKeyEvent", type="keyDown", key=character, text=character)
            self.send("Input.dispatchKeyEvent", type="keyUp", key=character)

    def click_at(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                      clickCount=1)

    def click(self, selector):
        """A click in the middle of the element, where a person would aim."""
        box = self.evaluate("(() => { const r = document.querySelector(%s)"
                            ".getBoundingClientRect(); return [r.x + r.width / 2,"
                            " r.y + r.height / 2]; })()" % json.dumps(selector))
        self.click_at(*box)

    def screenshot(self, path):
        import base64
        data = self.send("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as file:
            file.write(base64.b64decode(data))
