// The tempos a file gives, whichever reader meets them. A project (and the older project form) keeps
// what the file holds: a note's tempo the file carries as written, one it cannot carry not at all (and
// said), the song's tempo as written (only one no song can be sung at becomes 120, and said). An import
// (MIDI, VSQ, a render batch) takes a tempo a project carries (4..600) as it is, and holds only one
// beyond to 4..600, saying the value found and the value used. Every reader is driven through the
// command that uses it (open, import, append), so that the message is the one the user sees.
#include "platform/Cp932.h"
#include "platform/Vb.h"
#include "render/NoteRenderParams.h"
#include "song/NoteExtension.h"
#include "ImportRig.h"
#include "SmfFixtures.h"
#include "VsqFixtures.h"

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

using namespace tova;
using namespace tova::test;
using namespace tova::test::smf;

namespace {

constexpr double None = std::numeric_limits<double>::quiet_NaN();  // no tempo taken

// What a reader made of a tempo: the tempo it took (None for none) and what it said.
struct Outcome {
    double used = None;
    QString said;
};

double optionTempo(const QString& ext) {
    const QString option = GetNoteOption(ext, QStringLiteral("tempo"));
    return option.isEmpty() ? None : Vb::Val(option);
}

struct Rig : ImportRig {
    // The song's tempo, or the first note's tempo option, with what the reading said.
    Outcome songTempo() { return Outcome{song().Tempo, said()}; }
    Outcome noteTempo() { return Outcome{optionTempo(song().NoteExt[0]), said()}; }
};

QByteArray cp932(const QString& text) { return Cp932::encode(text); }

// Microseconds per quarter note of a tempo, as a tempo event states it; none for a tempo that an event
// cannot state (0, or below 3.58).
std::optional<quint32> microseconds(double tempo) {
    if (tempo <= 0) return std::nullopt;
    const double us = std::nearbyint(60000000.0 / tempo);
    if (us > 0xFFFFFF) return std::nullopt;
    return quint32(us);
}

struct Reader {
    const char* name;
    double zeroGives;  // what the reader takes for a tempo of 0
    std::function<std::optional<Outcome>(const QString& tempo)> read;
};

const Reader readers[] = {
    {"MIDI tempo event", 120.0,
     [](const QString& tempo) -> std::optional<Outcome> {
         const std::optional<quint32> us = microseconds(Vb::Val(tempo));
         if (!us) return std::nullopt;
         Rig r;
         Track conductor;
         conductor.name("Control").tempo(*us).end();
         Track voice;
         voice.name("Voice").lyric(Sa).on(0, 60).off(480, 60).end();
         r.import.ImportMidiOrVsq(r.file(QStringLiteral("song.mid"), file(1, 480, {conductor, voice})));
         if (r.song().noteCount() != 1) return std::nullopt;
         EXPECT_NEAR(optionTempo(r.song().NoteExt[0]), r.song().Tempo, 0.005);
         return r.songTempo();
     }},
    {"MIDI tempo event, appended", 120.0,
     [](const QString& tempo) -> std::optional<Outcome> {
         const std::optional<quint32> us = microseconds(Vb::Val(tempo));
         if (!us) return std::nullopt;
         Rig r;
         Track conductor;
         conductor.name("Control").tempo(*us).end();
         Track voice;
         voice.name("Voice").lyric(Sa).on(0, 60).off(480, 60).end();
         r.append(QStringLiteral("more.mid"), file(1, 480, {conductor, voice}));
         if (r.song().noteCount() != 1) return std::nullopt;
         return r.songTempo();
     }},
    // The plain export's note text carries the note's tempo; a conductor at 120 times the song.
    {"MIDI note text", 120.0,
     [](const QString& tempo) -> std::optional<Outcome> {
         Rig r;
         Track conductor;
         conductor.name("Control").tempo(500000).end();
         Track voice;
         voice.name("Voice").text("0000: tempo=" + tempo.toLatin1()).lyric(Sa).on(0, 60).off(480, 60).end();
         r.import.ImportMidiOrVsq(r.file(QStringLiteral("song.mid"), file(1, 480, {conductor, voice})));
         if (r.song().noteCount() != 1) return std::nullopt;
         return r.noteTempo();
     }},
    {"VSQ master tempo", 120.0,
     [](const QString& tempo) -> std::optional<Outcome> {
         const std::optional<quint32> us = microseconds(Vb::Val(tempo));
         if (!us) return std::nullopt;
         Rig r;
         r.import.ImportMidiOrVsq(r.file(QStringLiteral("song.vsq"), vsqFile({vsqText({{0, 480, 72, Sa}})}, vsqMaster(*us))));
         if (r.song().noteCount() < 1) return std::nullopt;
         EXPECT_NEAR(optionTempo(r.song().NoteExt[0]), r.song().Tempo, 0.005);
         return r.songTempo();
     }},
    {"render batch header", 120.0,
     [](const QString& tempo) -> std::optional<Outcome> {
         Rig r;
         r.open(QStringLiteral("song.bat"),
                cp932(u"@set tempo="_qs + tempo +
                      u"\r\n\"%tool%\" \"%output%\" \"%oto%\\R.wav\" 0 240@120.00+0.0 0 0\r\n"_qs));
         return r.songTempo();
     }},
    {"render batch note, appended", None,
     [](const QString& tempo) -> std::optional<Outcome> {
         Rig r;
         r.append(QStringLiteral("more.bat"),
                  cp932(u"@set params=100 0 \r\n@set tempo="_qs + tempo +
                        u"\r\ncall %helper% \"%oto%\\a.wav\" C4 480@120.00+0.0 50 10.0 650 20.0 -30.0 0\r\n"_qs));
         if (r.song().noteCount() != 1) return std::nullopt;
         return r.noteTempo();
     }},
};

TEST(TempoReadRule, AnImportTakesATempoAProjectCarriesAndHoldsOnlyOneBeyondIt) {
    const struct {
        const char16_t* text;
        double used;  // NaN: as the reader takes a tempo of 0
        bool held;
    } cases[] = {
        {u"0", None, false},      {u"3.4", 4, true},      {u"3.6", 3.6, false},  {u"5", 5, false},
        {u"8", 8, false},         {u"9.99", 9.99, false}, {u"512", 512, false},  {u"550", 550, false},
        {u"600", 600, false},     {u"600.4", 600.4, false}, {u"600.6", 600, true}, {u"700", 600, true},
        {u"1000", 600, true},
    };
    for (const Reader& reader : readers) {
        int read = 0;
        for (const auto& c : cases) {
            const QString text = QString::fromUtf16(c.text);
            SCOPED_TRACE(std::string(reader.name) + ", tempo " + text.toStdString());
            const std::optional<Outcome> o = reader.read(text);
            if (!o) continue;  // a tempo this file kind cannot state
            ++read;
            const double expected = std::isnan(c.used) ? reader.zeroGives : c.used;
            // A tempo event states a tempo to its microsecond.
            if (std::isnan(expected)) EXPECT_TRUE(std::isnan(o->used)) << o->used;
            else EXPECT_NEAR(o->used, expected, 0.005);
            if (c.held) {
                // The value found (as the file states it, a tempo event to its microsecond) and the value used.
                EXPECT_TRUE(o->said.contains(text)) << o->said.toStdString();
                EXPECT_TRUE(o->said.contains(Vb::DoubleText(c.used) + QStringLiteral("として"))) << o->said.toStdString();
            } else {
                EXPECT_FALSE(o->said.contains(QStringLiteral("範囲外"))) << o->said.toStdString();
            }
        }
        EXPECT_GE(read, 10) << reader.name;
    }
    // A note text's negative tempo is beyond too.
    const std::optional<Outcome> o = readers[2].read(QStringLiteral("-120"));
    ASSERT_TRUE(o);
    EXPECT_NEAR(o->used, 4, 0.005);
    EXPECT_TRUE(o->said.contains(QStringLiteral("-120が範囲外のため、4として"))) << o->said.toStdString();
}

QByteArray projectWithNoteTempo(const QString& songTempo, const QString& noteTempo) {
    return cp932(u"[#SETTING]\r\nTempo="_qs + songTempo + u"\r\n[#0000]\r\nLength=480\r\nLyric=あ\r\nNoteNum=60\r\nTempo=200\r\n"
                 u"[#0001]\r\nLength=480\r\nLyric=い\r\nNoteNum=60\r\nTempo="_qs +
                 noteTempo + u"\r\n[#0002]\r\nLength=480\r\nLyric=う\r\nNoteNum=60\r\n[#TRACKEND]\r\n"_qs);
}

// A project, opened or appended, keeps a note's tempo the file carries as written and uses no other:
// the notes after a stray value go on at the tempo before it.
TEST(TempoReadRule, AProjectKeepsANoteTempoAsWrittenOrDoesNotUseIt) {
    const struct {
        const char16_t* text;
        bool kept;
    } cases[] = {
        {u"550", true}, {u"600", true}, {u"5", true}, {u"3.6", true},
        {u"3", false},  {u"1000", false}, {u"-120", false}, {u"0", false},
    };
    for (const bool append : {false, true}) {
        for (const auto& c : cases) {
            const QString text = QString::fromUtf16(c.text);
            SCOPED_TRACE((append ? "appended, tempo " : "opened, tempo ") + text.toStdString());
            Rig r;
            if (append) r.append(QStringLiteral("more.tvx"), projectWithNoteTempo(QStringLiteral("120.00"), text));
            else r.open(QStringLiteral("song.tvx"), projectWithNoteTempo(QStringLiteral("120.00"), text));
            ASSERT_EQ(r.song().noteCount(), 3);
            float atLast = 0;
            FindTempoAt(r.song(), 2, atLast);
            if (c.kept) {
                EXPECT_EQ(GetNoteOption(r.song().NoteExt[1], QStringLiteral("tempo")), text);
                EXPECT_NEAR(atLast, Vb::Val(text), 0.001);
                EXPECT_TRUE(r.said().isEmpty()) << r.said().toStdString();
            } else {
                EXPECT_EQ(GetNoteOption(r.song().NoteExt[1], QStringLiteral("tempo")), QString());
                EXPECT_NEAR(atLast, 200, 0.001);
                // Said at the line that holds the value.
                EXPECT_TRUE(r.said().contains(QStringLiteral("12行目: Tempoの値が読めないか範囲外のため、読み込みませんでした。")))
                    << r.said().toStdString();
            }
        }
    }
}

// The older project form (".wsq") keeps its notes in a MIDI file, each note's tempo as a text before it
// and as a tempo event where it changes. Opened or appended, it takes a note's tempo as a project does: one
// a project carries as written, one it cannot carry not at all (the notes after it go on at the tempo
// before it), said; never held to another value.
TEST(TempoReadRule, TheOlderProjectFormKeepsANoteTempoAsAProjectDoes) {
    const struct {
        const char* text;
        bool kept;
    } cases[] = {
        {"550", true}, {"600", true}, {"5", true}, {"3.6", true},
        {"3", false},  {"1000", false}, {"-120", false},
    };
    for (const bool append : {false, true}) {
        for (const bool event : {false, true}) {
            for (const auto& c : cases) {
                const double tempo = Vb::Val(QString::fromLatin1(c.text));
                // A tempo event states 3.58 and above: the others come as a note's text alone.
                if (event && tempo < 3.58) continue;
                SCOPED_TRACE(std::string(append ? "appended" : "opened") + (event ? ", tempo event and text " : ", text ") +
                             c.text);
                Track voice;
                voice.name("Voice").text("0000: tempo=200").lyric(Sa).on(0, 60).off(480, 60);
                if (event) voice.tempo(quint32(std::nearbyint(60000000.0 / tempo)));
                voice.text(QByteArray("0001: tempo=") + c.text).lyric(Sa).on(0, 60).off(480, 60);
                voice.lyric(Sa).on(0, 60).off(480, 60).end();
                const QByteArray bytes = file(1, 480, {conductor(300000, {"@set tempo=200"}), voice});
                Rig r;
                if (append) r.append(QStringLiteral("more.wsq"), bytes);
                else r.open(QStringLiteral("old.wsq"), bytes);
                const qint32 first = append ? r.song().noteCount() - 3 : 0;
                ASSERT_GE(first, 0);
                float atLast = 0;
                FindTempoAt(r.song(), first + 2, atLast);
                EXPECT_FALSE(r.said().contains(QStringLiteral("として"))) << r.said().toStdString();
                if (c.kept) {
                    EXPECT_NEAR(optionTempo(r.song().NoteExt[first + 1]), tempo, 0.005);
                    EXPECT_NEAR(atLast, tempo, 0.005);
                    EXPECT_FALSE(r.said().contains(QStringLiteral("範囲外"))) << r.said().toStdString();
                } else {
                    EXPECT_TRUE(std::isnan(optionTempo(r.song().NoteExt[first + 1])));
                    EXPECT_NEAR(atLast, 200, 0.005);
                    EXPECT_TRUE(r.said().contains(QString::fromLatin1(c.text) + QStringLiteral("が範囲外のため、読み込みませんでした。")))
                        << r.said().toStdString();
                }
            }
        }
    }
}

// The song's tempo of a project or of the older project form's tempo line is taken as written; only a
// tempo no song can be sung at is replaced, by 120, and said at the line that holds it.
TEST(TempoReadRule, AProjectsSongTempoIsTakenAsWritten) {
    const struct {
        const char16_t* text;
        double used;
        bool said;
    } cases[] = {
        {u"550", 550, false}, {u"600.5", 600.5, false}, {u"1000", 1000, false}, {u"8", 8, false},
        {u"3.6", 3.6, false}, {u"-120", 120, true},     {u"0", 120, false},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE("tempo " + text.toStdString());
        {
            Rig r;
            r.open(QStringLiteral("song.tvx"), projectWithNoteTempo(text, QStringLiteral("150")));
            EXPECT_NEAR(r.song().Tempo, c.used, 0.001);
            if (c.said) EXPECT_TRUE(r.said().contains(QStringLiteral("2行目: Tempoの値-120では歌えないため、120として"))) << r.said().toStdString();
            else EXPECT_TRUE(r.said().isEmpty()) << r.said().toStdString();
        }
        {
            Rig r;
            Track voice;
            voice.name("Voice").lyric(Sa).on(0, 60).off(480, 60).end();
            r.open(QStringLiteral("old.wsq"), file(1, 480, {conductor(500000, {"@set tempo=" + text.toLatin1()}), voice}));
            EXPECT_NEAR(r.song().Tempo, c.used, 0.001);
            if (c.said) EXPECT_TRUE(r.said().contains(QStringLiteral("-120では歌えないため、120として"))) << r.said().toStdString();
            else EXPECT_TRUE(r.said().isEmpty()) << r.said().toStdString();
        }
    }
}

}  // namespace
