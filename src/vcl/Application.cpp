#include "vcl/Application.h"

#include "rtl/Text.h"

#include <cassert>

void TApplication::adopt(std::unique_ptr<TForm> form) {
    TForm& created = *form;
    forms_.push_back(std::move(form));
    created.DoCreate();
}

TApplication& Application() {
    assert(TApplication::current_ != nullptr);
    return *TApplication::current_;
}

std::string ApplicationTitle(std::string_view programPath) {
    std::string_view name = programPath.substr(programPath.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    if (name.empty())
        return {};
    return name.front() + LowerCase(name.substr(1));
}
