#include "exchange/midi/SmfParseTrack.h"

#include "core/Settings.h"
#include "exchange/midi/SmfFile.h"
#include "exchange/midi/ImportPortamento.h"
#include "exchange/midi/SmfFormatError.h"
#include "exchange/midi/SmfReader.h"
#include "platform/Cp932.h"
#include "platform/Vb.h"
#include "song/LyricText.h"
#include "song/NoteExtension.h"
#include "song/PitchText.h"
#include "song/ProjectSettings.h"
#include "song/FreeText.h"
#include "song/ProjectFile.h"

#include <QHash>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace tova {

namespace {

constexpr qint64 MaxLong = std::numeric_limits<qint32>::max();
const QChar Tab(u'\t');
// The first line of the notice the plain export writes as the first text of its voice track.
const QString ExportNotice = QStringLiteral("このファイル形式は予告無く変更・廃止される可能性があります。");

QString tempoText(float tempo) { return Vb::Format(double(tempo), QStringLiteral("0.00")); }

qint32 checkedLong(qint64 v) {
    if (v < std::numeric_limits<qint32>::min() || v > MaxLong) throw OverflowError();
    return qint32(v);
}

// Whether a tempo event of `microseconds` is used: always as an import's; as a project's only when a
// project carries its tempo (said otherwise).
bool keptTempo(qint32 microseconds, NoteTempoRule rule, QStringList* problems) {
    return rule == NoteTempoRule::AsImport || NoteTempoAsRead(60000000.0 / double(microseconds), rule, problems) != 0;
}

// The state of one track's conversion.
class TrackParser {
public:
    TrackParser(qint16 division, qint32& count, QStringList& tempos, NoteArrays& notes, int channel,
                QStringList* problems, NoteTempoRule tempoRule, bool ownTemposListed, Cp932::TextEncoding texts)
        : division_(division), scale_(1920.0 / double(division)), count_(count), tempos_(tempos), notes_(notes),
          channelFilter_(channel - 1), problems_(problems), tempoRule_(tempoRule), ownTemposListed_(ownTemposListed),
          textEncoding_(texts) {}

    void start() {
        anchor_ = {0, 0, 0, count_, 0};
        if (!tempos_.isEmpty()) {
            tempo_ = tempoAt(0);
            pendingTempoOption_ = QStringLiteral("tempo=") + tempoText(tempo_);
            lastTempo_ = tempo_;
            segments_.front().fileTempo = segments_.front().songTempo = entrySongTempo_ = songTempoOf(tempo_);
        }
    }

    // One event; false at the end of the track.
    bool event(qint32 eventDelta, quint8 status, quint8 data1, quint8 data2, const QByteArray& bytes) {
        time_ += eventDelta;
        delta_ += eventDelta;
        if (time_ > MaxLong || delta_ > MaxLong) throw SmfFormatError();
        const int kind = status & 0xF0;
        const int channel = status & 0x0F;
        const bool atNoteOn = status != 0xFF && kind == 0x90 && data2 > 0 && (channelFilter_ < 0 || channel == channelFilter_);
        applyTempoChanges(atNoteOn, status == 0xFF && data1 == 0x01 ? entryNumber(bytes) : -1,
                          atNoteOn && !noteTextTempo_.isEmpty(), status == 0xFF && data1 == 0x2F);
        if (status == 0xFF) return meta(data1, bytes);
        if (channelFilter_ >= 0 && channel != channelFilter_) {
            otherChannel_ = true;
            return true;
        }
        switch (kind) {
        case 0x80:
        case 0x90: {
            const qint32 note = data1 >= 24 ? data1 - 24 : data1 >= 12 ? data1 - 12 : data1;
            const int velocity = kind == 0x80 ? 0 : data2;
            if (velocity > 0) noteOn(note, velocity);
            else noteOff(note);
            break;
        }
        case 0xE0:
            if (!pitchPoints_.isEmpty()) pitchPoints_ += u',';
            pitchPoints_ += QString::number(delta_) + u' ' + QString::number(qint32(data2) * 128 + data1 - 8192);
            break;
        case 0xB0:
            if (data1 == 101) rpnMsb_ = data2;
            else if (data1 == 100) rpnLsb_ = data2;
            else if (data1 == 6 && rpnMsb_ == 0 && rpnLsb_ == 0) bendRange_ = data2;
            break;
        default:
            break;
        }
        return true;
    }

private:
    float tempoAt(qsizetype index) { return SmfTempoOfEntry(tempos_.at(index), problems_); }

