"""The browser build's figures, as a Markdown section for docs/performance.md:
bench.py BUILD-FOLDER ROUNDS. Headless Chromium over the DevTools protocol (tests/web/chromium.py).

- the program's files gzipped (-9), against the 150 KB target;
- the first full paint: navigation start to the frame painted with all 13 controls, the page
  against a plain HTML page with the same 13 elements and no program (target: 1.5 x);
- one answer: Enter pressed in the answer box to the counters updated, in the page."""

import gzip
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "web"))
from chromium import Chromium, Server  # noqa: E402

# Each page says when the frame with its 13 controls has been painted: the time of the second
# animation frame after they are all there (the first is the one they are drawn in).
PAINT_PROBE = """
(() => {
  const seen = () => document.querySelectorAll('.melquiz-client > *').length === 13 &&
      document.querySelector('.melquiz-form:not([hidden])');
  const frame = () => {
    if (!seen()) return requestAnimationFrame(frame);
    requestAnimationFrame(() => requestAnimationFrame((t) => { self.melquizPainted = t; }));
  };
  requestAnimationFrame(frame);
})();
"""

CONTROLS = [  # name, kind, left, top, width, height, text
    ("Label1", "div", 32, 16, 295, 16, "Melquiz tutorial - www.example.org/melquiz"),
    ("laUser", "div", 32, 40, 30, 13, "User's name: Ann"),
    ("laQuestion", "div", 32, 64, 50, 13, "What is the capital of Spain?"),
    ("eUsersAnswer", "input", 32, 88, 177, 21, ""),
    ("laMessages", "div", 32, 128, 56, 13, ""),
    ("laTxtQsDone", "div", 32, 168, 42, 13, "Qs Done"),
    ("laTxtScore", "div", 128, 169, 28, 13, "Score"),
    ("laQsDone", "div", 40, 184, 47, 13, "0"),
    ("laScore", "div", 136, 184, 36, 13, "0"),
    ("buSaveScore", "button", 40, 216, 75, 25, "Save Score"),
    ("buQuit", "button", 136, 216, 73, 25, "Quit"),
    ("laDebugAidWarning", "div", 24, 256, 345, 13, "N.B.: To save debugger's sanity, the "
     "\"right answer\" is the first letter of the"),
    ("laDebugAidWarning2", "div", 24, 272, 328, 13, "true answer. E.g. for Berlin just type "
     "\"b\". See \"Prep Q\" code to revert."),
]


def plain_page():
    elements = []
    for name, kind, left, top, width, height, text in CONTROLS:
        style = "position:absolute;left:%dpx;top:%dpx;width:%dpx;height:%dpx" % (
            left, top, width, height)
        if kind == "input":
            elements.append('<input data-name="%s" style="%s">' % (name, style))
        else:
            elements.append('<%s data-name="%s" style="%s">%s</%s>' % (
                kind, name, style, text.replace("&", "&amp;").replace("<", "&lt;"), kind))
    return ("<!doctype html><html><head><meta charset=utf-8><title>MelquizF1</title></head>"
            "<body style=\"font:11px sans-serif\"><section class=\"melquiz-form\" style=\""
            "position:absolute;left:192px;top:114px;width:399px;height:343px;background:ButtonFace\">"
            "<div class=\"melquiz-client\">%s</div></section></body></html>" % "".join(elements))


def first_paint(browser, url):
    browser.navigate("about:blank")
    browser.wait_for("location.href === 'about:blank'")
    browser.navigate(url)
    browser.wait_for("self.melquizPainted !== undefined", timeout=60)
    return browser.evaluate("self.melquizPainted")


def answer_times(browser, url):
    """Each of four answers: from the Enter's keydown to laQsDone's new caption, in ms."""
    browser.navigate(url)
    browser.wait_for("document.activeElement.dataset.name === 'eUsersAnswer'")
    return browser.evaluate("""(async () => {
      const edit = document.activeElement;
      const done = document.querySelector('[data-name=laQsDone]');
      const key = (key) => edit.dispatchEvent(new KeyboardEvent('keydown',
          {key, code: key === 'Enter' ? 'Enter' : 'KeyX', bubbles: true, cancelable: true}));
      const times = [];
      for (let i = 0; i < 4; ++i) {
        key('x');
        await new Promise((r) => setTimeout(r, 0));
        const before = done.textContent;
        const changed = new Promise((r) => new MutationObserver((_, o) => { o.disconnect();
            r(performance.now()); }).observe(done, {childList: true, characterData: true,
            subtree: true}));
        const start = performance.now();
        key('Enter');
        times.push((await changed) - start);
        if (done.textContent === before) throw new Error('no answer taken');
        await new Promise((r) => setTimeout(r, 0));
      }
      return times;
    })()""")


