// The VSQ reader: files of the program's own export read back, files built by the tests (gaps, overlaps,
// track choice, lyric handles, line ends, bends, tempo changes, texts cut inside a character), the
// default note settings, and damaged files.
#include "core/Settings.h"
#include "exchange/vsq/VsqReader.h"
#include "exchange/vsq/VsqWriter.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "support/TestSupport.h"
#include "song/NoteExtension.h"
#include "NoteFixtures.h"
#include "SmfFixtures.h"
#include "VsqFixtures.h"
#include "VsqHostileFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tova;
using namespace tova::test::smf;

namespace {

struct Read {
    qint32 result = 0;
    float tempo = 133.0f;
    qint16 track = 2;
    NoteArrays notes;
};

Read read(const QByteArray& data, qint16 track = 2) {
    Bytes in(data);
    Read r;
    r.track = track;
    r.result = ReadVsqFile(in, r.tempo, r.notes, r.track);
    return r;
}

NoteArrays song(const QList<test::NoteSpec>& list) { return test::notesOf(list); }

QStringList tempoOptions(const NoteArrays& n) {
    QStringList out;
    for (const QString& e : n.NoteExt) out << GetNoteOption(e, QStringLiteral("tempo"));
    return out;
}

}  // namespace

TEST(VsqReader, OneNoteOfTheExportReadsBackAfterItsLeadIn) {
    DefaultSettings restore;
    const Read r = read(VsqFileBytes(120.0f, song({{QStringLiteral("あ"), 1920, 48, QString()}})));
    ASSERT_EQ(r.result, 2);
    EXPECT_FLOAT_EQ(r.tempo, 120.0f);
    // The measure of lead-in as a rest, then the note; the singer record, which has no length, is no
    // note (a note of length 0 would become 60 ticks at the next opening and move the song).
    EXPECT_EQ(r.notes.Lyrics, QStringList({"R", "あ"}));
    EXPECT_EQ(r.notes.Lengths, QList<qint32>({7680, 1920}));
    EXPECT_EQ(r.notes.NoteNums, QList<qint32>({36, 48}));
    EXPECT_EQ(tempoOptions(r.notes), QStringList({"120.00", ""}));
    // Every element has six fields; the sung note's intensity is the default one.
    for (const QString& ext : r.notes.NoteExt) EXPECT_EQ(ext.count(u'\t'), 5) << ext.toStdString();
    EXPECT_EQ(NoteExtField(r.notes.NoteExt[1], ExtIntensity), "100");
}

TEST(VsqReader, ExportThenImportRoundTrip) {
    DefaultSettings restore;
    const NoteArrays n = song({{QStringLiteral("さ"), 1920, 36, QString()},
                               {QStringLiteral("R"), 960, 36, QString()},
                               {QStringLiteral("?か"), 962, 40, QStringLiteral("\t\t\t\t\ttempo=150")},
                               {QStringLiteral("く"), 480, 47, QString()},
                               {QStringLiteral("R"), 10, 36, QString()},
                               {QStringLiteral("ら"), 480, 0, QStringLiteral("\t\t\t\t\ttempo=95.456")}});
    const Read r = read(VsqFileBytes(100.0f, n));
    ASSERT_EQ(r.result, 7);
    EXPECT_FLOAT_EQ(r.tempo, 100.0f);
    EXPECT_EQ(r.notes.Lyrics, QStringList({"R", "さ", "R", "?か", "く", "R", "ら"}));
    // 962 internal ticks are 240.5 file ticks, lengthened to end where the next note starts (960.5 ->
    // 961); the rest of 10 ticks comes back between the rounded positions of its neighbours (1080.5 ->
    // 1081 and 1083 file ticks), as 8.
    EXPECT_EQ(r.notes.Lengths, QList<qint32>({7680, 1920, 960, 964, 480, 8, 480}));
    EXPECT_EQ(r.notes.NoteNums, QList<qint32>({36, 36, 36, 40, 47, 36, 0}));
    // Each tempo change comes back on its own note.
    EXPECT_EQ(tempoOptions(r.notes), QStringList({"100.00", "", "", "150.00", "", "", "95.45"}));
    // No note of no length anywhere.
    for (qint32 length : r.notes.Lengths) EXPECT_GT(length, 0);
}