    // The time line of the song against the file's: pieces from a file tick on, each with the tempo the
    // file plays there and the tempo the song plays its entry at (both as the song states a tempo, to two
    // decimals). Where the two are equal a file tick is `scale_` internal ticks; where they differ (a
    // tempo change while a note sounds: the song can change its tempo only where an entry starts) the
    // internal ticks are stretched so that the song plays the piece in the time the file does, and the
    // note ends, and every later entry starts, where the file has it.
    struct Segment {
        qint64 tick;  // file ticks
        double position;  // internal ticks, not rounded
        double fileTempo;
        double songTempo;
    };
    double slope(const Segment& s) const {
        return s.songTempo == s.fileTempo ? scale_ : scale_ * (s.songTempo / s.fileTempo);
    }
    // The exact internal position of a file tick (one in the open entry: searched from the end).
    double exactPosition(qint64 tick) const {
        auto s = segments_.end() - 1;
        while (s != segments_.begin() && s->tick > tick) --s;
        return s->position + double(tick - s->tick) * slope(*s);
    }
    // The file plays at `tempo` from `tick` on (not before the start of the open entry).
    void setFileTempo(qint64 tick, double tempo) {
        Segment& last = segments_.back();
        tick = std::max({tick, time_ - delta_, last.tick});
        if (last.tick == tick) {
            last.fileTempo = tempo;
        } else {
            segments_.push_back({tick, exactPosition(tick), tempo, last.songTempo});
        }
    }
    // The song plays the entry that starts at `from` (the end of the last entry written) at `tempo`.
    // After a stretched piece the time line starts afresh from where the song's entries end: that end
    // lies within half an internal tick of the exact one, and the difference is carried over at the new
    // tempo, so that the song keeps to the file's time however many notes hold a tempo change. From
    // then on the song's ticks no longer fall on the file's, and the difference goes over to the new
    // tempo as time at every change of the song's tempo (`keepTime_`): kept as ticks, as it is while the
    // song's ticks are the file's, it would move the song off the file's time at each change by up to
    // a tick at the slower tempo (8 ms at 4 bpm), and more with every change after it.
    void setSongTempo(qint64 from, double tempo) {
        // Searched from the end: `from` lies in the open entry, after all but the last few pieces.
        auto s = segments_.end();
        while (s != segments_.begin() && std::prev(s)->tick >= from) --s;
        const bool later = std::all_of(s, segments_.end(), [tempo](const Segment& t) { return t.songTempo == tempo; });
        if (s == segments_.begin()) {
            // At tick 0: nothing before it.
            if (later) return;
        } else {
            const Segment before = *std::prev(s);
            const bool stretched = before.songTempo != before.fileTempo;
            if (before.songTempo == tempo && later && !stretched) return;
            double at = before.position + double(from - before.tick) * slope(before);
            keepTime_ = keepTime_ || stretched;
            if (keepTime_) at = double(songPos_) - (double(songPos_) - at) * (tempo / before.songTempo);
            if (s != segments_.end() && s->tick == from)
                s->position = at;
            else
                s = segments_.insert(s, {from, at, before.fileTempo, tempo});
        }
        for (auto t = s; t != segments_.end(); ++t) {
            t->songTempo = tempo;
            if (t != s) t->position = (t - 1)->position + double(t->tick - (t - 1)->tick) * slope(*(t - 1));
        }
    }
    // The tempo a song plays an entry at whose tempo option is written from `tempo`.
    static double songTempoOf(float tempo) { return double(float(Vb::Val(tempoText(tempo)))); }
    // The tempo the song plays an entry at that carries `option` ("tempo=" and a value), or the last
    // entry's when it carries none.
    double optionTempo(const QString& option) const {
        const qsizetype at = option.indexOf(QStringLiteral("tempo="));
        if (at < 0) return entrySongTempo_;
        const double t = double(float(Vb::Val(option.mid(at + 6))));
        return t > 0 ? t : entrySongTempo_;
    }

    // The internal position of a file tick (halves to even). Lengths run from the end of the last entry
    // to a rounded position, so that every entry starts within half an internal tick of where the file
    // has it.
    qint64 position(qint64 tick) const { return qint64(std::nearbyint(exactPosition(tick))); }
    // The internal length of the time from the end of the last entry written to a later file tick.
    qint32 lengthTo(qint64 to) const { return checkedLong(position(to) - songPos_); }
    // The length an entry written now takes. A remainder carried from a stretched piece at a much slower
    // tempo can be more internal ticks than a short entry after it lasts (0.5 tick at 4 bpm is 75 at
    // 600); the entry then keeps one tick, and what is left of the remainder is carried on to the
    // entries after it, so that none has a length of 0 or below and the song keeps the file's time.
    static qint32 takeLength(qint32 length) { return std::max(length, 1); }
    // The internal length of the time since the last entry written.
    qint32 sinceLast() const { return lengthTo(time_); }
    // The same for an entry written now that plays at the tempo of `option` (or the last entry's).
    qint32 entryLength(qint64 to, const QString& option) {
        const double tempo = optionTempo(option);
        setSongTempo(time_ - delta_, tempo);
        entrySongTempo_ = tempo;
        return takeLength(lengthTo(to));
    }
    // The time since the last entry, added to that entry (which keeps at least one tick of its own when
    // a carried remainder is more than that time).
    void extendLast() {
        setSongTempo(time_ - delta_, entrySongTempo_);
        const qint32 last = notes_.Lengths[count_ - 1];
        qint32 more = sinceLast();
        if (last >= 1 && qint64(last) + more < 1) more = 1 - last;
        notes_.Lengths[count_ - 1] = checkedLong(qint64(last) + more);
        songPos_ += more;
    }

    // Writes an entry; `lyric` is as a note keeps it (SafeFreeText: a rest's " " and "R" are so already).
    void put(qint32 length, const QString& lyric, qint32 noteNum, const QString& ext) {
        otherChannel_ = false;
        const qint32 index = count_;
        if (index == std::numeric_limits<qint32>::max()) throw OverflowError();
        notes_.resizeNotes(index + 1);
        notes_.Lengths[index] = length;
        songPos_ += length;
        notes_.Lyrics[index] = lyric;
        notes_.NoteNums[index] = noteNum;
        notes_.NoteExt[index] = ext;
    }

