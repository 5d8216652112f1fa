// Imports every track of a Standard MIDI File as the program does (every channel of a format 0 file)
// and prints where the song plays each entry, for comparing the import with another reader's times:
//   smf_note_times [--entries] [--mode2] <file.mid>
// One line per track or channel: "track <number> <entries>", then one line per entry:
// "<start ms> <end ms> <song note number> <1 sung, 0 rest>". Times follow the song's own rule: each entry lasts
// length x 60000 / 1920 / tempo milliseconds at the tempo in force at it. With --entries, each entry line
// goes on with its length in internal ticks and digests of its lyric and of its extension string, and each
// track ends with a line "tempo <tempo> problems <digest>": two readings print the same only when they read
// every entry the same, to the character. With --mode2, the import runs under the mode-2 pitch setting
// (portamento -40 ms wide 80, vibrato 65,180,35 on notes longer than 1000 ticks).
#include "core/Settings.h"
#include "exchange/midi/SmfReader.h"
#include "render/NoteRenderParams.h"
#include "song/NoteArrays.h"
#include "SmfFixtures.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QStringList>

#include <cstdio>

using namespace tova;

namespace {

QByteArray digest(const QString& text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool entries = args.removeAll(QStringLiteral("--entries")) > 0;
    if (args.removeAll(QStringLiteral("--mode2")) > 0) test::smf::useMode2Pitch(settings());
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: smf_note_times [--entries] [--mode2] <file.mid>\n");
        return 2;
    }
    const QString path = args[1];
    const QStringList tracks = ListSmfTracks(path);
    if (tracks.isEmpty()) {
        std::fprintf(stderr, "not a readable format 0/1 file: %s\n", qPrintable(path));
        return 1;
    }
    for (qsizetype t = 0; t < tracks.size(); ++t) {
        NoteArrays notes;
        qint32 count = 0;
        float tempo = 120.0f;
        QStringList problems;
        const qint32 result = ImportSmfTrack(path, qint16(t + 1), count, tempo, notes, &problems);
        std::printf("track %lld %d\n", static_cast<long long>(t + 1), int(result < 0 ? 0 : result));
        double ms = 0;
        for (qint32 i = 0; i < result; ++i) {
            float at = tempo;
            FindTempoAt(notes, tempo, i, at);
            const double length = notes.Lengths[i] * 60000.0 / 1920.0 / double(at);
            const qint32 n = notes.NoteNums[i];
            std::printf("%.4f %.4f %d %d", ms, ms + length, int(n), IsRestLyric(notes.Lyrics[i]) ? 0 : 1);
            if (entries)
                std::printf(" %d %s %s", int(notes.Lengths[i]), digest(notes.Lyrics[i]).constData(),
                            digest(notes.NoteExt[i]).constData());
            std::printf("\n");
            ms += length;
        }
        if (entries) std::printf("tempo %.6g problems %s\n", double(tempo), digest(problems.join(u'\n')).constData());
    }
    return 0;
}
