// Writes MIDI files to compare the import before and after a change with smf_note_times:
//   smf_corpus <folder>
// <folder>/export: 300 long songs (200 to 600 entries, lengths mostly not whole file ticks, tempo changes
// on notes and rests) as the plain export lays them out: every note numbered by its text ("layout-"),
// only the notes that carry a tempo numbered ("plain-"), and as the program's own export writes them
// ("program-"). <folder>/elsewhere: files from elsewhere: the same songs without the export's notice,
// and songs whose tempo events stand in other tracks than the first.
#include "ProgramExport.h"
#include "SmfFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

using namespace tova;
using namespace tova::test::smf;

namespace {

bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: smf_corpus <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString exports = folder + QStringLiteral("/export"), elsewhere = folder + QStringLiteral("/elsewhere");
    if (!QDir().mkpath(exports) || !QDir().mkpath(elsewhere)) return 1;
    bool ok = true;
    for (quint32 seed = 0; seed < 300; ++seed) {
        const QList<LaidOutEntry> song = longSongWithRestTempos(seed);
        const QString name = QStringLiteral("%1.mid").arg(seed, 3, 10, QChar(u'0'));
        const QByteArray layout = exportLayout(song, 500000, {"@set tempo=120"}, true, " mod=0");
        ok = ok && write(exports + QStringLiteral("/layout-") + name, layout);
        ok = ok && write(exports + QStringLiteral("/plain-") + name, exportLayout(song, 500000, {"@set tempo=120"}));
        ok = ok && write(exports + QStringLiteral("/program-") + name, programExport(song, QStringLiteral("0")));
        ok = ok && write(elsewhere + QStringLiteral("/layout-") + name, withoutNotice(layout));
    }
    // Tempo maps in other tracks than the first, a voice of twelve notes with changes inside notes.
    const QList<QPair<quint32, quint32>> tempos = {{0, 400000}, {1200, 1000000}, {2000, 600000}, {3100, 300000}};
    Track voice;
    voice.name("Voice");
    for (quint32 i = 0; i < 12; ++i) voice.on(i == 0 ? 0 : 100, 60).off(300, 60);
    voice.end();
    const Track empty = Track().name("Song").end();
    ok = ok && write(elsewhere + QStringLiteral("/tempo-track-second.mid"), file(1, 480, {empty, tempoTrack(tempos), voice}));
    ok = ok && write(elsewhere + QStringLiteral("/tempo-track-last.mid"), file(1, 480, {empty, voice, tempoTrack(tempos)}));
    ok = ok && write(elsewhere + QStringLiteral("/tempo-map-split.mid"),
                     file(1, 480, {tempoTrack(tempos.mid(0, 2)), voice, tempoTrack(tempos.mid(2))}));
    // A comment with a tempo before the first note, the change to that tempo at beat 40.
    Track allegro;
    allegro.name("Voice").text("Allegro tempo=120");
    for (int i = 0; i < 60; ++i) allegro.on(0, 60).off(480, 60);
    ok = ok && write(elsewhere + QStringLiteral("/comment-tempo.mid"),
                     file(1, 480, {tempoTrack({{0, 1000000}, {19200, 500000}}), allegro.end()}));
    return ok ? 0 : 1;
}