    // Tempo changes that are due by now; a change inside a rest cuts the rest there. A change at or
    // before the end of the last entry written (the start tempo met again by a track that begins with
    // a rest, or a track's own tempo event listed after later ones of the conductor) cuts nothing: the
    // piece before it would have no length or a negative one. The rest ahead then starts with it.
    // Between notes, a change on the tick of the event in hand goes with the note that starts there
    // (`atNoteOn`); before any other event on that tick (a lyric, a controller, another channel's
    // note) it waits for the next event, which tells whether a note starts there or a rest goes on.
    // `nextEntry` is the entry number of the event in hand when it is a note's numbered text;
    // `noteClaims` tells that the note starting here carries a tempo text of its own; `trackEnd` that
    // the event in hand ends the track.
    // A change on the tick where a sounding note ends, that the last rest could take (takeRestChange),
    // waits for the events after the note's end as well: when the note that starts there states its
    // tempo as its own text, the change is that note's, unless the change after it can be the note's
    // own event (noteOwnsNextChange); else (another note, the end of the track on that tick) it is the
    // last rest's. When the next event comes later, a rest starts on the change's tick, and the change
    // is that rest's.
    void applyTempoChanges(bool atNoteOn, qint64 nextEntry = -1, bool noteClaims = false, bool trackEnd = false) {
        while (tempoIndex_ < tempos_.size()) {
            qint32 tick = 0, us = 0;
            SmfSplitTempoEntry(tempos_.at(tempoIndex_), tick, us);
            if (tick > time_) break;
            const bool held = heldChange_ == tempoIndex_;
            if (tick == time_ && !atNoteOn && !(trackEnd && held)) {
                if (!pending_) break;
                if (held || (!noteHasTempo_ && restCanTake(tick))) {
                    heldChange_ = tempoIndex_;
                    break;
                }
            }
            const bool notesOwn = tick == time_ && noteClaims && noteStates(us);
            if (held && !pending_) {
                heldChange_ = -1;
                // Events that come later than the note's end leave a rest that starts on the change's
                // tick: the change is that rest's (where the program's own export writes it), below.
                if (tick == time_ && (!notesOwn || noteOwnsNextChange(nextEntry >= 0 ? nextEntry : textNumber_)) &&
                    takeRestChange(tick, us, SmfTempoBpm(us, problems_))) {
                    ++tempoIndex_;
                    continue;
                }
            }
            const float newTempo = SmfTempoBpm(us, problems_);
            const qint64 gapStart = time_ - delta_;
            // The rest's own change, which the export's rounding placed past the rest's start, is taken
            // where the rest starts: within the gap, or on the tick of the note after it when that note
            // does not claim it as its own.
            const qint64 rest = pending_ || tick <= gapStart || (tick == time_ && noteClaims)
                                    ? -1
                                    : restOfGap(nextEntry >= 0 ? nextEntry : textNumber_);
            if (rest >= 0 && withinRounding(anchor_, tempoIndex_, tick, gapStart, rest, count_)) {
                anchor_ = {tick, gapStart, rest, count_, tempoIndex_};
                restAhead_.valid = false;
                tick = qint32(gapStart);
            } else if (pending_ && !notesOwn && !noteHasTempo_ &&
                       takeRestChange(tick, us, newTempo)) {
                noteSongTempo_ = songTempoOf(newTempo);  // the pending note plays at it too
                ++tempoIndex_;
                continue;
            } else {
                recordChange(tick, atNoteOn && noteClaims);
            }
            lastChangeTick_ = tick;
            lastChangeUs_ = us;
            if (tick < time_ && !pending_ && tick <= gapStart) {
                tempo_ = newTempo;
                pendingTempoOption_ = QStringLiteral("tempo=") + tempoText(tempo_);
                lastTempo_ = tempo_;
            } else if (tick < time_ && !pending_) {
                if (tempo_ != lastTempo_) {
                    pendingTempoOption_ = QStringLiteral("tempo=") + tempoText(tempo_);
                    lastTempo_ = tempo_;
                }
                put(entryLength(tick, pendingTempoOption_), QStringLiteral(" "), lastNote_,
                    QString(5, Tab) + pendingTempoOption_);
                ++count_;
                delta_ = time_ - tick;
                tempo_ = newTempo;
                pendingTempoOption_ = QStringLiteral("tempo=") + tempoText(tempo_);
                lastTempo_ = tempo_;
            } else {
                // A change while a note sounds: the note keeps the tempo it starts with and is stretched
                // to end where the file ends it; the new tempo goes with the entry that follows it.
                tempo_ = newTempo;
            }
            setFileTempo(tick, songTempoOf(newTempo));
            ++tempoIndex_;
        }
    }

    // A tempo change that the reading placed on the entry the export wrote it for, from which the
    // export's rounding of later changes is reckoned: its event (file tick, and its place in the tempo
    // list), where its entry starts in the track (file tick), the entry's number in the export's
    // numbering (-1 when not known) and the reading's index of that entry.
    struct Anchor {
        qint64 fileTick = 0;
        qint64 at = 0;
        qint64 number = 0;
        qint64 index = 0;
        qsizetype event = 0;
    };
    // Notes a change applied where the file has it (`noteOwn`: on the tick of the note starting there,
    // which carries it as its own text). The first entry's at the start, or the note's, is an anchor.
    // No rest before it can take a later change.
    void recordChange(qint64 tick, bool noteOwn) {
        if (tick <= 0) anchor_ = {0, 0, 0, count_, tempoIndex_};
        else if (noteOwn && tick == time_ && !pending_ && textNumber_ >= 0)
            anchor_ = {tick, tick, textNumber_, count_ + (delta_ > 0 ? 1 : 0), tempoIndex_};
        restAhead_.valid = false;
    }

    // The plain export places each tempo event at the rounded sum of the exact lengths (in file ticks)
    // since the event before it, while its voice track sums the lengths cut to whole file ticks: the
    // event of an entry stands after the entry's start by what the cuts lost, under three quarters of a
    // tick for each entry (lengths are whole internal ticks, four to a file tick), and by the rounding,
    // half a tick at most for each event. Whether the event `event` of the tempo list, at `eventTick`,
    // can so be the export's event of the entry that starts at `start` (file ticks), numbered `number`
    // (-1 when not known), the reading's entry `index`, reckoned from the anchor `from`. The entries
    // between are counted by their numbers, or else by the reading's entries (never more than the
    // export's: rests run together).
    static bool withinRounding(const Anchor& from, qsizetype event, qint64 eventTick, qint64 start, qint64 number,
                               qint64 index) {
        const qint64 entries = number >= 0 && from.number >= 0 ? number - from.number : index - from.index;
        const qint64 ahead = (eventTick - from.fileTick) - (start - from.at);
        return entries >= 0 && ahead >= 0 &&
               double(ahead) <= 0.75 * double(entries) + 0.5 * double(std::max<qsizetype>(event - from.event, 1));
    }

