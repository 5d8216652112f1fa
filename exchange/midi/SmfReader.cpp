#include "exchange/midi/SmfReader.h"

#include "exchange/midi/SmfBytes.h"
#include "exchange/midi/SmfFile.h"
#include "exchange/midi/SmfFormatError.h"
#include "exchange/midi/SmfParseTrack.h"
#include "platform/Cp932.h"
#include "platform/Ports.h"
#include "platform/Vb.h"
#include "song/ProjectSettings.h"

#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace tova {

namespace {

constexpr qint64 MaxLong = std::numeric_limits<qint32>::max();

// Runs one reading step of an entry point: a format failure (a short read, an impossible value or an
// overflow) closes the file and gives `failure`; any other error closes the file and goes on.
template <class Result, class Body>
Result readOrFail(SmfFile& file, Result failure, Body body) {
    try {
        return body();
    } catch (const SmfFormatError&) {
        file.close();
        return failure;
    } catch (const OverflowError&) {
        file.close();
        return failure;
    } catch (...) {
        file.close();
        throw;
    }
}

QString tempoEntry(qint64 tick, qint32 microseconds) {
    return QString::number(tick) + u' ' + QString::number(microseconds);
}


// Skips a track chunk by its declared length; one whose length runs past the end of the file, which
// ends at its end-of-track event, is read up to that event.
bool skipTrack(SmfFile& file) {
    if (!SmfBeginTrack(file)) return false;
    if (file.chunkRunsToFileEnd()) {
        quint8 status = 0, data1 = 0, data2 = 0;
        QByteArray bytes;
        while (!file.atEnd()) {
            if (SmfReadEvent(file, status, data1, data2, bytes) < 0) return false;
            if (status == 0xFF && data1 == 0x2F) break;
        }
    }
    file.endChunk();
    return true;
}

// A track name as the user wrote it. Files come from every desktop: a name that is valid UTF-8 with
// letters beyond ASCII is UTF-8 (Japanese in CP932 is almost never valid UTF-8, while UTF-8 often reads
// "cleanly" as CP932 kana and kanji); else CP932 when it decodes cleanly, unless every byte above ASCII
// is a Latin-1 letter and the reading needs a rare kanji (a Latin-1 letter taken with the next letter as
// one double-byte character, "Spår" read as "Sp蚌"); else Latin-1, which reads every byte.
QString trackNameText(const QByteArray& bytes) {
    bool ascii = true;
    for (const char b : bytes) ascii = ascii && uchar(b) < 0x80;
    if (ascii) return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    if (!utf8.hasError()) return asUtf8;
    bool clean = true;
    const QString asCp932 = Cp932::decode(bytes, &clean);
    if (clean) {
        bool latinLetters = true, rareLead = false;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const uchar b = uchar(bytes[i]);
            if (b < 0x80) continue;
            latinLetters = latinLetters && b >= 0xC0 && b != 0xD7 && b != 0xF7;
            if ((b >= 0x81 && b <= 0x9F) || b >= 0xE0) {
                // A double-byte character: its lead, then its trail byte.
                rareLead = rareLead || b >= 0xE0;
                ++i;
                if (i < bytes.size() && uchar(bytes[i]) >= 0x80)
                    latinLetters = latinLetters && uchar(bytes[i]) >= 0xC0 && uchar(bytes[i]) != 0xD7 &&
                                   uchar(bytes[i]) != 0xF7;
            }
        }
        if (!(latinLetters && rareLead)) return asCp932;
    }
    return QString::fromLatin1(bytes);
}

