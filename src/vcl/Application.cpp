/*
 * Carries the program from its command line to the end of its message loop. The constructor
 * prepares the title and toolkit, CreateForm hands each form to adopt, and Run shows the first one
 * and dispatches events.
 */
#include "vcl/Application.h"

#include "rtl/Params.h"
#include "rtl/Text.h"
#include "vcl/Announcer.h"
#include "vcl/Backend.h"

#include <cassert>

TApplication::TApplication(int argc, char** argv) {
    assert(current_ == nullptr);
    InitParams(argc, argv);
    title_ = ApplicationTitle(ProgramFileName());
    native_ = StartToolkit(title_);
    current_ = this;
}

TApplication::~TApplication() {
    // Forms are destroyed while the toolkit still runs and Application() still answers.
    forms_.clear();
    native_.reset();
    current_ = nullptr;
}

void TApplication::adopt(std::unique_ptr<TForm> form) {
    TForm& created = *form;
    // Stored before OnCreate runs; the reference stays valid even if that handler creates more
    // forms and the vector grows.
    forms_.push_back(std::move(form));
    DoCreate(created);
}

int TApplication::Run() {
    if (!forms_.empty())
        forms_.front()->Show();
    const int status = RunMessageLoop();
    // Only at the program's own end: not when someone else ended the loop.
    if (terminated_)
        TAnnouncer::LingerWhileSpeaking();
    terminated_ = false; // the request has been carried out
    return status;
}

void TApplication::Terminate() {
    terminated_ = true;
    EndMessageLoop();
}

TApplication& Application() {
    assert(TApplication::current_ != nullptr);
    return *TApplication::current_;
}

std::string ApplicationTitle(std::string_view fileName) {
    // Without a full stop, the whole name is kept; ".bin" gives an empty title.
    const std::string_view name = fileName.substr(0, fileName.find('.'));
    const std::size_t first = FirstCharSize(name);
    return std::string(name.substr(0, first)) + AnsiLowerCase(name.substr(first));
}
