// Runs on a real X server (scripts/with-x) under the font configuration and desktop settings its
// environment gives: the face message boxes are drawn in must be MELQUIZ_BOX_FACE.
#include "TestSupport.h"

#include "vcl/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QTimer>

class TestBoxFont : public QObject {
    Q_OBJECT

private slots:
    void boxIsDrawnInTheExpectedFace() {
        const QString expected = qEnvironmentVariable("MELQUIZ_BOX_FACE");
        QVERIFY2(!expected.isEmpty(), "MELQUIZ_BOX_FACE names the face the box must use");
        QString used;
        bool fixedPitch = true;
        // Looked at once the box is up, then closed by its OK button.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            const QLabel* text = box->findChild<QLabel*>("qt_msgbox_label");
            QVERIFY(text != nullptr);
            const QFontInfo face(text->font());
            used = face.family();
            fixedPitch = face.fixedPitch();
            box->button(QMessageBox::Ok)->click();
        });
        ShowMessage("For debugging, the \"right\" answers have been set to just the first letter");
        QCOMPARE(used, expected);
        if (!qEnvironmentVariableIsSet("MELQUIZ_BOX_FACE_FIXED"))
            QVERIFY2(!fixedPitch, qPrintable(used));
    }
};

MELQUIZ_TEST_MAIN(TestBoxFont)
#include "tst_boxfont.moc"
