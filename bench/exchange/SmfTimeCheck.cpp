// Where an imported song's entries play after it is saved as a project and opened again, and after it
// is exported as a MIDI file and imported again, against where they played right after the import:
//   smf_time_check [--made] [--songs N] [--list] <file.mid or folder>...
// Every track of every file is imported as the program does (every channel of a format 0 file). With
// "--made", songs this tool builds are checked too: several divisions (97 to 1000 ticks a quarter),
// lengths and rests that are not whole file ticks of the project, tempo changes on notes and on rests.
// Times follow the song's own rule: each entry lasts length x 60000 / 1920 / tempo milliseconds at the
// tempo in force at it. Prints, per track that moved ("--list": every track), the entries whose start or
// end moved more than 2 ms through the save, and through the export round trip those more than 2 ms and
// more than half a file tick (at the tempo before and at the entry) off and the worst move, then totals.
// With "--songs N", N songs of 60 to 600 entries as the editor holds them after an import (made from
// seeds, tests/exchange/MadeSongs.h: lengths that are not whole file ticks, short notes, tempo changes
// on notes and on rests, notes whose only text is "offset=0") at each of several divisions go through
// the plain MIDI export read back by the import and as a ".wsq" project, and through the VSQ export:
// the entries that come back more than 2 ms, or more than half a file tick, from where they played.
#include "exchange/midi/SmfReader.h"
#include "exchange/midi/SmfWriter.h"
#include "exchange/vsq/VsqReader.h"
#include "exchange/vsq/VsqWriter.h"
#include "render/NoteRenderParams.h"
#include "song/LyricText.h"
#include "song/NoteArrays.h"
#include "song/ProjectFile.h"
#include "song/ProjectSettings.h"
#include "MadeSongs.h"
#include "SmfFixtures.h"
#include "MidiFilesNamed.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace tova;
using namespace tova::test::smf;

