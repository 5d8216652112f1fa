// Every reading of these MIDI files stays what it was, to the character: each row imports every track
// of a file (under the default settings and under the mode-2 pitch setting) and compares a digest of all
// it read (every entry's length, lyric, note number and extension string, the tempo and what the reading
// said) with the digest the reader gave before its costs were bounded. The files hold what multiplied
// the reader's work: texts with a TAB before notes with long pitch curves, one envelope over a chord,
// one lyric over many notes, tempo changes while a note with an envelope sounds, the export's keyed texts.
#include "core/Settings.h"
#include "exchange/midi/SmfReader.h"
#include "ProgramExport.h"
#include "ReadingDigest.h"
#include "SmfFixtures.h"

#include <gtest/gtest.h>

using namespace tova;
using namespace tova::test::smf;

namespace {

// What importing every track of the file reads, as one digest.
std::string readingDigest(const QByteArray& data, bool mode2) {
    DefaultSettings defaults;
    if (mode2) useMode2Pitch(settings());
    test::ReadingDigest digest;
    Bytes listIn(data);
    const QStringList tracks = ListSmfTracks(listIn);
    digest.add(tracks.join(u'|'));
    for (qsizetype t = 1; t <= tracks.size(); ++t) {
        Bytes in(data);
        NoteArrays notes;
        qint32 count = 0;
        float tempo = 120;
        QStringList problems;
        const qint32 result = ImportSmfTrack(in, qint16(t), count, tempo, notes, &problems);
        digest.add(QStringLiteral("%1 %2 %3").arg(result).arg(count).arg(double(tempo), 0, 'g', 9));
        digest.add(problems.join(u'\n'));
        digest.add(notes, qMax(result, 0));
    }
    return digest.result();
}

const QByteArray Tab("\t");

// Before every note a text whose envelope, offset or pitch holds a TAB, and bends far apart under it.
QByteArray tabTexts() {
    Track v;
    v.name("Voice a").bendRange(12);
    v.text("offset=20 mod=30 flag=g-5 env=0,5,35,0,100,10" + Tab + ",0").on(0, 60).bend(0, 100).bend(3000, -300).off(1, 60);
    v.text("offset=1" + Tab + "2 stp=5" + Tab + "6 env=1,2").lyric(Sa).on(10, 62).bend(0, 8191).bend(100, -8192).off(200, 62);
    v.text("pitch=1" + Tab + "2 3" + Tab + "4" + Tab + "5" + Tab + "6" + Tab + "7").on(0, 64).off(96, 64);
    v.text("mod=7" + Tab + " flag=B" + Tab + "Y tempo=133.5").on(50, 65).bend(10, 50).bend(5, 60).off(300, 65);
    v.text("env=" + Tab + Tab + Tab + Tab + Tab + Tab + Tab + "9").on(0, 67).off(96, 67).end();
    return file(1, 96, {conductor(500000, {"@set tempo=120"}), v});
}

// One envelope text, then note-ons on one tick, notes closer than a rest, overlaps and a tempo text.
QByteArray chordUnderOneEnvelope() {
    Track v;
    v.text("env=0,5,35,0,100,100,0 stp=12 tempo=140").on(0, 60);
    for (int n = 61; n < 70; ++n) v.on(0, n);
    v.off(480, 69).on(1, 60).on(1, 61).on(1, 62).off(480, 62);
    v.text("env=1,1,1").on(0, 64).on(0, 65).on(240, 66).off(10, 65).off(230, 66);
    v.text("offset=5 env=2,2").on(0, 60).on(0, 60, 0).on(0, 61).off(480, 61);
    v.tempo(400000, 0).on(0, 62).tempo(300000, 0).on(0, 63).off(480, 63);
    v.text("env=4,4").on(0, 60).text("tempo=150").on(0, 70).text("tempo=151 stp=3").on(0, 71).off(480, 71);
    v.text("stp=9 env=5").on(5, 60).tempo(350000, 2).on(2, 61).text("tempo=90").on(3, 62).off(480, 62).end();
    return file(0, 480, {v});
}

// One lyric over many notes; lyrics of blanks, of a lower-case r, with "=" and control characters, and
// one longer than a note keeps (blanks first, so that what a note keeps is blanks).
QByteArray lyricsOverManyNotes() {
    Track v;
    const auto notes = [&v](int count, quint32 gap) {
        for (int i = 0; i < count; ++i) v.on(gap, 60 + i % 5).off(200 + 61 * quint32(i), 60 + i % 5);
    };
    v.lyric(Sa);
    notes(6, 0);
    v.lyric("r");
    notes(3, 30);
    v.lyric("  ");
    notes(2, 100);
    v.lyric("a=b\x01\r\n");
    notes(3, 5);
    v.lyric(QByteArray(300, ' ') + "x");
    notes(4, 60);
    v.lyric(" R ");
    notes(2, 0);
    v.lyric(QByteArray(400, 'k'));
    notes(5, 90);
    v.end();
    return file(1, 480, {conductor(600000), v});
}

// Tempo changes on the tick of a note that sounds with an envelope, one of them holding "tempo=".
QByteArray temposUnderAnEnvelope() {
    Track v;
    v.text("env=0,1,2").on(0, 60).tempo(400000).tempo(450000).off(480, 60);
    v.text("env=xtempo=7").on(100, 62).tempo(350000).tempo(300000, 0).off(480, 62);
    v.text("stp=tempo=3 env=1").on(0, 64).tempo(500000, 240).off(240, 64);
    v.on(30, 65).tempo(550000).off(480, 65).tempo(600000, 20).on(0, 66).off(480, 66).end();
    return file(0, 480, {v});
}

// Numbered notes before the export's notice and one after it whose envelope and start point hold
// "tempo=": a change while it sounds is its own, not the rest's before it.
QByteArray noticeAfterAnEnvelope(const QByteArray& key) {
    Track v;
    v.text("0020: mod=1").on(0, 60).off(480, 60).text("0022: " + key + "=xtempo=0").text(ExportNotice);
    v.on(12, 62).tempo(400000, 2).off(478, 62).on(20, 64).tempo(450000, 100).off(380, 64).end();
    return file(0, 480, {v});
}

// The export's notice, then keyed texts of every kind before the notes, a TAB among them.
QByteArray exportKeys() {
    Track v;
    v.name("Voice A").text(ExportNotice).bendRange(10);
    v.text("0000: offset=20 mod=30 flag=g-5 @key=1 PBW=10,20 tempo=130.00").lyric(Sa).on(0, 60).off(480, 60);
    v.text("0001: offset=1" + Tab + "2 mod=300 @x=" + Tab + "y env=0,5,35,0,100,100,0").on(0, 62).off(480, 62);
    v.text("0002: pitch=0Q130.00 1 2 3").on(0, 64).off(480, 64);
    v.text("0003: offset=20 mod=30 flag=g-5 @key=1 PBW=10,20").on(0, 64).on(0, 65).off(480, 65);
    v.text("0005: tempo=99.5").on(120, 66).off(480, 66).end();
    return file(1, 480, {conductor(461538), v});
}

}  // namespace

