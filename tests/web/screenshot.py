"""A picture of the page's window as headless Chromium draws it, frame included, at 100 % zoom:
screenshot.py BUILD-FOLDER OUT.png [NAME]. (docs/window-web.png is made so.)"""

import base64
import sys
import urllib.parse

from chromium import Chromium, Server


def main():
    folder, out = sys.argv[1], sys.argv[2]
    name = sys.argv[3] if len(sys.argv) > 3 else "Ann"
    server = Server(folder)
    try:
        with Chromium() as browser:
            browser.navigate(server.url("Melquiz.html?" + urllib.parse.quote(name)))
            browser.wait_for("document.activeElement.dataset.name === 'eUsersAnswer'")
            browser.evaluate("new Promise(r => requestAnimationFrame(() => setTimeout(r, 100)))")
            x, y, width, height = browser.evaluate(
                "(r => [r.x, r.y, r.width, r.height])(document.querySelector('.melquiz-form')"
                ".getBoundingClientRect())")
            data = browser.send("Page.captureScreenshot", format="png",
                                clip=dict(x=x, y=y, width=width, height=height, scale=1))["data"]
            with open(out, "wb") as file:
                file.write(base64.b64decode(data))
            print("wrote %s (%dx%d)" % (out, width, height))
    finally:
        server.close()


if __name__ == "__main__":
    main()