QStringList listTracks(SmfFile& file, QList<qint32>* noteCounts) {
    QList<qint32> trackNotes;
    const QStringList list = readOrFail(file, QStringList(), [&] {
        SmfHeader header;
        if (!SmfReadHeader(file, header)) return QStringList();
        QStringList list;
        SmfNoteCounts firstCounts{};
        for (qint32 i = 1; i <= header.tracks; ++i) {
            QStringList tempos, texts;
            QList<QByteArray> rawTexts;  // the list takes no texts: they are not decoded
            SmfNoteCounts counts{};
            if (SmfReadChunk(file, tempos, texts, counts, &rawTexts) < 0) break;
            if (i == 1) firstCounts = counts;
            list.append(QString::number(i) + QStringLiteral(": ") + file.LastTrackName);
            trackNotes.append(std::accumulate(counts.begin(), counts.end(), qint32(0)));
        }
        file.close();
        if (header.format == 0 && !list.isEmpty()) {
            // A format 0 file holds every part in its one track: the choice is by channel.
            list.clear();
            trackNotes.clear();
            for (int ch = 0; ch < 16; ++ch) {
                list.append(QStringLiteral("Channel") + QString::number(ch + 1) + u':' +
                            QString::number(firstCounts[size_t(ch)]) + QStringLiteral(" notes"));
                trackNotes.append(firstCounts[size_t(ch)]);
            }
        }
        return list;
    });
    if (noteCounts) *noteCounts = list.isEmpty() ? QList<qint32>() : trackNotes;
    return list;
}

// The tempo events of the tracks of a format 1 file, read quietly from the first track chunk on.
struct FileTempos {
    QStringList merged;       // of every track, merged by tick (at one tick in the order of the tracks)
    bool outsideFirst = false;  // a track other than the first holds one
    qint64 chosenAt = -1;     // where the chosen track starts, -1 when the reading did not reach it
};

// Reads the events of the track chunk that starts at the file's position without a word ("Invalid
// status." is not said), handing each to `visit`(absolute tick, status, data1, bytes), up to its
// end-of-track event, a data byte without a usable status or a fault: a track whose events cannot all be
// read gives those before the fault. Leaves the file at the end of the chunk. False, with the file where
// it was, when no track chunk starts there.
template <class Visit>
bool readTrackQuietly(SmfFile& file, Visit visit) {
    if (!file.isOpen()) return false;
    const qint64 at = file.pos();
    if (file.remaining() < 8 || file.readBytes(4) != QByteArrayLiteral("MTrk")) {
        file.moveTo(at);
        return false;
    }
    file.moveTo(at);
    struct Quiet {
        SmfFile& file;
        const bool said = file.SayInvalidStatus;
        ~Quiet() { file.SayInvalidStatus = said; }
    } quiet{file};
    file.SayInvalidStatus = false;
    try {
        SmfBeginTrack(file);
        qint64 time = 0;
        quint8 status = 0, data1 = 0, data2 = 0;
        QByteArray bytes;
        while (!file.atEnd()) {
            const qint32 delta = SmfReadEvent(file, status, data1, data2, bytes);
            if (delta < 0) break;
            time += delta;
            if (time > MaxLong || (status == 0xFF && data1 == 0x2F)) break;
            visit(time, status, data1, bytes);
        }
    } catch (const SmfFormatError&) {
    } catch (const OverflowError&) {
    }
    file.endChunk();
    return true;
}

FileTempos tempoEventsOfEveryTrack(SmfFile& file, qint32 tracks, qint32 chosen) {
    struct Event {
        qint64 tick;
        QString entry;
    };
    std::vector<Event> events;
    FileTempos out;
    for (qint32 i = 1; i <= tracks; ++i) {
        const qint64 at = file.pos();
        const bool read = readTrackQuietly(file, [&](qint64 time, quint8 status, quint8 data1, const QByteArray& bytes) {
            if (status == 0xFF && data1 == 0x51) {
                events.push_back({time, tempoEntry(time, SmfTempoMicroseconds(bytes))});
                out.outsideFirst = out.outsideFirst || i > 1;
            }
        });
        if (!read) break;
        if (i == chosen) out.chosenAt = at;
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.tick < b.tick; });
    for (const Event& e : events) out.merged.append(e.entry);
    return out;
}

