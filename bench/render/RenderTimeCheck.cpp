// How long the render of an imported MIDI track is, and where its sung notes fall in it, right after the
// import and after the song was saved as a project and opened again:
//   render_time_check [--voice <voice folder>] [--list] <file.mid or folder>...
// Every track with a note to sing is imported as the program imports it; the whole song's render batch is
// written as the generate command writes it (with the voice folder's oto.ini when one is given, else no
// sample timing: every pre-utterance and overlap 0) and laid out with the concatenator's own arithmetic
// (each piece's length text and overlap), so the figures are those of the wave the batch makes, without
// rendering a sound. A sung note falls where its piece starts plus its pre-utterance. Prints, per track
// whose two renders differ ("--list": every track), the two render lengths in seconds and the number of
// sung notes more than 100 ms and more than 2 ms apart between them, and how many sung notes each render
// puts more than 2 ms from where the song plays them, then totals. Last, as the play command renders a
// selection, ten selections a track between random notes (the same ones every run): how many of their sung
// notes, and of the whole renders', lie more than half a file tick (and a tenth of a ms) from where the song
// plays them, counted from the render's first note.
#include "core/Processes.h"
#include "core/Settings.h"
#include "exchange/midi/SmfReader.h"
#include "platform/FakePorts.h"
#include "render/NoteRenderParams.h"
#include "render/OtoIni.h"
#include "render/RenderBatch.h"
#include "song/LyricText.h"
#include "song/ProjectFile.h"
#include "song/Song.h"
#include "tools/catena/CatenaLength.h"
#include "tools/catena/CatenaPlacement.h"
#include "../exchange/MidiFilesNamed.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

using namespace tova;

