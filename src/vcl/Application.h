#pragma once

#include "vcl/Form.h"
#include "vcl/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The application object: owns the toolkit, the forms and the message loop.
class TApplication : public TObject {
public:
    TApplication(int argc, char** argv);
    ~TApplication() override;

    // Creates a form, runs its OnCreate and keeps it; the first one made is the main form.
    template <class T> T& CreateForm() {
        auto form = std::make_unique<T>();
        T& created = *form;
        adopt(std::move(form));
        return created;
    }

    // Shows the main form and dispatches events until Terminate or the main form is closed.
    int Run();
    // Ends the message loop once control returns to it; the calling handler runs to its end,
    // but no handler runs for input still queued behind the request.
    void Terminate();
    bool Terminated() const { return terminated_; }

    const std::string& Title() const { return title_; }

private:
    void adopt(std::unique_ptr<TForm> form);

    // The toolkit's side of the application. Each backend defines it and these two: the toolkit
    // is started once the command line is taken and the title made, and ended once the forms
    // are closed.
    struct Native;
    struct TToolkitEnd {
        void operator()(Native* native) const;
    };
    static std::unique_ptr<Native, TToolkitEnd> StartToolkit(const std::string& title);
    std::unique_ptr<Native, TToolkitEnd> native_;
    static inline TApplication* current_ = nullptr;
    friend TApplication& Application();
    std::vector<std::unique_ptr<TForm>> forms_;
    std::string title_;
    bool terminated_ = false;
};

// The one application object of the process.
TApplication& Application();

// The program file's name (without its folder) cut at its first full stop, and put in lower case
// after the first character: "MELQUIZ.bin" gives "Melquiz".
std::string ApplicationTitle(std::string_view fileName);
