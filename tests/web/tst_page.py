"""The real page, Melquiz.html, in headless Chromium, driven with trusted input as a person's
keyboard and mouse give it, and read back from the page, its storage and Chromium's
accessibility tree. Usage: tst_page.py BUILD-FOLDER CASE (one of the functions below)."""

import json
import os
import re
import sys

from chromium import Chromium, QuietHandler, Server

SOURCE = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(SOURCE, "..", "Capitals.h"), encoding="utf-8") as header:
    CAPITALS = dict(re.findall(r'\{"(What is the capital of [^"]+\?)", "(\w+)"\}', header.read()))
assert len(CAPITALS) == 5

REMINDER = ('For debugging, the "right" answers have been set to just the first letter of the '
            'real answer. And lower case will do.')
ALT, CTRL, SHIFT = 1, 2, 8


class Page:
    def __init__(self, browser, server):
        self.browser = browser
        self.server = server

    def open(self, query=""):
        self.browser.navigate(self.server.url("Melquiz.html" + query))
        self.browser.wait_for("!!document.querySelector('.melquiz-form:not([hidden])') && "
                              "document.activeElement.dataset.name === 'eUsersAnswer'")

    def js(self, expression):
        return self.browser.evaluate(expression)

    def control(self, name):
        return "document.querySelector('[data-name=%s]')" % json.dumps(name)

    def text(self, name):
        return self.js("(e => e.value !== undefined && e.tagName === 'INPUT' ? e.value : "
                       "e.textContent)(%s)" % self.control(name))

    def focused(self):
        return self.js("(e => e.dataset.name || e.id || e.className)(document.activeElement)")

    def box(self):
        return self.js("MelquizWeb.box && {caption: MelquizWeb.box.caption, text: "
                       "MelquizWeb.box.text, error: MelquizWeb.box.error}")

    def settle(self):
        # Input is handled in the listener's promise reaction; one round trip lets it finish.
        self.browser.pump(0.05)
        self.js("new Promise(r => setTimeout(r, 0))")

    def answer(self, text):
        self.browser.type(text)
        self.browser.key("Enter")
        self.settle()

    def right_answer(self):
        return CAPITALS[self.text("laQuestion")][0].lower()

    def stored(self, path="/Score.txt"):
        return self.js("(t => t === null ? null : Array.from(t, c => c.charCodeAt(0)))"
                       "(localStorage.getItem('Melquiz file ' + %s))" % json.dumps(path))

    def ended(self):
        return self.js("!document.getElementById('melquiz-end').hidden && "
                       "!document.getElementById('melquiz-desktop')")


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def shown(value):
    """A value for a failure's message: a file's bytes as bytes, and never too long to read."""
    if isinstance(value, list) and value and all(isinstance(b, int) and 0 <= b < 256
                                                 for b in value):
        value = bytes(value)
    text = repr(value)
    return text if len(text) <= 300 else text[:300] + "..."


def equal(actual, expected, what):
    if actual != expected:
        raise AssertionError("%s: %s, expected %s" % (what, shown(actual), shown(expected)))


DESIGN = {  # left, top, width, height on the client area; None: sized to its text
    "Label1": (32, 16, None, None), "laUser": (32, 40, None, None),
    "laQuestion": (32, 64, None, None), "eUsersAnswer": (32, 88, 177, 21),
    "laMessages": (32, 128, None, None), "laTxtQsDone": (32, 168, None, None),
    "laTxtScore": (128, 169, None, None), "laQsDone": (40, 184, None, None),
    "laScore": (136, 184, None, None), "buSaveScore": (40, 216, 75, 25),
    "buQuit": (136, 216, 73, 25), "laDebugAidWarning": (24, 256, None, None),
    "laDebugAidWarning2": (24, 272, None, None),
}


