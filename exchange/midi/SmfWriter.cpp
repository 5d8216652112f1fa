/*
 * Builds a two-track Standard MIDI File from a project's notes. SmfEntryTicks turns the note
 * lengths into start ticks, and both tracks share them. The first track holds the tempo events of
 * notes with a "tempo=" option. The second holds note-on and note-off events, text and lyric meta
 * events, and pitch bends; with the modes "TM" and "AQ" it holds program changes or controller 10
 * values taken from a tab-separated config instead. WriteSmfFile reads that config and passes the
 * bytes to SaveExchangeFile, which replaces the target file or throws IoError.
 */
#include "exchange/midi/SmfWriter.h"

#include "exchange/midi/SmfBytes.h"
#include "exchange/midi/SmfFormatError.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/FileReplace.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "platform/SystemPaths.h"
#include "platform/Vb.h"
#include "song/FileLengths.h"
#include "song/LyricText.h"
#include "song/NoteExtension.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tova {

namespace {

// Ticks per quarter note, written to the header's division field.
constexpr qint16 Division = 480;
const QChar Tab(u'\t');

// Round (halves to even) held within lo..hi; a value that is not a number gives lo.
qint32 roundWithin(double v, qint32 lo, qint32 hi) {
    // The negated test also catches NaN. Rounding is to nearest with ties to even, so 62.5 gives
    // 62 and 63.5 gives 64.
    if (!(v >= double(lo))) return lo;
    if (v >= double(hi)) return hi;
    return qint32(std::nearbyint(v));
}


// Each track chunk is "MTrk", its byte count as a big-endian 32-bit value, then the events; an
// end-of-track event alone gives a length of 4.
QByteArray chunk(const QByteArray& events) {
    QByteArray out("MTrk");
    SmfAppendBE32(out, qint32(events.size()));
    out += events;
    return out;
}

void appendDelta(QByteArray& buffer, qint64 delta) {
    // 0x0FFFFFFF is the most that four variable-length bytes of seven bits each can carry.
    if (delta < 0 || delta > 0x0FFFFFFF) throw SmfFormatError();  // beyond a variable-length quantity
    SmfEncodeVarLen(buffer, qint32(delta));
}

// Tempo meta event FF 51 03 followed by a 24-bit value, so `microseconds` must fit in 24 bits;
// SmfTempoValue keeps it there.
void appendTempo(QByteArray& buffer, qint64 delta, qint32 microseconds) {
    appendDelta(buffer, delta);
    SmfAppendBytes(buffer, QByteArray("\xFF\x51\x03", 3));
    SmfAppendBE24(buffer, microseconds);
}

// Lines are tried from the last to the first, so a later line wins. Lines with fewer than three
// tab-separated fields are skipped. The first field of the first line whose third field begins the
// lyric gives the value, rounded and held to 0..127; no match gives 0.
quint8 lookUp(const QStringList& config, const QString& lyric) {
    for (qsizetype i = config.size() - 1; i >= 0; --i) {
        const QStringList f = config.at(i).split(Tab);
        if (f.size() < 3) continue;
        if (lyric.startsWith(f.at(2))) return quint8(roundWithin(Vb::Val(f.at(0)), 0, 127));
    }
    return 0;
}

// Zero-padded note index, for example 7 becomes "0007"; 10000 and above take more digits.
QString fourDigits(qint32 i) { return QStringLiteral("%1").arg(i, 4, 10, QChar(u'0')); }

}  // namespace

// start[i] is the tick where entry i begins and start[count] where the song ends; negative lengths
// count as 0, so the list never decreases.
QList<qint64> SmfEntryTicks(float tempo, const NoteArrays& notes) {
    const qint32 count = notes.noteCount();
    QList<qint64> start(count + 1, 0);
    // A MIDI or VSQ file holds entries longer than a project file does.
    FileLengths lengths(tempo, std::numeric_limits<qint64>::max());
    for (qint32 i = 0; i < count; ++i) {
        // A rest without a tempo event is only the time between notes.
        const QString ext = notes.NoteExt.value(i);
        const bool timeOnly = IsRestLyric(notes.Lyrics.value(i)) && SmfOptionTempo(ext) <= 0;
        start[i + 1] = start[i] + std::max<qint64>(lengths.next(notes.Lengths.value(i), ext, timeOnly), 0);
    }
    return start;
}

