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
// puts more than 2 ms from where the song plays them, then totals.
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
#include "../exchange/MidiFilesNamed.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace tova;

namespace {

struct Render {
    double seconds = 0;
    QList<double> sung;  // where each sung note falls, ms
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

qint64 frames(double ms) { return qint64(std::llround(ms * 44100.0 / 1000.0)); }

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

// The render batch of the whole song laid out as the concatenator lays out its pieces.
Render render(Song& song, const QString& folder) {
    const QString batch = folder + QStringLiteral("/temp.bat");
    QString output = QStringLiteral("out.wav");
    WriteRenderBatch(song, song.ProjectName, batch, 0, song.lastNote(), output);
    QFile f(batch);
    f.open(QIODevice::ReadOnly);
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    Render r;
    qint64 end = 0;
    double overlap = 0;  // of the envelope in force (%env%)
    const auto place = [&](const QString& length, double ovl) {
        const qint64 piece = frames(std::max(0.0, CatenaLength::milliseconds(length.toStdString())));
        const qint64 start = std::max<qint64>(0, end - frames(ovl));
        end = std::max(end, start + piece);
        return start;
    };
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("@set env="))) {
            const QStringList env = line.mid(9).split(u' ');
            overlap = env.size() > 7 ? env[7].toDouble() : 0;
        } else if (line.startsWith(QStringLiteral("\"%tool%\""))) {
            const QStringList w = words(line);  // tool, output, R.wav, 0, length, 0, 0
            place(w.value(4), 0);
        } else if (line.startsWith(QStringLiteral("call %helper%"))) {
            const QStringList w = words(line);  // call, helper, sample, note, length, pre, ...
            const qint64 start = place(w.value(4), overlap);
            r.sung << double(start) * 1000.0 / 44100.0 + w.value(5).toDouble();
        }
    }
    r.seconds = double(end) / 44100.0;
    return r;
}

struct Totals {
    qint64 tracks = 0, sung = 0, apart2 = 0, apart100 = 0, differing = 0;
    double worst = 0;
    Off imported, reopened;  // sung notes off where the song plays them, in the two renders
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
    return 0;
}