qint32 importTrack(SmfFile& file, qint16 trackNo, qint32& count, float& tempo, NoteArrays& notes,
                   QStringList* problems, NoteTempoRule tempoRule) {
    return readOrFail(file, qint32(-1), [&]() -> qint32 {
        SmfHeader header;
        if (!SmfReadHeader(file, header)) return -1;
        QStringList tempos, found;
        bool startedFromCaller = false;
        NoteArrays work = notes;
        qint32 newCount = count;
        qint32 result = 0;
        if (header.format == 1) {
            // Players take the tempo events of every track: a file may keep them in a track of their
            // own after the first (an empty first track), or spread over several. A file whose tempo
            // events all stand in the first track is read as the first track conducting.
            const qint64 tracksAt = file.pos();
            FileTempos every = tempoEventsOfEveryTrack(file, header.tracks, trackNo);
            if (every.outsideFirst && every.chosenAt >= 0) {
                tempos = std::move(every.merged);
                file.moveTo(every.chosenAt);
                result = SmfParseTrack(file, header.division, newCount, tempos, work, 0, &found, tempoRule, true);
            } else {
                file.moveTo(tracksAt);
                for (qint32 i = 1; i != trackNo && i <= header.tracks; ++i) {
                    if (i == 1) {
                        // The first track conducts: its tempo events time every other track.
                        QStringList texts;
                        SmfNoteCounts counts{};
                        if (SmfReadChunk(file, tempos, texts, counts) < 0) {
                            file.close();
                            return -1;
                        }
                    } else if (!skipTrack(file)) {
                        return -1;
                    }
                }
                if (tempos.isEmpty()) {
                    const double us = 60000000.0 / double(tempo);
                    if (std::isfinite(us) && us >= 1 && us < double(MaxLong)) {
                        tempos.append(tempoEntry(0, Vb::CLng(us)));
                        startedFromCaller = true;
                    }
                }
                result = SmfParseTrack(file, header.division, newCount, tempos, work, 0, &found, tempoRule);
            }
        } else {
            // Format 0: the chooser listed channels, so the choice is a channel number.
            result = SmfParseTrack(file, header.division, newCount, tempos, work, trackNo, &found, tempoRule);
        }
        file.close();
        if (result < 0) return result;
        if (!startedFromCaller && !tempos.isEmpty()) tempo = SmfTempoOfEntry(tempos.first(), &found);
        notes = std::move(work);
        count = newCount;
        if (problems) *problems << found;
        return result;
    });
}

qint32 readSmf(SmfFile& file, float& tempo, QStringList& texts, NoteArrays& notes, int channel,
               QStringList* problems, NoteTempoRule tempoRule) {
    return readOrFail(file, qint32(-1), [&]() -> qint32 {
        SmfHeader header;
        if (!SmfReadHeader(file, header)) return -1;
        QStringList tempos, found;
        QStringList newTexts = texts;
        SmfNoteCounts counts{};
        if (SmfReadChunk(file, tempos, newTexts, counts) < 0) {
            file.close();
            return -1;
        }
        float newTempo = tempo;
        // The first tempo as an import takes it; as a project's, the reading of the track says what it
        // does not use.
        if (!tempos.isEmpty())
            newTempo = SmfTempoOfEntry(tempos.first(), tempoRule == NoteTempoRule::AsImport ? &found : nullptr);
        NoteArrays work = notes;
        qint32 result = 0;
        if (!file.atFileEnd()) {
            bool ok = true;
            if (header.tracks > 2) ok = SmfReadChunk(file, tempos, newTexts, counts) >= 0;
            if (ok) {
                qint32 count = 0;
                result = SmfParseTrack(file, header.division, count, tempos, work, channel, &found, tempoRule);
            }
        }
        file.close();
        if (result < 0) return result;
        tempo = newTempo;
        texts = std::move(newTexts);
        notes = std::move(work);
        if (problems) *problems << found;
        return result;
    });
}

}  // namespace

