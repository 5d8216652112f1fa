/*
 * Tests reading and writing the settings file setting.ini, which sits in a program folder the
 * fixture provides, through LoadSettings, SaveSettings and the history and color helpers. Most
 * tests write raw bytes, call LoadSettings, and check the global settings() object. Many then save
 * and compare the bytes written. A FakePlacement stands in for the main window, so placements can
 * be converted between pixels and twips without a real window. The settings object and
 * EventGuard's debug mode are shared global state, so tests reset the settings with Settings{} and
 * switch debug mode off again after turning it on.
 */
#include "core/MainWindowPlacement.h"
#include "core/SettingsFile.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/EventGuard.h"
#include "platform/FakePorts.h"
#include "support/TestSupport.h"
#include "ProgramFolderFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace tova {
namespace {

// Stores the window's position in twips. At a fixed 15 twips per pixel, the defaults 150, 300,
// 12000 and 9000 are 10, 20, 800 and 600 pixels, the values the golden file expects. The field
// placed counts setPlacement calls, so a test can tell whether a MainWindow line was applied at
// all.
class FakePlacement : public MainWindowPlacement {
public:
    double l = 150, t = 300, w = 12000, h = 9000;
    State state = State::Normal;
    int placed = 0;
    double left() const override { return l; }
    double top() const override { return t; }
    double width() const override { return w; }
    double height() const override { return h; }
    void setPlacement(double L, double T, double W, double H) override {
        l = L, t = T, w = W, h = H;
        ++placed;
    }
    State windowState() const override { return state; }
    double twipsPerPixelX() const override { return 15; }
    double twipsPerPixelY() const override { return 15; }
};

class SettingsFileTest : public test::ProgramFolderFixture {
protected:
    // Writes the bytes unchanged, with no encoding or line ending added, so each caller chooses
    // both.
    void writeSettings(const QByteArray& bytes) { test::writeFile(file(QStringLiteral("setting.ini")), bytes); }
    QByteArray savedBytes() { return test::readFile(file(QStringLiteral("setting.ini"))); }
};

// The fields are first moved away from their defaults, so the test proves LoadSettings resets
// every one of them even when no file exists, and then reports false.
TEST_F(SettingsFileTest, NoFileGivesDefaults) {
    Settings& s = settings();
    s.DefaultVolume = 7;
    s.SharpFlat = QStringLiteral("b");
    s.COLOR_PTCH_GRY = 1;
    s.NoCopyVoiceParam = false;
    s.History << QStringLiteral("old");
    EXPECT_FALSE(LoadSettings());
    // Both tool paths default to entries under the program folder.
    EXPECT_EQ(s.Tool1Path, folder() + QStringLiteral("/catena"));
    EXPECT_EQ(s.Tool2Path, folder() + QStringLiteral("/vorsa"));
    EXPECT_EQ(s.SharpFlat, QStringLiteral("#"));
    EXPECT_EQ(s.DefaultVolume, 100);
    EXPECT_EQ(s.COLOR_PTCH_GRY, 0x808080);
    EXPECT_TRUE(s.NoCopyVoiceParam);
    // Index 0 of History is an empty placeholder, and real entries start at 1, matching keys such
    // as History1.
    EXPECT_EQ(s.History, QStringList{QString()});
}

// Fixes the exact bytes, key order and CR LF endings of a save from defaults, so any change to the
// write order or to a default shows up here.
TEST_F(SettingsFileTest, SavingTheDefaultsWritesTheGoldenFile) {
    LoadSettings();
    FakePlacement window;  // 10, 20, 800, 600 pixels
    ASSERT_TRUE(SaveSettings(&window));
    const QString pf = folder();
    const QString golden = QStringLiteral(
                               "CacheDeleteSize=0\r\n"
                               "CacheDeleteInterval=0\r\n"
                               "Tool1Path=%1/catena\r\n"
                               "Tool2Path=%1/vorsa\r\n"
                               "COLOR_PIANO1=&HFFFFFF\r\n"
                               "COLOR_PIANO2=&H404040\r\n"
                               "COLOR_ROLL1=&HFFFFFF\r\n"
                               "COLOR_ROLL2=&HE0E0E0\r\n"
                               "COLOR_SEPA1=&HFF40FF\r\n"
                               "COLOR_SEPA2=&HFF8080\r\n"
                               "COLOR_BACK=&HFFFFFF\r\n"
                               "COLOR_FORE=&H000000\r\n"
                               "COLOR_SHADOW=&H808080\r\n"
                               "COLOR_NOTE_NOR=&HFFC000\r\n"
                               "COLOR_NOTE_TOP=&HFF80FF\r\n"
                               "COLOR_NOTE_SEL=&HFF40FF\r\n"
                               "COLOR_NOTE_TNOR=&H000000\r\n"
                               "COLOR_NOTE_TTOP=&H800000\r\n"
                               "COLOR_NOTE_TSEL=&H800000\r\n"
                               "COLOR_NOTE_RNOR=&HFFFFFF\r\n"
                               "COLOR_NOTE_RTOP=&HC0C0C0\r\n"
                               "COLOR_NOTE_RSEL=&H808080\r\n"
                               "COLOR_PTCH_SEL=&H0000FF\r\n"
                               "COLOR_PTCH_NOR=&HFF0000\r\n"
                               "COLOR_TEMPO_NOR=&H0000FF\r\n"
                               "COLOR_TEMPO_ALL=&HFF0000\r\n"
                               "COLOR_PTCH_GRY=&H808080\r\n"
                               "COLOR_SELECTBAR=&HC0C0C0\r\n"
                               "COLOR_HILIGHT=&H00FFFF\r\n"
                               "MainWindow=10,20,800,600\r\n"
                               "Mode2PBS=-40\r\n"
                               "Mode2PBW=80\r\n"
                               "MTCFrameRate=30\r\n"
                               "SharpFlat=#\r\n")
                               .arg(pf);
    EXPECT_EQ(savedBytes(), Cp932::encodeMarked(golden));  // CP932 unless a path needs more
}

// Every setting away from its default: saved, loaded back, saved again gives the same bytes.
TEST_F(SettingsFileTest, SaveThenLoadGivesTheSameSettings) {
    // A real file is made because loading puts the default back for a tool path that does not
    // exist (see ReadingLinesListsAndValues).
    test::writeFile(file(QStringLiteral("tools/c.exe")), "x");
    Settings& s = settings();
    // Each OtoList entry is a name and a folder joined by a tab, which is written to the file as a
    // comma. The empty middle entry tests how gaps are saved.
    s.OtoList = {QStringLiteral("声A\tC:\\voice\\a"), QString(), QStringLiteral("B\t/v/b")};
    s.CacheEnable = s.CacheDeleteOnUnload = s.CacheDeleteBySize = s.CacheDeleteByDate = true;
    s.CacheDeleteSize = 500;
    s.CacheDeleteInterval = -3;
    s.Tool1Path = file(QStringLiteral("tools/c.exe"));
    s.Tool2Path = file(QStringLiteral("tools/c.exe"));
    s.History = {QString(), QStringLiteral("/p/新規.tvx"), QStringLiteral("/p/b=c.tvx")};
    s.DebugMode = s.PropExpandDetail = true;
    s.COLOR_PTCH_GRY = 0x123456;
    s.COLOR_BACK = -1;
    s.TransformTitle = QStringLiteral("タイトル");
    s.FormIcon = QStringLiteral("icon.ico");
    s.CheckVoiceFile = s.NonBatchMode = s.UseDLL = s.OldTime = true;
    s.NoCopyVoiceParam = false;
    s.ExcludeVowelOnSetParam = true;
    s.VoiceRoot = QStringLiteral("/voices");
    s.DefaultVoice = QStringLiteral("既定");
    s.MultiMove = false;
    s.OnlyConcat = true;
    // The '=' in the value checks that only the first '=' on a line separates key from value.
    s.MidiInDevName = QStringLiteral("In=1");
    s.MidiOutDevName = QStringLiteral("Out");
    s.MidiSendNote = true;
    s.MidiProgramChange = 5;
    s.Mode2 = true;
    s.Mode2PBS = QStringLiteral("-20;3");
    s.Mode2PBW = QStringLiteral("40 60");
    s.Mode2VBR = QStringLiteral("65 180 35 20 20 0 0 0");
    s.Mode2VBRExclude = 480;
    s.DefaultEnv = QStringLiteral("0 10 35 0 100 100 0");
    s.DefaultVolume = -5;
    s.DefaultModulation = 30;
    s.DefaultFlags = QStringLiteral("g-5B30");
    s.SyncScroll = true;
    s.MTCFrameRate = 25;
    s.NoOtoReport = s.NoCheckSetLyrics = s.EnterLyric = true;
    s.SharpFlat = QStringLiteral("♭");
    // Paths containing a space and an '=' must survive the round trip unchanged.
    s.AcceptedTools = {QStringLiteral("/t/a b"), QStringLiteral("/t/c=d")};
    s.RefusedTools = {QStringLiteral("/t/e")};
    FakePlacement window;
    ASSERT_TRUE(SaveSettings(&window));
    QByteArray first = savedBytes();
    // An empty list entry is not written; the entries keep their positions in the keys.
    ASSERT_TRUE(Cp932::decodeMarked(first).startsWith(QStringLiteral("OtoList0=声A,C:\\voice\\a\r\nOtoList2=B,/v/b\r\n")));
    // Loading drops the empty entry and closes the gap, so the second save numbers the entries 0
    // and 1. Renaming the key here makes the first save comparable with the second.
    first.replace("OtoList2=", "OtoList1=");
    // Booleans are written differently from key to key: some as True or False, others as 1 or 0.
    ASSERT_TRUE(first.contains("MultiMove=False\r\n"));
    ASSERT_TRUE(first.contains("DebugMode=True\r\n"));
    ASSERT_TRUE(first.contains("NoCopyVoiceParam=0\r\n"));

    // Resetting before the read proves that every value checked below came from the file.
    settings() = Settings{};
    FakePlacement loaded;
    // Zeroing the fields proves the placement values come from the MainWindow line and not from
    // FakePlacement's own defaults.
    loaded.l = loaded.t = loaded.w = loaded.h = 0;
    ASSERT_TRUE(LoadSettings(&loaded));
    EXPECT_EQ(loaded.placed, 1);
    // The saved 10 pixels read back as 10 * 15 = 150 twips, and 600 pixels as 9000.
    EXPECT_EQ(loaded.l, 150);
    EXPECT_EQ(loaded.h, 9000);
    EXPECT_EQ(s.OtoList, (QStringList{QStringLiteral("声A\tC:\\voice\\a"), QStringLiteral("B\t/v/b")}));
    EXPECT_EQ(s.History, (QStringList{QString(), QStringLiteral("/p/新規.tvx"), QStringLiteral("/p/b=c.tvx")}));
    EXPECT_EQ(s.COLOR_PTCH_GRY, 0x123456);
    EXPECT_EQ(s.COLOR_BACK, -1);
    EXPECT_EQ(s.MidiInDevName, QStringLiteral("In=1"));
    EXPECT_EQ(s.SharpFlat, QStringLiteral("♭"));
    EXPECT_EQ(s.AcceptedTools, (QStringList{QStringLiteral("/t/a b"), QStringLiteral("/t/c=d")}));
    EXPECT_EQ(s.RefusedTools, QStringList{QStringLiteral("/t/e")});
    EXPECT_TRUE(EventGuard::debugMode());
    ASSERT_TRUE(SaveSettings(&loaded));
    EXPECT_EQ(Cp932::decodeMarked(savedBytes()), Cp932::decodeMarked(first));
    EventGuard::setDebugMode(false);
}

// Each flag key has its own rule. UseDLL and CacheEnable are true only for "1". NoCopyVoiceParam
// reads "1" and "0". DebugMode, MultiMove and OnlyConcat are true only for the exact,
// case-sensitive "True". MidiSendNote and Mode2 are true for any non-empty value, including "0".
// EnterLyric is true for "1".
TEST_F(SettingsFileTest, FlagRules) {
    struct Case {
        const char* line;
        // A pointer to member lets one loop check a different flag field in each case.
        bool Settings::*flag;
        bool expected;
    };
    const Case cases[] = {
        {"UseDLL=1", &Settings::UseDLL, true},
        {"UseDLL=True", &Settings::UseDLL, false},
        {"CacheEnable=1", &Settings::CacheEnable, true},
        {"CacheEnable=2", &Settings::CacheEnable, false},
        {"NoCopyVoiceParam=0", &Settings::NoCopyVoiceParam, false},
        {"NoCopyVoiceParam=1", &Settings::NoCopyVoiceParam, true},
        {"DebugMode=True", &Settings::DebugMode, true},
        {"DebugMode=1", &Settings::DebugMode, false},
        {"MultiMove=False", &Settings::MultiMove, false},
        {"MultiMove=1", &Settings::MultiMove, false},
        {"MultiMove=True", &Settings::MultiMove, true},
        {"OnlyConcat=True", &Settings::OnlyConcat, true},
        {"OnlyConcat=true", &Settings::OnlyConcat, false},
        {"MidiSendNote=0", &Settings::MidiSendNote, true},
        {"MidiSendNote=", &Settings::MidiSendNote, false},
        {"Mode2=x", &Settings::Mode2, true},
        {"EnterLyric=1", &Settings::EnterLyric, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Resets the settings each round, so a case sees only its own line over the defaults.
        settings() = Settings{};
        writeSettings(QByteArray(c.line) + "\r\n");
        ASSERT_TRUE(LoadSettings());
        EXPECT_EQ(settings().*c.flag, c.expected);
    }
    // The DebugMode=True case switched the global debug mode on.
    EventGuard::setDebugMode(false);
}

// A bad number keeps that setting's default and the next line is still read.
TEST_F(SettingsFileTest, NumberRules) {
    struct Case {
        const char* value;
        const char* key;
        int expected;
    };
    const Case cases[] = {
        {"CacheDeleteSize", " 12abc", 12},        {"CacheDeleteSize", "abc", 0},
        {"CacheDeleteSize", "2.5", 2},            {"CacheDeleteInterval", "3.5", 4},
        {"CacheDeleteSize", "3000000000", 0},     {"MidiProgramChange", "40000", 0},
        {"MTCFrameRate", "24", 24},               {"MTCFrameRate", "x", 0},
        {"MTCFrameRate", "99999", 30},            {"DefaultVolume", "50.5", 50},
        {"DefaultVolume", "abc", 100},            {"DefaultVolume", "12x", 100},
        {"DefaultVolume", "40000", 100},          {"DefaultModulation", "-20", -20},
        {"Mode2VBRExclude", "3000000000", 0},     {"Mode2VBRExclude", "960", 960},
        {"Mode2VBRExclude", "", 0},
    };
    for (const auto& c : cases) {
        const QString line = QString::fromUtf8(c.value) + u'=' + QString::fromUtf8(c.key);
        SCOPED_TRACE(line.toStdString());
        settings() = Settings{};
        // The SharpFlat line after the tested line proves reading goes on past a bad value.
        writeSettings(Cp932::encodeMarked(line + QStringLiteral("\r\nSharpFlat=b\r\n")));
        ASSERT_TRUE(LoadSettings());
        const Settings& s = settings();
        const QString key = QString::fromUtf8(c.value);
        // Picks the field named by the case's key. Any key not listed falls through to
        // Mode2VBRExclude.
        const int got = key == u"CacheDeleteSize"       ? s.CacheDeleteSize
                        : key == u"CacheDeleteInterval" ? s.CacheDeleteInterval
                        : key == u"MidiProgramChange"   ? s.MidiProgramChange
                        : key == u"MTCFrameRate"        ? s.MTCFrameRate
                        : key == u"DefaultVolume"       ? s.DefaultVolume
                        : key == u"DefaultModulation"   ? s.DefaultModulation
                                                        : s.Mode2VBRExclude;
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(s.SharpFlat, QStringLiteral("b"));
    }
}

TEST_F(SettingsFileTest, ReadingLinesListsAndValues) {
    // The file must exist for Tool2Path to be accepted. Tool1Path names a path that does not exist
    // and so falls back to its default.
    test::writeFile(file(QStringLiteral("t2")), "x");
    // Lone CR, lone LF and CR LF all end lines; the last line has no ending.
    writeSettings(Cp932::encodeMarked(QStringLiteral(
        "OtoList5=名前,C:\\v\\a\rOtoList1=b,c,d\n\r\nHistory9=/x/a=b.tvx\r\nHistory=/y\r\n"
        "junk line\r\n=nokey\r\nUnknown=1\r\nTool1Path=/no/such/tool\r\nTool2Path=%1\r\n"
        "COLOR_PTCH_GRY=#0000FF\r\nCOLOR_BACK=zz\r\nCOLOR_FORE=&H123456789\r\nSharpFlat=b\r\nSharpFlat=♯")
                                .arg(file(QStringLiteral("t2")))));
    ASSERT_TRUE(LoadSettings());
    const Settings& s = settings();
    // List entries keep the order in which their lines appear, not the order of their numbers:
    // OtoList5 comes first. Only the first comma splits the name from the folder.
    EXPECT_EQ(s.OtoList, (QStringList{QStringLiteral("名前\tC:\\v\\a"), QStringLiteral("b\tc,d")}));  // the folder keeps its comma
    // History9 and a bare History key are both appended after the empty slot 0, whatever their
    // numbers.
    EXPECT_EQ(s.History, (QStringList{QString(), QStringLiteral("/x/a=b.tvx"), QStringLiteral("/y")}));
    EXPECT_EQ(s.Tool1Path, folder() + QStringLiteral("/catena"));
    EXPECT_EQ(s.Tool2Path, file(QStringLiteral("t2")));
    // A '#' prefix reads as hex, so 0000FF gives 255.
    EXPECT_EQ(s.COLOR_PTCH_GRY, 255);
    EXPECT_EQ(s.COLOR_BACK, 0);           // not a number: black
    EXPECT_EQ(s.COLOR_FORE, 0x000000);    // too large: keeps its default
    EXPECT_EQ(s.SharpFlat, QStringLiteral("♯"));  // the later line wins
}

// A MainWindow value is applied only when it has exactly four comma-separated decimal numbers. A
// fraction such as 1.5 is accepted, but an &H hex value is not. In every case the next line is
// still read.
TEST_F(SettingsFileTest, MainWindowPlacement) {
    struct Case {
        const char* value;
        bool placed;
    };
    const Case cases[] = {{"1,2,400,300", true}, {"1,2,400", false}, {"1,2,x,300", false}, {"1,2,3,4,5", false},
                          {"1.5,2,400,300", true}, {"&H10,2,400,300", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        writeSettings(QByteArray("MainWindow=") + c.value + "\r\nSharpFlat=b\r\n");
        FakePlacement w;
        settings() = Settings{};
        ASSERT_TRUE(LoadSettings(&w));
        EXPECT_EQ(w.placed, c.placed ? 1 : 0);
        EXPECT_EQ(settings().SharpFlat, QStringLiteral("b"));
    }
    FakePlacement w;
    writeSettings("MainWindow=1,2,400,300\r\n");
    LoadSettings(&w);
    // Pixels times 15 twips: 1 becomes 15, 2 becomes 30, 400 becomes 6000 and 300 becomes 4500.
    EXPECT_EQ(w.l, 15);
    EXPECT_EQ(w.t, 30);
    EXPECT_EQ(w.w, 6000);
    EXPECT_EQ(w.h, 4500);

    // Written only for a normal window of at least 321 x 241 pixels; halves round to even.
    struct Save {
        MainWindowPlacement::State state;
        double w, h;
        const char* line;
    };
    // 321 by 241 pixels is the smallest size that is written. Taking 320 or 240 pixels drops the
    // line. A width of 400.5 pixels rounds to 400 and a height of 301.5 rounds to 302, both to the
    // even neighbour.
    const Save saves[] = {
        {MainWindowPlacement::State::Normal, 321 * 15, 241 * 15, "MainWindow=10,20,321,241\r\n"},
        {MainWindowPlacement::State::Normal, 320 * 15, 600 * 15, nullptr},
        {MainWindowPlacement::State::Normal, 800 * 15, 240 * 15, nullptr},
        {MainWindowPlacement::State::Normal, 400.5 * 15, 301.5 * 15, "MainWindow=10,20,400,302\r\n"},
        {MainWindowPlacement::State::Minimized, 800 * 15, 600 * 15, nullptr},
        {MainWindowPlacement::State::Maximized, 800 * 15, 600 * 15, nullptr},
    };
    for (const auto& c : saves) {
        FakePlacement p;
        p.state = c.state;
        p.w = c.w;
        p.h = c.h;
        ASSERT_TRUE(SaveSettings(&p));
        // Each case checks only whether the MainWindow line is present, not the rest of the file.
        if (c.line) EXPECT_TRUE(savedBytes().contains(c.line)) << c.line;
        else EXPECT_FALSE(savedBytes().contains("MainWindow=")) << c.w << " " << c.h;
    }
}

// Lines no setting reads (a newer program's keys, comments) are written back as they were, after the
// program's own, and only once however often the file is read and saved.
TEST_F(SettingsFileTest, LinesOfOtherProgramsAreKept) {
    // "MainWindowX" is not the MainWindow key, and the line "=" has an empty key, so both are kept
    // as unknown lines. The blank last line is not kept.
    writeSettings("FutureOption=42\r\n; a comment\r\nSharpFlat=b\r\nMainWindowX=1,2\r\n=\r\n\r\n");
    // The second round reads back the file the first round saved, which proves kept lines are not
    // doubled.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        settings() = Settings{};
        ASSERT_TRUE(LoadSettings());
        EXPECT_EQ(settings().SharpFlat, QStringLiteral("b"));
        ASSERT_TRUE(SaveSettings());
        const QByteArray saved = savedBytes();
        // The kept lines follow the program's own keys in their original order.
        EXPECT_TRUE(saved.endsWith("\r\nFutureOption=42\r\n; a comment\r\nMainWindowX=1,2\r\n=\r\n")) << saved.right(80).constData();
        EXPECT_EQ(saved.count("FutureOption"), 1);
        EXPECT_EQ(saved.count("SharpFlat=b"), 1);
    }
    // A line whose bytes do not decode is not kept: written back it would turn the file into UTF-8.
    // The file saves exactly as it would without that line.
    const QByteArray clean = "SharpFlat=b\r\nHistory1=C:\\\x95\x5c.tvx\r\n";
    // This content decodes fully, so its save gives the baseline bytes.
    writeSettings(clean);
    ASSERT_TRUE(LoadSettings());
    ASSERT_TRUE(SaveSettings());
    const QByteArray without = savedBytes();
    // Per the comment above, these bytes do not decode, so the line must be dropped without
    // changing anything else in the save.
    writeSettings(clean + "Odd=\x81\x20\r\n");
    ASSERT_TRUE(LoadSettings());
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(savedBytes(), without);
    // A file without such lines gets none from an earlier one.
    writeSettings("SharpFlat=b\r\n");
    ASSERT_TRUE(LoadSettings());
    ASSERT_TRUE(SaveSettings());
    EXPECT_FALSE(savedBytes().contains("FutureOption"));
}

// The settings file is written back in the encoding it was read in: one saved as UTF-8 without the mark
// (by an editor on this desktop) reads its paths as written (code page 932 would read "息" as "諱ｯ") and
// stays UTF-8, one with the mark keeps it, one in code page 932 stays so (UTF-8 after the mark only when
// a value needs a character it lacks, as a home folder of such a name does).
TEST_F(SettingsFileTest, TheFileKeepsTheEncodingItWasReadIn) {
    const QString lines = QStringLiteral("SharpFlat=b\r\nHistory1=/曲/息.tvx\r\n");
    const struct {
        const char* what;
        // Each case's encoder both writes the input and predicts the saved bytes, so one loop
        // covers all three encodings.
        QByteArray (*encoded)(const QString&);
    } cases[] = {
        {"UTF-8 without the mark", [](const QString& t) { return t.toUtf8(); }},
        {"UTF-8 with the mark", [](const QString& t) { return Cp932::utf8Mark() + t.toUtf8(); }},
        {"code page 932", [](const QString& t) { return Cp932::encodeMarked(t); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeSettings(c.encoded(lines));
        settings() = Settings{};
        ASSERT_TRUE(LoadSettings());
        ASSERT_EQ(settings().History.size(), 2);
        EXPECT_EQ(settings().History[1].toStdString(), "/曲/息.tvx");
        ASSERT_TRUE(SaveSettings());
        const QByteArray saved = savedBytes();
        const QString text = Cp932::decodeMarked(saved);
        EXPECT_TRUE(text.contains(QStringLiteral("\r\nHistory1=/曲/息.tvx\r\n")));
        // Encoding the decoded save again with the case's own encoder must reproduce the bytes
        // exactly, which proves the save used that encoding.
        EXPECT_EQ(saved, c.encoded(text));
    }
    // No file after a UTF-8 one: a new file, in code page 932.
    writeSettings(lines.toUtf8());
    ASSERT_TRUE(LoadSettings());
    // With the file removed, the next load finds nothing, and the UTF-8 seen earlier must not
    // decide the encoding of the new file.
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("setting.ini"))));
    EXPECT_FALSE(LoadSettings());
    settings().History = QStringList{QString(), QStringLiteral("/曲/息.tvx")};
    ASSERT_TRUE(SaveSettings());
    const QString text = Cp932::decodeMarked(savedBytes());
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nHistory1=/曲/息.tvx\r\n")));
    EXPECT_EQ(savedBytes(), Cp932::encodeMarked(text));
}

TEST_F(SettingsFileTest, FailedSaveIsReportedAndLeavesNoFile) {
    // A folder standing where the file should go makes the save fail.
    ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("setting.ini")));
    // Captures message boxes, so the failure report can be checked without showing one.
    ScopedFakePorts ports;
    EXPECT_FALSE(SaveSettings());
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_TRUE(ports.messageBox.lastText().startsWith(file(QStringLiteral("setting.ini")) + QStringLiteral("を保存できませんでした。")))
        << ports.messageBox.lastText().toStdString();
    // Hidden files are listed too, so no temporary file from the failed save may remain.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // A good save replaces the old file whole.
    ASSERT_TRUE(QDir(folder()).rmdir(QStringLiteral("setting.ini")));
    // The 100000 bytes of old content are much longer than a save.
    writeSettings(QByteArray(100000, 'x'));
    ASSERT_TRUE(SaveSettings());
    EXPECT_TRUE(savedBytes().startsWith("CacheDeleteSize=0\r\n"));
    // 'x' plus "xx" is "xxx". Finding no run of three x proves no tail of the old content survives
    // the replacement.
    EXPECT_FALSE(savedBytes().contains('x' + QByteArray("xx")));
}