namespace {

struct Span {
    double start, end;  // ms
    bool sung;
    double halfTickBefore, halfTick;  // half a tick of a file of 480 a beat at the tempo before it and at its own
};

QList<Span> spans(const NoteArrays& notes, float tempo, qint32 count) {
    QList<Span> out;
    double ms = 0, halfTickBefore = 0;
    for (qint32 i = 0; i < count; ++i) {
        float at = tempo;
        FindTempoAt(notes, tempo, i, at);
        const double length = notes.Lengths[i] * 60000.0 / 1920.0 / double(at);
        const double halfTick = 30000.0 / 480.0 / double(at);
        out.append({ms, ms + length, !IsRestLyric(notes.Lyrics[i]), halfTickBefore, halfTick});
        ms += length;
        halfTickBefore = halfTick;
    }
    return out;
}

double moved(const Span& a, const Span& b) { return std::max(std::abs(a.start - b.start), std::abs(a.end - b.end)); }
// Whether `b` starts or ends more than half a tick (of `a`'s tempos) from `a` (a tie as the doubles give it
// is not).
bool beyondHalfTick(const Span& a, const Span& b, bool startOnly) {
    return std::abs(a.start - b.start) > a.halfTickBefore + 1e-3 ||
           (!startOnly && std::abs(a.end - b.end) > a.halfTick + 1e-3);
}

struct Totals {
    qint64 tracks = 0, entries = 0, sung = 0;
    qint64 savedOff = 0, savedSungOff = 0, savedSungOff100 = 0;  // entries more than 2 ms (100 ms) off
    double savedWorst = 0, savedEndWorst = 0;
    qint64 roundTripOff = 0, roundTripBeyondHalfTick = 0, roundTripCountChanged = 0;
    double roundTripWorst = 0;
    QString roundTripWorstAt;
};

// One imported track through the save and the export.
void check(const QString& name, const QByteArray& data, Totals& all, bool list) {
    QBuffer listing;
    listing.setData(data);
    listing.open(QIODevice::ReadOnly);
    const QStringList tracks = ListSmfTracks(listing);
    for (qsizetype t = 0; t < tracks.size(); ++t) {
        NoteArrays notes;
        qint32 count = 0;
        float tempo = 120.0f;
        Bytes in(data);
        if (ImportSmfTrack(in, qint16(t + 1), count, tempo, notes) <= 0) continue;
        const QList<Span> before = spans(notes, tempo, count);
        ++all.tracks;
        all.entries += count;

        // Saved as a project and opened again.
        ProjectSettings settings;
        settings.Tempo = tempo;
        const QString text = ProjectFileText(settings, notes);
        ProjectSettings reread;
        NoteArrays saved;
        qint32 index = 0;
        ReadProjectText(text, reread, index, saved);
        qint64 off = 0, sungOff = 0, sungOff100 = 0;
        double worst = 0;
        const QList<Span> after = spans(saved, reread.Tempo, index);
        for (qint32 i = 0; i < count && i < index; ++i) {
            const double m = moved(before[i], after[i]);
            worst = std::max(worst, m);
            if (before[i].sung) ++all.sung;
            if (m <= 2) continue;
            ++off;
            if (before[i].sung) ++sungOff;
            if (before[i].sung && m > 100) ++sungOff100;
        }
        const double endMoved = index == count ? std::abs(before.last().end - after.last().end) : -1;
        all.savedOff += off;
        all.savedSungOff += sungOff;
        all.savedSungOff100 += sungOff100;
        all.savedWorst = std::max(all.savedWorst, worst);
        all.savedEndWorst = std::max(all.savedEndWorst, endMoved);

        // Exported and imported again: the entries in order, or the sung ones when the count changed.
        double tripWorst = 0;
        qint64 tripOff = 0, tripBeyond = 0;
        bool countChanged = false;
        try {
            const QByteArray exported = SmfFileBytes(tempo, {}, notes, QString(), {});
            NoteArrays back;
            qint32 backCount = 0;
            float backTempo = 120.0f;
            Bytes again(exported);
            if (ImportSmfTrack(again, 2, backCount, backTempo, back) > 0) {
                const QList<Span> trip = spans(back, backTempo, backCount);
                QList<Span> a = before, b = trip;
                countChanged = backCount != count;
                if (countChanged) {
                    a.removeIf([](const Span& s) { return !s.sung; });
                    b.removeIf([](const Span& s) { return !s.sung; });
                }
                for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
                    const double m = countChanged ? std::abs(a[i].start - b[i].start) : moved(a[i], b[i]);
                    tripWorst = std::max(tripWorst, m);
                    if (m > 2) ++tripOff;
                    if (beyondHalfTick(a[i], b[i], countChanged)) ++tripBeyond;
                }
            }
        } catch (...) {
            std::printf("%s track %lld: the export failed\n", qPrintable(name), static_cast<long long>(t + 1));
        }
        all.roundTripOff += tripOff;
        all.roundTripBeyondHalfTick += tripBeyond;
        if (countChanged) ++all.roundTripCountChanged;
        if (tripWorst > all.roundTripWorst) {
            all.roundTripWorst = tripWorst;
            all.roundTripWorstAt = QStringLiteral("%1 track %2").arg(name).arg(t + 1);
        }
        if (list || off > 0 || tripOff > 0 || tripBeyond > 0 || (endMoved > 0.0 && endMoved > 2))
            std::printf("%s track %lld: %d entries; save: %lld off > 2 ms (%lld sung, %lld > 100 ms), worst %.3f ms, "
                        "end %.3f ms; export round trip: %lld off > 2 ms, %lld more than half a tick, worst %.3f ms%s\n",
                        qPrintable(name), static_cast<long long>(t + 1), int(count), static_cast<long long>(off),
                        static_cast<long long>(sungOff), static_cast<long long>(sungOff100), worst, endMoved,
                        static_cast<long long>(tripOff), static_cast<long long>(tripBeyond), tripWorst,
                        countChanged ? " (entry count changed)" : "");
    }
}