// The tempo is cut down to hundredths, so 120.456 gives 120.45; no option, or a value that is not
// finite or not above 0, gives 0.
double SmfOptionTempo(const QString& ext) {
    const qsizetype at = ext.indexOf(QStringLiteral("tempo="));
    if (at < 0) return 0;
    // A hundredth written as such (157.89, whose double lies just below) is kept whole.
    const double t = std::floor(Vb::Val(ext.mid(at + 6)) * 100 + 1e-6) / 100;
    return std::isfinite(t) && t > 0 ? t : 0;
}

// 120 BPM gives 500000 microseconds. A tempo of 0 or less, or NaN, gives the slowest value
// 0xFFFFFF, and the clamp keeps results within the three bytes of a tempo event.
qint32 SmfTempoValue(double beatsPerMinute) {
    if (!(beatsPerMinute > 0)) return 0xFFFFFF;
    const double us = Vb::Int(60000000.0 / beatsPerMinute);
    return qint32(std::clamp(us, 1.0, double(0xFFFFFF)));
}

// A missing or unreadable file gives an empty list. The trailing empty line is dropped so that a
// final line break adds no empty entry.
QStringList ReadExportConfig(const QString& path) {
    QFile file(FileSystem::resolve(path));
    if (!FileSystem::isFile(path) || !file.open(QIODevice::ReadOnly)) return {};
    QString text = Cp932::decodeMarked(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QStringList ReadSongtmConfig() {
    return ReadExportConfig(PathText::join(SystemPaths::programFolder(), QStringLiteral("songtm.cfg")));
}

QStringList ReadAquestoneConfig() {
    return ReadExportConfig(PathText::join(SystemPaths::programFolder(), QStringLiteral("aquestone.cfg")));
}

quint8 ParseSongtmLine(const QStringList& config, const QString& lyric) { return lookUp(config, lyric); }

// Question marks are taken out of the lyric before it is looked up.
quint8 ParseAquestoneLine(const QStringList& config, const QString& lyric) {
    return lookUp(config, QString(lyric).remove(u'?'));
}

QByteArray SmfFileBytes(float tempo, const QStringList& headerLines, const NoteArrays& notes, const QString& mode,
                        const QStringList& config, QList<ExportTextInUtf8>* inUtf8) {
    const qint32 count = notes.noteCount();
    // No notes give no bytes at all.
    if (count == 0) return {};
    const bool tm = mode == u"TM";
    const bool aq = mode == u"AQ";

    const QList<qint64> start = SmfEntryTicks(tempo, notes);

    // ---- track 1: the conductor ----
    QByteArray conductor;
    SmfEncodeVarLen(conductor, 0);
    SmfAppendMetaEvent(conductor, 0x03, QStringLiteral("Control"));
    appendTempo(conductor, 0, SmfTempoValue(double(tempo)));
    // Time signature 4/4 with 24 MIDI clocks per click and 8 thirty-second notes per quarter.
    SmfAppendBytes(conductor, QByteArray("\x00\xFF\x58\x04\x04\x02\x18\x08", 8));
    SmfEncodeVarLen(conductor, 0);
    SmfAppendMetaEvent(conductor, 0x06, QStringLiteral("Setup"));
    SmfEncodeVarLen(conductor, 0);
    SmfAppendMetaEvent(conductor, 0x01, QStringLiteral("Settings"));
    for (const QString& line : headerLines) {
        SmfEncodeVarLen(conductor, 0);
        bool utf8 = false;
        SmfAppendMetaEvent(conductor, 0x01, line, &utf8);
        // Header lines written as UTF-8 are reported with note index -1.
        if (utf8 && inUtf8) inUtf8->append({-1, line});
    }
    qint64 lastTempoTick = 0;
    // Rests are not skipped here, so a rest's tempo option also becomes a tempo event; each delta
    // counts from the previous tempo event.
    for (qint32 i = 0; i < count; ++i) {
        const double t = SmfOptionTempo(notes.NoteExt.value(i));
        if (t <= 0) continue;
        appendTempo(conductor, start[i] - lastTempoTick, SmfTempoValue(t));
        lastTempoTick = start[i];
    }
    SmfAppendBytes(conductor, QByteArray("\x00\xFF\x2F\x00", 4));

    // ---- track 2: the voice ----
    QByteArray voice;
    SmfEncodeVarLen(voice, 0);
    SmfAppendMetaEvent(voice, 0x03, QStringLiteral("Voice A"));
    SmfEncodeVarLen(voice, 0);
    SmfAppendMetaEvent(voice, 0x01,
                       QStringLiteral("このファイル形式は予告無く変更・廃止される可能性があります。\n"
                                      "対応プログラムを作成する場合はそのリスクを覚悟の上作成してください。"));
    // RPN 0 (pitch-bend range) selected by controllers 101 and 100, then data entry: 80 semitones
    // for "AQ", 10 otherwise, with a fine part of 0.
    SmfAppendBytes(voice, QByteArray("\x00\xB0\x65\x00\x00\xB0\x64\x00\x00\xB0\x06", 11));
    SmfAppendByte(voice, aq ? 80 : 10);
    SmfAppendBytes(voice, QByteArray("\x00\xB0\x26\x00", 4));
    // "TM" adds bank select, 0x32 for the upper part and 0 for the lower.
    if (tm) SmfAppendBytes(voice, QByteArray("\x00\xB0\x00\x32\x00\xB0\x20\x00", 8));

    // Follows the latest "tempo=" option without cutting it to hundredths; it is used only for the
    // bend step.
    double runningTempo = double(tempo);
    qint64 delta = 0;
    // Each event carries the time gathered since the last one.
    const auto event = [&](const QByteArray& bytes) {
        appendDelta(voice, delta);
        delta = 0;
        SmfAppendBytes(voice, bytes);
    };
    const auto metaEvent = [&](qint32 note, quint8 type, const QString& text) {
        appendDelta(voice, delta);
        delta = 0;
        bool utf8 = false;
        SmfAppendMetaEvent(voice, type, text, &utf8);
        if (utf8 && inUtf8) inUtf8->append({note, text});
    };
    for (qint32 i = 0; i < count; ++i) {
        const QString& lyric = notes.Lyrics.at(i);
        const QString ext = notes.NoteExt.value(i);
        QStringList f = SplitNoteExt(ext);
        // An intensity of 0 or an empty one is written as velocity 100.
        if (Vb::Val(f[ExtIntensity]) == 0) f[ExtIntensity] = QStringLiteral("100");
        if (IsRestLyric(lyric)) {
            // A rest writes no event; its ticks carry over to the next one.
            delta += start[i + 1] - start[i];
            continue;
        }
        const qint32 midiNote = notes.NoteNums.value(i) + 24;
        // Note numbers are shifted by 24; a result outside 0..127 throws with the note's index.
        if (midiNote < 0 || midiNote > 127) throw SmfNoteRangeError(i);
        const qsizetype tempoAt = ext.indexOf(QStringLiteral("tempo="));
        if (tempoAt >= 0) {
            const double t = Vb::Val(ext.mid(tempoAt + 6));
            if (t > 0 && std::isfinite(t)) runningTempo = t;
        }
        if (tm) {
            event(QByteArray("\xC0", 1) + char(ParseSongtmLine(config, lyric)));
        } else if (aq) {
            event(QByteArray("\xB0\x0A", 2) + char(ParseAquestoneLine(config, lyric)));
        } else {
            QString keys;
            // A pre-utterance the note states is written also when it is 0: read back empty, it would
            // take the sample's own.
            const double offset = Vb::Val(f[ExtTiming]);
            // The pre-utterance counts as stated when its text before the first ':' is not blank.
            const bool stated = !f[ExtTiming].section(u':', 0, 0).trimmed().isEmpty();
            if (offset != 0) keys += QStringLiteral(" offset=") + Vb::DoubleText(offset);
            else if (stated) keys += QStringLiteral(" offset=0");
            if (!f[ExtModulation].isEmpty() && f[ExtModulation] != u"100") keys += QStringLiteral(" mod=") + f[ExtModulation];
            if (!f[ExtFlags].isEmpty()) keys += QStringLiteral(" flag=") + f[ExtFlags];
            // Blanks inside options become commas, then the option separator becomes a blank, so
            // each option stands as its own key.
            if (!f[ExtOptions].isEmpty())
                keys += u' ' + QString(f[ExtOptions]).replace(u' ', u',').replace(OptionSeparator(), QStringLiteral(" "));
            if (!keys.isEmpty()) metaEvent(i, 0x01, fourDigits(i) + u':' + keys);
            if (!f[ExtPitches].isEmpty()) metaEvent(i, 0x01, fourDigits(i) + QStringLiteral(": pitch=") + f[ExtPitches]);
            metaEvent(i, 0x05, QString(lyric).remove(u'?'));
        }
        // The lower bound of 1 keeps the note-on from reading as a note-off.
        const qint32 velocity = roundWithin(Vb::Val(f[ExtIntensity]), 1, 127);
        event(QByteArray("\x90", 1) + char(midiNote) + char(velocity));

        qint64 left = start[i + 1] - start[i];
        if (f[ExtPitches].contains(u'Q')) {
            // One bend every 1/96 beat at the running tempo, in whole samples at 44100 Hz; the points
            // that lie before the note-on (within its pre-utterance) are skipped.
            const double step = Vb::Int(60.0 / 96.0 / runningTempo * 44100.0 + 0.5) / 44100.0 * 1000.0;
            const QStringList points = f[ExtPitches].split(u' ');
            qsizetype k = 0;
            if (step > 0) {
                // With an offset of 52 ms at that step, 52/5.215 rounds to 10, so the first ten
                // points are skipped; the count is capped at the number of points.
                const double first = std::nearbyint(Vb::Val(f[ExtTiming]) / step);
                k = first > 0 ? qsizetype(std::min(first, double(points.size()))) : 0;
            } else {
                // A step that is not positive skips every point.
                k = points.size();
            }
            bool cut = false;
            // Bends are 5 ticks apart, the first at the note-on. Each value is scaled by 8.191
            // around the centre 8192, so 100 gives 9011. Bending stops when 5 ticks or fewer
            // remain.
            for (; k < points.size(); ++k) {
                if (left <= 5) {
                    cut = true;
                    break;
                }
                if (k == 0) {
                    SmfEncodeVarLen(voice, 0);
                } else {
                    SmfEncodeVarLen(voice, 5);
                    left -= 5;
                }
                SmfAppendByte(voice, 0xE0);
                SmfAppendPitchBend14(voice, roundWithin(Vb::Val(points.at(k)) * 8.191 + 8192, 0, 16383));
            }
            // The bend goes back to the centre (E0 00 40 is 8192): 5 ticks after the last point
            // when room is left, or at the note's end when the points were cut.
            if (!cut && left > 5) {
                SmfEncodeVarLen(voice, 5);
                left -= 5;
                SmfAppendBytes(voice, QByteArray("\xE0\x00\x40", 3));
            } else if (cut) {
                appendDelta(voice, left);
                left = 0;
                SmfAppendBytes(voice, QByteArray("\xE0\x00\x40", 3));
            }
        }
        // The note-off comes after the ticks that the bends left over, with velocity 0.
        appendDelta(voice, left);
        SmfAppendBytes(voice, QByteArray("\x80", 1) + char(midiNote) + QByteArray(1, '\0'));
    }
    // The rests after the last note end the track where the song ends.
    appendDelta(voice, delta);
    // The rests after the last note become the delta of the end-of-track event.
    SmfAppendBytes(voice, QByteArray("\xFF\x2F\x00", 3));

    QByteArray out("MThd");
    SmfAppendBE32(out, 6);
    // Format 1 with two tracks.
    SmfAppendBE16(out, 1);
    SmfAppendBE16(out, 2);
    SmfAppendBE16(out, Division);
    out += chunk(conductor);
    out += chunk(voice);
    return out;
}

void WriteSmfFile(float tempo, const QStringList& headerLines, const NoteArrays& notes, const QString& path,
                  const QString& mode, QList<ExportTextInUtf8>* inUtf8) {
    // Without notes, nothing is written and no config is read.
    if (notes.noteCount() == 0) return;
    QStringList config;
    if (mode == u"TM") config = ReadSongtmConfig();
    else if (mode == u"AQ") config = ReadAquestoneConfig();
    SaveExchangeFile(path, SmfFileBytes(tempo, headerLines, notes, mode, config, inUtf8));
}

void SaveExchangeFile(const QString& path, const QByteArray& bytes) {
    QString reason;
    // A failed replacement throws IoError with the path and the reason.
    if (!ReplaceFile(path, bytes, &reason)) throw IoError(QStringLiteral("%1: %2").arg(path, reason));
}

}  // namespace tova