def layout(page):
    """The window to the pixel: frame, client area, the 13 controls, fonts, colours, texts."""
    page.open("?Ann")
    equal(page.js("document.title"), "MelquizF1", "the page's title")
    frame = page.js("(r => [r.x, r.y, r.width, r.height])(document.querySelector("
                    "'.melquiz-form').getBoundingClientRect())")
    equal(frame, [192, 114, 399, 343], "the window's outer rectangle")
    equal(page.js("document.querySelector('.melquiz-caption').textContent"), "MelquizF1",
          "the title bar")
    check(page.js("!!document.querySelector('.melquiz-form .melquiz-close')"), "a close box")
    client = page.js("(r => [r.x, r.y])(document.querySelector('.melquiz-client')"
                     ".getBoundingClientRect())")
    equal(page.js("getComputedStyle(document.querySelector('.melquiz-client')).backgroundColor"),
          page.js("(e => (document.body.append(e), getComputedStyle(e).backgroundColor))"
                  "(Object.assign(document.createElement('div'), {style: 'background: ButtonFace'}))"),
          "the client area's colour is the system's button face")
    equal(page.js("document.querySelectorAll('.melquiz-client > *').length"), 13, "controls")
    for name, (left, top, width, height) in DESIGN.items():
        box = page.js("(r => [r.x, r.y, r.width, r.height])(%s.getBoundingClientRect())"
                      % page.control(name))
        equal([box[0] - client[0], box[1] - client[1]], [left, top], name + "'s place")
        if width is not None:
            equal(box[2:], [width, height], name + "'s size")
        else:
            # Sized to its caption: exactly the text's own width.
            text_width = page.js("(e => { const r = document.createRange(); r.selectNodeContents(e);"
                                 " return r.getBoundingClientRect().width; })(%s)" % page.control(name))
            check(abs(box[2] - text_width) < 1, "%s is as wide as its text" % name)
    for name, size in (("laUser", "11px"), ("buQuit", "11px"), ("eUsersAnswer", "11px"),
                       ("Label1", "13px")):
        style = page.js("(s => [s.fontFamily, s.fontSize])(getComputedStyle(%s))" % page.control(name))
        equal(style, ['"MS Sans Serif", sans-serif', size], name + "'s font")
    equal(page.text("laDebugAidWarning2"),
          'true answer. E.g. for Berlin just type "b". See "Prep Q" code to revert.', "the note")
    equal(page.js("%s.innerHTML" % page.control("buQuit")), "<u>Q</u>uit", "Quit's accelerator")
    equal(page.text("laUser"), "User's name: Ann", "the name line")


def command_line(page):
    """The query string is the command line; none plays as FromHardCode."""
    for query, line in (("", "User's name: FromHardCode"), ("?Zo%C3%AB", "User's name: Zoë"),
                        ("?Ann%20Lee", "User's name: Ann"),
                        ("?%22Ann%20Lee%22", "User's name: Ann Lee"),
                        ("?Tom%26Jerry", "User's name: Tom&Jerry"),
                        ("?%3Cb%3EBo", "User's name: <b>Bo")):
        page.open(query)
        equal(page.text("laUser"), line, "the name line for " + repr(query))
    equal(page.js("document.querySelector('[data-name=laUser]').children.length"), 0,
          "a name is text, never markup")


def keys(page):
    """Keys edit the box in the order typed; Enter and Ctrl+M judge; Tab keeps to the window."""
    page.open("?Ann")
    steps = (  # keys or text, in turn; the box's contents then
        (["ab", "ArrowLeft", "x"], "axb", "a key the browser moves the caret with keeps its turn"),
        (["Backspace", "Home", "Delete"], "b", "Backspace, Home and Delete edit"),
        (["é", "Backspace", "ë"], "ëb", "a character outside ASCII goes in whole"),
        (["Backspace"], "b", "and goes whole"),
    )
    for actions, expected, what in steps:
        for action in actions:
            if action in page.browser.KEYS or action.startswith("Arrow"):
                page.browser.key(action)
            else:
                page.browser.type(action)
        page.settle()
        equal(page.text("eUsersAnswer"), expected, what)
    for key, modifiers in (("j", CTRL), ("Escape", 0), ("Enter", ALT), ("w", CTRL)):
        page.browser.key(key, modifiers)
        page.settle()
        equal(page.text("laQsDone"), "0", "%s %d judges nothing" % (key, modifiers))
        equal(page.text("eUsersAnswer"), "b", "%s %d types nothing" % (key, modifiers))
    page.browser.key("Home")
    page.browser.key("Delete")
    page.browser.type(page.right_answer())
    page.browser.key("m", CTRL)
    page.settle()
    equal([page.text("laQsDone"), page.text("laScore"), page.text("laMessages")],
          ["1", "20", "Right! Good!"], "Ctrl+M judges")
    page.browser.type("x")
    page.browser.key("Enter", SHIFT)
    page.settle()
    equal(page.text("laQsDone"), "2", "Shift+Enter judges")
    # Tab order: answer, Quit, Save Score, and round within the window.
    order = []
    for _ in range(4):
        page.browser.key("Tab")
        order.append(page.focused())
    equal(order, ["buQuit", "buSaveScore", "eUsersAnswer", "buQuit"], "Tab order")
    page.browser.key("Tab", SHIFT)
    equal(page.focused(), "eUsersAnswer", "Shift+Tab goes back")