// A song of `notes` notes at `division` ticks a quarter: note and rest lengths of any tick, tempo
// changes on notes, at the start of rests and inside them.
QByteArray madeSong(int division, quint32 seed, int notes) {
    quint32 r = seed * 2654435761u + 17;
    const auto next = [&r](quint32 below) {
        r = r * 1664525u + 1013904223u;
        return (r >> 8) % below;
    };
    // Tempos that two decimals state exactly, so that only where the changes go can move an entry.
    const quint32 bpm[] = {50, 60, 75, 80, 96, 100, 120, 125, 150, 160, 200, 240, 250, 300};
    const auto tempo = [&] { return 60000000u / bpm[next(14)]; };
    QList<QPair<quint32, quint32>> tempos{{0, 500000}};
    Track voice;
    voice.name("Voice");
    quint32 at = 0, last = 0;
    for (int i = 0; i < notes; ++i) {
        if (next(5) == 0) tempos.append({at, tempo()});  // on the note
        const quint32 length = 1 + next(quint32(2 * division));
        voice.lyric(Sa, at - last).on(0, 48 + int(next(24))).off(length, 48);
        at += length;
        last = at;
        if (next(3) == 0) {
            const quint32 gap = 1 + next(quint32(division));
            if (next(3) == 0) tempos.append({at, tempo()});  // the rest's start
            else if (gap > 2 && next(2) == 0) tempos.append({at + gap / 2, tempo()});  // inside
            at += gap;
        }
    }
    voice.end(at - last + quint32(division));
    return file(1, division, {tempoTrack(tempos), voice});
}

// One form of export and reading back over the made songs.
struct FormTotals {
    const char* name;
    qint64 songs = 0, entries = 0, off = 0, beyondHalfTick = 0, countChanged = 0, songsOff10 = 0;
    double worst = 0;
    QString worstAt;
};

// The entries of `song` (played from `before`, at `tempos`) against those read back (`after`, the song's
// entry j at j + `shift`, its start at `origin`): each start and the song's end.
void compareTimes(const QList<double>& before, const QList<float>& tempos, const QList<double>& after, qint32 shift,
                  double origin, const QString& name, FormTotals& totals) {
    ++totals.songs;
    if (after.size() != before.size() + shift) {
        ++totals.countChanged;
        std::printf("%s: %s reads back %lld entries for %lld\n", qPrintable(name), totals.name,
                    static_cast<long long>(after.size() - 1 - shift), static_cast<long long>(before.size() - 1));
        return;
    }
    qint64 off = 0, beyond = 0;
    double worst = 0;
    for (qsizetype j = 0; j < before.size(); ++j) {
        const double moved = std::abs(after[j + shift] - origin - before[j]);
        const double halfTick = j == 0 ? 0 : 0.5 * 60000.0 / 480.0 / double(tempos[j - 1]);
        ++totals.entries;
        if (moved > 2) ++off;
        if (moved > halfTick + 1e-3) ++beyond;  // a tie at half a tick, as the doubles give it
        worst = std::max(worst, moved);
    }
    totals.off += off;
    totals.beyondHalfTick += beyond;
    if (worst > 10) ++totals.songsOff10;
    if (worst > totals.worst) {
        totals.worst = worst;
        totals.worstAt = name;
    }
    if (beyond > 0)
        std::printf("%s: %s: %lld entries more than half a tick off (%lld more than 2 ms), worst %.3f ms\n",
                    qPrintable(name), totals.name, static_cast<long long>(beyond), static_cast<long long>(off), worst);
}