    // The plain export writes no event for a rest, and a rest's tempo only as a tempo event, at the
    // rounded sum of the exact lengths before it: after lengths that are not whole file ticks, a few
    // ticks into the rest, and after many of them past its end. It numbers each note's texts with the
    // note's entry ("0012: ..."). A gap between two notes numbered two entries apart, in a track with
    // the export's notice, holds one rest, which starts where the gap starts. The rest's number when
    // the open gap is such a gap and `nextEntry` the number of the note after it, else -1.
    qint64 restOfGap(qint64 nextEntry) const { return oneRestGap(nextEntry) ? lastNoteNumber_ + 1 : -1; }
    bool oneRestGap(qint64 nextEntry) const {
        return exportNotice_ && nextEntry >= 0 && lastNoteNumber_ >= 0 && lastNoteEntry_ == count_ - 1 &&
               nextEntry == lastNoteNumber_ + 2;
    }
    // A change (`us` microseconds at `tick`) that comes while a note without a tempo of its own sounds,
    // or that stands past the start of a note about to start, is the change of the last such rest when
    // its event can stand there by the export's rounding, no change came since, and only notes follow
    // the rest: it is taken on the rest. The rest and the notes after it played at the tempo before, in
    // the song as in the file, so no length changes: the song plays them at the new tempo from the rest
    // on. False, with nothing changed, when it is not the rest's.
    bool takeRestChange(qint64 tick, qint32 us, float newTempo) {
        if (!restCanTake(tick)) return false;
        RestAhead& r = restAhead_;
        Segment& last = segments_.back();
        const double t = songTempoOf(newTempo);
        if (last.tick < r.gapStart)
            segments_.push_back({r.gapStart, exactPosition(r.gapStart), t, t});
        else
            last.fileTempo = last.songTempo = t;
        tempo_ = lastTempo_ = newTempo;
        notes_.NoteExt[r.index] = QString(5, Tab) + QStringLiteral("tempo=") + tempoText(tempo_);
        entrySongTempo_ = t;
        anchor_ = {tick, r.gapStart, r.number, r.index, tempoIndex_};
        lastChangeTick_ = r.gapStart;
        lastChangeUs_ = us;
        r.valid = false;
        return true;
    }
    // Whether the change after the one due, which the last such rest can take (takeRestChange), can be
    // the own event of the note starting here, numbered `number`: it states the tempo the note states,
    // and the export's rounding can place it where it stands when the rest has the change due. The
    // change due is then the rest's, though the note states its tempo too.
    bool noteOwnsNextChange(qint64 number) const {
        if (tempoIndex_ + 1 >= tempos_.size()) return false;
        qint32 tick = 0, us = 0, nextTick = 0, nextUs = 0;
        SmfSplitTempoEntry(tempos_.at(tempoIndex_), tick, us);
        SmfSplitTempoEntry(tempos_.at(tempoIndex_ + 1), nextTick, nextUs);
        const RestAhead& r = restAhead_;
        return nextTick > time_ && noteStates(nextUs) &&
               withinRounding({tick, r.gapStart, r.number, r.index, tempoIndex_}, tempoIndex_ + 1, nextTick, time_,
                              number, count_);
    }
    // Whether the change due at `tick` can be the last such rest's (takeRestChange), with nothing changed.
    bool restCanTake(qint64 tick) const {
        const RestAhead& r = restAhead_;
        if (!r.valid || tick < r.gapStart || !withinRounding(anchor_, tempoIndex_, tick, r.gapStart, r.number, r.index))
            return false;
        const Segment& last = segments_.back();
        return last.tick <= r.gapStart && last.songTempo == last.fileTempo;
    }
    // The entry number a text of the export begins with (four digits or more and ":"), or -1.
    static qint64 entryNumber(const QByteArray& bytes) {
        qsizetype digits = 0;
        while (digits < bytes.size() && digits < 10 && bytes[digits] >= '0' && bytes[digits] <= '9') ++digits;
        if (digits < 4 || digits >= bytes.size() || bytes[digits] != ':') return -1;
        return bytes.left(digits).toLongLong();
    }

    bool meta(quint8 type, const QByteArray& bytes) {
        switch (type) {
        case 0x2F:
            // The time from the last entry to the end of the track closes the song as a rest (a gap too
            // short for a rest lengthens the last entry, as between notes) — unless another channel's
            // events fill it, in which case this channel's part simply ends.
            if (!pending_ && count_ > 0 && !otherChannel_ && delta_ > 0) {
                if (double(delta_) * scale_ < 40 && pendingTempoOption_.isEmpty()) {
                    extendLast();
                } else {
                    put(entryLength(time_, pendingTempoOption_), QStringLiteral("R"), lastNote_,
                        QString(5, Tab) + pendingTempoOption_);
                    pendingTempoOption_.clear();
                    ++count_;
                }
                delta_ = 0;
            }
            return false;
        case 0x51: {
            const qint32 us = SmfTempoMicroseconds(bytes);
            if (!ownTemposListed_ && keptTempo(us, tempoRule_, problems_))
                tempos_.append(QString::number(time_) + u' ' + QString::number(us));
            break;
        }
        case 0x01:
            text(SmfDecodeText(bytes, textEncoding_));
            break;
        case 0x05: {
            // Control characters (a bare carriage return ending a line of a lyric sheet) are no part
            // of a lyric; a lyric event of nothing else, or of blanks alone (which would make the note
            // a rest), is no lyric, and the notes keep the last one.
            QString lyric = SmfDecodeText(bytes, textEncoding_);
            lyric.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
            if (!TrimBlanks(lyric).isEmpty()) lyric_ = NoteLyric::of(lyric);
            break;
        }
        default:
            break;
        }
        return true;
    }

