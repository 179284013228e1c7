#include "vcl/Application.h"

#include "rtl/Params.h"
#include "rtl/Text.h"

#include <QApplication>
#include <QFont>

#include <cassert>

namespace {
TApplication* current = nullptr;
}

TApplication::TApplication(int argc, char** argv)
    : title_(ApplicationTitle(argc > 0 ? argv[0] : "")) {
    assert(current == nullptr);
    InitParams(argc, argv);
    // Qt sees only the program path: every argument is the quiz's, so a player called
    // "-reverse" or "-style" keeps that name instead of losing it to Qt's option parser.
    qt_ = std::make_unique<QApplication>(qtArgc_, argv);
    // The design's face is a Windows one; Liberation Sans has the same metrics, so the
    // layout's texts fit where fontconfig's default stand-in would be too wide.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    current = this;
}

TApplication::~TApplication() {
    forms_.clear();
    current = nullptr;
}

void TApplication::adopt(std::unique_ptr<TForm> form) {
    TForm& created = *form;
    forms_.push_back(std::move(form));
    created.DoCreate();
}

int TApplication::Run() {
    if (!forms_.empty())
        forms_.front()->Show();
    const int status = QApplication::exec();
    terminated_ = false; // the request has been carried out
    return status;
}

void TApplication::Terminate() {
    terminated_ = true;
    QCoreApplication::exit(0);
}

TApplication& Application() {
    assert(current != nullptr);
    return *current;
}

std::string ApplicationTitle(std::string_view programPath) {
    std::string_view name = programPath.substr(programPath.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    if (name.empty())
        return {};
    return name.front() + LowerCase(name.substr(1));
}