def boxes(page):
    """The reminder box is modal: the window takes no key or click; OK, Enter, Space or Escape
    close it, and the focus goes back."""
    page.open("?Ann")
    for close in ("Enter", " ", "Escape", "click"):
        page.browser.type("ab")
        page.browser.key("Enter")
        page.settle()
        box = page.box()
        equal(box, {"caption": "Melquiz", "text": REMINDER, "error": False},
              "the reminder, still up after the Enter that opened it")
        equal(page.js("document.activeElement.textContent"), "OK", "OK has the focus")
        rect = page.js("(r => [r.x + r.width / 2, r.y + r.height / 2])(MelquizWeb.box.element"
                       ".getBoundingClientRect())")
        middle = page.js("[innerWidth / 2, innerHeight / 2]")
        check(abs(rect[0] - middle[0]) <= 1 and abs(rect[1] - middle[1]) <= 1,
              "centred in the page: %r, not %r" % (rect, middle))
        done = page.text("laQsDone")
        page.browser.click("[data-name=buQuit]")
        page.browser.type("z")
        page.settle()
        check(page.box() is not None and not page.ended(), "a click behind the box does nothing")
        equal(page.text("laQsDone"), done, "the window behind took nothing")
        if close == "click":
            page.browser.click(".melquiz-ok")
        else:
            page.browser.key(close)
        page.settle()
        check(page.box() is None, "closed with " + close)
        equal(page.focused(), "eUsersAnswer", "the focus is back after " + close)
        equal(page.text("laQsDone"), str(int(done) + 1), "the answer was judged")
    equal(page.text("eUsersAnswer"), "", "nothing typed behind the box arrived")


def whole_game(page):
    """A player's whole game, from the page's address to the end page and a new game."""
    page.open("?Zo%C3%AB")
    equal(page.text("laUser"), "User's name: Zoë", "the name")
    for _ in range(5):
        page.answer(page.right_answer())
    page.browser.wait_for("!document.getElementById('melquiz-end').hidden")
    check(page.ended(), "the window is gone and the end page shown")
    equal(page.js("document.getElementById('melquiz-end-text').textContent"),
          "The quiz has ended.", "the end page")
    saved = "Zoë made a score of 100\r\n".encode("utf-8")
    equal(page.stored(), list(saved), "Score.txt in the page's storage")
    equal(page.js("document.getElementById('melquiz-score-link').getAttribute('download')"),
          "Score.txt", "the download's name")
    equal(page.js("fetch(document.getElementById('melquiz-score-link').href)"
                  ".then(r => r.arrayBuffer()).then(b => Array.from(new Uint8Array(b)))"),
          list(saved), "the link downloads exactly the bytes saved")
    equal(page.focused(), "melquiz-new-game", "the new game's button has the focus")
    equal(page.js("document.getElementById('melquiz-live').textContent"),
          "Right! Good! Qs Done 5. Score 100. Score saved.", "the last words stay on the end page")
    page.browser.key("Enter")
    page.browser.wait_for("!!document.querySelector('.melquiz-form:not([hidden])')")
    equal(page.text("laUser"), "User's name: Zoë", "a new game, the same name")
    equal(page.text("laQsDone"), "0", "from the start")
    check(page.js("!document.getElementById('melquiz-download').hidden"),
          "the kept score can still be downloaded after the reload")
    # Alt+Q saves the unsaved score and ends.
    page.answer("x")
    page.browser.key("q", ALT)
    page.browser.wait_for("!document.getElementById('melquiz-end').hidden")
    equal(page.stored(), list("Zoë made a score of 0\r\n".encode("utf-8")), "Alt+Q saved")
    requests = set(QuietHandler.requests)
    check(requests <= {"/Melquiz.html?Zo%C3%AB", "/Melquiz.js", "/Melquiz.wasm", "/favicon.ico"},
          "the page loads nothing but its own files: %r" % requests)
    equal([url for url in page.browser.requested if not url.startswith(page.server.url(""))
           and not url.startswith(("blob:", "data:"))], [], "nothing from elsewhere")


def close_box(page):
    """The close box ends the game without saving."""
    page.open("?Ann")
    page.answer("x")
    page.browser.click(".melquiz-close")
    page.browser.wait_for("!document.getElementById('melquiz-end').hidden")
    equal(page.stored(), None, "nothing saved")
    check(page.js("document.getElementById('melquiz-download').hidden"), "no download")