    // A text event of the plain export: note parameters as key=value pairs, or a "pitch=" line.
    void text(const QString& text) {
        if (text.startsWith(ExportNotice)) exportNotice_ = true;
        const qint64 number = entryNumber(text.left(11).toLatin1());
        if (number >= 0) textNumber_ = number;
        const qsizetype keysFrom = number >= 0 ? text.indexOf(u':') + 1 : 0;
        qsizetype at = text.indexOf(QStringLiteral("pitch="));
        // The export writes a note's pitch line as a text of its own ("0012: pitch=…"): in its track a
        // key that only ends in "pitch" ("@pitch=") is one of the note's options.
        if (exportNotice_ && at >= 0) {
            qsizetype first = keysFrom;
            while (first < text.size() && text.at(first) == u' ') ++first;
            if (at != first) at = -1;
        }
        if (at >= 0) {
            pitchText_ = text.mid(at + 6);
            return;
        }
        QString value;
        bool hasTempo = false;
        if (exportNotice_) {
            // In the export's own track every key=value of the text is the note's, each whole (a key
            // inside another, "@xmod=", is not "mod="): they are read at its note-off.
            for (QString entry : text.mid(keysFrom).split(u' ', Qt::SkipEmptyParts)) {
                const qsizetype eq = entry.indexOf(u'=');
                if (eq <= 0) continue;
                entry.replace(Tab, u' ');  // a TAB would split the note's fields
                if (!hasTempo && QStringView(entry).left(eq) == u"tempo") {
                    hasTempo = true;
                    value = entry.mid(eq + 1);
                }
                exportKeys_ << entry;
            }
        } else {
            // The keys the reading of any file takes from a text, found anywhere in it.
            GetTextKeyValue(text, QStringLiteral("offset"), offsetText_);
            GetTextKeyValue(text, QStringLiteral("mod"), modText_);
            GetTextKeyValue(text, QStringLiteral("flag"), flagText_);
            hasTempo = GetTextKeyValue(text, QStringLiteral("tempo"), value);
        }
        // A tempo of 0 (or no number) is none: the note keeps the tempo in force. One beyond what a
        // song takes is held to it, and said.
        const double t = hasTempo ? NoteTempoAsRead(Vb::Val(value), tempoRule_, problems_) : 0;
        if (t != 0) {
            // The tempo of the note that follows (the export writes its note's text just before the
            // note-on, so a change of the conductor's on this tick is that note's too, and gives way to
            // the text); a rest before that note keeps the tempo of the conductor's time line.
            claimedTempo_ = t;
            applyTempoChanges(true, -1, true);
            claimedTempo_ = 0;
            tempo_ = float(t);
            noteTextValue_ = t;
            noteTextTempo_ = QStringLiteral("tempo=") + tempoText(tempo_);
        }
        if (exportNotice_) return;
        if (GetTextKeyValue(text, QStringLiteral("env"), value)) {
            envOption_ = QStringLiteral(" env=") + value;
            envHasTempo_ = value.contains(QStringLiteral("tempo="));
        }
        if (GetTextKeyValue(text, QStringLiteral("stp"), value)) {
            stpOption_ = QStringLiteral(" stp=") + value;
            stpHasTempo_ = value.contains(QStringLiteral("tempo="));
        }
    }

    void noteOn(qint32 note, int velocity) {
        // What the gap before the note did, so that a note of no length can take it back.
        beforeNote_ = {!pending_, count_, count_ > 0 ? notes_.Lengths[count_ - 1] : 0, time_ - delta_,
                       pendingTempoOption_, songPos_};
        if (delta_ != 0) {
            const double gap = double(delta_) * scale_;
            if (gap < 40 && count_ > 0 && (pending_ || pendingTempoOption_.isEmpty())) {
                // A gap too short for a rest (or a note too short to keep) lengthens the previous entry,
                // unless the tempo changes where the gap starts: then it is a rest with that tempo.
                if (!pending_) restAhead_.valid = false;
                extendLast();
                delta_ = 0;
            } else if (!pending_) {
                // The one rest of a gap between numbered notes, without a tempo of its own here, can
                // still take a change whose event the export's rounding placed past it.
                restAhead_ = {pendingTempoOption_.isEmpty() && oneRestGap(textNumber_), count_, time_ - delta_,
                              lastNoteNumber_ + 1};
                put(entryLength(time_, pendingTempoOption_), QStringLiteral("R"), lastNote_,
                    QString(5, Tab) + pendingTempoOption_);
                pendingTempoOption_.clear();
                ++count_;
                delta_ = 0;
            } else {
                // A note-on before the pending note's note-off cuts that note here.
                writePending();
            }
        }
        savedLyric_ = lyric_;
        noteBefore_ = lastNote_;
        lastNote_ = note;
        pending_ = true;
        if (!noteTextTempo_.isEmpty()) {
            takeOwnTempoChange();
            pendingTempoOption_ = noteTextTempo_;
            noteTextTempo_.clear();
            lastTempo_ = tempo_;
            beforeNote_.undoable = false;
        } else if (tempo_ != lastTempo_) {
            pendingTempoOption_ = QStringLiteral("tempo=") + tempoText(tempo_);
            lastTempo_ = tempo_;
        }
        if (lastChangeTick_ == time_) beforeNote_.undoable = false;
        // The song plays the note at the tempo it starts with.
        noteSongTempo_ = optionTempo(pendingTempoOption_);
        setSongTempo(time_, noteSongTempo_);
        // The note's extension string as it stands now; its pitch data comes at the note-off.
        noteOffset_ = offsetText_;
        noteVelocity_ = velocity;
        noteMod_ = modText_;
        noteFlags_ = flagText_;
        noteExport_ = exportNotice_;
        noteKeys_ = exportKeys_;
        noteNumber_ = textNumber_;
        // Its options are made from these when it is written (noteOptions): note-ons on one tick, each
        // replacing the last, or too close for a rest, share the texts before them and take nothing
        // from them until one is written.
        noteTempoOption_ = pendingTempoOption_;
        noteEnv_ = envOption_;
        noteStp_ = stpOption_;
        noteHasTempo_ = !pendingTempoOption_.isEmpty() || envHasTempo_ || stpHasTempo_;
        pitchPoints_.clear();
    }

