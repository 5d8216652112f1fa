// Songs through MIDI and VSQ files and back. MIDI files of several divisions, with tempo changes on
// rests and inside them, notes of no length, lyrics of control characters and short rests, are
// imported, exported and imported again: every note starts where the file and the song have it (within
// half a tick, in time), the second import gives the same notes, rests, lyrics and tempos, and the
// exports read the same in a small MIDI reader of this test's own, written apart from the program's
// reader.
#include "core/Settings.h"
#include "exchange/SongExport.h"
#include "exchange/midi/SmfReader.h"
#include "exchange/midi/SmfWriter.h"
#include "exchange/vsq/VsqReader.h"
#include "exchange/vsq/VsqWriter.h"
#include "platform/Cp932.h"
#include "platform/FakePorts.h"
#include "song/NoteExtension.h"
#include "song/Song.h"
#include "ImportRig.h"
#include "MadeSongs.h"
#include "NoteFixtures.h"
#include "SmfBuilder.h"
#include "SmfFixtures.h"

#include <QMap>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

using namespace tova;
using namespace tova::test::smf;

namespace {

// ---- an independent reader: note-on ticks, lyrics and the tempo map of any format 0/1 file ----

struct PeerNote {
    qint64 tick;
    int key;
    QByteArray lyric;  // the last lyric event before the note-on in its track
};

struct PeerFile {
    int division = 0;
    QList<std::pair<qint64, quint32>> tempos;  // tick, microseconds per quarter note
    QList<PeerNote> notes;                     // note-ons with a velocity, in time order
    qint64 end = 0;                            // the latest end of track
};

PeerFile peerRead(const QByteArray& d) {
    qsizetype p = 0;
    const auto u8 = [&]() -> quint8 {
        if (p >= d.size()) throw std::out_of_range("read past the end");
        return quint8(d[p++]);
    };
    const auto be = [&](int n) {
        quint32 v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | u8();
        return v;
    };
    const auto vlq = [&] {
        quint32 v = 0;
        quint8 b = 0;
        do {
            b = u8();
            v = v << 7 | (b & 0x7F);
        } while (b & 0x80);
        return v;
    };
    PeerFile f;
    if (d.left(4) != "MThd") throw std::runtime_error("no header");
    p = 4;
    const quint32 headerLength = be(4);
    be(2);  // format
    const int tracks = int(be(2));
    f.division = int(be(2));
    p = 8 + headerLength;
    for (int t = 0; t < tracks; ++t) {
        if (d.mid(p, 4) != "MTrk") throw std::runtime_error("no track");
        p += 4;
        const qsizetype end = p + be(4);
        qint64 tick = 0;
        quint8 status = 0;
        QByteArray lyric;
        while (p < end) {
            tick += vlq();
            const quint8 b = u8();
            if (b & 0x80) status = b;
            else --p;  // running status
            if (status == 0xFF) {
                const quint8 type = u8();
                const qsizetype length = vlq();
                const QByteArray data = d.mid(p, length);
                p += length;
                if (type == 0x51) f.tempos.append({tick, quint32(quint8(data[0])) << 16 | quint8(data[1]) << 8 | quint8(data[2])});
                if (type == 0x05) lyric = data;
                if (type == 0x2F) f.end = std::max(f.end, tick);
            } else if (status == 0xF0 || status == 0xF7) {
                p += vlq();
            } else {
                const int kind = status & 0xF0;
                const quint8 key = u8();
                const quint8 value = kind == 0xC0 || kind == 0xD0 ? 0 : u8();
                if (kind == 0x90 && value > 0) f.notes.append({tick, key, lyric});
            }
        }
        p = end;
    }
    std::stable_sort(f.tempos.begin(), f.tempos.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::stable_sort(f.notes.begin(), f.notes.end(), [](auto& a, auto& b) { return a.tick < b.tick; });
    return f;
}

// Seconds from the file's start to a tick (500000 microseconds a beat before the first tempo).
double peerSeconds(const PeerFile& f, qint64 tick) {
    double s = 0, us = 500000;
    qint64 at = 0;
    for (const auto& [t, micro] : f.tempos) {
        if (t >= tick) break;
        s += double(t - at) / f.division * us / 1e6;
        at = t;
        us = micro;
    }
    return s + double(tick - at) / f.division * us / 1e6;
}

// ---- the song as the editor times it ----

struct Timed {
    qint64 start;   // internal ticks
    double second;  // at the tempo in force: the song's, then each `tempo` option from its note on
    double tempo;
};

QList<Timed> timing(const NoteArrays& n, double songTempo) {
    QList<Timed> out;
    qint64 start = 0;
    double second = 0, tempo = songTempo;
    for (qint32 i = 0; i < n.noteCount(); ++i) {
        const double own = GetNoteOption(n.NoteExt.value(i), QStringLiteral("tempo")).toDouble();
        if (own > 0) tempo = own;
        out.append({start, second, tempo});
        start += n.Lengths[i];
        second += n.Lengths[i] / 1920.0 * 60.0 / tempo;
    }
    out.append({start, second, tempo});  // the song's end
    return out;
}

QList<qint32> sungIndexes(const NoteArrays& n) {
    QList<qint32> out;
    for (qint32 i = 0; i < n.noteCount(); ++i)
        if (!IsRestLyric(n.Lyrics[i])) out << i;
    return out;
}

// Tempos are kept to hundredths of a beat a minute: over a song, a few hundredths of a millisecond a second.
double secondsTolerance(double s) { return 0.001 + s * 2e-4; }

// Half a tick of a file of 480 ticks a beat, in seconds, at the tempo of the entry before entry `i`
// (where a file of whole ticks can start entry `i`), and what the whole microseconds of the file's
// tempo events can move it by (a millionth).
double halfTickAfter(const QList<Timed>& t, qint32 i) {
    return i == 0 ? 1e-9 : 30.0 / 480.0 / t[i - 1].tempo + t[i].second * 1e-6;
}

// ---- the source files ----

struct SourceNote {
    qint64 start, length;
    int key;
    QByteArray lyric;  // empty: no lyric event
};

struct Source {
    int division;
    QList<std::pair<qint64, quint32>> tempos;
    QList<SourceNote> notes;
    qint64 end;
};

QByteArray build(const Source& s) {
    Track conductor;
    conductor.name("Control");
    qint64 at = 0;
    for (const auto& [tick, us] : s.tempos) {
        conductor.tempo(us, quint32(tick - at));
        at = tick;
    }
    conductor.end();
    struct Ev {
        qint64 tick;
        int order;  // note-offs before lyrics before note-ons at one tick; a note of no length ends at once
        QByteArray bytes;
    };
    QList<Ev> events;
    for (const SourceNote& n : s.notes) {
        if (!n.lyric.isEmpty()) events.append({n.start, 1, bytes({0xFF, 0x05, int(n.lyric.size())}) + n.lyric});
        events.append({n.start, 2, bytes({0x90, n.key, 100})});
        events.append({n.start + n.length, n.length == 0 ? 2 : 0, bytes({0x80, n.key, 0})});
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const Ev& a, const Ev& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
    Track voice;
    voice.name("Voice");
    at = 0;
    for (const Ev& e : events) {
        voice.raw(quint32(e.tick - at), e.bytes);
        at = e.tick;
    }
    voice.end(quint32(s.end - at));
    return file(1, s.division, {conductor, voice});
}

// A song of 48 notes at a division: lengths and gaps that fall between the internal ticks, gaps too
// short for a rest, tempo changes at the start of a rest, inside one and at a note-on, notes of no
// length and lyric events of nothing but a carriage return.
Source song(int division, unsigned seed) {
    unsigned r = seed;
    const auto next = [&r](unsigned n) {
        r = r * 1103515245u + 12345u;
        return (r >> 16) % n;
    };
    const QList<QByteArray> kana{Sa, Ku, Ra, QByteArray("\x82\xa0", 2)};
    Source s{division, {{0, 500000}}, {}, 0};
    qint64 t = qint64(next(unsigned(division)));
    for (int i = 0; i < 48; ++i) {
        SourceNote n{t, 1 + qint64(next(unsigned(2 * division))), 48 + int(next(24)), kana[qsizetype(next(4))]};
        if (i % 11 == 5) n.length = 0;                   // a note of no length
        if (i % 7 == 3) n.lyric = QByteArray("\r");      // a lyric of a control character only
        if (i % 13 == 8) n.lyric.clear();                // no lyric event: the last one goes on
        if (i % 9 == 4) s.tempos.append({t, 300000 + 10000 * quint32(next(60))});  // at a note-on
        s.notes.append(n);
        t += n.length;
        qint64 gap = 0;
        switch (next(4)) {
        case 0: gap = 0; break;
        case 1: gap = 1 + qint64(next(unsigned(std::max(1, division / 60)))); break;  // shorter than a rest
        default: gap = 1 + qint64(next(unsigned(division))); break;
        }
        if (gap > 0 && i % 5 == 2) s.tempos.append({t, 300000 + 10000 * quint32(next(60))});  // a rest's start
        if (gap > 2 && i % 6 == 1) s.tempos.append({t + gap / 2, 400000 + 5000 * quint32(next(60))});  // inside
        t += gap;
    }
    s.end = t + division;
    return s;
}

NoteArrays importMidi(const QByteArray& data, float& tempo) {
    Bytes in(data);
    NoteArrays notes;
    qint32 count = 0;
    tempo = 120.0f;
    EXPECT_GE(ImportSmfTrack(in, 2, count, tempo, notes), 0);
    return notes;
}

}  // namespace

TEST(ExchangeRoundTrip, MidiFilesKeepTheirTimeThroughImportAndExport) {
    DefaultSettings restore;
    ScopedFakePorts ports;
    for (const int division : {96, 120, 384, 480, 1000}) {
        for (const unsigned seed : {1u, 7u, 23u}) {
            SCOPED_TRACE(testing::Message() << "division " << division << ", seed " << seed);
            const Source source = song(division, seed);
            const QByteArray original = build(source);
            const PeerFile peer = peerRead(original);

            // The import: one sung note for every note of some length, each where the file has it.
            float tempoA = 0;
            const NoteArrays a = importMidi(original, tempoA);
            const QList<Timed> ta = timing(a, tempoA);
            const QList<qint32> sungA = sungIndexes(a);
            QList<PeerNote> sounding;
            QByteArray lyric = QByteArray("\x82\xa0", 2);  // あ until a lyric comes
            for (qsizetype i = 0; i < source.notes.size(); ++i) {
                if (!source.notes[i].lyric.isEmpty() && source.notes[i].lyric != "\r") lyric = source.notes[i].lyric;
                if (source.notes[i].length > 0) sounding.append({source.notes[i].start, source.notes[i].key, lyric});
            }
            ASSERT_EQ(sungA.size(), sounding.size());
            for (qsizetype k = 0; k < sungA.size(); ++k) {
                const qint32 i = sungA[k];
                SCOPED_TRACE(testing::Message() << "note " << i);
                EXPECT_NEAR(double(ta[i].start), sounding[k].tick * 1920.0 / division, 0.5);
                EXPECT_NEAR(ta[i].second, peerSeconds(peer, sounding[k].tick), secondsTolerance(ta[i].second));
                EXPECT_EQ(Cp932::encode(a.Lyrics[i]), sounding[k].lyric);
                EXPECT_EQ(a.NoteNums[i], sounding[k].key - 24);
            }
            EXPECT_NEAR(double(ta.last().start), source.end * 1920.0 / division, 0.5) << "the song's end";

            // The export, read by the test's own reader: every note within half a tick of where the song
            // plays it, in time, at the tempo of the entry before it.
            const QByteArray exported = SmfFileBytes(tempoA, {}, a, QString(), {});
            const PeerFile out = peerRead(exported);
            ASSERT_EQ(out.notes.size(), sungA.size());
            for (qsizetype k = 0; k < sungA.size(); ++k) {
                const qint32 i = sungA[k];
                SCOPED_TRACE(testing::Message() << "exported note " << i);
                EXPECT_NEAR(peerSeconds(out, out.notes[k].tick), ta[i].second, halfTickAfter(ta, i));
                EXPECT_EQ(out.notes[k].lyric, Cp932::encode(a.Lyrics[i]));
            }
            EXPECT_NEAR(peerSeconds(out, out.end), ta.last().second, halfTickAfter(ta, a.noteCount())) << "the song's end";
            // The variants for other players put their notes on the same ticks.
            for (const char* mode : {"TM", "AQ"}) {
                const PeerFile variant = peerRead(SmfFileBytes(tempoA, {}, a, QString::fromLatin1(mode), {}));
                ASSERT_EQ(variant.notes.size(), out.notes.size()) << mode;
                for (qsizetype k = 0; k < out.notes.size(); ++k) EXPECT_EQ(variant.notes[k].tick, out.notes[k].tick) << mode;
                EXPECT_EQ(variant.end, out.end) << mode;
            }

            // Imported again: the same notes, rests, lyrics and tempos; a second export is the first.
            float tempoB = 0;
            const NoteArrays b = importMidi(exported, tempoB);
            EXPECT_FLOAT_EQ(tempoB, tempoA);
            ASSERT_EQ(b.noteCount(), a.noteCount());
            const QList<Timed> tb = timing(b, tempoB);
            for (qint32 i = 0; i <= a.noteCount(); ++i) {
                SCOPED_TRACE(testing::Message() << "element " << i);
                EXPECT_NEAR(tb[i].second, ta[i].second, halfTickAfter(ta, i));
                if (i == a.noteCount()) break;  // the song's end
                EXPECT_EQ(IsRestLyric(b.Lyrics[i]), IsRestLyric(a.Lyrics[i]));
                if (!IsRestLyric(a.Lyrics[i])) EXPECT_EQ(b.Lyrics[i], a.Lyrics[i]);
                EXPECT_EQ(b.NoteNums[i], a.NoteNums[i]);
                EXPECT_DOUBLE_EQ(tb[i].tempo, ta[i].tempo);
            }
            // Exported again: the same notes at the same ticks and seconds.
            const PeerFile again = peerRead(SmfFileBytes(tempoB, {}, b, QString(), {}));
            ASSERT_EQ(again.notes.size(), out.notes.size());
            for (qsizetype k = 0; k < out.notes.size(); ++k) {
                EXPECT_EQ(again.notes[k].tick, out.notes[k].tick);
                EXPECT_EQ(again.notes[k].key, out.notes[k].key);
                EXPECT_EQ(again.notes[k].lyric, out.notes[k].lyric);
                EXPECT_NEAR(peerSeconds(again, again.notes[k].tick), peerSeconds(out, out.notes[k].tick), 1e-6);
            }
            EXPECT_EQ(again.end, out.end);
        }
    }
}

TEST(ExchangeRoundTrip, SongsKeepTheirTimeThroughVsqFiles) {
    DefaultSettings restore;
    ScopedFakePorts ports;
    const QString tempo = QStringLiteral("\t\t\t\t\ttempo=%1");
    // Lengths that fall between the file's ticks, short rests, lyrics with a trailing blank or ", ",
    // a tempo change on a rest.
    const NoteArrays songs[] = {
        test::notesOf({{"R", 481, 36, {}},
                       {QStringLiteral("あ "), 481, 48, {}},
                       {"R", 20, 36, {}},
                       {QStringLiteral("か, "), 483, 50, {}},
                       {"R", 36, 36, tempo.arg("90.00")},
                       {QStringLiteral("さ"), 1921, 52, {}},
                       {QStringLiteral("せ"), 480, 55, tempo.arg("150.00")},
                       {"R", 960, 36, {}}}),
        // A rest with a tempo change after a note whose end lies between file ticks: the tempo event
        // falls a tick after the end of the note's own length in the file.
        test::notesOf({{"R", 482, 36, {}},
                       {QStringLiteral("あ"), 481, 48, {}},
                       {"R", 960, 36, tempo.arg("90.00")},
                       {QStringLiteral("い"), 480, 50, {}}}),
        // Rests one after the other, the tempo changing at the second (as an import that cut a rest at a
        // change leaves them): one gap in the file, cut at the change again.
        test::notesOf({{QStringLiteral("た"), 480, 48, {}},
                       {" ", 960, 36, {}},
                       {"R", 960, 36, tempo.arg("60.00")},
                       {"R", 962, 36, tempo.arg("150.00")},
                       {QStringLiteral("ち"), 480, 50, {}}}),
        test::notesOf({{QStringLiteral("ら"), 1920, 48, {}},
                       {"R", 20, 36, {}},
                       {QStringLiteral("り"), 1920, 50, {}},
                       {"R", 36, 36, {}},
                       {QStringLiteral("る"), 1920, 52, {}}}),
    };
    for (const NoteArrays& s : songs) {
        SCOPED_TRACE(s.Lyrics.join(u'|').toStdString());
        const QList<Timed> ts = timing(s, 120.0);
        Bytes in(VsqFileBytes(120.0f, s));
        float tempo = 0;
        NoteArrays back;
        qint16 track = 2;
        ASSERT_GT(ReadVsqFile(in, tempo, back, track), 0);
        // After the measure of lead-in: every element where the song has it, within half a file tick.
        const QList<Timed> tb = timing(back, tempo);
        ASSERT_EQ(back.noteCount(), s.noteCount() + (IsRestLyric(s.Lyrics[0]) ? 0 : 1));
        const qint32 shift = back.noteCount() - s.noteCount();
        for (qint32 i = IsRestLyric(s.Lyrics[0]) ? 1 : 0; i < s.noteCount(); ++i) {
            SCOPED_TRACE(testing::Message() << "element " << i);
            EXPECT_EQ(IsRestLyric(back.Lyrics[i + shift]), IsRestLyric(s.Lyrics[i]));
            if (!IsRestLyric(s.Lyrics[i])) EXPECT_EQ(back.Lyrics[i + shift], s.Lyrics[i]);
            EXPECT_LE(std::abs(tb[i + shift].start - 7680 - ts[i].start), 2);
            EXPECT_NEAR(tb[i + shift].tempo, ts[i].tempo, 0.01);
        }
        EXPECT_LE(std::abs(tb.last().start - 7680 - ts.last().start), 2) << "the song's end";
    }
}

TEST(ExchangeRoundTrip, ANoteOfOneFileTickKeepsItsTickWhereverItStarts) {
    DefaultSettings restore;
    ScopedFakePorts ports;
    // A note of 4 internal ticks (one file tick) after a rest of every length that puts its ends on
    // other fractions of a file tick: both files sound it, and every later note keeps its time.
    for (qint32 lead = 1; lead <= 8; ++lead) {
        SCOPED_TRACE(testing::Message() << "after a rest of " << lead);
        const NoteArrays s = test::notesOf({{"R", lead, 36, {}},
                                            {QStringLiteral("あ"), 4, 48, {}},
                                            {QStringLiteral("い"), 480, 50, {}},
                                            {QStringLiteral("う"), 480, 52, {}}});
        const QList<Timed> ts = timing(s, 120.0);
        float tempo = 0;
        const NoteArrays midi = importMidi(SmfFileBytes(120.0f, {}, s, QString(), {}), tempo);
        Bytes in(VsqFileBytes(120.0f, s));
        NoteArrays vsq;
        qint16 track = 2;
        ASSERT_GT(ReadVsqFile(in, tempo, vsq, track), 0);
        for (const auto& [name, back, leadIn] : {std::tuple{"MIDI", midi, 0}, std::tuple{"VSQ", vsq, 7680}}) {
            SCOPED_TRACE(name);
            const QList<Timed> tb = timing(back, 120.0);
            const QList<qint32> sung = sungIndexes(back);
            EXPECT_EQ(sung.size(), 3);
            for (qsizetype k = 0; k < std::min<qsizetype>(sung.size(), 3); ++k) {
                const qint32 i = sung[k];
                EXPECT_EQ(back.Lyrics[i], s.Lyrics[k + 1]);
                EXPECT_GT(back.Lengths[i], 0);
                EXPECT_LE(std::abs(tb[i].start - leadIn - ts[k + 1].start), 2) << "note " << k;
            }
        }
    }
}

// A song as an import leaves it (lengths and rests that are not whole file ticks, every note with a
// text of its own), with a tempo change on a note that starts where a short note after a rest ends:
// exported and imported again, the change is the note's, not the rest's, and every entry plays where it
// did. Rests with a tempo of their own keep it on the rest.
TEST(ExchangeRoundTrip, ATempoChangeOnANoteAfterARestStaysOnItsNote) {
    DefaultSettings restore;
    ScopedFakePorts ports;
    const QString note = QStringLiteral("\t100\t0\t\t\tenv=0 5 35 0 100 100 0");
    const QString rest = QStringLiteral("\t\t\t\t\t");
    const auto tempo = [](const char* t) { return QStringLiteral("\t100\t0\t\t\ttempo=%1\\nenv=0 5 35 0 100 100 0").arg(QLatin1StringView(t)); };
    const struct {
        const char* name;
        QList<test::NoteSpec> middle;  // after 120 notes, before 8 more
    } cases[] = {
        {"a short note between the rest and the change",
         {{"R", 203, 36, rest}, {QStringLiteral("あ"), 62, 48, note}, {QStringLiteral("い"), 481, 50, tempo("75.00")}}},
        {"two short notes between",
         {{"R", 199, 36, rest},
          {QStringLiteral("あ"), 37, 48, note},
          {QStringLiteral("い"), 41, 49, note},
          {QStringLiteral("う"), 483, 50, tempo("200.00")}}},
        {"the note states the tempo in force after a rest of its own",
         {{"R", 201, 36, QStringLiteral("\t\t\t\t\ttempo=90.00")},
          {QStringLiteral("あ"), 26, 48, note},
          {QStringLiteral("い"), 479, 50, tempo("90.00")}}},
        {"a rest with a tempo of its own, then the change on a note",
         {{"R", 201, 36, QStringLiteral("\t\t\t\t\ttempo=150.00")},
          {QStringLiteral("あ"), 481, 48, note},
          {"R", 61, 36, rest},
          {QStringLiteral("い"), 30, 50, note},
          {QStringLiteral("う"), 479, 52, tempo("60.00")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<test::NoteSpec> entries;
        for (int i = 0; i < 120; ++i) entries.append({QStringLiteral("か"), 481 + 2 * (i % 3), 48 + i % 5, note});
        entries += c.middle;
        for (int i = 0; i < 8; ++i) entries.append({QStringLiteral("さ"), 477 + i % 4, 48 + i % 3, note});
        const NoteArrays song = test::notesOf(entries);
        const QList<Timed> ts = timing(song, 120.0);
        float tempoB = 0;
        const NoteArrays back = importMidi(SmfFileBytes(120.0f, {}, song, QString(), {}), tempoB);
        ASSERT_EQ(back.noteCount(), song.noteCount());
        const QList<Timed> tb = timing(back, tempoB);
        for (qint32 i = 0; i <= song.noteCount(); ++i) {
            SCOPED_TRACE(testing::Message() << "entry " << i);
            EXPECT_NEAR(tb[i].second, ts[i].second, 0.002);
            EXPECT_DOUBLE_EQ(tb[i].tempo, ts[i].tempo);
        }
    }
}

namespace {

enum class Form { MidiImport, Wsq, Vsq };

const char* formName(Form f) { return f == Form::MidiImport ? "MIDI import" : f == Form::Wsq ? ".wsq" : "VSQ"; }

// The song exported in a form and read back: its entries, and the tempo they play at from the start.
NoteArrays throughForm(const NoteArrays& song, Form form, float& tempo) {
    NoteArrays back;
    tempo = 120.0f;
    if (form == Form::Vsq) {
        Bytes in(VsqFileBytes(120.0f, song));
        qint16 track = 2;
        EXPECT_GT(ReadVsqFile(in, tempo, back, track), 0);
        return back;
    }
    Bytes in(SmfFileBytes(120.0f, {QStringLiteral("@set tempo=120.00")}, song, QString(), {}));
    if (form == Form::MidiImport) {
        qint32 count = 0;
        EXPECT_GT(ImportSmfTrack(in, 2, count, tempo, back), 0);
    } else {
        // A ".wsq" is opened as a project: its tempo is the header line's, its notes' tempos a project's.
        float fileTempo = 0;
        QStringList texts;
        EXPECT_GT(ReadSmfFile(fileTempo, texts, back, in, 0, nullptr, NoteTempoRule::AsProject), 0);
    }
    return back;
}

QList<test::NoteSpec> repeated(int count, const QList<test::NoteSpec>& pattern) {
    QList<test::NoteSpec> out;
    for (int i = 0; i < count; ++i) out.append(pattern[i % pattern.size()]);
    return out;
}

}  // namespace

// Songs as an import leaves them (lengths that are not whole file ticks, tempo changes on notes and on
// rests, notes with and without texts of their own) through the plain MIDI export, read back by the
// import and opened as a ".wsq", and through the VSQ export: every entry comes back, of the same kind,
// at the tempo it played at, starting within half a file tick of where it played, in time, at the tempo
// of the entry before it (so within 2 ms wherever half a tick is shorter). A file places its tempo
// changes in ticks: rounded in beats, each change would move every later entry by what the rounding
// left at it, times the difference of the two tempos.
TEST(ExchangeRoundTrip, EveryEntryComesBackWithinHalfATickOfWhereItPlayed) {
    DefaultSettings restore;
    ScopedFakePorts ports;
    using test::made::withTempo;
    const QString note = test::made::Imported, offsetZero = test::made::OffsetZero, bare = test::made::Bare,
                  rest = test::made::Rest;
    // 120 notes of lengths between the file's ticks, so that a rest's change found past the rest could
    // have been put there by an older export's rounding, then the entries given and 8 notes more.
    const auto afterManyNotes = [&](const QList<test::NoteSpec>& middle, const QString& ext) {
        QList<test::NoteSpec> entries = repeated(120, {{QStringLiteral("か"), 481, 48, ext},
                                                       {QStringLiteral("き"), 483, 50, ext},
                                                       {QStringLiteral("く"), 485, 52, ext}});
        entries += middle;
        entries += repeated(8, {{QStringLiteral("さ"), 477, 48, ext}, {QStringLiteral("し"), 479, 50, ext}});
        return test::notesOf(entries);
    };
    const struct {
        const char* name;
        NoteArrays song;
    } rows[] = {
        {"a rest without a tempo, a short note, then a rest of its own tempo",
         afterManyNotes({{"R", 203, 36, rest},
                         {QStringLiteral("あ"), 37, 48, note},
                         {"R", 90, 36, withTempo(rest, "200.00")},
                         {QStringLiteral("い"), 481, 50, note}},
                        note)},
        {"the same, the notes' only text offset=0",
         afterManyNotes({{"R", 161, 36, rest},
                         {QStringLiteral("あ"), 48, 48, offsetZero},
                         {"R", 118, 36, withTempo(rest, "75.00")},
                         {QStringLiteral("い"), 483, 50, offsetZero}},
                        offsetZero)},
        {"the same, the notes without a text",
         afterManyNotes({{"R", 203, 36, rest},
                         {QStringLiteral("あ"), 37, 48, bare},
                         {"R", 90, 36, withTempo(rest, "200.00")},
                         {QStringLiteral("い"), 481, 50, bare}},
                        bare)},
        {"rests of their own tempos around a short note, then a note of its own",
         afterManyNotes({{"R", 203, 36, withTempo(rest, "90.00")},
                         {QStringLiteral("あ"), 37, 48, note},
                         {"R", 90, 36, withTempo(rest, "150.00")},
                         {QStringLiteral("い"), 481, 50, withTempo(note, "60.00")}},
                        note)},
        {"a tempo change on every note, lengths between the file's ticks",
         test::notesOf(repeated(300, {{QStringLiteral("あ"), 481, 48, withTempo(note, "50.00")},
                                      {QStringLiteral("い"), 478, 50, withTempo(note, "300.00")},
                                      {QStringLiteral("う"), 483, 52, withTempo(note, "97.13")},
                                      {"R", 242, 36, withTempo(rest, "240.00")},
                                      {QStringLiteral("え"), 486, 53, withTempo(offsetZero, "60.00")}}))},
        {"tempo changes on notes and rests, whole file ticks",
         test::notesOf(repeated(300, {{QStringLiteral("あ"), 480, 48, withTempo(note, "50.00")},
                                      {QStringLiteral("い"), 240, 50, note},
                                      {"R", 960, 36, withTempo(rest, "300.00")},
                                      {QStringLiteral("う"), 124, 52, withTempo(bare, "97.13")}}))},
        {"made at 96 ticks a beat", test::madeSong(1, 96, 300)},
        {"made at 192 ticks a beat", test::madeSong(2, 192, 300)},
        {"made at 384 ticks a beat", test::madeSong(3, 384, 300)},
        {"made at 960 ticks a beat", test::madeSong(4, 960, 300)},
        {"made at 1000 ticks a beat", test::madeSong(5, 1000, 300)},
    };
    for (const auto& row : rows) {
        const QList<double> played = test::entryTimes(row.song, 120.0f);
        const QList<float> tempos = test::entryTempos(row.song, 120.0f);
        for (const Form form : {Form::MidiImport, Form::Wsq, Form::Vsq}) {
            SCOPED_TRACE(testing::Message() << row.name << ", " << formName(form));
            float tempo = 0;
            const NoteArrays back = throughForm(row.song, form, tempo);
            // The VSQ file's one measure of lead-in comes back as a rest of its own.
            const qint32 shift = form == Form::Vsq ? 1 : 0;
            ASSERT_EQ(back.noteCount(), row.song.noteCount() + shift);
            const QList<double> times = test::entryTimes(back, tempo);
            const QList<float> backTempos = test::entryTempos(back, tempo);
            int wrong = 0;
            for (qint32 j = 0; j <= row.song.noteCount() && wrong < 5; ++j) {
                const double moved = times[j + shift] - times[shift] - played[j];
                const double halfTick = j == 0 ? 0 : 30000.0 / 480.0 / double(tempos[j - 1]);
                const bool sameKind = j == row.song.noteCount() ||
                                      IsRestLyric(back.Lyrics[j + shift]) == IsRestLyric(row.song.Lyrics[j]);
                const bool sameTempo = j == row.song.noteCount() || backTempos[j + shift] == tempos[j];
                if (std::abs(moved) <= halfTick + 1e-3 && sameKind && sameTempo) continue;
                ++wrong;
                ADD_FAILURE() << "entry " << j << " (" << row.song.Lyrics.value(j).toStdString() << ", tempo "
                              << tempos.value(j) << ") starts " << moved << " ms from where it played; half a tick "
                              << halfTick << " ms; read back " << back.Lyrics.value(j + shift).toStdString()
                              << " at tempo " << backTempos.value(j + shift);
            }
        }
    }
}

// A rest of a tick and a half with a tempo of its own, after a slow note whose end the file places up to
// half a tick (at 50 bpm) from the song's: at the rest's faster tempo that is more than the rest lasts,
// yet the rest keeps a tick of the MIDI file and its tempo event, and comes back with its tempo; the
// entries after it come back within a tick of where they played. (A VSQ file's gap of one tick lengthens
// the note before it, as rounding leaves such gaps in files from elsewhere.)
TEST(ExchangeRoundTrip, AShortRestWithATempoOfItsOwnKeepsItsTick) {
    DefaultSettings restore;
    ScopedFakePorts ports;
    using test::made::withTempo;
    for (qint32 slow = 477; slow <= 484; ++slow) {
        SCOPED_TRACE(testing::Message() << "after a note of " << slow);
        const NoteArrays s = test::notesOf({{QStringLiteral("あ"), slow, 48, withTempo(test::made::Imported, "50.00")},
                                            {"R", 6, 36, withTempo(test::made::Rest, "125.00")},
                                            {QStringLiteral("い"), 480, 50, withTempo(test::made::Imported, "160.00")},
                                            {QStringLiteral("う"), 480, 52, test::made::Imported}});
        const QList<double> played = test::entryTimes(s, 120.0f);
        const QList<float> tempos = test::entryTempos(s, 120.0f);
        for (const Form form : {Form::MidiImport, Form::Wsq}) {
            SCOPED_TRACE(formName(form));
            float tempo = 0;
            const NoteArrays back = throughForm(s, form, tempo);
            ASSERT_EQ(back.noteCount(), s.noteCount());
            const QList<double> times = test::entryTimes(back, tempo);
            const QList<float> backTempos = test::entryTempos(back, tempo);
            for (qint32 j = 0; j < s.noteCount(); ++j) {
                SCOPED_TRACE(testing::Message() << "entry " << j);
                EXPECT_EQ(IsRestLyric(back.Lyrics[j]), IsRestLyric(s.Lyrics[j]));
                EXPECT_EQ(backTempos[j], tempos[j]);
                const double tick = j == 0 ? 1e-9 : 60000.0 / 480.0 / double(tempos[j - 1]);
                EXPECT_NEAR(times[j], played[j], tick);
            }
        }
    }
}

// A song of 40,000 notes, whose sequence text is far past 4 MB, exports as a VSQ file and imports back
// whole, without a word: after the measure of lead-in every note with its lyric, length, note number
// and tempo, and the song's tempo.
TEST(ExchangeRoundTrip, ALongSongComesBackWholeThroughAVsqFile) {
    test::ImportRig r;
    const qint32 count = 40000;
    Song song;
    song.Tempo = 120.0f;
    static_cast<NoteArrays&>(song) = test::kanaSong(count);
    const QString path = r.dir.filePath(QStringLiteral("long.vsq"));
    ASSERT_TRUE(SongExport(song).ExportVsq(path));
    EXPECT_GT(QFileInfo(path).size(), qint64(8) << 20);
    r.import.ImportMidiOrVsq(path);
    EXPECT_EQ(r.said(), QString());
    const Song& back = r.song();
    ASSERT_EQ(back.noteCount(), count + 1);
    EXPECT_EQ(back.Lengths[0], 7680);
    EXPECT_FLOAT_EQ(back.Tempo, 120.0f);
    for (qint32 i = 0; i < count; ++i) {
        SCOPED_TRACE(testing::Message() << "note " << i);
        ASSERT_EQ(back.Lyrics[i + 1], song.Lyrics[i]);
        ASSERT_EQ(back.Lengths[i + 1], song.Lengths[i]);
        ASSERT_EQ(back.NoteNums[i + 1], song.NoteNums[i]);
        ASSERT_EQ(GetNoteOption(back.NoteExt[i + 1], QStringLiteral("tempo")),
                  GetNoteOption(song.NoteExt[i], QStringLiteral("tempo")));
    }
}

// A song whose sequence text would pass what the reader takes (here 3,400 notes each with a lyric of
// 10,000 characters, 20,000 bytes in code page 932: about 69 MB) is not exported: the user is told why, and the file already there is
// kept as it was.
TEST(ExchangeRoundTrip, ASongTheReaderWouldRefuseIsNotExported) {
    test::ImportRig r;
    Song song;
    song.Tempo = 120.0f;
    const QString lyric(10000, u'あ');
    song.resizeNotes(3400);
    for (qint32 i = 0; i < song.noteCount(); ++i) {
        song.Lengths[i] = 480;
        song.Lyrics[i] = lyric;
        song.NoteNums[i] = 60;
    }
    const QString path = r.dir.filePath(QStringLiteral("long.vsq"));
    test::writeFile(path, "old");
    EXPECT_FALSE(SongExport(song).ExportVsq(path));
    EXPECT_EQ(r.said(), QStringLiteral("トラックの内容が大きすぎるため書き出せません（64 MBまで）。\n"));
    EXPECT_EQ(test::readFile(path), "old");
}