def storage(page):
    """A save survives a reload; a store that refuses is the I/O error box, the earlier score
    kept."""
    page.open("?Ann")
    page.answer(page.right_answer())
    page.browser.click("[data-name=buSaveScore]")
    page.settle()
    first = list(b"Ann made a score of 20\r\n")
    equal(page.stored(), first, "saved")
    # A long name, so the next score line is longer than a full store leaves room for (Chromium
    # lets an entry grow a little beyond its quota).
    page.open("?Ann" + "e" * 3000)
    equal(page.stored(), first, "still there after a reload")
    # Fill the store to its real quota, leaving less room than a score needs.
    page.js("""(() => {
        let chunk = 'x'.repeat(1 << 20), i = 0;
        while (chunk.length) {
            try { localStorage.setItem('filler ' + i++, chunk); }
            catch (e) { chunk = chunk.slice(0, chunk.length >> 1); }
        }
    })()""")
    page.answer("x")
    page.browser.click("[data-name=buSaveScore]")
    page.settle()
    equal(page.box(), {"caption": "Melquiz", "text": "I/O error 51.", "error": True},
          "a full store: the I/O error box with its code")
    page.browser.key("Enter")
    page.settle()
    equal(page.stored(), first, "the earlier score kept in the store")
    equal(page.js("Array.from(FS.readFile('/Score.txt'))"), first, "and in the file")
    # Storage the browser denies (as with cookies blocked): "File access denied".
    page.js("localStorage.clear(); Object.defineProperty(window, 'localStorage', "
            "{get() { throw new DOMException('denied', 'SecurityError'); }}); true")
    page.answer("x")
    page.browser.click("[data-name=buSaveScore]")
    page.settle()
    equal(page.box(), {"caption": "Melquiz", "text": "File access denied.", "error": True},
          "denied storage")


def accessibility(page):
    """Roles and names in Chromium's accessibility tree, and the live region told once."""
    page.open("?Ann")
    page.js("self.changes = 0; new MutationObserver(() => ++self.changes).observe("
            "document.getElementById('melquiz-live') || document.body, "
            "{childList: true, subtree: true, characterData: true})")
    question = page.text("laQuestion")
    page.answer(page.right_answer())
    nodes = page.browser.send("Accessibility.getFullAXTree")["nodes"]
    named = {(n["role"]["value"], n.get("name", {}).get("value")) for n in nodes
             if not n.get("ignored")}
    for role, name in (("textbox", "Answer"), ("button", "Save Score"), ("button", "Quit"),
                       ("group", "Qs Done 1"), ("group", "Score 20"),
                       ("StaticText", "Right! Good!")):
        check((role, name) in named, "%s %r in the accessibility tree" % (role, name))
    equal(page.js("%s.getAttribute('aria-keyshortcuts')" % page.control("buQuit")), "Alt+Q",
          "Quit's shortcut")
    live = [n for n in nodes if n["role"]["value"] == "status"]
    equal(len(live), 1, "one live region")
    told = page.js("document.getElementById('melquiz-live').textContent")
    next_question = page.text("laQuestion")
    equal(told, "Right! Good! Qs Done 1. Score 20. " + next_question, "what is told")
    check(question, "a question was on show")
    equal(page.js("self.changes"), 1, "told once")
    equal(page.js("document.getElementById('melquiz-live').getAttribute('aria-live')"),
          "polite", "a polite live region")


def broken_module(page):
    """A module the browser cannot compile: the page says so, in place of the window."""
    import shutil
    import tempfile
    folder = page.server.httpd.RequestHandlerClass.keywords["directory"]
    with tempfile.TemporaryDirectory(prefix="melquiz-broken-") as copy:
        for name in ("Melquiz.html", "Melquiz.js"):
            shutil.copy(os.path.join(folder, name), copy)
        with open(os.path.join(copy, "Melquiz.wasm"), "wb") as wasm:
            wasm.write(b"\0asm broken")
        broken = Server(copy)
        try:
            page.browser.navigate(broken.url("Melquiz.html?Ann"))
            page.browser.wait_for("!document.getElementById('melquiz-end').hidden")
            text = page.js("document.getElementById('melquiz-end-text').textContent")
            check(text.startswith("Melquiz could not start in this browser: CompileError"), text)
            check(page.js("document.getElementById('melquiz-new-game').hidden"), "no new game")
        finally:
            broken.close()


def main():
    folder, case = sys.argv[1], sys.argv[2]
    server = Server(folder)
    try:
        with Chromium() as browser:
            globals()[case](Page(browser, server))
    finally:
        server.close()
    print(case + ": passed")


if __name__ == "__main__":
    main()