    // The plain export writes a note's tempo twice: as the note's own text and as a tempo event of the
    // conductor. It cuts each length to whole file ticks in the voice track but places the tempo event
    // at the rounded sum of the exact lengths before it, so the event can fall a few ticks after the
    // note's start, or, after many notes, into a later note (withinRounding). In a track with the
    // export's notice, the note's own event is the one on the note's tick, or else the next tempo change
    // due, when it states the tempo of the note's text and stands no farther on than the export's
    // rounding can place it: it takes effect where the note starts, and no note is stretched for it.
    // That holds as well for a note that states the tempo already in force (its event, taken, leaves
    // the next change to the note it belongs to). The file then plays the note's tempo as the note
    // states it: the event's whole microseconds, cut to hundredths, can read a little off (599.01 for
    // 599.00, 123.45 for 123.456), and the song would otherwise stretch every note after it by that
    // difference. A change that states another tempo or stands farther on, and every change of a file
    // from elsewhere, is left where the file has it.
    void takeOwnTempoChange() {
        if (!exportNotice_) return;
        const double textTempo = songTempoOf(tempo_);
        if (lastChangeTick_ == time_ && segments_.back().tick == time_ && statesTextTempo(lastChangeUs_)) {
            segments_.back().fileTempo = textTempo;
            return;
        }
        takeRestChangeAhead();
        if (tempoIndex_ >= tempos_.size()) return;
        qint32 tick = 0, us = 0;
        SmfSplitTempoEntry(tempos_.at(tempoIndex_), tick, us);
        if (tick <= time_ || !statesTextTempo(us) ||
            !withinRounding(anchor_, tempoIndex_, tick, time_, textNumber_, count_))
            return;
        SmfTempoBpm(us, problems_);  // what a change held to the song's range says, as where it stands
        anchor_ = {tick, time_, textNumber_, count_, tempoIndex_};
        restAhead_.valid = false;
        lastChangeTick_ = time_;
        lastChangeUs_ = us;
        setFileTempo(time_, textTempo);
        ++tempoIndex_;
    }
    // Before a note after a rest takes its own change: the next change due, when the rest can own it
    // (takeRestChange) and it is not the note's (it states another tempo, or the change after it states
    // the note's tempo too and can be the note's), is the rest's.
    void takeRestChangeAhead() {
        const RestAhead& r = restAhead_;
        if (!r.valid || tempoIndex_ >= tempos_.size()) return;
        qint32 tick = 0, us = 0;
        SmfSplitTempoEntry(tempos_.at(tempoIndex_), tick, us);
        if (tick <= time_) return;
        if (statesTextTempo(us)) {
            qint32 nextTick = 0, nextUs = 0;
            if (tempoIndex_ + 1 >= tempos_.size()) return;
            SmfSplitTempoEntry(tempos_.at(tempoIndex_ + 1), nextTick, nextUs);
            if (!statesTextTempo(nextUs) ||
                !withinRounding({tick, r.gapStart, r.number, r.index, tempoIndex_}, tempoIndex_ + 1, nextTick, time_,
                                textNumber_, count_))
                return;
        }
        const float textTempo = tempo_;
        if (takeRestChange(tick, us, SmfTempoBpm(us, problems_))) ++tempoIndex_;
        tempo_ = textTempo;
    }
    // Whether a tempo event of `us` microseconds states the tempo of the pending note's text: the same
    // to two decimals, or the microseconds an export writes for it (the tempo cut to hundredths, with
    // or without the last digit's rounding error, 60,000,000 divided by it, cut to a whole number).
    bool statesTextTempo(qint32 us) const { return statesTempo(us, tempo_, noteTextValue_); }
    // The same for a text that gives `value` (`tempo` as the reading holds it).
    static bool statesTempo(qint32 us, float tempo, double value) {
        if (songTempoOf(SmfTempoBpm(us)) == songTempoOf(tempo)) return true;
        for (const double cut : {std::floor(value * 100) / 100, std::floor(value * 100 + 1e-6) / 100})
            if (cut > 0 && std::floor(60000000.0 / cut) == double(us)) return true;
        return false;
    }
    // Whether the note that starts on this tick states the tempo of a change of `us` microseconds as
    // its own: the tempo text in hand, or the one its note-on comes with.
    bool noteStates(qint32 us) const {
        if (claimedTempo_ > 0) return statesTempo(us, float(claimedTempo_), claimedTempo_);
        return !noteTextTempo_.isEmpty() && statesTextTempo(us);
    }

    void noteOff(qint32 note) {
        if (!pending_ || note != lastNote_) return;
        writePending();
    }

    // The pending note's options: its tempo option and the envelope and start-point texts before its
    // note-on, the blanks between them option separators and the commas of the values blanks. "tempo="
    // holds neither, so the options hold it when one of the three does (noteHasTempo_).
    QString noteOptions() const {
        QString options = TrimBlanks(noteTempoOption_ + noteEnv_ + noteStp_);
        if (!options.isEmpty()) {
            options.replace(u' ', OptionSeparator());
            options.replace(u',', u' ');
        }
        return options;
    }

    // The six fields of the pending note's extension string with its pitch data: offset, velocity,
    // modulation, pitch, flags and options as they stood at the note-on. A text holding a TAB shifts the
    // fields, as it does in the string they join to: the fields are the first six pieces of the texts cut
    // at their TABs, each text cut on its own, so that a text without a TAB (a pitch curve of a million
    // values) is taken as it is, not copied into a joined string and out again.
    QStringList extensionFields(const QString& pitch, const QString& options) const {
        const QString velocity = QString::number(noteVelocity_);
        QStringList f;
        f.reserve(ExtFieldCount);
        for (const QString* text : {&noteOffset_, &velocity, &noteMod_, &pitch, &noteFlags_, &options}) {
            for (qsizetype from = 0; f.size() < ExtFieldCount;) {
                const qsizetype tab = text->indexOf(Tab, from);
                if (tab < 0) {
                    f.append(from == 0 ? *text : text->mid(from));
                    break;
                }
                f.append(text->mid(from, tab - from));
                from = tab + 1;
            }
        }
        return f;
    }

