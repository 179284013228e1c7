#include "MelquizU1.h"

#include "rtl/Params.h"
#include "rtl/Random.h"
#include "rtl/SaveFile.h"
#include "rtl/Text.h"
#include "vcl/Application.h"
#include "vcl/Dialogs.h"

#include <array>

namespace {
struct TQuestion {
    const char* text;
    // Must be lower case: the typed text is lowered before the comparison, so "M" here would never
    // match.
    const char* rightAnswer;
};

// The accepted answer is the first letter of the city, to keep testing quick (the window's note
// calls it the "Prep Q" code: PrepQ draws from this bank, and a real answer goes here, in the
// second column). The bank is as long as its rows; a game is five answers whatever its length
// (the 5 of eUsersAnswerKeyPress).
constexpr auto questions = std::to_array<TQuestion>({
    {"What is the capital of England?", "l"},
    {"What is the capital of Spain?", "m"},
    {"What is the capital of Germany?", "b"},
    {"What is the capital of the USA?", "w"},
    {"What is the capital of Peru?", "l"},
});
} // namespace

TMelquizF1::TMelquizF1()
    : TForm("MelquizF1") {
    SetCaption("MelquizF1");
    SetBounds(192, 114, 399, 343);
    SetFont("MS Sans Serif", 8);

    Label1.SetFont("MS Sans Serif", 10);
    Label1.SetBounds(32, 16, 295, 16);
    Label1.SetCaption("Melquiz tutorial - www.example.org/melquiz");
    laUser.SetBounds(32, 40, 30, 13);
    // A placeholder, like the captions of the question, message and counter labels, until
    // FormCreate and its helpers fill them in.
    laUser.SetCaption("laUser");
    laQuestion.SetBounds(32, 64, 50, 13);
    laQuestion.SetCaption("laQuestion");
    eUsersAnswer.SetBounds(32, 88, 177, 21);
    eUsersAnswer.SetText("eUsersAnswer");
    laMessages.SetBounds(32, 128, 56, 13);
    laMessages.SetCaption("laMessages");
    laTxtQsDone.SetBounds(32, 168, 42, 13);
    laTxtQsDone.SetCaption("Qs Done");
    laTxtScore.SetBounds(128, 169, 28, 13);
    laTxtScore.SetCaption("Score");
    laQsDone.SetBounds(40, 184, 47, 13);
    laQsDone.SetCaption("laQsDone");
    laScore.SetBounds(136, 184, 36, 13);
    laScore.SetCaption("laScore");
    buSaveScore.SetBounds(40, 216, 75, 25);
    buSaveScore.SetCaption("Save Score");
    buQuit.SetBounds(136, 216, 73, 25);
    buQuit.SetCaption("&Quit");
    laDebugAidWarning.SetBounds(24, 256, 345, 13);
    laDebugAidWarning.SetCaption(
        "N.B.: To save debugger's sanity, the \"right answer\" is the first letter of the");
    laDebugAidWarning2.SetBounds(24, 272, 328, 13);
    laDebugAidWarning2.SetCaption(
        "true answer. E.g. for Berlin just type \"b\". See \"Prep Q\" code to revert.");
    SetTabOrder({&eUsersAnswer, &buQuit, &buSaveScore});
    // The box has no caption of its own and the two counters show bare numbers, so each gets a
    // name to be read out.
    eUsersAnswer.SetAccessibleName("Answer");
    laQsDone.SetAccessibleName("Qs Done");
    laScore.SetAccessibleName("Score");
    SetAnnouncedLabels({&laMessages, &laQsDone, &laScore, &laQuestion});

    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    eUsersAnswer.OnKeyPress = [this](TObject* Sender, char Key) {
        eUsersAnswerKeyPress(Sender, Key);
    };
    buSaveScore.OnClick = [this](TObject* Sender) { buSaveScoreClick(Sender); };
    buQuit.OnClick = [this](TObject* Sender) { buQuitClick(Sender); };
}

// Can be called again to start the quiz afresh, as score, count, labels and save state are reset
// before PrepQ draws.
void TMelquizF1::FormCreate(TObject* /*Sender*/) {
    Randomize();
    iScore = 0;
    bQsDone = 0;
    eUsersAnswer.SetEnabled(false);
    eUsersAnswer.SetText("");
    laMessages.SetCaption("");
    laQsDone.SetCaption("0");
    laScore.SetCaption("0");
    buSaveScore.SetEnabled(false);
    FetchUsersName();
    PrepQ();
}

void TMelquizF1::FetchUsersName() {
    sUsersName = ParamCount() >= 1 ? ParamStr(1) : "FromHardCode";
    laUser.SetCaption("User's name: " + sUsersName);
}

void TMelquizF1::PrepQ() {
    // With five rows the index runs from 0 to 4, and an added row widens the range by itself.
    // Nothing excludes the previous question, so it can come up twice running.
    bQuestionNo = static_cast<std::uint8_t>(Random(static_cast<int>(questions.size())));
    laQuestion.SetCaption(questions[bQuestionNo].text);
    sRightAnswer = questions[bQuestionNo].rightAnswer;
    eUsersAnswer.SetText("");
    eUsersAnswer.SetEnabled(true);
}

void TMelquizF1::eUsersAnswerKeyPress(TObject* /*Sender*/, char Key) {
    if (Key != '\r')
        return;
    sUsersAnswer = eUsersAnswer.Text();
    if (CharCount(sUsersAnswer) > 1)
        ShowMessage(
            "For debugging, the \"right\" answers have been set to just the first letter of "
            "the real answer. And lower case will do.");
    eUsersAnswer.SetText(LowerCase(sUsersAnswer));
    if (eUsersAnswer.Text() == sRightAnswer) {
        laMessages.SetCaption("Right! Good!");
        iScore += 20;
        ++bQsDone;
    } else {
        laMessages.SetCaption("No. Answer was: " + sRightAnswer);
        ++bQsDone;
    }
    if (bQsDone < 5) {
        PrepQ();
    } else {
        // The score after the fifth answer is not saved yet, even after a save since the
        // fourth: Quit then writes it once rather than ending on an older one.
        buSaveScore.SetEnabled(true);
        buQuitClick(this); // ends the program once this handler returns
    }
    laQsDone.SetCaption(IntToStr(bQsDone));
    laScore.SetCaption(IntToStr(iScore));
    buSaveScore.SetEnabled(true); // the score shown is not saved yet
}

void TMelquizF1::buSaveScoreClick(TObject* /*Sender*/) {
    // A further click does nothing until another answer enables the button again.
    buSaveScore.SetEnabled(false);
    if (bQsDone > 0)
        WriteScoreFile();
}

void TMelquizF1::buQuitClick(TObject* /*Sender*/) {
    // After a manual save the button is disabled, so quitting then does not write the same score
    // twice.
    if (buSaveScore.Enabled())
        buSaveScoreClick(this);
    Application().Terminate();
}

void TMelquizF1::WriteScoreFile() {
    // The relative name puts the file in the current directory. One right answer by Ann gives "Ann
    // made a score of 20".
    SaveFile("Score.txt", sUsersName + " made a score of " + IntToStr(iScore) + "\r\n");
    Announce("Score saved.");
}
