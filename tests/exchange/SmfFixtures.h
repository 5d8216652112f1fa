#pragma once

#include "SmfBuilder.h"

#include "core/Settings.h"

#include <QBuffer>
#include <QList>
#include <QPair>
#include <QString>

#include <cmath>

// Shared fixtures of the MIDI-file tests: files built with the independent builder and a way to read
// them from memory.
namespace tova::test::smf {

// The program's settings at their defaults while it lives, as they were after.
struct DefaultSettings {
    Settings saved = settings();
    DefaultSettings() { settings() = Settings{}; }
    ~DefaultSettings() { settings() = saved; }
};

// The mode-2 pitch setting as a user turns it on: portamento from 40 ms before a note, 80 ms wide, and
// vibrato 65,180,35 on notes longer than 1000 ticks.
inline void useMode2Pitch(Settings& s) {
    s.Mode2 = true;
    s.Mode2PBS = QStringLiteral("-40");
    s.Mode2PBW = QStringLiteral("80");
    s.Mode2VBR = QStringLiteral("65,180,35");
    s.Mode2VBRExclude = 1000;
}

// An open read-only buffer over the bytes.
struct Bytes {
    QBuffer buffer;
    explicit Bytes(const QByteArray& data) {
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
    }
    operator QIODevice&() { return buffer; }
};

// A conductor track as the plain export writes it: name, tempo, time signature, marker, header texts.
inline Track conductor(quint32 microseconds, const QList<QByteArray>& texts = {}) {
    Track t;
    t.name("Control").tempo(microseconds).raw(0, bytes({0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}));
    t.meta(0, 0x06, "Setup").text("Settings");
    for (const QByteArray& line : texts) t.text(line);
    return t;
}

// The notice text the plain export writes first in its voice track, in CP932: "このファイル形式は予告無く
// 変更・廃止される可能性があります。", a line feed, "対応プログラムを作成する場合はそのリスクを覚悟の上作成して
// ください。"; and its first line alone.
inline const QByteArray ExportNoticeFirstLine(
    "\x82\xb1\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b\x8c\x60\x8e\xae\x82\xcd\x97\x5c\x8d\x90\x96\xb3"
    "\x82\xad\x95\xcf\x8d\x58\x81\x45\x94\x70\x8e\x7e\x82\xb3\x82\xea\x82\xe9\x89\xc2\x94\x5c\x90\xab\x82"
    "\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7\x81\x42");
inline const QByteArray ExportNotice = ExportNoticeFirstLine +
    "\n\x91\xce\x89\x9e\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x82\xf0\x8d\xec\x90\xac\x82\xb7\x82\xe9"
    "\x8f\xea\x8d\x87\x82\xcd\x82\xbb\x82\xcc\x83\x8a\x83\x58\x83\x4e\x82\xf0\x8a\x6f\x8c\xe5\x82\xcc\x8f"
    "\xe3\x8d\xec\x90\xac\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42";

// The same file as one from elsewhere: the export's notice made another text of its length.
inline QByteArray withoutNotice(QByteArray bytes) {
    const qsizetype at = bytes.indexOf(ExportNoticeFirstLine);
    if (at >= 0) bytes.replace(at, ExportNoticeFirstLine.size(), QByteArray(ExportNoticeFirstLine.size(), 'x'));
    return bytes;
}

// A conductor of the tempo map (tick, microseconds per quarter note), nothing else.
inline Track tempoTrack(const QList<QPair<quint32, quint32>>& tempos) {
    Track t;
    quint32 at = 0;
    for (const auto& [tick, us] : tempos) {
        t.tempo(us, tick - at);
        at = tick;
    }
    return t.end();
}

// One entry of a song for a file laid out as the plain export writes it: its length in internal ticks
// (1920 a beat), its lyric (empty for a rest) and its tempo option (empty for none).
struct LaidOutEntry {
    qint32 length = 1920;
    QByteArray lyric = Sa;
    QByteArray tempo;
};

// A file laid out as the plain export writes it (division 480): a conductor with the header texts and a
// tempo event for every entry that carries a tempo, at the delta the lengths ÷ 4 since the tempo event
// before it sum to, as real numbers, rounded (halves to even); a voice track "Voice A" with the export's
// notice text, whose notes last their lengths ÷ 4 cut to whole file ticks, a rest lengthening the next
// note's first event, each note with the text "NNNN: tempo=..." when it carries a tempo (`noteTexts`)
// and `everyNote` (" mod=0", say) added to every note's text, NNNN being the entry's index, then its
// lyric.
inline QByteArray exportLayout(const QList<LaidOutEntry>& song, quint32 projectMicroseconds,
                               const QList<QByteArray>& headerTexts = {}, bool noteTexts = true,
                               const QByteArray& everyNote = {}) {
    Track c = conductor(projectMicroseconds, headerTexts);
    double sinceTempo = 0;
    for (const LaidOutEntry& e : song) {
        if (!e.tempo.isEmpty()) {
            const double t = std::floor(QString::fromLatin1(e.tempo).toDouble() * 100) / 100;
            c.tempo(quint32(60000000.0 / t), quint32(std::nearbyint(sinceTempo)));
            sinceTempo = 0;
        }
        sinceTempo += double(e.length) / 4;
    }
    c.end();
    Track v;
    v.name("Voice A").text(ExportNotice).bendRange(10)
        .control(0, 38, 0);
    quint32 delta = 0;
    for (qsizetype i = 0; i < song.size(); ++i) {
        const LaidOutEntry& e = song[i];
        const quint32 length = quint32(e.length / 4);
        if (e.lyric.isEmpty()) {
            delta += length;
            continue;
        }
        QByteArray keys;
        if (noteTexts && !e.tempo.isEmpty()) keys = " tempo=" + e.tempo;
        keys += everyNote;
        if (!keys.isEmpty()) {
            v.text(QStringLiteral("%1:").arg(i, 4, 10, QChar(u'0')).toLatin1() + keys, delta);
            delta = 0;
        }
        v.lyric(e.lyric, delta).on(0, 60).off(length, 60);
        delta = 0;
    }
    v.end(delta);
    return file(1, 480, {c, v});
}

// A song of 200 to 600 entries, made from `seed`, as a user's long song: lengths of a sixteenth to two
// beats that are mostly not whole file ticks (after an import at another division or a stretch), a rest
// between two notes now and then, and tempo changes, a third of them on rests. Every note is `lyric`.
inline QList<LaidOutEntry> longSongWithRestTempos(quint32 seed, const QByteArray& lyric = Sa) {
    quint32 state = seed * 2654435761u + 1;
    const auto next = [&state](quint32 below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    const int entries = 200 + int(next(401));
    QList<LaidOutEntry> song;
    song.append({1920, lyric, "120.00"});
    while (song.size() < entries) {
        const qint32 length = 480 + qint32(next(3361));
        const bool rest = song.last().lyric.size() > 0 && song.size() < entries - 1 && next(6) == 0;
        QByteArray tempo;
        if (next(rest ? 3 : 12) == 0) tempo = QByteArray::number(60 + next(120)) + ".00";
        song.append({length, rest ? QByteArray() : lyric, tempo});
    }
    return song;
}

}  // namespace tova::test::smf