TEST(VsqReader, GapsOverlapsAndZeroLengths) {
    DefaultSettings restore;
    // Division 1920: file ticks are internal ticks.
    const auto lengths = [](const QList<VsqNote>& notes) {
        const Read r = read(vsqFile({vsqText(notes)}, vsqMaster(), 1920));
        return std::make_pair(r.notes.Lyrics, r.notes.Lengths);
    };
    // Gaps of more than a file tick (30, 40) become rests; one of a tick (what rounding leaves)
    // lengthens the note before it. Every note keeps its time.
    auto [ly1, len1] = lengths({{0, 100, 60, "a"}, {130, 100, 60, "b"}, {270, 100, 60, "c"}, {371, 100, 60, "d"}});
    EXPECT_EQ(ly1, QStringList({"a", "R", "b", "R", "c", "d"}));
    EXPECT_EQ(len1, QList<qint32>({100, 30, 100, 40, 101, 100}));
    // Overlapping notes: the first ends where the second starts.
    auto [ly2, len2] = lengths({{0, 200, 60, "a"}, {150, 100, 60, "b"}});
    EXPECT_EQ(ly2, QStringList({"a", "b"}));
    EXPECT_EQ(len2, QList<qint32>({150, 100}));
    // A note of no length is overwritten by the next record.
    auto [ly3, len3] = lengths({{0, 0, 60, "a"}, {0, 100, 60, "b"}});
    EXPECT_EQ(ly3, QStringList({"b"}));
    EXPECT_EQ(len3, QList<qint32>({100}));
}

TEST(VsqReader, TrackChoiceHandlesAndLineEnds) {
    DefaultSettings restore;
    const QByteArray one = vsqText({{0, 480, 60, "a"}});
    const QByteArray two = vsqText({{0, 480, 62, "b"}, {480, 480, 64, "c"}});
    const QByteArray data = vsqFile({one, two});
    for (qint16 track : {qint16(0), qint16(1), qint16(2), qint16(4), qint16(-3)}) {
        const Read r = read(data, track);
        EXPECT_EQ(r.track, 2) << track;
        EXPECT_EQ(r.notes.Lyrics, QStringList({"a"}));
    }
    EXPECT_EQ(read(data, 3).notes.Lyrics, QStringList({"b", "c"}));

    // A lyric holding a NUL gives the phonetic symbols without blanks; a missing handle leaves its name.
    QByteArray nul = vsqText({{0, 480, 60, "x"}, {480, 480, 60, "y"}});
    nul.replace("L0=\"x\",\"a\"", QByteArray("L0=\"x\0z\",\"k a\"", 14));
    nul.replace("[h#0002]\nL0=\"y\",\"a\",0.000000,64,0,0\n", "");
    EXPECT_EQ(read(vsqFile({nul})).notes.Lyrics, QStringList({"ka", "h#0002"}));

    // Lines ending in CR LF read as well; text cut into events of one byte each joins before decoding.
    QByteArray crlf = vsqText({{0, 480, 60, Sa}});
    crlf.replace("\n", "\r\n");
    EXPECT_EQ(read(vsqFile({crlf})).notes.Lyrics, QStringList({"さ"}));
    const QByteArray cut = file(1, 480, {vsqMaster(), vsqVoice(vsqText({{0, 480, 60, Sa + Ku}}), 1)});
    EXPECT_EQ(read(cut).notes.Lyrics, QStringList({"さく"}));
}

