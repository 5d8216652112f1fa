#pragma once

#include "platform/Vb.h"
#include "song/LyricText.h"
#include "song/NoteArrays.h"
#include "song/NoteExtension.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>

// Songs as the editor holds them after an import, made from a seed, and where the song plays each of
// their entries: for checking that an export and its reading bring every entry back where it played.
namespace tova::test {

// The extension strings a made song's entries take.
namespace made {
// A note as an import leaves it: intensity, modulation 0 and the default envelope (a text of its own in
// the plain export, numbered with its entry).
inline const QString Imported = QStringLiteral("\t100\t0\t\t\tenv=0 5 35 0 100 100 0");
// A note whose only text in the plain export is "offset=0" (a pre-utterance of 0 stated).
inline const QString OffsetZero = QStringLiteral("0\t100\t\t\t\t");
// A note with no text in the plain export.
inline const QString Bare = QStringLiteral("\t100\t\t\t\t");
// A rest.
inline const QString Rest = QStringLiteral("\t\t\t\t\t");
// The same with a tempo of their own.
inline QString withTempo(const QString& ext, const QString& tempo) {
    return ext.endsWith(u'\t') ? ext + QStringLiteral("tempo=") + tempo
                               : ext.section(u'\t', 0, 4) + QStringLiteral("\ttempo=") + tempo + QStringLiteral("\\n") +
                                     ext.section(u'\t', 5);
}
}  // namespace made

// A long song as a user makes it: `count` notes of five kana in turn, lengths of one to four beats, note
// numbers over two octaves, a tempo change every 1,000 notes.
inline NoteArrays kanaSong(qint32 count) {
    static const QString kana[] = {QStringLiteral("さ"), QStringLiteral("く"), QStringLiteral("ら"),
                                   QStringLiteral("きゃ"), QStringLiteral("ん")};
    NoteArrays notes;
    notes.resizeNotes(count);
    for (qint32 i = 0; i < count; ++i) {
        notes.Lyrics[i] = kana[i % 5];
        notes.Lengths[i] = 480 * (1 + i % 4);
        notes.NoteNums[i] = 30 + i % 24;
        notes.NoteExt[i] = made::Bare;
        if (i % 1000 == 999) notes.NoteExt[i] = made::withTempo(made::Bare, QStringLiteral("%1.00").arg(100 + i / 1000 % 100));
    }
    return notes;
}

// A song of `entries` entries as an import of a file of `division` ticks a quarter leaves it: lengths of
// whole file ticks of that division (so mostly not whole ticks of a division of 480), at least one tick
// of a division of 480 (a file holds no shorter entry), rests between notes (never two without a tempo
// change between them, which a file cannot tell apart), short notes of 24 to 60 internal ticks, tempo changes on notes and on rests (tempos that two decimals state), and
// notes of each kind of text (made::Imported, OffsetZero, Bare). The first entry is a note.
inline NoteArrays madeSong(quint32 seed, int division, int entries) {
    quint32 r = seed * 2654435761u + 7;
    const auto next = [&r](quint32 below) {
        r = r * 1664525u + 1013904223u;
        return (r >> 8) % below;
    };
    static const char* const tempos[] = {"50.00", "60.00", "75.00", "80.00", "96.00", "97.13", "100.00",
                                         "120.00", "125.00", "150.00", "157.89", "200.00", "240.00", "300.00"};
    const auto tempo = [&] { return QString::fromLatin1(tempos[next(14)]); };
    const auto ticks = [&](quint32 fileTicks) { return qint32(std::nearbyint(fileTicks * 1920.0 / division)); };
    NoteArrays n;
    n.resizeNotes(entries);
    bool lastRest = true;
    for (qint32 i = 0; i < entries; ++i) {
        const bool rest = i > 0 && next(3) == 0;
        if (rest) {
            n.Lyrics[i] = QStringLiteral("R");
            n.NoteNums[i] = 36;
            n.Lengths[i] = std::max(40, ticks(1 + next(quint32(division))));
            n.NoteExt[i] = lastRest || next(3) == 0 ? made::withTempo(made::Rest, tempo()) : made::Rest;
        } else {
            static const char* const kana[] = {"あ", "か", "さ", "た"};
            n.Lyrics[i] = QString::fromUtf8(kana[next(4)]);
            n.NoteNums[i] = 24 + qint32(next(24));
            n.Lengths[i] = next(4) == 0 ? 24 + qint32(next(37)) : std::max(4, ticks(1 + next(quint32(2 * division))));
            const quint32 kind = next(8);
            const QString ext = kind < 4 ? made::Imported : kind < 6 ? made::OffsetZero : made::Bare;
            n.NoteExt[i] = next(5) == 0 ? made::withTempo(ext, tempo()) : ext;
        }
        lastRest = rest;
    }
    return n;
}

// Where the song plays its entries: the start of each in milliseconds, then the song's end. Each entry
// lasts its length x 60000 / 1920 / tempo at the tempo in force (the song's, then each entry's own
// "tempo" option from that entry on), as the render plays it.
inline QList<double> entryTimes(const NoteArrays& n, float songTempo) {
    QList<double> out;
    out.reserve(n.noteCount() + 1);
    double ms = 0;
    float tempo = songTempo;
    for (qint32 i = 0; i < n.noteCount(); ++i) {
        const double own = Vb::Val(GetNoteOption(n.NoteExt.value(i), QStringLiteral("tempo")));
        if (own > 0) tempo = float(own);
        out.append(ms);
        ms += n.Lengths[i] * 60000.0 / 1920.0 / double(tempo);
    }
    out.append(ms);
    return out;
}

// The tempo in force at each entry, as entryTimes takes it.
inline QList<float> entryTempos(const NoteArrays& n, float songTempo) {
    QList<float> out;
    float tempo = songTempo;
    for (qint32 i = 0; i < n.noteCount(); ++i) {
        const double own = Vb::Val(GetNoteOption(n.NoteExt.value(i), QStringLiteral("tempo")));
        if (own > 0) tempo = float(own);
        out.append(tempo);
    }
    return out;
}

}  // namespace tova::test
