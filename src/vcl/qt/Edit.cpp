#include "vcl/Edit.h"

#include "vcl/Backend.h"
#include "vcl/qt/Native.h"
#include "vcl/qt/QtSupport.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <limits>
#include <optional>

namespace {
// The character a key press types, or none for keys that type nothing (arrows, F-keys, Alt+...).
// The key decides first and the text last: X delivers "\r" as the text of Ctrl+M while Qt's
// synthetic key clicks deliver "m". As on the system the quiz was designed for, Ctrl+Enter types
// a line feed and Alt+Enter nothing.
std::optional<char> typedChar(const QKeyEvent& event) {
    const auto mods =
        event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods.testAnyFlags(Qt::AltModifier | Qt::MetaModifier))
            return std::nullopt;
        return mods.testFlag(Qt::ControlModifier) ? '\n' : '\r';
    case Qt::Key_Backspace:
        return '\b';
    case Qt::Key_Escape:
        return '\x1b';
    default:
        break;
    }
    if (mods == Qt::ControlModifier && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        return static_cast<char>(event.key() - Qt::Key_A + 1);
    if (mods != Qt::NoModifier)
        return std::nullopt;
    // One character, which outside the Basic Multilingual Plane (an emoji) is two UTF-16 units.
    const QList<uint> chars = event.text().toUcs4();
    if (chars.size() != 1)
        return std::nullopt;
    const uint ch = chars.front();
    if (ch >= 0x20 && ch < 0x7F)
        return static_cast<char>(ch);
    if (ch >= 0xA0)
        return '?'; // has no single byte in UTF-8
    return std::nullopt;
}

// Each typed character reaches the edit's key handler before the box acts on it.
class TKeyPressLineEdit : public QLineEdit {
public:
    TKeyPressLineEdit(QWidget* parent, TEdit& edit)
        : QLineEdit(parent)
        , edit_(edit) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (const auto key = typedChar(*event)) {
            RaiseOnKeyPress(edit_, *key);
        } else if (event->modifiers().testAnyFlags(Qt::AltModifier | Qt::MetaModifier) &&
                   !event->modifiers().testFlag(Qt::ControlModifier)) {
            // Alt+letter is an accelerator, never typing: left to the window, not inserted.
            event->ignore();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    TEdit& edit_;
};
} // namespace

TEdit::TEdit(const TForm& owner, const std::string& name)
    : TControl(std::make_unique<Native>(new TKeyPressLineEdit(NativeOf(owner).widget, *this)),
               name) {
    // As long as the player likes: Qt's default cuts a text at 32767 characters.
    Widget<QLineEdit>(*this)->setMaxLength(std::numeric_limits<int>::max());
}

std::string TEdit::Text() const {
    return FromQt(Widget<QLineEdit>(*this)->text());
}

void TEdit::SetShownText(const std::string& text) {
    Widget<QLineEdit>(*this)->setText(ToQt(text));
}