bool SmfReadHeader(SmfFile& file, SmfHeader& header) {
    if (file.readBytes(4) != QByteArrayLiteral("MThd")) {
        file.close();
        return false;
    }
    const qint32 length = SmfReadBE32(file);
    if (length < 6) throw SmfFormatError();
    file.beginChunk(length);
    header.format = SmfReadBE16(file);
    header.tracks = SmfReadBE16(file);
    header.division = SmfReadBE16(file);
    file.endChunk();
    if (header.format >= 2) {
        file.close();
        return false;
    }
    if (header.division <= 0) throw SmfFormatError();
    return true;
}

bool SmfBeginTrack(SmfFile& file) {
    file.RunningStatus = 0;
    if (!file.isOpen() || file.atFileEnd() || file.readBytes(4) != QByteArrayLiteral("MTrk")) {
        file.close();
        return false;
    }
    // A track whose length counts past the end of the file (a last track without its end-of-track
    // event, a length never filled in) is read to the end of the file, as players read it, or to its
    // end-of-track event, where the next track starts: a length that cannot be right tells nothing of
    // where the track ends.
    const qint64 length = SmfReadBE32(file);
    if (length > file.remaining()) file.beginChunkToFileEnd();
    else file.beginChunk(length);
    return true;
}

qint32 SmfTempoMicroseconds(const QByteArray& bytes) {
    if (bytes.size() < 3) throw SmfFormatError();
    const qint32 us = (qint32(quint8(bytes[0])) << 16) | (qint32(quint8(bytes[1])) << 8) | qint32(quint8(bytes[2]));
    if (us == 0) throw SmfFormatError();
    return us;
}

float SmfTempoBpm(qint32 microseconds, QStringList* problems) {
    return float(TempoAsRead(60000000.0 / double(microseconds), problems));
}

float SmfTempoOfEntry(const QString& entry, QStringList* problems) {
    qint32 tick = 0, microseconds = 0;
    SmfSplitTempoEntry(entry, tick, microseconds);
    return SmfTempoBpm(microseconds, problems);
}

void SmfSplitTempoEntry(const QString& entry, qint32& tick, qint32& microseconds) {
    const qsizetype blank = entry.indexOf(u' ');
    const double t = Vb::Val(blank < 0 ? entry : entry.left(blank));
    const double us = blank < 0 ? 0.0 : Vb::Val(entry.mid(blank + 1));
    if (!(t >= 0 && t <= double(MaxLong)) || !(us >= 1 && us <= double(MaxLong))) throw SmfFormatError();
    tick = qint32(t);
    microseconds = qint32(us);
}

