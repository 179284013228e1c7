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

std::string ApplicationTitle(std::string_view fileName) {
    const std::string_view name = fileName.substr(0, fileName.find('.'));
    const std::size_t first = FirstCharSize(name);
    return std::string(name.substr(0, first)) + AnsiLowerCase(name.substr(first));
}
