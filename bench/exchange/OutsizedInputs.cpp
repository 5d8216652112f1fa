// Reads one outsized input the way the program does and prints the time it took and what came of
// it; run under `/usr/bin/time -f "%e s %M KB"` for the peak memory. The inputs are made by
// bench/exchange/make_outsized_inputs.py in a temporary folder.
//   outsized_inputs oto <voice folder>        the note renderer's table (bank chosen in the editor)
//   outsized_inputs otomanager <voice folder> the voice-bank manager's reading
//   outsized_inputs project <file.tvx>        a project file, and the problems box it would show
//   outsized_inputs vsq <file.vsq>            a VSQ import (as the import command reads it)
//   outsized_inputs vsqexport <file.vsq> <n>  writes the VSQ export of a song of n notes (five kana in
//                                             turn, lengths of one to four beats, a tempo change every
//                                             1,000 notes) for the import to read
//   outsized_inputs plugin <reply file>       a plug-in's reply applied to a song of one note
//   outsized_inputs midi <file.mid> [track]   a MIDI import of every track (or of the one given) as the
//                                             import command reads it (entries longer than a project
//                                             file holds cut); with midi-mode2, under the mode-2 setting
//                                             (portamento -40 ms wide 80, vibrato 65,180,35)
// MIDI files of at most 64 KB and VSQ files of a few MB that cost the readers the most are made by
// bench/exchange/make_costly_inputs.py.
#include "core/Settings.h"
#include "exchange/midi/SmfReader.h"
#include "exchange/plugins/PluginCommand.h"
#include "exchange/plugins/PluginRun.h"
#include "exchange/vsq/VsqReader.h"
#include "exchange/vsq/VsqWriter.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "render/OtoIni.h"
#include "song/FileLengths.h"
#include "song/ProjectFile.h"
#include "song/Song.h"
#include "voicebank/OtoIniFiles.h"
#include "MadeSongs.h"
#include "SmfFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace tova;

namespace {

class Reply : public PluginWaitPort {
public:
    explicit Reply(QString text) : text_(std::move(text)) {}
    PluginRun go(const QString&, const QString&) override {
        PluginRun run;
        run.outcome = PluginRun::Outcome::Changed;
        run.text = text_;
        return run;
    }

private:
    QString text_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: outsized_inputs oto|otomanager|project|vsq|vsqexport|plugin|midi|midi-mode2 "
                             "<path> [track|notes]\n");
        return 2;
    }
    const QString kind = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    QElapsedTimer timer;
    timer.start();
    QString outcome;
    try {
        if (kind == u"oto") {
            LoadOtoIni(path);
            outcome = QStringLiteral("%1 entries").arg(OtoTable().size());
        } else if (kind == u"otomanager") {
            outcome = QStringLiteral("%1 entries").arg(ReadOtoIni(path, QStringLiteral("RELOAD")).entries.size());
        } else if (kind == u"project") {
            ProjectSettings s;
            NoteArrays notes;
            qint32 index = 0;
            QStringList problems;
            ReadProjectFile(path, s, index, notes, &problems);
            qsizetype longest = 0;
            for (const QString& p : problems) longest = qMax(longest, p.size());
            outcome = QStringLiteral("%1 notes, %2 problems, longest %3 characters").arg(index).arg(problems.size()).arg(longest);
        } else if (kind == u"vsq") {
            float tempo = 120;
            NoteArrays notes;
            qint16 track = 2;
            QStringList problems;
            const qsizetype tracks = ListSmfTracks(path).size();
            const qint32 n = ReadVsqFile(path, tempo, notes, track, &problems);
            if (n > 0) SplitUnsavableLengths(notes, 0, &problems);
            outcome = QStringLiteral("%1 tracks, %2 elements").arg(tracks).arg(n);
        } else if (kind == u"vsqexport") {
            const qint32 count = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 0;
            WriteVsqFile(120.0f, test::kanaSong(count), path);
            outcome = QStringLiteral("%1 notes written").arg(count);
        } else if (kind == u"plugin") {
            Song song;
            song.resizeNotes(1);
            song.Lengths[0] = 480;
            song.Lyrics[0] = QStringLiteral("a");
            song.NoteNums[0] = 60;
            Reply reply(Cp932::decodeMarked(FileSystem::readRegularFile(path)));
            PluginCommand command(song, reply);
            command.Run(QStringLiteral("p"), 120);
            outcome = QStringLiteral("%1 notes").arg(song.noteCount());
        } else if (kind == u"midi" || kind == u"midi-mode2") {
            if (kind == u"midi-mode2") test::smf::useMode2Pitch(settings());
            const QStringList tracks = ListSmfTracks(path);
            const qsizetype first = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 1;
            const qsizetype last = argc > 3 ? first : tracks.size();
            qint64 slowest = 0, entries = 0, characters = 0;
            qsizetype slowestTrack = 0;
            for (qsizetype t = first; t <= last; ++t) {
                QElapsedTimer one;
                one.start();
                NoteArrays notes;
                qint32 count = 0;
                float tempo = 120;
                QStringList problems;
                if (ImportSmfTrack(path, qint16(t), count, tempo, notes, &problems) < 0) continue;
                count += SplitUnsavableLengths(notes, 0, &problems);
                entries += count;
                for (qint32 i = 0; i < count; ++i) characters += notes.Lyrics[i].size() + notes.NoteExt[i].size();
                if (one.elapsed() >= slowest) {
                    slowest = one.elapsed();
                    slowestTrack = t;
                }
            }
            outcome = QStringLiteral("%1 tracks read, %2 entries, %3 characters; slowest track %4: %5 s")
                          .arg(last - first + 1)
                          .arg(entries)
                          .arg(characters)
                          .arg(slowestTrack)
                          .arg(double(slowest) / 1000.0, 0, 'f', 2);
        }
    } catch (const TovaError& e) {
        outcome = QStringLiteral("stopped: ") + e.description().left(300);
    }
    std::printf("%s %s: %.2f s, %s\n", argv[1], argv[2], double(timer.elapsed()) / 1000.0, outcome.toLocal8Bit().constData());
    return 0;
}
