"""Runs a test program built for the browser in headless Chromium and passes on its output and
exit status: run_page.py FOLDER PAGE [ARGUMENT...]."""

import os
import sys
import time
import urllib.parse

from chromium import Chromium, Server


def main():
    folder, page, arguments = sys.argv[1], sys.argv[2], sys.argv[3:]
    if not os.path.isfile(os.path.join(folder, page)):
        print("%s: no such page in %s" % (page, folder), file=sys.stderr)
        return 1
    server = Server(folder)
    try:
        with Chromium() as browser:
            fragment = urllib.parse.quote("\u0001".join(arguments))
            browser.navigate(server.url(page) + ("#" + fragment if arguments else ""))
            deadline = time.monotonic() + 240
            status = None
            shown = 0
            while status is None and time.monotonic() < deadline:
                browser.pump(0.1)
                status = browser.evaluate("self.melquizExit")
                for line in browser.console[shown:]:
                    print(line, flush=True)
                shown = len(browser.console)
            browser.pump(0.1)
            for line in browser.console[shown:]:
                print(line, flush=True)
            if status is None:
                print("%s: no exit within 240 s" % page, file=sys.stderr)
                return 1
            return int(status)
    finally:
        server.close()


if __name__ == "__main__":
    sys.exit(main())