qint32 SmfReadEvent(SmfFile& file, quint8& status, quint8& data1, quint8& data2, QByteArray& bytes) {
    const qint32 delta = SmfReadVarLen(file);
    const quint8 first = file.readByte();
    if (first >= 0x80) {
        // A meta or system-exclusive event between channel events leaves the channel status in force:
        // a data byte after it runs on the status before it, as players read such files.
        if (first != 0xFF && first != 0xF0 && first != 0xF7) file.RunningStatus = first;
        if (first < 0xF0) data1 = file.readByte();
        status = first;
    } else {
        if (file.RunningStatus < 0x80 || file.RunningStatus >= 0xF0) {
            if (file.SayInvalidStatus) Ports::msgBox(QStringLiteral("Invalid status."));
            return -1;
        }
        data1 = first;
        status = file.RunningStatus;
    }
    switch (status >> 4) {
    case 0x8:
    case 0x9:
    case 0xA:
    case 0xB:
    case 0xE:
        data2 = file.readByte();
        break;
    case 0xC:
    case 0xD:
        break;
    case 0xF:
        switch (status) {
        case 0xF0:
        case 0xF7:
            bytes = file.readBytes(SmfReadVarLen(file));
            break;
        case 0xF1:
        case 0xF3:
            data1 = file.readByte();
            break;
        case 0xF2:
            data1 = file.readByte();
            data2 = file.readByte();
            break;
        case 0xFF:
            data1 = file.readByte();
            bytes = file.readBytes(SmfReadVarLen(file));
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return delta;
}

qint32 SmfReadChunk(SmfFile& file, QStringList& tempos, QStringList& texts, SmfNoteCounts& counts,
                    QList<QByteArray>* rawTexts) {
    counts.fill(0);
    if (!SmfBeginTrack(file)) return -1;
    qint64 time = 0;
    file.LastTrackName.clear();
    // The text events are decoded once the track's lyric and text events are all known.
    QList<QByteArray> textEvents, lyricsAndTexts;
    const auto decodeTexts = [&] {
        if (rawTexts) return;
        const Cp932::TextEncoding encoding = SmfTextEncoding(lyricsAndTexts);
        for (const QByteArray& t : std::as_const(textEvents)) texts.append(SmfDecodeText(t, encoding));
    };
    quint8 status = 0, data1 = 0, data2 = 0;
    QByteArray bytes;
    while (!file.atEnd()) {
        const qint32 delta = SmfReadEvent(file, status, data1, data2, bytes);
        if (delta < 0) {
            decodeTexts();
            return delta;
        }
        time += delta;
        if (time > MaxLong) throw SmfFormatError();
        if (status == 0xFF) {
            if (data1 == 0x2F) break;
            if (data1 == 0x51) {
                tempos.append(tempoEntry(time, SmfTempoMicroseconds(bytes)));
            } else if (data1 == 1) {
                if (rawTexts) {
                    rawTexts->append(bytes);
                } else {
                    textEvents.append(bytes);
                    lyricsAndTexts.append(bytes);
                }
            } else if (data1 == 5) {
                if (!rawTexts) lyricsAndTexts.append(bytes);
            } else if (data1 == 3) {
                file.LastTrackName = trackNameText(bytes);
            }
        } else if ((status & 0xF0) == 0x90 && data2 > 0) {
            ++counts[status & 0x0F];
        }
    }
    decodeTexts();
    file.endChunk();
    return 0;
}

Cp932::TextEncoding SmfTextEncoding(const QList<QByteArray>& events) {
    QList<QByteArray> unmarked;
    for (const QByteArray& e : events)
        if (!Cp932::isMarked(e.constData(), e.size())) unmarked.append(e);
    return Cp932::encodingOfSet(unmarked);
}

QString SmfDecodeText(const QByteArray& bytes, Cp932::TextEncoding trackEncoding) {
    if (Cp932::isMarked(bytes.constData(), bytes.size())) return Cp932::decodeMarked(bytes);
    return Cp932::decodeInSet(bytes, trackEncoding);
}

Cp932::TextEncoding SmfTrackTextEncoding(SmfFile& file) {
    const qint64 at = file.pos();
    QList<QByteArray> lyricsAndTexts;
    const bool read = readTrackQuietly(file, [&](qint64, quint8 status, quint8 data1, const QByteArray& bytes) {
        if (status == 0xFF && (data1 == 0x01 || data1 == 0x05)) lyricsAndTexts.append(bytes);
    });
    if (read) file.moveTo(at);
    return SmfTextEncoding(lyricsAndTexts);
}

bool GetTextKeyValue(const QString& text, const QString& key, QString& value) {
    const qsizetype at = text.indexOf(key + u'=');
    if (at < 0) return false;
    const qsizetype from = at + key.size() + 1;
    const qsizetype blank = text.indexOf(u' ', from);
    value = blank < 0 ? text.mid(from) : text.mid(from, blank - from);
    return true;
}

namespace {

// A value rounded down to hundredths, in its shortest decimal form ("24.41", "-0.05", "3.1", "0").
QString hundredthsText(double value) {
    const double h = std::floor(value * 100);
    if (!(std::fabs(h) < 1e15)) return Vb::DoubleText(h / 100);
    const qint64 n = qint64(h);
    const quint64 a = n < 0 ? quint64(-n) : quint64(n);
    QString text = n < 0 ? QStringLiteral("-") : QString();
    text += QString::number(a / 100);
    const int frac = int(a % 100);
    if (frac != 0) {
        text += u'.';
        text += QChar(u'0' + frac / 10);
        if (frac % 10 != 0) text += QChar(u'0' + frac % 10);
    }
    return text;
}

}  // namespace

QString BuildPitchPointText(const QString& points, qint16 division, qint16 bendRange, float tempo, qint64 noteEnd,
                            qsizetype maxValues) {
    struct Point {
        double tick;
        double value;
    };
    std::vector<Point> list;
    const QStringList entries = points.split(u',');
    if (entries.size() <= 1) return QString();
    if (division <= 0) throw SmfFormatError();
    list.reserve(size_t(entries.size()));
    for (const QString& e : entries) {
        const qsizetype blank = e.indexOf(u' ');
        const double tick = Vb::Val(blank < 0 ? e : e.left(blank));
        const double value = blank < 0 ? 0.0 : Vb::Val(e.mid(blank + 1));
        if (tick > double(noteEnd)) continue;  // beyond the note's end
        list.push_back({tick, value});
    }
    if (list.size() <= 1 || maxValues < 3) return QString();

    QString out;
    size_t next = 0;
    double current = 0;
    qsizetype written = 0;
    QString currentText = QStringLiteral("0");
    for (qint64 k = 0;; ++k) {
        // The points due by sample k (k / 96 quarter notes) set the value, in order.
        bool changed = false;
        while (next < list.size() && list[next].tick * 96.0 <= double(k) * double(division)) {
            current = list[next].value * 100.0 * double(bendRange) / 8192.0;
            changed = true;
            ++next;
        }
        if (changed) currentText = hundredthsText(current);
        if (written == 0) {
            out = currentText + u'Q' + Vb::Format(double(tempo), QStringLiteral("0.00"));
        } else {
            out += u' ';
            out += currentText;
        }
        ++written;
        if (next >= list.size() || written >= maxValues - 2) break;
    }
    out += u' ';
    out += currentText;
    out += u' ';
    out += currentText;
    if (!out.trimmed().contains(u' ')) return QString();
    return out;
}

QStringList ListSmfTracks(const QString& path, QList<qint32>* noteCounts) {
    SmfFile file;
    file.open(path);
    return listTracks(file, noteCounts);
}

QStringList ListSmfTracks(QIODevice& device, QList<qint32>* noteCounts) {
    SmfFile file;
    file.open(device);
    return listTracks(file, noteCounts);
}

qint32 ImportSmfTrack(const QString& path, qint16 trackNo, qint32& count, float& tempo, NoteArrays& notes,
                      QStringList* problems, NoteTempoRule tempoRule) {
    SmfFile file;
    file.open(path);
    return importTrack(file, trackNo, count, tempo, notes, problems, tempoRule);
}

qint32 ImportSmfTrack(QIODevice& device, qint16 trackNo, qint32& count, float& tempo, NoteArrays& notes,
                      QStringList* problems, NoteTempoRule tempoRule) {
    SmfFile file;
    file.open(device);
    return importTrack(file, trackNo, count, tempo, notes, problems, tempoRule);
}

qint32 ReadSmfFile(float& tempo, QStringList& texts, NoteArrays& notes, const QString& path, int channel,
                   QStringList* problems, NoteTempoRule tempoRule) {
    SmfFile file;
    file.open(path);
    return readSmf(file, tempo, texts, notes, channel, problems, tempoRule);
}

qint32 ReadSmfFile(float& tempo, QStringList& texts, NoteArrays& notes, QIODevice& device, int channel,
                   QStringList* problems, NoteTempoRule tempoRule) {
    SmfFile file;
    file.open(device);
    return readSmf(file, tempo, texts, notes, channel, problems, tempoRule);
}

}  // namespace tova
