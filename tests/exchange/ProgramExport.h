#pragma once

#include "exchange/midi/SmfWriter.h"
#include "platform/Cp932.h"
#include "SmfFixtures.h"

// Songs of laid-out entries written by the program's own plain export.
namespace tova::test::smf {

// The song as the program holds it, every note at note number 36 with an intensity of 100. With
// `modulation` given, every note has it (and so a text of its own in the export, numbered with its
// index).
inline NoteArrays programNotes(const QList<LaidOutEntry>& song, const QString& modulation = QString()) {
    NoteArrays notes;
    notes.resizeNotes(qint32(song.size()));
    for (qsizetype i = 0; i < song.size(); ++i) {
        notes.Lengths[i] = song[i].length;
        notes.Lyrics[i] = song[i].lyric.isEmpty() ? QStringLiteral("R") : Cp932::decode(song[i].lyric);
        notes.NoteNums[i] = 36;
        const QString mod = song[i].lyric.isEmpty() ? QString() : modulation;
        notes.NoteExt[i] = song[i].tempo.isEmpty() ? QStringLiteral("\t100\t%1\t\t\t").arg(mod)
                                                   : QStringLiteral("\t100\t%1\t\t\ttempo=").arg(mod) + QString::fromLatin1(song[i].tempo);
    }
    return notes;
}

// The song as the program's own export writes it (every entry on the file tick nearest to where the song
// plays it, SmfEntryTicks), at a song tempo of 120.
inline QByteArray programExport(const QList<LaidOutEntry>& song, const QString& modulation = QString()) {
    return SmfFileBytes(120.0f, {QStringLiteral("@set tempo=120")}, programNotes(song, modulation), QString(), {});
}

// The file tick at which the program's own export starts each entry of the song, then the song's end.
inline QList<qint64> programTicks(const QList<LaidOutEntry>& song) { return SmfEntryTicks(120.0f, programNotes(song)); }

}  // namespace tova::test::smf