namespace {

struct Render {
    double seconds = 0;
    QList<double> sung;        // where each sung note falls, ms
    QList<qint32> sungIndex;   // its note
    // A piece that belongs before the output's start (its pre-utterance or overlap reaches back past it)
    // starts there, and the notes from there on are moved by as much: where each sung note would fall
    // had no piece been moved so, and where the render's first note would start (the output's start for
    // a rest), ms.
    QList<double> unmoved;
    double origin = 0;
};

// Where the song itself plays its sung notes, ms from its start: each entry lasts length x 60000 / 1920 /
// tempo at the tempo in force at it.
QList<double> songTimes(const Song& song) {
    QList<double> out;
    double ms = 0;
    float tempo = song.Tempo;
    for (qint32 i = 0; i < song.noteCount(); ++i) {
        GetNoteTempo(song, i, tempo);
        if (!IsRestLyric(song.Lyrics[i])) out << ms;
        ms += song.Lengths[i] * 60000.0 / 1920.0 / double(tempo);
    }
    return out;
}

// Where the song starts each note, ms from its start, and the tempo in force at each.
struct SongClock {
    QList<double> starts;
    QList<double> tempos;
};
SongClock songClock(const Song& song) {
    SongClock c;
    double ms = 0;
    float tempo = song.Tempo;
    for (qint32 i = 0; i < song.noteCount(); ++i) {
        GetNoteTempo(song, i, tempo);
        c.starts << ms;
        c.tempos << double(tempo);
        ms += song.Lengths[i] * 60000.0 / 1920.0 / double(tempo);
    }
    return c;
}

// The sung notes of a render of notes from `first` on that lie more than half a file tick (at the tempo
// of the note before, where the file's lead over the song was last made) from where the song plays them,
// counted from note `first`, but for the moves of pieces to start at the output's start. A tenth of a ms
// more is the arithmetic's: the sample each piece starts at, and the rounding of the milliseconds the
// render works in, which adds up over thousands of notes.
struct HalfTickOff {
    qint64 count = 0, renders = 0;
    double worst = 0;  // ms, of the notes off
    void add(const Render& r, const SongClock& clock, qint32 first) {
        qint64 off = 0;
        for (qsizetype k = 0; k < r.sung.size(); ++k) {
            const qint32 i = r.sungIndex[k];
            if (i == first) continue;
            const double d = std::abs((r.unmoved[k] - r.origin) - (clock.starts[i] - clock.starts[first]));
            if (d <= 62.5 / clock.tempos[i - 1] + 0.1) continue;
            ++off;
            worst = std::max(worst, d);
        }
        count += off;
        if (off > 0) ++renders;
    }
};

// How far the render puts each sung note from where the song plays it, the first sung note's own
// distance (its pre-utterance when the song starts with it) taken as the render's lead: the number more
// than 2 ms off and the worst.
struct Off {
    qint64 count = 0;
    double worst = 0;
};
Off offTheSong(const Render& r, const QList<double>& times) {
    Off off;
    if (r.sung.isEmpty() || times.isEmpty()) return off;
    const double lead = r.sung[0] - times[0];
    for (qsizetype i = 0; i < std::min(r.sung.size(), times.size()); ++i) {
        const double d = std::abs(r.sung[i] - times[i] - lead);
        off.worst = std::max(off.worst, d);
        if (d > 2) ++off.count;
    }
    return off;
}

// The blank-separated words of a batch line, a double-quoted word kept whole (quotes removed).
QStringList words(const QString& line) {
    QStringList out;
    QString word;
    bool quoted = false, any = false;
    for (QChar c : line) {
        if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if (c == u' ' && !quoted) {
            if (any) out << word;
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) out << word;
    return out;
}

// The render batch of notes first..last (the whole song by default) laid out as the concatenator lays out
// its pieces.
Render render(Song& song, const QString& folder, qint32 first = 0, qint32 last = -1) {
    const QString batch = folder + QStringLiteral("/temp.bat");
    QString output = QStringLiteral("out.wav");
    WriteRenderBatch(song, song.ProjectName, batch, first, last < 0 ? song.lastNote() : last, output);
    QFile f(batch);
    f.open(QIODevice::ReadOnly);
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    Render r;
    CatenaEnd end;
    double overlap = 0;  // of the envelope in force (%env%)
    double moved = 0;    // ms
    const auto place = [&](const QString& length, double ovl) {
        // Where the piece belongs, in samples (before the output's start when less than 0).
        const double belongs = double(end.frames) + end.carry - ovl * 44.1;
        moved += std::max(0.0, -belongs) / 44.1;
        const CatenaPlacement p = CatenaPlacement::of(end, CatenaLength::milliseconds(length.toStdString()), ovl);
        end = p.endAfter;
        return p.start;
    };
    bool any = false;
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("@set env="))) {
            const QStringList env = line.mid(9).split(u' ');
            overlap = env.size() > 7 ? env[7].toDouble() : 0;
        } else if (line.startsWith(QStringLiteral("\"%tool%\""))) {
            const QStringList w = words(line);  // tool, output, R.wav, 0, length, 0, 0
            place(w.value(4), 0);
            any = true;
        } else if (line.startsWith(QStringLiteral("call %helper%"))) {
            const QStringList w = words(line);  // call, helper, sample, note, length, pre, ..., index
            const qint64 start = place(w.value(4), overlap);
            r.sung << double(start) * 1000.0 / 44100.0 + w.value(5).toDouble();
            r.sungIndex << w.last().toInt();
            r.unmoved << r.sung.back() - moved;
            if (!any) r.origin = r.unmoved.back();
            any = true;
        }
    }
    r.seconds = double(end.frames) / 44100.0;
    return r;
}

struct Totals {
    qint64 tracks = 0, sung = 0, apart2 = 0, apart100 = 0, differing = 0;
    double worst = 0;
    Off imported, reopened;  // sung notes off where the song plays them, in the two renders
    qint64 selections = 0;
    HalfTickOff selected, whole;  // more than half a file tick off, in the selections and the whole renders
    std::mt19937 random{99};
    void add(Off& to, const Off& off) {
        to.count += off.count;
        to.worst = std::max(to.worst, off.worst);
    }
};

