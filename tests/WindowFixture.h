#pragma once

#include "Capitals.h"
#include "MelquizU1.h"
#include "TestSupport.h"
#include "rtl/Random.h"
#include "vcl/Backend.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// The quiz window made as the program makes it, with a command line of the test's choosing.
struct QuizWindow {
    explicit QuizWindow(const std::vector<std::string>& arguments = {}) {
        SetCommandLine(arguments);
        form = std::make_unique<TMelquizF1>();
        DoCreate(*form);
    }

    QWidget* window() const { return TopLevel("MelquizF1"); }
    QLabel* label(const char* name) const { return Child<QLabel>("MelquizF1", name); }
    QString caption(const char* name) const { return label(name)->text(); }
    QLineEdit* answerBox() const { return Child<QLineEdit>("MelquizF1", "eUsersAnswer"); }
    QPushButton* button(const char* name) const { return Child<QPushButton>("MelquizF1", name); }
    QString question() const { return caption("laQuestion"); }

    // Types text into the answer box key by key, then confirms it.
    void answer(const QString& text, Qt::Key confirm = Qt::Key_Return,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80) {
                QTest::keyClicks(answerBox(), QString(ch));
            } else { // QTest knows only ASCII keys; X reports Latin-1 keys by their capital
                QKeyEvent press(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier,
                                QString(ch));
                QApplication::sendEvent(answerBox(), &press);
            }
        }
        QTest::keyClick(answerBox(), confirm, modifiers);
    }
    void answerRight() const { answer(RightAnswerFor(question())); }
    void answerWrong() const { answer("x"); } // no city starts with x
    void click(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }

    // The accepted answer, from the tests' own table of capitals.
    static QString RightAnswerFor(const QString& question) {
        return QString::fromStdString(::RightAnswerFor(question.toStdString()));
    }

    std::unique_ptr<TMelquizF1> form;
};

inline const QStringList& QuestionTexts() {
    static const QStringList texts = [] {
        QStringList list;
        for (const TCapital& row : Capitals)
            list << QString::fromUtf8(row.question.data(),
                                      static_cast<qsizetype>(row.question.size()));
        return list;
    }();
    return texts;
}

// Fixes the clock the start-up seed is read from.
inline std::chrono::system_clock::time_point& FixedNow() {
    static std::chrono::system_clock::time_point now;
    return now;
}
inline void FixClock(std::chrono::system_clock::time_point now) {
    FixedNow() = now;
    SetClock([] { return FixedNow(); });
}

// A window, made as the program makes it, whose first question is the one asked for.
inline QuizWindow WindowAsking(const QString& question,
                               const std::vector<std::string>& arguments = {}) {
    using namespace std::chrono;
    for (int ms = 0;; ++ms) {
        FixClock(system_clock::time_point(milliseconds(ms)));
        QuizWindow quiz(arguments);
        if (quiz.question() == question) {
            SetClock(nullptr);
            return quiz;
        }
    }
}