    // The six fields of a pending note of the export's own track: its offset, velocity as intensity,
    // modulation, flags and options as its text gives them (each key once, the first; the options in
    // the text's order, the tempo the reading took first), each checked as a project file's reading
    // checks it; the pitch data given.
    QStringList exportedFields(const QString& pitch, const QString& noteOptions) {
        // A note without a text of its own: its velocity, a whole number, is all there is to check.
        if (noteKeys_.isEmpty()) return {QString(), QString::number(noteVelocity_), QString(), pitch, QString(), noteOptions};
        QString offset, mod, flags, options;
        bool hasOffset = false, hasMod = false, hasFlags = false;
        for (const QString& entry : noteKeys_) {
            const qsizetype eq = entry.indexOf(u'=');
            const QStringView key = QStringView(entry).left(eq);
            const QString value = entry.mid(eq + 1);
            if (key == u"offset") {
                if (!hasOffset) offset = value;
                hasOffset = true;
            } else if (key == u"mod") {
                if (!hasMod) mod = value;
                hasMod = true;
            } else if (key == u"flag") {
                if (!hasFlags) flags = value;
                hasFlags = true;
            } else if (key != u"tempo") {
                if (!options.isEmpty()) options += OptionSeparator();
                options += entry;
            }
        }
        // Notes of a song repeat their values: each set is checked once (and said once).
        const QString given = offset + Tab + QString::number(noteVelocity_) + Tab + mod + Tab + Tab + flags + Tab + options;
        auto checked = checkedExts_.constFind(given);
        if (checked == checkedExts_.cend()) checked = checkedExts_.insert(given, NoteExtAsRead(given, problems_));
        QStringList f = SplitNoteExt(*checked);
        f[ExtPitches] = pitch;
        if (!noteOptions.isEmpty())
            f[ExtOptions] = f[ExtOptions].isEmpty() ? noteOptions : noteOptions + OptionSeparator() + f[ExtOptions];
        return f;
    }

    // Writes the pending note with the length of the time since its note-on. A note of no length is
    // dropped, as it would still sound: its time (if any) goes to what follows, and so does its tempo.
    void writePending() {
        qint32 length = sinceLast();
        // A note of a length of its own that a carried remainder takes up keeps one tick (takeLength).
        if (length <= 0 && position(time_) > position(time_ - delta_)) length = takeLength(length);
        if (length <= 0) {
            clearNoteTexts();
            pending_ = false;
            lastNote_ = noteBefore_;
            // The gap before it is joined with the time after it, as if the note had never been there
            // (unless the tempo changed at the note or while it sounded: the gap then ends there, as it
            // would at a rest, and what follows starts with the tempo in force).
            const bool tempoChanged = tempo_ != lastTempo_;
            const GapBefore& b = beforeNote_;
            if (!tempoChanged && b.undoable && count_ >= b.count && count_ <= b.count + 1) {
                if (count_ > b.count) notes_.resizeNotes(b.count);
                if (b.count > 0) notes_.Lengths[b.count - 1] = b.previousLength;
                count_ = b.count;
                if (restAhead_.index >= count_) restAhead_.valid = false;  // the rest before it is taken back
                songPos_ = b.songPos;
                delta_ = time_ - b.gapStart;
                pendingTempoOption_ = b.tempoOption;
            }
            if (tempoChanged) {
                pendingTempoOption_ = QStringLiteral("tempo=") + tempoText(tempo_);
                lastTempo_ = tempo_;
            }
            return;
        }
        const Settings& s = settings();
        QString pitch;
        if (!pitchText_.isEmpty()) {
            pitch = pitchText_;
        } else if (!pitchPoints_.isEmpty()) {
            pitch = BuildPitchPointText(pitchPoints_, division_, qint16(bendRange_), tempo_, delta_, pitchBudget_);
            if (!pitch.isEmpty()) pitchBudget_ -= pitch.count(u' ') + 1;
        }
        const QString options = noteOptions();
        QStringList f = noteExport_ ? exportedFields(pitch, options) : extensionFields(pitch, options);
        put(length, savedLyric_.kept, lastNote_, QString());
        entrySongTempo_ = noteSongTempo_;
        const qint32 c = count_;
        // The import's portamento and vibrato; in the export's track a note keeps the points its text
        // gives.
        const auto given = [&](const QString& key) {
            return noteExport_ && !GetListValue(f[ExtOptions], key).isEmpty();
        };
        if (s.Mode2 && !s.Mode2PBS.isEmpty() && !s.Mode2PBW.isEmpty() && c > 0 && !IsRestLyric(notes_.Lyrics[c - 1]) &&
            !given(QStringLiteral("PBS")) && !given(QStringLiteral("PBW"))) {
            // Portamento into this note: wider for larger leaps, kept within half of either note.
            SetImportPortamento(f[ExtOptions], notes_.NoteNums[c - 1], notes_.NoteNums[c], notes_.Lengths[c - 1],
                                notes_.Lengths[c], double(tempo_), double(tempo_));
        }
        if (s.Mode2 && !savedLyric_.rest && length > s.Mode2VBRExclude && !given(QStringLiteral("VBR")))
            SetListValue(f[ExtOptions], QStringLiteral("VBR"), s.Mode2VBR);
        // A note of a file from elsewhere takes the default envelope, intensity, modulation and flags.
        // A note of the export's own track is as the export wrote it: its intensity the velocity, and
        // what its text leaves out empty (the export leaves out what is empty, and a modulation of 100,
        // which an empty one plays as).
        if (!noteExport_) {
            SetListValue(f[ExtOptions], QStringLiteral("env"), s.DefaultEnv);
            f[ExtModulation] = defaultModulation_;
            f[ExtFlags] = s.DefaultFlags;
            f[ExtIntensity] = defaultVolume_;
        }
        notes_.NoteExt[c] = f.join(Tab);
        lastNoteEntry_ = c;
        lastNoteNumber_ = noteNumber_;
        clearNoteTexts();
        pendingTempoOption_.clear();
        ++count_;
        delta_ = 0;
        pending_ = false;
        // A tempo change while the note sounded, or at its end, starts with the entry that follows; in
        // the export's track one at its end is that entry's even when it states the tempo in force (the
        // export writes an event for every entry that carries a tempo, a rest's among them).
        if (tempo_ != lastTempo_ || (exportNotice_ && lastChangeTick_ == time_)) {
            pendingTempoOption_ = QStringLiteral("tempo=") + tempoText(tempo_);
            lastTempo_ = tempo_;
        }
    }

    void clearNoteTexts() {
        exportKeys_.clear();
        textNumber_ = -1;
        offsetText_.clear();
        modText_.clear();
        pitchText_.clear();
        flagText_.clear();
        envOption_.clear();
        stpOption_.clear();
        envHasTempo_ = stpHasTempo_ = false;
    }