void check(const QString& name, const QByteArray& data, const QString& voice, Totals& all, bool list) {
    QBuffer listing;
    listing.setData(data);
    listing.open(QIODevice::ReadOnly);
    const QStringList tracks = ListSmfTracks(listing);
    for (qsizetype t = 0; t < tracks.size(); ++t) {
        Song song;
        qint32 count = 0;
        float tempo = 120.0f;
        QBuffer in;
        in.setData(data);
        in.open(QIODevice::ReadOnly);
        if (ImportSmfTrack(in, qint16(t + 1), count, tempo, song) <= 0) continue;
        bool sings = false;
        for (qint32 i = 0; i < count && !sings; ++i) sings = !IsRestLyric(song.Lyrics[i]);
        if (!sings) continue;
        song.Tempo = tempo;
        song.VoiceDir = voice;
        song.ProjectName = name;

        QTemporaryDir dir;
        const QList<double> times = songTimes(song);
        const Render imported = render(song, dir.path());

        ProjectSettings settings;
        settings.Tempo = song.Tempo;
        settings.VoiceDir = voice;
        ProjectSettings reread;
        Song opened;
        qint32 index = 0;
        ReadProjectText(ProjectFileText(settings, song), reread, index, opened);
        opened.Tempo = reread.Tempo;
        opened.VoiceDir = voice;
        opened.ProjectName = name;
        const Render reopened = render(opened, dir.path());

        ++all.tracks;
        qint64 apart2 = 0, apart100 = 0;
        double worst = 0;
        for (qsizetype i = 0; i < std::min(imported.sung.size(), reopened.sung.size()); ++i) {
            const double d = std::abs(imported.sung[i] - reopened.sung[i]);
            worst = std::max(worst, d);
            if (d > 2) ++apart2;
            if (d > 100) ++apart100;
        }
        all.sung += imported.sung.size();
        all.apart2 += apart2;
        all.apart100 += apart100;
        all.worst = std::max(all.worst, worst);
        const Off off = offTheSong(imported, times), offReopened = offTheSong(reopened, times);
        all.add(all.imported, off);
        all.add(all.reopened, offReopened);
        const SongClock clock = songClock(song);
        all.whole.add(imported, clock, 0);
        for (int k = 0; k < 10; ++k) {
            const qint32 first = std::uniform_int_distribution<qint32>(0, song.lastNote())(all.random);
            const qint32 last = std::uniform_int_distribution<qint32>(first, song.lastNote())(all.random);
            all.selected.add(render(song, dir.path(), first, last), clock, first);
            ++all.selections;
        }
        const bool differs = imported.seconds != reopened.seconds || apart2 > 0;
        if (differs) ++all.differing;
        if (list || differs)
            std::printf("%s track %lld \"%s\": %lld sung; render %.4f s, saved and opened %.4f s; sung notes apart "
                        "> 100 ms %lld, > 2 ms %lld, worst %.3f ms; off the song > 2 ms %lld (worst %.3f ms), "
                        "saved and opened %lld (worst %.3f ms)\n",
                        qPrintable(name), static_cast<long long>(t + 1), qPrintable(tracks[t]),
                        static_cast<long long>(imported.sung.size()), imported.seconds, reopened.seconds,
                        static_cast<long long>(apart100), static_cast<long long>(apart2), worst,
                        static_cast<long long>(off.count), off.worst, static_cast<long long>(offReopened.count),
                        offReopened.worst);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool list = args.removeAll(QStringLiteral("--list")) > 0;
    QString voice;
    const qsizetype v = args.indexOf(QStringLiteral("--voice"));
    if (v >= 0 && v + 1 < args.size()) {
        voice = QDir(args[v + 1]).absolutePath();
        args.remove(v, 2);
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: render_time_check [--voice <voice folder>] [--list] <file.mid or folder>...\n");
        return 2;
    }
    ScopedFakePorts ports;
    QTemporaryDir temp;
    TempFolder = temp.path();
    if (!voice.isEmpty()) LoadOtoIni(voice);
    Totals all;
    ForEachMidiFileNamed(args, [&](const QString& name, const QByteArray& bytes) { check(name, bytes, voice, all, list); });
    std::printf("tracks %lld (%lld whose two renders differ), sung notes %lld: apart > 2 ms %lld, > 100 ms %lld, "
                "worst %.3f ms\n",
                static_cast<long long>(all.tracks), static_cast<long long>(all.differing),
                static_cast<long long>(all.sung), static_cast<long long>(all.apart2),
                static_cast<long long>(all.apart100), all.worst);
    std::printf("sung notes off where the song plays them > 2 ms: render %lld (worst %.3f ms), saved and opened %lld "
                "(worst %.3f ms)\n",
                static_cast<long long>(all.imported.count), all.imported.worst,
                static_cast<long long>(all.reopened.count), all.reopened.worst);
    std::printf("played selections %lld: sung notes more than half a file tick off where the song plays them, "
                "from the selection's first note, %lld in %lld selections (worst %.3f ms); the whole renders %lld "
                "(worst %.3f ms)\n",
                static_cast<long long>(all.selections), static_cast<long long>(all.selected.count),
                static_cast<long long>(all.selected.renders), all.selected.worst,
                static_cast<long long>(all.whole.count), all.whole.worst);
    return 0;
}