// Made songs through the plain MIDI export (read back by the import and as a ".wsq") and the VSQ export.
void checkSongs(int songsPerDivision) {
    FormTotals midi{"MIDI import"}, wsq{".wsq"}, vsq{"VSQ"};
    for (const int division : {96, 120, 192, 384, 480, 960, 1000}) {
        for (int s = 0; s < songsPerDivision; ++s) {
            const quint32 seed = quint32(division) * 100003u + quint32(s);
            const NoteArrays song = test::madeSong(seed, division, 60 + int(seed % 541));
            const QString name = QStringLiteral("song-%1-%2").arg(division).arg(s);
            const float tempo = 120.0f;
            const QList<double> before = test::entryTimes(song, tempo);
            const QList<float> tempos = test::entryTempos(song, tempo);
            const QByteArray exported = SmfFileBytes(tempo, {QStringLiteral("@set tempo=120.00")}, song, QString(), {});
            {
                NoteArrays back;
                qint32 count = 0;
                float backTempo = 120.0f;
                Bytes in(exported);
                ImportSmfTrack(in, 2, count, backTempo, back);
                compareTimes(before, tempos, test::entryTimes(back, backTempo), 0, 0, name, midi);
            }
            {
                NoteArrays back;
                float fileTempo = 120.0f;
                QStringList texts;
                Bytes in(exported);
                ReadSmfFile(fileTempo, texts, back, in, 0, nullptr, NoteTempoRule::AsProject);
                compareTimes(before, tempos, test::entryTimes(back, tempo), 0, 0, name, wsq);
            }
            {
                NoteArrays back;
                float backTempo = 120.0f;
                qint16 track = 2;
                Bytes in(VsqFileBytes(tempo, song));
                ReadVsqFile(in, backTempo, back, track);
                // After the one-measure lead-in, a rest of its own before the first note.
                const QList<double> after = test::entryTimes(back, backTempo);
                compareTimes(before, tempos, after, 1, after.value(1), name, vsq);
            }
        }
    }
    for (const FormTotals* t : {&midi, &wsq, &vsq})
        std::printf("made songs, %s: %lld songs, %lld entries; %lld more than 2 ms off, %lld more than half a tick, "
                    "worst %.3f ms (%s); %lld songs with an entry more than 10 ms off; %lld songs whose entry count "
                    "changed\n",
                    t->name, static_cast<long long>(t->songs), static_cast<long long>(t->entries),
                    static_cast<long long>(t->off), static_cast<long long>(t->beyondHalfTick), t->worst,
                    qPrintable(t->worstAt), static_cast<long long>(t->songsOff10), static_cast<long long>(t->countChanged));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool made = args.removeAll(QStringLiteral("--made")) > 0;
    const bool list = args.removeAll(QStringLiteral("--list")) > 0;
    int songs = 0;
    if (const qsizetype at = args.indexOf(QStringLiteral("--songs")); at >= 0 && at + 1 < args.size()) {
        songs = args.at(at + 1).toInt();
        args.remove(at, 2);
    }
    if (args.isEmpty() && !made && songs <= 0) {
        std::fprintf(stderr, "usage: smf_time_check [--made] [--songs N] [--list] <file.mid or folder>...\n");
        return 2;
    }
    if (songs > 0) checkSongs(songs);
    Totals all;
    ForEachMidiFileNamed(args, [&](const QString& name, const QByteArray& bytes) { check(name, bytes, all, list); });
    if (made)
        for (const int division : {96, 97, 192, 384, 480, 960, 1000})
            for (quint32 seed = 1; seed <= 8; ++seed)
                check(QStringLiteral("made-%1-%2").arg(division).arg(seed), madeSong(division, seed, 300), all, list);
    std::printf("tracks %lld, entries %lld (sung %lld)\n", static_cast<long long>(all.tracks),
                static_cast<long long>(all.entries), static_cast<long long>(all.sung));
    std::printf("save and reopen: %lld entries more than 2 ms off (%lld sung, %lld sung more than 100 ms), worst %.3f ms, "
                "worst song end %.3f ms\n",
                static_cast<long long>(all.savedOff), static_cast<long long>(all.savedSungOff),
                static_cast<long long>(all.savedSungOff100), all.savedWorst, all.savedEndWorst);
    std::printf("export round trip: %lld entries more than 2 ms off, %lld more than half a tick, worst %.3f ms (%s), "
                "%lld tracks whose entry count changed\n",
                static_cast<long long>(all.roundTripOff), static_cast<long long>(all.roundTripBeyondHalfTick),
                all.roundTripWorst, qPrintable(all.roundTripWorstAt), static_cast<long long>(all.roundTripCountChanged));
    return 0;
}
