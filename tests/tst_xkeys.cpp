// Runs on a real X server (scripts/with-x): the key codes the answer box's handler receives for
// real key strokes, and the keys that press a focused button, sent through the X server by
// xdotool as a keyboard would send them.
#include "TestSupport.h"

#include "vcl/Button.h"
#include "vcl/Edit.h"
#include "vcl/Form.h"

#include <QApplication>
#include <QProcess>

#include <cstdlib>
#include <memory>

namespace {
class TKeyForm : public TForm {
public:
    TKeyForm()
        : TForm("KeyForm") {
        SetBounds(100, 100, 300, 100);
        Edit.SetBounds(10, 10, 200, 21);
        Button.SetBounds(10, 40, 75, 25);
        Button.SetCaption("Save Score");
        SetTabOrder({&Edit, &Button});
    }
    TEdit Edit{*this, "Edit"};
    TButton Button{*this, "Button"};
};

bool xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}
} // namespace

class TestXKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<TKeyForm> form;
    std::vector<int> seen;

private slots:
    void initTestCase() {
        QVERIFY2(QGuiApplication::platformName() == "xcb", "needs a real X server");
        form = std::make_unique<TKeyForm>();
        form->Edit.OnKeyPress = [this](TObject*, char Key) {
            seen.push_back(static_cast<unsigned char>(Key));
        };
        form->Show();
        QVERIFY(QTest::qWaitForWindowActive(TopLevel("KeyForm")));
    }
    void cleanupTestCase() { form.reset(); }

    void realKeys_data() {
        QTest::addColumn<QStringList>("strokes"); // xdotool's arguments
        QTest::addColumn<std::vector<int>>("codes");
        QTest::newRow("Return") << QStringList{"key", "Return"} << std::vector<int>{13};
        QTest::newRow("keypad Enter") << QStringList{"key", "KP_Enter"} << std::vector<int>{13};
        QTest::newRow("Shift+Enter") << QStringList{"key", "shift+Return"} << std::vector<int>{13};
        QTest::newRow("Ctrl+M") << QStringList{"key", "ctrl+m"} << std::vector<int>{13};
        QTest::newRow("Ctrl+Enter") << QStringList{"key", "ctrl+Return"} << std::vector<int>{10};
        QTest::newRow("Ctrl+keypad Enter")
            << QStringList{"key", "ctrl+KP_Enter"} << std::vector<int>{10};
        QTest::newRow("Alt+Enter") << QStringList{"key", "alt+Return"} << std::vector<int>{};
        QTest::newRow("letter") << QStringList{"type", "b"} << std::vector<int>{'b'};
        QTest::newRow("Backspace") << QStringList{"key", "BackSpace"} << std::vector<int>{8};
        QTest::newRow("non-ASCII letter") << QStringList{"key", "eacute"} << std::vector<int>{'?'};
        QTest::newRow("emoji") << QStringList{"key", "U1F600"} << std::vector<int>{'?'};
    }
    void realKeys() {
        QFETCH(QStringList, strokes);
        QFETCH(std::vector<int>, codes);
        seen.clear();
        QVERIFY(xdotool(strokes));
        // A letter after them marks where their keys end, however many codes they gave.
        QVERIFY(xdotool({"key", "z"}));
        QTRY_VERIFY(!seen.empty() && seen.back() == 'z');
        seen.pop_back();
        QCOMPARE(seen, codes);
    }

    void keysPressTheFocusedButton_data() {
        QTest::addColumn<QString>("key"); // xdotool's name for it
        QTest::addColumn<int>("clicks");
        QTest::newRow("Return") << "Return" << 1;
        QTest::newRow("keypad Enter") << "KP_Enter" << 1;
        QTest::newRow("Space") << "space" << 1;
        QTest::newRow("Alt+Enter") << "alt+Return" << 0;
    }
    // Focused by Tab, the button is pressed by Enter, keypad Enter and Space, as a click does.
    void keysPressTheFocusedButton() {
        QFETCH(QString, key);
        QFETCH(int, clicks);
        int clicked = 0;
        form->Button.OnClick = [&](TObject*) { ++clicked; };
        QVERIFY(xdotool({"key", "Tab"}));
        QTRY_VERIFY(QApplication::focusWidget() != nullptr &&
                    QApplication::focusWidget()->objectName() == "Button");
        seen.clear();
        QVERIFY(xdotool({"key", key}));
        // Tab back to the box, and a letter there marks where the key's effects end.
        QVERIFY(xdotool({"key", "Tab", "z"}));
        QTRY_VERIFY(!seen.empty() && seen.back() == 'z');
        QCOMPARE(seen, std::vector<int>{'z'}); // nothing reached the box before it
        QCOMPARE(clicked, clicks);
        form->Button.OnClick = nullptr;
    }
};

int main(int argc, char** argv) {
    // Keys for an accented letter and an emoji, as a keyboard layout with them would have, put
    // in place before Qt reads the keyboard map.
    if (std::system("xmodmap -e 'keycode 93 = eacute Eacute' -e 'keycode 97 = U1F600'") != 0)
        return 2;
    TApplication application(1, argv);
    TestXKeys test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_xkeys.moc"
