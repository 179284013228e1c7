#pragma once

#include "vcl/Button.h"
#include "vcl/Edit.h"
#include "vcl/Form.h"
#include "vcl/Label.h"

#include <cstdint>
#include <string>

// The quiz window: a capital-city question at a time, five answers, the score kept in Score.txt.
class TMelquizF1 : public TForm {
public:
    TMelquizF1();

    TLabel laQuestion{*this, "laQuestion"};
    TEdit eUsersAnswer{*this, "eUsersAnswer"};
    TLabel laMessages{*this, "laMessages"};
    TLabel laUser{*this, "laUser"};
    TLabel laQsDone{*this, "laQsDone"};
    TLabel laScore{*this, "laScore"};
    TButton buQuit{*this, "buQuit"};
    TButton buSaveScore{*this, "buSaveScore"};
    TLabel laTxtQsDone{*this, "laTxtQsDone"};
    TLabel laTxtScore{*this, "laTxtScore"};
    TLabel laDebugAidWarning{*this, "laDebugAidWarning"};
    TLabel laDebugAidWarning2{*this, "laDebugAidWarning2"};
    TLabel Label1{*this, "Label1"};

    void FormCreate(TObject* Sender);
    void eUsersAnswerKeyPress(TObject* Sender, char Key);
    void buSaveScoreClick(TObject* Sender);
    void buQuitClick(TObject* Sender);

private:
    void FetchUsersName();
    void PrepQ();
    void WriteScoreFile();

    // The prefixes are the design's: i an integer, b a byte (not a bool), s a string.
    std::int32_t iScore = 0;
    std::uint8_t bQuestionNo = 0; // the question's row in the bank
    std::uint8_t bQsDone = 0;     // answers given so far
    std::string sUsersAnswer;
    std::string sUsersName;
    std::string sRightAnswer;
};
