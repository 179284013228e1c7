#include "vcl/Application.h"

#include "rtl/Params.h"
#include "vcl/qt/Announcer.h"
#include "vcl/qt/Native.h"

#include <QFont>

#include <cassert>

TApplication::TApplication(int argc, char** argv)
    : native_(std::make_unique<Native>()) {
    assert(current_ == nullptr);
    InitParams(argc, argv);
    title_ = ApplicationTitle(ProgramFileName());
    // Qt sees only the program path: every argument is the quiz's, so a player called
    // "-reverse" or "-style" keeps that name instead of losing it to Qt's option parser.
    static int qtArgc = 1;
    native_->qt = std::make_unique<QApplication>(qtArgc, argv);
    // The design's face is a Windows one; Liberation Sans has the same metrics, so the
    // layout's texts fit where fontconfig's default stand-in would be too wide.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    current_ = this;
}

TApplication::~TApplication() {
    forms_.clear();
    current_ = nullptr;
}

int TApplication::Run() {
    if (!forms_.empty())
        forms_.front()->Show();
    const int status = QApplication::exec();
    Announcer::LingerWhileSpeaking();
    terminated_ = false; // the request has been carried out
    return status;
}

void TApplication::Terminate() {
    terminated_ = true;
    QCoreApplication::exit(0);
}