// The sequence text is read as the program reads text files: in UTF-8 (as written on this desktop, with
// the byte-order mark or without) or in code page 932, whichever it was written in; in code page 932 a
// lyric the code page lacks is UTF-8 from the mark EF BB BF to the end of its line, as the export writes
// it. The mark's bytes inside code page 932 characters ("茨ｻｿ" is 88 EF BB BF) are no mark.
TEST(VsqReader, LyricsReadInTheEncodingTheyWereWrittenIn) {
    DefaultSettings restore;
    const QByteArray mark = Cp932::utf8Mark();
    const QByteArray a = Cp932::encode(QStringLiteral("あ")), vu = QStringLiteral("ゔ").toUtf8();
    const QByteArray thorn = Cp932::encode(QStringLiteral("茨ｻｿ"));
    ASSERT_EQ(thorn, QByteArray("\x88\xEF\xBB\xBF"));
    const struct {
        const char* what;
        QList<QByteArray> lyrics;
        QByteArray before;  // before the sequence text
        QStringList read;
    } cases[] = {
        {"code page 932", {Cp932::encode(QStringLiteral("強")), a}, {}, {"強", "あ"}},
        {"UTF-8", {QStringLiteral("強").toUtf8(), vu}, {}, {"強", "ゔ"}},
        {"UTF-8 after the mark", {QStringLiteral("強").toUtf8(), vu}, mark, {"強", "ゔ"}},
        {"code page 932 holding the mark's bytes inside its characters", {thorn, a}, {}, {"茨ｻｿ", "あ"}},
        {"a lyric after the mark among code page 932 lyrics", {a, mark + vu, thorn}, {}, {"あ", "ゔ", "茨ｻｿ"}},
        {"a lyric's end after the mark", {thorn, a + mark + vu}, {}, {"茨ｻｿ", "あゔ"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QList<VsqNote> notes;
        for (const QByteArray& lyric : c.lyrics) notes.append({int(notes.size()) * 480, 480, 60, lyric});
        EXPECT_EQ(read(vsqFile({c.before + vsqText(notes)})).notes.Lyrics.join(u'|').toStdString(),
                  c.read.join(u'|').toStdString());
    }
}

TEST(VsqReader, TempoChangesFallOnTheElementsAtOrAfterThem) {
    DefaultSettings restore;
    Track master;
    master.tempo(500000).tempo(400000, 960).tempo(600000, 960).end();
    const Read r = read(vsqFile({vsqText({{0, 480, 60, "a"}, {480, 480, 60, "b"}, {960, 480, 60, "c"},
                                          {1440, 960, 60, "d"}, {2400, 480, 60, "e"}})},
                                master));
    EXPECT_FLOAT_EQ(r.tempo, 120.0f);
    EXPECT_EQ(r.notes.Lyrics, QStringList({"a", "b", "c", "d", "e"}));
    EXPECT_EQ(tempoOptions(r.notes), QStringList({"120.00", "", "150.00", "", "100.00"}));
    // A note followed by a rest keeps its tempo change; the rest does not take it.
    const Read gap = read(vsqFile({vsqText({{0, 480, 60, "a"}, {960, 240, 60, "b"}, {1440, 480, 60, "c"}})}, master));
    EXPECT_EQ(gap.notes.Lyrics, QStringList({"a", "R", "b", "R", "c"}));
    EXPECT_EQ(tempoOptions(gap.notes), QStringList({"120.00", "", "150.00", "", ""}));
}

TEST(VsqReader, BendPointsBecomeEachNotesPitch) {
    DefaultSettings restore;
    // Note a is followed by a rest: its points stay with it, and the point at the rest's start is the
    // rest's. A point at a note's start is that note's. The last note takes every remaining point.
    const QByteArray text =
        vsqText({{0, 240, 60, "a"}, {960, 480, 60, "b"}, {1440, 480, 60, "c"}},
                "[PitchBendBPList]\n0=0\n120=4096\n240=-8192\n960=0\n1440=8191\n1500=0\n", "PMBendDepth=2\n");
    const Read r = read(vsqFile({text}));
    ASSERT_EQ(r.notes.Lyrics, QStringList({"a", "R", "b", "c"}));
    const QString a = NoteExtField(r.notes.NoteExt[0], ExtPitches);
    EXPECT_TRUE(a.startsWith("0Q120.00 0 0 0 ")) << a.toStdString();
    EXPECT_TRUE(a.contains(" 100 ")) << a.toStdString();
    EXPECT_EQ(NoteExtField(r.notes.NoteExt[1], ExtPitches), "");  // a single point makes no curve
    EXPECT_EQ(NoteExtField(r.notes.NoteExt[2], ExtPitches), "");
    const QString c = NoteExtField(r.notes.NoteExt[3], ExtPitches);
    EXPECT_TRUE(c.startsWith("199.97Q120.00 ")) << c.toStdString();
    EXPECT_TRUE(c.endsWith(" 0 0 0")) << c.toStdString();
}

// A track whose sequence text runs past 4 MB (a bend list of 350,000 points) reads like any other: the
// note's curve runs through the last point, a value every 1/96 beat (every 5 ticks) and two more.
TEST(VsqReader, ATrackPastTheOldFourMegabytesReads) {
    DefaultSettings restore;
    QByteArray bends = "[PitchBendBPList]\n";
    int last = 0;
    for (; bends.size() <= (qsizetype(4) << 20); ++last)
        bends += QByteArray::number(last) + "=" + QByteArray::number(last % 8000) + "\n";
    const QByteArray head = vsqText({{0, 1920, 60, "a"}}, QByteArray(), "PMBendDepth=2\n");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bends.vsq"));
    test::writeFile(path, vsqFile({head + bends}));
    float tempo = 120;
    NoteArrays notes;
    qint16 track = 2;
    ASSERT_EQ(ReadVsqFile(path, tempo, notes, track), 1);
    EXPECT_EQ(notes.Lyrics, QStringList({"a"}));
    EXPECT_EQ(NoteExtField(notes.NoteExt[0], ExtPitches).count(u' ') + 1, (last - 1 + 4) / 5 + 3);
}

// What a file repeats costs what the file holds: records sharing one event renamed by one lyric record
// thousands of times, thousands of bend lists over thousands of elements, a rest cut at hundreds of
// tempo changes after a record whose `Dynamics` is 20,000 characters (each piece kept all of it: the
// pieces held the value hundreds of times over; each keeps 32 characters, a number's worth, now).
TEST(VsqReader, WhatAFileRepeatsCostsWhatTheFileHolds) {
    DefaultSettings restore;
    const QByteArray shared = "[EventList]\n0=ID#0001\n480=EOS\n";
    const auto records = [](const QByteArray& more) {
        QByteArray out;
        for (int i = 0; i < 2000; ++i) out += "[ID#0001]\nLength=1\n" + more + "LyricHandle=h#1\n";
        return out;
    };
    QStringList twice;
    for (int i = 0; i < 2000; ++i) twice << QStringLiteral("ら") << QStringLiteral("R");

    QByteArray renames = shared + records(QByteArray()) + "[h#1]\n";
    for (int i = 0; i < 5000; ++i) renames += "L0=h#1\n";
    const Read renamed = read(vsqFile({renames + "L0=\"\x82\xe7\",\"4 a\"\n"}));
    ASSERT_EQ(renamed.result, 4000);
    EXPECT_EQ(renamed.notes.Lyrics, twice);

    QByteArray lists = shared + records("PMBendDepth=2\n");
    for (int i = 0; i < 3000; ++i) lists += "[PitchBendBPList]\n0=1\n99999=2\n";
    const Read bent = read(vsqFile({lists + "[PitchBendBPList]\n0=4096\n0=4096\n"}));
    ASSERT_EQ(bent.result, 4000);
    EXPECT_EQ(NoteExtField(bent.notes.NoteExt[0], ExtPitches), "100Q120.00 100 100");
    EXPECT_EQ(NoteExtField(bent.notes.NoteExt[1], ExtPitches), "");
    EXPECT_EQ(NoteExtField(bent.notes.NoteExt[3999], ExtPitches), "");

    Track master;
    master.name("Master Track").tempo(500000);
    for (int i = 0; i < 400; ++i) master.tempo(400000 + 1000 * quint32(i % 7), 10);
    const Read cut = read(vsqFile({"[EventList]\n0=ID#0001\n10000=EOS\n[ID#0001]\nLength=1\nDynamics=" +
                                   QByteArray(20000, '7') + "\n"},
                                  master.end()));
    ASSERT_EQ(cut.result, 402);
    for (qint32 i = 0; i < cut.result; ++i)
        ASSERT_EQ(NoteExtField(cut.notes.NoteExt[i], ExtIntensity), QString(32, u'7')) << i;
}

// A track whose sequence text runs past the reader's bound, far beyond what any song's export writes,
// stops with a message naming the file before its text is read, and leaves the notes as they were.
TEST(VsqReader, ATrackBeyondTheBoundStopsWithTheFilesName) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.vsq"));
    test::writeFile(path, vsqFile({vsqText({{0, 1920, 60, "a"}}) + QByteArray(VsqSequenceLimit, '\n')}));
    float tempo = 120;
    NoteArrays notes;
    notes.resizeNotes(1);
    qint16 track = 2;
    try {
        ReadVsqFile(path, tempo, notes, track);
        ADD_FAILURE() << "read";
    } catch (const FileError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("「%1」はトラックの内容が大きすぎるため読み込みません（64 MBまで）。").arg(path));
    }
    EXPECT_EQ(notes.noteCount(), 1);
}

