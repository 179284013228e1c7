#include "vcl/Dialogs.h"

#include "NullBackend.h"

#include <string>
#include <utility>

namespace {
TBoxWatcher boxWatcher;
} // namespace

TBoxWatcher WatchBoxes(TBoxWatcher watcher) {
    return std::exchange(boxWatcher, std::move(watcher));
}

void ShowModalBox(TBoxKind kind, std::string_view text) {
    // While the box is up, the window behind has no keyboard; it gets it back when the box goes.
    const TForm::Native* owner = ActiveForm();
    SetActiveForm(nullptr);
    if (boxWatcher)
        boxWatcher({kind, Application().Title(), std::string(text)});
    SetActiveForm(owner);
    if (owner != nullptr)
        PostCall([form = owner->form] { FormActivated(*form); }, owner->form, false);
}