// A save killed half way leaves its temporary file; the next start removes it, but not one that
// another instance may be writing right now, nor a file of another name.
TEST_F(SettingsFileTest, StaleTemporaryFilesGoAtStart) {
    // Twice the stale age makes every aged file count as stale beyond doubt.
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-2 * StaleSettingsTempSeconds);
    const struct {
        const char* name;
        bool aged;
        bool stays;
    } files[] = {
        {"setting.ini.aB3xYz", true, false},
        {"setting.ini.Q1w2E3", true, false},
        {"setting.ini.fresh1", false, true},
        {"setting.ini.toolong", true, true},
        {"setting.ini.bak", true, true},
        {"other.ini.aB3xYz", true, true},
    };
    for (const auto& f : files) {
        const QString path = file(QString::fromLatin1(f.name));
        test::writeFile(path, "half");
        if (f.aged) {
            QFile handle(path);
            ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
            // Only the modification time is set back, and it is given in local time.
            ASSERT_TRUE(handle.setFileTime(old.toLocalTime(), QFileDevice::FileModificationTime));
        }
    }
    LoadSettings();
    for (const auto& f : files) EXPECT_EQ(QFile::exists(file(QString::fromLatin1(f.name))), f.stays) << f.name;
}

// AddHistory puts an entry at index 1 and moves it there if it is already present. RemoveHistory
// takes out a matching entry and ignores one it cannot find. Slot 0 is never moved.
TEST_F(SettingsFileTest, RecentFileHistory) {
    QStringList& h = settings().History;
    h = {QString(), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    AddHistory(QStringLiteral("c"));
    // "c" moves from index 3 to 1, and "a" and "b" shift down one place.
    EXPECT_EQ(h, (QStringList{QString(), "c", "a", "b", "d"}));
    AddHistory(QStringLiteral("e"));
    EXPECT_EQ(h, (QStringList{QString(), "e", "c", "a", "b", "d"}));
    AddHistory(QStringLiteral("E"));  // exact comparison
    // "E" is not "e", so it is added, and the list grows to slot 0 plus 6 entries.
    EXPECT_EQ(h.size(), 7);
    RemoveHistory(QStringLiteral("zz"));
    EXPECT_EQ(h.size(), 7);
    RemoveHistory(QStringLiteral("a"));
    EXPECT_EQ(h, (QStringList{QString(), "E", "e", "c", "b", "d"}));

    // A full list drops its last entry; a longer list read from a file keeps its length.
    h = {QString()};
    // Fills the list to HistoryMaxLength entries plus slot 0.
    for (int i = 0; i < HistoryMaxLength; ++i) AddHistory(QString::number(i));
    ASSERT_EQ(h.size(), HistoryMaxLength + 1);
    // The list is full, so "new" goes in at 1 and the oldest entry, "0", drops off the end.
    AddHistory(QStringLiteral("new"));
    EXPECT_EQ(h.size(), HistoryMaxLength + 1);
    EXPECT_EQ(h[1], QStringLiteral("new"));
    EXPECT_FALSE(h.contains(QStringLiteral("0")));
    // Five extra entries make the list longer than the maximum, as a file can. Adding "newer" then
    // drops only one entry, so the size stays HistoryMaxLength + 6.
    for (int i = 0; i < 5; ++i) h << QStringLiteral("more");
    AddHistory(QStringLiteral("newer"));
    EXPECT_EQ(h.size(), HistoryMaxLength + 6);
    EXPECT_EQ(h[1], QStringLiteral("newer"));

    h = {QString()};
    // Removing the empty string leaves slot 0 in place.
    RemoveHistory(QString());
    EXPECT_EQ(h, QStringList{QString()});
}

// ColorToHex gives uppercase hex, padded to at least six digits, and shows negative values as
// their 32-bit pattern: -1 gives FFFFFFFF. ParseColorText reads "#" and "&H" hex, with either case
// of h and spaces allowed. Hex fitting 32 bits wraps to a signed value, so &H80000000 gives
// INT32_MIN. Extra leading zeros are allowed, decimals truncate, and text that is not a number
// reads 0.
TEST(ColorText, HexTextAndParsing) {
    EXPECT_EQ(ColorToHex(255), QStringLiteral("0000FF"));
    EXPECT_EQ(ColorToHex(0), QStringLiteral("000000"));
    EXPECT_EQ(ColorToHex(0x1000000), QStringLiteral("1000000"));
    EXPECT_EQ(ColorToHex(-1), QStringLiteral("FFFFFFFF"));
    const std::pair<const char*, int32_t> cases[] = {
        {"#0000FF", 255},     {"&H0000FF", 255},   {"&HFFFF", 65535},   {"&HFFFFFFFF", -1},
        {"&H80000000", INT32_MIN}, {" &h ff", 255}, {"255", 255},        {"12.5", 12},
        {"abc", 0},           {"", 0},             {"&Hxyz", 0},        {"&H00000000FF", 255},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(ParseColorText(QString::fromUtf8(text)), value) << text;
    // Values beyond 32 bits, in hex or in decimal, throw OverflowError and are not truncated.
    EXPECT_THROW(ParseColorText(QStringLiteral("&H100000000")), OverflowError);
    EXPECT_THROW(ParseColorText(QStringLiteral("3000000000")), OverflowError);
}

}  // namespace
}  // namespace tova
