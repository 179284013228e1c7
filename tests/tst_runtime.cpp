/*
 * Checks the runtime helpers for text case, character counts, number text, time of day, random
 * draws and command-line parameters against fixed expected values. Table-driven tests pair a slot
 * that fills rows with a slot of the same name that Qt Test runs once per row. The random seed,
 * the clock and the parameters are process-wide state that outlives a single test, so the tests
 * that depend on them set them before reading.
 */
#include "TestSupport.h"

#include "rtl/Params.h"
#include "rtl/Random.h"
#include "rtl/Text.h"

#include <array>
#include <chrono>
#include <stdexcept>

using namespace std::chrono;

// Qt Test finds the private slots through the meta-object and runs them in declaration order. A
// slot ending in _data isn't run as a test but supplies the rows that QFETCH reads by column name,
// so names and types must match in both.
class TestRuntime : public QObject {
    Q_OBJECT

private slots:
    void lowerCase_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("lower");
        QTest::newRow("ascii letters") << QByteArray("BerLIN") << QByteArray("berlin");
        // The signs are the direct neighbours of the letter ranges: @ and [ enclose A to Z, ` and
        // { enclose a to z. A range check off by one would change one of them.
        QTest::newRow("digits and punctuation") << QByteArray("A1 @[`{Z") << QByteArray("a1 @[`{z");
        // C3 89 is a capital E with acute, which LowerCase leaves alone because it changes ASCII
        // only. The literal is split because A is a hex digit and would otherwise be read as part
        // of the \x89 escape.
        QTest::newRow("accented letters stay") << QByteArray("\xC3\x89"
                                                             "A")
                                               << QByteArray("\xC3\x89"
                                                             "a");
        QTest::newRow("invalid bytes stay") << QByteArray("\xFF\xC1Q") << QByteArray("\xFF\xC1q");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void lowerCase() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, lower);
        QCOMPARE(QByteArray::fromStdString(LowerCase(text.toStdString())), lower);
    }

    // Unlike LowerCase, AnsiLowerCase also maps letters beyond ASCII, and must copy through
    // unchanged whatever isn't well-formed UTF-8.
    void ansiLowerCase_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("lower");
        QTest::newRow("ascii") << QByteArray("BerLIN 42") << QByteArray("berlin 42");
        QTest::newRow("latin letters") << QByteArray("\xC3\x89\xC3\x85\xC3\x91\xC3\x9E")
                                       << QByteArray("\xC3\xA9\xC3\xA5\xC3\xB1\xC3\xBE");
        QTest::newRow("greek and cyrillic") << QByteArray("\xCE\x91\xD0\x96") // Alpha, Zhe
                                            << QByteArray("\xCE\xB1\xD0\xB6");
        // U+10400 becomes U+10428. Both lie above U+FFFF, so a mapping that handles only 16-bit
        // units would miss them.
        QTest::newRow("four-byte letter") << QByteArray("\xF0\x90\x90\x80") // Deseret
                                          << QByteArray("\xF0\x90\x90\xA8");
        QTest::newRow("no case to change")
            << QByteArray("\xC3\x9F\xE2\x82\xAC\xF0\x9F\x98\x80") // sharp s, euro, emoji
            << QByteArray("\xC3\x9F\xE2\x82\xAC\xF0\x9F\x98\x80");
        QTest::newRow("stray bytes stay") << QByteArray("\xFFQ\x80R") << QByteArray("\xFFq\x80r");
        QTest::newRow("cut-off sequence stays") << QByteArray("A\xC3") << QByteArray("a\xC3");
        // C1 81 would decode to 0x41, the letter A, if the overlong form were accepted, and would
        // then come out as a. The bytes must stay while the Z after them still changes.
        QTest::newRow("overlong form stays") << QByteArray("\xC1\x81Z") << QByteArray("\xC1\x81z");
        QTest::newRow("surrogate stays")
            << QByteArray("\xED\xA0\x80") << QByteArray("\xED\xA0\x80");
        // These bytes would encode U+110000, one past the last code point, U+10FFFF.
        QTest::newRow("beyond Unicode stays")
            << QByteArray("\xF4\x90\x80\x80") << QByteArray("\xF4\x90\x80\x80");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void ansiLowerCase() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, lower);
        QCOMPARE(QByteArray::fromStdString(AnsiLowerCase(text.toStdString())), lower);
    }

    // The running file's own name, whatever the caller passed as the program path.
    void programFileName_data() {
        QTest::addColumn<QByteArray>("programPath");
        QTest::newRow("as started") << QByteArray("tst_runtime");
        QTest::newRow("another name") << QByteArray("/usr/bin/my.quiz.app");
        QTest::newRow("empty") << QByteArray();
    }
    void programFileName() {
        QFETCH(QByteArray, programPath);
        // The array points into programPath's buffer, which stays alive until the checks are done.
        // An empty QByteArray still gives a valid pointer to an empty string, not null.
        const char* argv[] = {programPath.constData(), "Ann"};
        InitParams(2, argv);
        QCOMPARE(ProgramFileName(), std::string("tst_runtime"));
        QCOMPARE(QByteArray::fromStdString(ParamStr(0)), programPath); // kept as given
    }

    // The count is of code points, not bytes: E2 82 AC is three bytes but counts as 1.
    void charCount_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("one letter") << QByteArray("b") << 1;
        QTest::newRow("letter and space") << QByteArray("b ") << 2;
        QTest::newRow("two-byte letter") << QByteArray("\xC3\xA9") << 1;
        QTest::newRow("three-byte sign") << QByteArray("\xE2\x82\xAC") << 1;
        QTest::newRow("four-byte emoji") << QByteArray("\xF0\x9F\x98\x80") << 1;
        QTest::newRow("word") << QByteArray("Berlin") << 6;
    }
    void charCount() {
        QFETCH(QByteArray, text);
        QFETCH(int, count);
        QCOMPARE(CharCount(text.toStdString()), static_cast<std::size_t>(count));
    }

    void intToStr_data() {
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("zero") << 0LL << QByteArray("0");
        QTest::newRow("score") << 100LL << QByteArray("100");
        QTest::newRow("no separators") << 1234567LL << QByteArray("1234567");
        QTest::newRow("negative") << -20LL << QByteArray("-20");
    }
    void intToStr() {
        QFETCH(qlonglong, value);
        QFETCH(QByteArray, text);
        QCOMPARE(QByteArray::fromStdString(IntToStr(value)), text);
    }

    void millisecondsSinceMidnight_data() {
        QTest::addColumn<qlonglong>("epochMs");
        QTest::addColumn<uint>("expected");
        QTest::newRow("epoch") << 0LL << 0U;
        QTest::newRow("one ms before midnight") << 86'399'999LL << 86'399'999U;
        QTest::newRow("midnight next day") << 86'400'000LL << 0U;
        // 2024-02-29 13:45:10.123 UTC
        QTest::newRow("leap day") << 1'709'214'310'123LL << 49'510'123U;
        // The remainder must round towards the past: -1 ms is the last millisecond of the previous
        // day, 86,399,999. A plain % would give -1, which wraps to a huge unsigned value.
        QTest::newRow("before the epoch") << -1LL << 86'399'999U;
    }
    void millisecondsSinceMidnight() {
        QFETCH(qlonglong, epochMs);
        QFETCH(uint, expected);
        const system_clock::time_point when{milliseconds(epochMs)};
        QCOMPARE(MillisecondsSinceMidnightUtc(when), expected);
    }

    // The sequence is ours, not the standard library's: pin it so it never changes silently.
    void sequenceIsFixedBySeed() {
        RandSeed(12345);
        std::array<int, 12> first{};
        for (int& draw : first)
            draw = Random(5);
        RandSeed(12345);
        for (int draw : first)
            QCOMPARE(Random(5), draw);
        RandSeed(0);
        std::array<int, 12> fromZero{};
        for (int& draw : fromZero)
            draw = Random(5);
        // The replay above would pass with any repeatable generator; these literal values pin the
        // algorithm itself. The extra parentheses keep the macro from splitting the list at its
        // commas.
        QCOMPARE(fromZero, (std::array<int, 12>{0, 0, 4, 4, 2, 0, 3, 0, 4, 0, 1, 1}));
    }

    void drawsAreUniform() {
        // Fixed seeds make this exact and repeatable: the bound is deterministic, never flaky.
        std::array<int, 5> counts{};
        // 200 seeds of 250 draws make 50,000 draws, or 10,000 per value. Restarting often also
        // weighs the first draws after neighbouring seeds, which one long run would hardly show.
        for (std::uint64_t seed = 0; seed < 200; ++seed) {
            RandSeed(seed);
            for (int i = 0; i < 250; ++i) {
                const int draw = Random(5);
                // QVERIFY leaves the function on failure, so a draw out of range never reaches the
                // array index below.
                QVERIFY(draw >= 0 && draw < 5);
                ++counts[static_cast<std::size_t>(draw)];
            }
        }
        for (int count : counts) // 10,000 expected each; 4 standard deviations is about 360
            QVERIFY2(count > 9'600 && count < 10'400, qPrintable(QString::number(count)));
    }

    void nonPositiveRangeIsRefused() {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Random(0));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Random(-3));
    }

    void sameTimeOfDayOnAnotherDateSeedsAlike() {
        // Both times are 34,867,250 ms after midnight UTC, so equal draws show that the date
        // doesn't affect the seed. They are static so that the lambdas can use them without a
        // capture.
        static constexpr auto day1 = sys_days{2025y / March / 3} + 9h + 41min + 7s + 250ms;
        static constexpr auto day2 = sys_days{2031y / October / 17} + 9h + 41min + 7s + 250ms;
        SetClock([] { return system_clock::time_point(day1); });
        Randomize();
        std::array<int, 20> first{};
        for (int& draw : first)
            draw = Random(5);
        SetClock([] { return system_clock::time_point(day2); });
        Randomize();
        for (int draw : first)
            QCOMPARE(Random(5), draw);
        // The clock outlives this test, so the fixed one must not stay installed for later
        // callers.
        SetClock(nullptr);
    }

    void params_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::newRow("none") << QStringList{} << 0 << "";
        QTest::newRow("one") << QStringList{"Ann"} << 1 << "Ann";
        QTest::newRow("two") << QStringList{"Ann", "Lee"} << 2 << "Ann";
        // Its first parameter reads the same as in the row with none; only the count of 1 tells
        // them apart.
        QTest::newRow("empty argument") << QStringList{""} << 1 << "";
    }
    // Index 0 is the program name and isn't counted, so valid arguments run from 1 to
    // ParamCount(). An index on either side of the range gives an empty string rather than an
    // error.
    void params() {
        QFETCH(QStringList, arguments);
        QFETCH(int, count);
        QFETCH(QString, first);
        SetCommandLine(Arguments(arguments));
        QCOMPARE(ParamCount(), count);
        QCOMPARE(QString::fromStdString(ParamStr(1)), first);
        QCOMPARE(ParamStr(0), std::string("Melquiz"));
        QCOMPARE(ParamStr(count + 1), std::string());
        QCOMPARE(ParamStr(-1), std::string());
    }
};

// Q_OBJECT is used in a .cpp file, so the moc output has to be included after the class; without
// it the meta-object code would be missing at link time.
MELQUIZ_TEST_MAIN(TestRuntime)
#include "tst_runtime.moc"
