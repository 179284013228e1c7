"""scripts/run-web NAME, as a learner starts it: it prints the address, and the page served
there plays through to a saved score and the end page. Usage: run_web_test.py SOURCE-FOLDER"""

import os
import signal
import socket
import subprocess
import sys

from chromium import Chromium
import tst_page


class Served:
    """The page as run-web serves it, for tst_page.Page."""

    def __init__(self, address):
        self.address = address

    def url(self, path):
        base = self.address.split("Melquiz.html")[0]
        if path.startswith("Melquiz.html"):
            return self.address  # the address run-web printed, with its name
        return base + path


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def main():
    source = sys.argv[1]
    port = free_port()
    env = dict(os.environ, MELQUIZ_WEB_PORT=str(port))
    server = subprocess.Popen([os.path.join(source, "scripts", "run-web"), "Zoë"], env=env,
                              stdout=subprocess.PIPE, text=True, start_new_session=True)
    try:
        line = server.stdout.readline()
        expected = "Melquiz in the browser: http://127.0.0.1:%d/Melquiz.html?Zo%%C3%%AB\n" % port
        tst_page.equal(line, expected, "what run-web prints")
        with Chromium() as browser:
            page = tst_page.Page(browser, Served(line.split(": ", 1)[1].strip()))
            page.open()
            tst_page.equal(page.text("laUser"), "User's name: Zoë", "the name from run-web")
            for _ in range(5):
                page.answer(page.right_answer())
            browser.wait_for("!document.getElementById('melquiz-end').hidden")
            tst_page.equal(page.stored(), list("Zoë made a score of 100\r\n".encode()),
                           "the saved score")
            # The bare address leads to the page.
            browser.navigate("http://127.0.0.1:%d/" % port)
            browser.wait_for("location.pathname === '/Melquiz.html'")
    finally:
        os.killpg(server.pid, signal.SIGTERM)
        server.wait(10)
    print("run-web: served and played")


if __name__ == "__main__":
    main()