    const qint16 division_;
    const double scale_;  // internal ticks per file tick
    qint32& count_;
    QStringList& tempos_;
    NoteArrays& notes_;
    const int channelFilter_;  // -1: every channel
    QStringList* problems_;  // what the reading held to a song's range, said to the user
    const NoteTempoRule tempoRule_;
    const bool ownTemposListed_;  // the track's own tempo events are in `tempos_` already
    const Cp932::TextEncoding textEncoding_;  // of the track's lyric and text events (SmfTextEncoding)

    std::vector<Segment> segments_{{0, 0.0, 120.0, 120.0}};
    qint64 songPos_ = 0;  // the end of the last entry written, internal ticks (the sum of the lengths)
    bool keepTime_ = false;  // a stretched piece has moved the song's ticks off the file's (setSongTempo)
    double entrySongTempo_ = 120.0;  // the tempo the song plays the last entry written at
    double noteSongTempo_ = 120.0;   // the same for the pending note
    qint64 time_ = 0;   // of the current event, file ticks
    qint64 lastChangeTick_ = -1;  // of the last tempo change applied
    qint32 lastChangeUs_ = 0;     // its microseconds per quarter note
    qint64 delta_ = 0;  // since the last entry written
    bool otherChannel_ = false;  // another channel's events came since the last entry
    float tempo_ = 120.0f;
    float lastTempo_ = 0.0f;  // the tempo last written as an option, or waiting to be
    // A lyric as the notes take it: the text a note keeps and whether the lyric as the event gives it is
    // a rest's, both worked out once for each lyric event (a long lyric over many notes is not gone
    // through again for each of them).
    struct NoteLyric {
        QString kept;  // SafeFreeText
        bool rest = false;  // IsRestLyric of the event's text
        static NoteLyric of(const QString& text) {
            return {SafeFreeText(text, FreeTextUse::Lyric), IsRestLyric(text)};
        }
    };
    NoteLyric lyric_ = NoteLyric::of(QStringLiteral("あ"));
    NoteLyric savedLyric_;
    qint32 lastNote_ = 36;
    qint32 noteBefore_ = 36;  // lastNote_ before the pending note's note-on
    // The state before the pending note's note-on dealt with the gap before it.
    struct GapBefore {
        bool undoable = false;  // no overlap cut, no tempo change at the note-on
        qint32 count = 0;
        qint32 previousLength = 0;
        qint64 gapStart = 0;  // file ticks
        QString tempoOption;
        qint64 songPos = 0;  // internal ticks
    } beforeNote_;
    bool pending_ = false;
    qsizetype tempoIndex_ = 0;
    QString pendingTempoOption_;
    QString noteTextTempo_;  // "tempo=" and the value of a text event, for the next note
    double noteTextValue_ = 0;  // that value as the text gives it
    double claimedTempo_ = 0;   // while a tempo text is read: its tempo, which the note after it claims
    qsizetype heldChange_ = -1;  // the change that waits for the events after a note's end (applyTempoChanges)
    QString offsetText_, modText_, flagText_, envOption_, stpOption_, pitchText_;
    bool envHasTempo_ = false, stpHasTempo_ = false;  // the texts' values hold "tempo="
    QStringList exportKeys_;  // in the export's track: the key=value entries of the texts for the next note
    qint64 textNumber_ = -1;  // the entry number of the texts for the next note, -1 for none
    qint64 noteNumber_ = -1;  // the same for the pending note
    qint32 lastNoteEntry_ = -1;  // the index of the last note written
    qint64 lastNoteNumber_ = -1;  // the entry number of its texts
    bool exportNotice_ = false;  // the track carries the plain export's notice text
    Anchor anchor_;              // the last tempo change placed on its own entry
    // The last rest that a gap between notes numbered two entries apart holds, without a tempo of its
    // own (takeRestChange): valid while only notes follow it and no change came since.
    struct RestAhead {
        bool valid = false;
        qint32 index = 0;      // its entry
        qint64 gapStart = 0;   // file ticks
        qint64 number = 0;     // its number in the export's numbering
    } restAhead_;
    QString pitchPoints_;
    int bendRange_ = 2;
    int rpnMsb_ = 0;
    int rpnLsb_ = 0;
    // The pending note's extension fields taken at its note-on.
    QString noteOffset_, noteMod_, noteFlags_;
    QString noteTempoOption_, noteEnv_, noteStp_;  // what its options are made of (noteOptions)
    bool noteHasTempo_ = false;  // its options hold "tempo="
    bool noteExport_ = false;  // it starts in a track with the export's notice
    QStringList noteKeys_;  // the key=value entries of its texts there
    QHash<QString, QString> checkedExts_;  // the fields a note's text gave, as a project file's reading takes them
    int noteVelocity_ = 0;
    const QString defaultVolume_ = QString::number(settings().DefaultVolume);
    const QString defaultModulation_ = QString::number(settings().DefaultModulation);
    qsizetype pitchBudget_ = MaxDecodedPitchValues;
};

}  // namespace

qint32 SmfParseTrack(SmfFile& file, qint16 division, qint32& count, QStringList& tempos, NoteArrays& notes,
                     int channel, QStringList* problems, NoteTempoRule tempoRule, bool ownTemposListed) {
    if (division <= 0) throw SmfFormatError();
    if (count < 0 || count > notes.noteCount()) throw InvalidCallError();
    const Cp932::TextEncoding texts = SmfTrackTextEncoding(file);
    if (!SmfBeginTrack(file)) return -1;
    if (tempoRule == NoteTempoRule::AsProject)
        tempos.removeIf([&](const QString& entry) {
            qint32 tick = 0, us = 0;
            SmfSplitTempoEntry(entry, tick, us);
            return !keptTempo(us, tempoRule, problems);
        });
    TrackParser parser(division, count, tempos, notes, channel, problems, tempoRule, ownTemposListed, texts);
    parser.start();
    quint8 status = 0, data1 = 0, data2 = 0;
    QByteArray bytes;
    while (!file.atEnd()) {
        const qint32 delta = SmfReadEvent(file, status, data1, data2, bytes);
        if (delta < 0) break;
        if (!parser.event(delta, status, data1, data2, bytes)) break;
    }
    file.endChunk();
    return count;
}

}  // namespace tova