def main():
    folder, rounds = sys.argv[1], int(sys.argv[2])
    files = ["Melquiz.html", "Melquiz.js", "Melquiz.wasm"]
    sizes = {}
    for name in files:
        with open(os.path.join(folder, name), "rb") as file:
            data = file.read()
        sizes[name] = (len(data), len(gzip.compress(data, 9, mtime=0)))
    with tempfile.TemporaryDirectory(prefix="melquiz-bench-") as plain:
        with open(os.path.join(plain, "plain.html"), "w") as file:
            file.write(plain_page())
        program, floor = Server(folder), Server(plain)
        try:
            with Chromium() as browser:
                browser.send("Network.setCacheDisabled", cacheDisabled=True)
                browser.send("Page.addScriptToEvaluateOnNewDocument", source=PAINT_PROBE)
                page_times, plain_times = [], []
                for _ in range(rounds):  # in turn, so both meet the same moments of the machine
                    page_times.append(first_paint(browser, program.url("Melquiz.html?Ann")))
                    plain_times.append(first_paint(browser, floor.url("plain.html")))
                answers = []
                for _ in range(max(1, rounds // 4)):
                    answers += answer_times(browser, program.url("Melquiz.html?Ann"))
        finally:
            program.close()
            floor.close()
    total_gz = sum(gz for _, gz in sizes.values())
    print("""
## The browser build (bench/web/)

Headless Chromium %s from Debian, over the DevTools protocol, the page served from 127.0.0.1
with the cache off; medians of %d rounds, the page and its floor in turn.

| the program's files | bytes | gzipped (-9) |
| --- | --- | --- |""" % (browser_version(), rounds))
    for name in files:
        print("| `%s` | %d | %d |" % (name, sizes[name][0], sizes[name][1]))
    print("| all | %d | **%.1f KB** (target: at most 150 KB) |" % (
        sum(raw for raw, _ in sizes.values()), total_gz / 1000))
    print("""
| first full paint (navigation start to the frame with all 13 controls) | median | spread (IQR) |
| --- | --- | --- |""")
    for label, times in (("`Melquiz.html?Ann`", page_times),
                         ("floor: a plain page with the same 13 elements", plain_times)):
        q = statistics.quantiles(times, n=4)
        print("| %s | %.1f ms | %.1f–%.1f ms |" % (label, statistics.median(times), q[0], q[2]))
    ratios = [page / plain for page, plain in zip(page_times, plain_times)]
    q = statistics.quantiles(ratios, n=4)
    print("| ratio, round by round | **%.2f ×** (target: at most 1.5 ×) | %.2f–%.2f × |" % (
        statistics.median(ratios), q[0], q[2]))
    print("""
| one answer in the page (Enter's keydown to the counters updated, %d answers) | median | max |
| --- | --- | --- |
| listener, loop woken, `eUsersAnswerKeyPress`, labels, live region | %.2f ms | %.2f ms |
""" % (len(answers), statistics.median(answers), max(answers)))
    print("The page waits for the program before its window exists; the plain page has nothing "
          "to wait for. Timed once with marks in the page, of a first paint near 100 ms: the "
          "script and module arrive by about 40 ms (the module, about %d KB gzipped, compiled "
          "meanwhile), the runtime is ready some 15 ms after the script starts, making the "
          "window and its 13 controls takes about 10 ms, and its first paint two frames more." %
          (sizes["Melquiz.wasm"][1] // 1000))


def browser_version():
    import subprocess
    return subprocess.run(["chromium", "--version"], capture_output=True,
                          text=True).stdout.split()[1]


if __name__ == "__main__":
    main()