TEST(VsqReader, SungNotesGetTheDefaultNoteSettings) {
    DefaultSettings restore;
    Settings& s = settings();
    useMode2Pitch(s);
    s.DefaultEnv = QStringLiteral("0 5 35 0 100 100 0");
    s.DefaultVolume = 90;
    s.DefaultModulation = 20;
    s.DefaultFlags = QStringLiteral("g-2");
    const Read r = read(vsqFile({vsqText({{0, 480, 60, "a"}, {480, 120, 72, "b"}, {1000, 480, 60, "c"}})}));
    ASSERT_EQ(r.notes.Lyrics, QStringList({"a", "b", "R", "c"}));
    const QStringList b = SplitNoteExt(r.notes.NoteExt[1]);
    EXPECT_EQ(b[ExtIntensity], "90");
    EXPECT_EQ(b[ExtModulation], "20");
    EXPECT_EQ(b[ExtFlags], "g-2");
    // An octave up doubles start and width; start + width is held within half of this note (480
    // internal ticks at 120 bpm: 62.5 ms).
    EXPECT_EQ(GetNoteOption(r.notes.NoteExt[1], "PBS"), "-80");
    EXPECT_EQ(GetNoteOption(r.notes.NoteExt[1], "PBW"), "142");
    EXPECT_EQ(GetNoteOption(r.notes.NoteExt[1], "env"), s.DefaultEnv);
    EXPECT_EQ(GetNoteOption(r.notes.NoteExt[0], "VBR"), "65 180 35");  // option values hold blanks
    EXPECT_EQ(GetNoteOption(r.notes.NoteExt[1], "VBR"), "");  // no longer than the exclusion
    // Rests keep what the file gave them.
    EXPECT_EQ(GetNoteOption(r.notes.NoteExt[2], "env"), "");
    EXPECT_EQ(NoteExtField(r.notes.NoteExt[2], ExtIntensity), "64");
}