TEST(SmfReadingsKept, EveryTrackReadsAsBefore) {
    struct Row {
        const char* what;
        QByteArray data;
        const char* digest;       // default settings
        const char* mode2Digest;  // the mode-2 pitch setting on
    };
    const QList<LaidOutEntry> song = longSongWithRestTempos(7);
    const Row rows[] = {
        {"texts with a TAB before notes with pitch curves", tabTexts(), "0bf6f15d9cb26880bad6", "441ce3d86eb869353376"},
        {"one envelope over a chord", chordUnderOneEnvelope(), "3a354c6e5bf3728c5cbb", "3b879abbc94fa53a082e"},
        {"one lyric over many notes", lyricsOverManyNotes(), "6deb6184eadac944c8b4", "65bd88c0e16c6626c037"},
        {"tempo changes while a note with an envelope sounds", temposUnderAnEnvelope(), "0798775880ce4ef10f80", "c5b682886b5acbe2ccd1"},
        {"an envelope holding tempo= before the export's notice", noticeAfterAnEnvelope("env"), "6ee673ec7ae53af3d383",
         "60aa23309966404f0b31"},
        {"a start point holding tempo= before the export's notice", noticeAfterAnEnvelope("stp"), "38bea1d90d4f9b1987d5",
         "b0024d63649dbc9c1914"},
        {"the export's keyed texts", exportKeys(), "85b556b8ed1086fa53ad", "975e9c44f7aea0a3ae70"},
        {"a long song as the plain export lays it out", exportLayout(song, 500000, {"@set tempo=120"}, true, " mod=0"),
         "df7a5c849626e252772d", "03a3f869ae691ab2c24f"},
        {"the same song from elsewhere", withoutNotice(exportLayout(song, 500000, {"@set tempo=120"}, true, " mod=0")),
         "1feed6f43ee0985fa0b4", "47ef5523bf36a9018738"},
        {"the same song as the program exports it", programExport(song, QStringLiteral("0")), "3b58b1d1af8b22988943", "4bece572bcb0bdaa11fb"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(readingDigest(r.data, false), r.digest);
        EXPECT_EQ(readingDigest(r.data, true), r.mode2Digest);
    }
}
