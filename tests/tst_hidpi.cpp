// Runs with QT_SCALE_FACTOR=2 (set for this test alone): the window must scale as a whole and
// render sharply at the screen's resolution.
#include "WindowFixture.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <iterator>

class TestHighDpi : public QObject {
    Q_OBJECT

private slots:
    void windowScalesWithTheScreen() {
        QuizWindow quiz({"Ann"});
        quiz.form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(quiz.window()));
        QCOMPARE(quiz.window()->devicePixelRatio(), 2.0);
        // In device-independent pixels the window keeps its size, frame included...
        QTRY_COMPARE(quiz.window()->frameGeometry().size(), QSize(399, 343));
        // ...and on the screen it is twice as large in each direction.
        const QPixmap grab = quiz.window()->grab();
        QCOMPARE(grab.devicePixelRatio(), 2.0);
        QCOMPARE(grab.size(), quiz.window()->size() * 2);

        const QRect client = quiz.window()->rect();
        for (const char* name : {"laQuestion", "laUser", "laTxtQsDone", "laTxtScore", "laQsDone",
                                 "laScore", "laDebugAidWarning", "laDebugAidWarning2", "Label1"}) {
            QLabel* label = quiz.label(name);
            QVERIFY2(client.contains(label->geometry()), name);
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()), name);
        }
    }

    // Text drawn at twice the resolution has edges finer than 2 x 2 device pixels; a 1x bitmap
    // blown up has none. Count, over the notes' text, the 2 x 2 blocks that are not one colour.
    void textIsSharp() {
        QuizWindow quiz;
        quiz.form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(quiz.window()));
        QLabel* note = quiz.label("laDebugAidWarning");
        const QImage image = note->grab().toImage();
        QCOMPARE(image.size(), note->size() * 2);
        const QRgb background = image.pixel(0, 0);
        int inked = 0;
        int detailed = 0;
        for (int y = 0; y + 1 < image.height(); y += 2) {
            for (int x = 0; x + 1 < image.width(); x += 2) {
                const QRgb block[] = {image.pixel(x, y), image.pixel(x + 1, y),
                                      image.pixel(x, y + 1), image.pixel(x + 1, y + 1)};
                const bool ink = std::any_of(std::begin(block), std::end(block),
                                             [&](QRgb p) { return p != background; });
                if (!ink)
                    continue;
                ++inked;
                if (std::any_of(std::begin(block), std::end(block),
                                [&](QRgb p) { return p != block[0]; }))
                    ++detailed;
            }
        }
        QVERIFY(inked > 100);
        QVERIFY2(detailed * 2 > inked,
                 qPrintable(QString("%1 of %2 blocks").arg(detailed).arg(inked)));
    }
};

MELQUIZ_TEST_MAIN(TestHighDpi)
#include "tst_hidpi.moc"