TEST(VsqReader, DamagedFilesAreRefusedAndChangeNothing) {
    DefaultSettings restore;
    for (const HostileVsq& h : hostileVsqFiles()) {
        SCOPED_TRACE(h.what);
        Bytes in(h.data);
        NoteArrays notes = song({{"keep", 480, 36, "e"}});
        float tempo = 133.0f;
        qint16 track = 2;
        const qint32 r = ReadVsqFile(in, tempo, notes, track);
        EXPECT_LE(r, 0);
        EXPECT_EQ(notes.Lyrics, QStringList({"keep"}));
        EXPECT_EQ(notes.NoteExt, QStringList({"e"}));
        EXPECT_FLOAT_EQ(tempo, 133.0f);
    }
    // A last voice track whose length counts past the end of the file (its end-of-track event not
    // written, or a length never filled in) is read to the end of the file, as a MIDI file's is.
    const Track voice = vsqVoice(vsqText({{0, 480, 60, "a"}}));
    const QByteArray withoutEnd = voice.body.chopped(4);
    EXPECT_EQ(read(header(1, 2, 480) + vsqMaster().chunk() + QByteArray("MTrk") + be32(quint32(voice.body.size())) + withoutEnd)
                  .notes.Lyrics,
              QStringList({"a"}));
    EXPECT_EQ(read(header(1, 2, 480) + vsqMaster().chunk() + voice.chunk(1 << 30)).notes.Lyrics, QStringList({"a"}));
    // A master track whose length counts past the end of the file ends at its end-of-track event: the
    // voice track after it is read.
    const Read afterMaster = read(header(1, 2, 480) + vsqMaster(600000).chunk(1 << 30) + voice.chunk());
    EXPECT_EQ(afterMaster.notes.Lyrics, QStringList({"a"}));
    EXPECT_FLOAT_EQ(afterMaster.tempo, 100.0f);
}

TEST(VsqReader, ATabInAValueDoesNotSplitTheExtension) {
    DefaultSettings restore;
    const QByteArray text = vsqText({{0, 480, 60, "a"}, {1000, 480, 60, "b"}}).replace("Dynamics=64", "Dynamics=64\tx");
    const Read r = read(vsqFile({text}));
    ASSERT_EQ(r.notes.Lyrics, QStringList({"a", "R", "b"}));
    for (const QString& ext : r.notes.NoteExt) EXPECT_EQ(ext.count(u'\t'), 5) << ext.toStdString();
    EXPECT_EQ(NoteExtField(r.notes.NoteExt[1], ExtIntensity), "64 x");
    EXPECT_EQ(GetNoteOption(r.notes.NoteExt[0], "tempo"), "120.00");
}
