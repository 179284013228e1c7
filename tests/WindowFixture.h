#pragma once

#include "MelquizU1.h"
#include "TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

// The quiz window made as the program makes it, with a command line of the test's choosing.
struct QuizWindow {
    explicit QuizWindow(const std::vector<std::string>& arguments = {}) {
        SetCommandLine(arguments);
        form = std::make_unique<TMelquizF1>();
        form->DoCreate();
    }

    QWidget* window() const { return TopLevel("MelquizF1"); }
    QLabel* label(const char* name) const { return Child<QLabel>("MelquizF1", name); }
    QString caption(const char* name) const { return label(name)->text(); }
    QLineEdit* answerBox() const { return Child<QLineEdit>("MelquizF1", "eUsersAnswer"); }
    QPushButton* button(const char* name) const { return Child<QPushButton>("MelquizF1", name); }

    std::unique_ptr<TMelquizF1> form;
};

inline const QStringList& QuestionTexts() {
    static const QStringList texts{
        "What is the capital of England?", "What is the capital of Spain?",
        "What is the capital of Germany?", "What is the capital of the USA?",
        "What is the capital of Peru?"};
    return texts;
}
