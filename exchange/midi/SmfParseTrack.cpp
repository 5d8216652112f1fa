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
                QStringList* problems, NoteTempoRule tempoRule)
        : division_(division), scale_(1920.0 / double(division)), count_(count), tempos_(tempos), notes_(notes),
          channelFilter_(channel - 1), problems_(problems), tempoRule_(tempoRule) {}

    void start() {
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
        applyTempoChanges(status != 0xFF && kind == 0x90 && data2 > 0 && (channelFilter_ < 0 || channel == channelFilter_),
                          status == 0xFF && data1 == 0x01 ? entryNumber(bytes) : -1);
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

    void put(qint32 length, const QString& lyric, qint32 noteNum, const QString& ext) {
        otherChannel_ = false;
        const qint32 index = count_;
        if (index == std::numeric_limits<qint32>::max()) throw OverflowError();
        notes_.resizeNotes(index + 1);
        notes_.Lengths[index] = length;
        songPos_ += length;
        notes_.Lyrics[index] = SafeFreeText(lyric, FreeTextUse::Lyric);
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
    // `nextEntry` is the entry number of the event in hand when it is a note's numbered text.
    void applyTempoChanges(bool atNoteOn, qint64 nextEntry = -1) {
        while (tempoIndex_ < tempos_.size()) {
            qint32 tick = 0, us = 0;
            SmfSplitTempoEntry(tempos_.at(tempoIndex_), tick, us);
            if (tick > time_ || (tick == time_ && !pending_ && !atNoteOn)) break;
            const float newTempo = SmfTempoBpm(us, problems_);
            if (tick < time_ && !pending_ && tick > time_ - delta_ && oneRestGap(nextEntry)) tick = qint32(time_ - delta_);
            lastChangeTick_ = tick;
            lastChangeUs_ = us;
            if (tick < time_ && !pending_ && tick <= time_ - delta_) {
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

    // The plain export writes no event for a rest, and a rest's tempo only as a tempo event, at the
    // rounded sum of the exact lengths before it: after lengths that are not whole file ticks, a few
    // ticks into the rest. It numbers each note's texts with the note's entry ("0012: ..."). A gap
    // between two notes numbered two entries apart, in a track with the export's notice, holds one rest,
    // which starts where the gap starts: a change inside that gap is that rest's (or one of an entry
    // before it, which stands later still), and it is taken where the gap starts.
    bool oneRestGap(qint64 nextEntry) const {
        return exportNotice_ && nextEntry >= 0 && lastNoteNumber_ >= 0 && lastNoteEntry_ == count_ - 1 &&
               nextEntry == lastNoteNumber_ + 2;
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
            if (keptTempo(us, tempoRule_, problems_)) tempos_.append(QString::number(time_) + u' ' + QString::number(us));
            break;
        }
        case 0x01:
            text(Cp932::decodeMarked(bytes));
            break;
        case 0x05: {
            // Control characters (a bare carriage return ending a line of a lyric sheet) are no part
            // of a lyric; a lyric event of nothing else, or of blanks alone (which would make the note
            // a rest), is no lyric, and the notes keep the last one.
            QString lyric = Cp932::decodeMarked(bytes);
            lyric.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
            if (!TrimBlanks(lyric).isEmpty()) lyric_ = lyric;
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
        const qsizetype at = text.indexOf(QStringLiteral("pitch="));
        if (at >= 0) {
            pitchText_ = text.mid(at + 6);
            return;
        }
        // A text of these keys is the note's own, written by the export, which leaves out what the
        // note has empty (and a modulation of 100).
        if (GetTextKeyValue(text, QStringLiteral("offset"), offsetText_)) ownText_ = true;
        if (GetTextKeyValue(text, QStringLiteral("mod"), modText_)) ownText_ = true;
        if (GetTextKeyValue(text, QStringLiteral("flag"), flagText_)) ownText_ = true;
        QString value;
        // A tempo of 0 (or no number) is none: the note keeps the tempo in force. One beyond what a
        // song takes is held to it, and said.
        const bool hasTempo = GetTextKeyValue(text, QStringLiteral("tempo"), value);
        ownText_ = ownText_ || hasTempo;
        const double t = hasTempo ? NoteTempoAsRead(Vb::Val(value), tempoRule_, problems_) : 0;
        if (t != 0) {
            // The tempo of the note that follows (the export writes its note's text just before the
            // note-on, so a change of the conductor's on this tick is that note's too, and gives way to
            // the text); a rest before that note keeps the tempo of the conductor's time line.
            applyTempoChanges(true);
            tempo_ = float(t);
            noteTextValue_ = t;
            noteTextTempo_ = QStringLiteral("tempo=") + tempoText(tempo_);
        }
        if (GetTextKeyValue(text, QStringLiteral("env"), value)) {
            envOption_ = QStringLiteral(" env=") + value;
            ownText_ = true;
        }
        if (GetTextKeyValue(text, QStringLiteral("stp"), value)) {
            stpOption_ = QStringLiteral(" stp=") + value;
            ownText_ = true;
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
                extendLast();
                delta_ = 0;
            } else if (!pending_) {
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
        QString options = TrimBlanks(pendingTempoOption_ + envOption_ + stpOption_);
        if (!options.isEmpty()) {
            options.replace(u' ', OptionSeparator());
            options.replace(u',', u' ');
        }
        // The note's extension string as it stands now; its pitch data comes at the note-off.
        noteOffset_ = offsetText_;
        noteVelocity_ = velocity;
        noteMod_ = modText_;
        noteFlags_ = flagText_;
        noteOwnText_ = ownText_;
        noteNumber_ = textNumber_;
        noteOptions_ = options;
        pitchPoints_.clear();
    }

    // The plain export writes a note's tempo twice: as the note's own text and as a tempo event of the
    // conductor. It cuts each length to whole file ticks in the voice track but places the tempo event
    // at the rounded sum of the exact lengths before it, so the event can fall a few ticks after the
    // note's start, or, after many notes, into a later note. The note's own event is the one on the
    // note's tick, or else the next tempo change due, when it states the tempo of the note's text: it
    // takes effect where the note starts, and no note is stretched for it. That holds as well for a
    // note that states the tempo already in force (its event, taken, leaves the next change to the
    // note it belongs to). The file then plays the note's tempo as the note states it: the event's
    // whole microseconds, cut to hundredths, can read a little off (599.01 for 599.00, 123.45 for
    // 123.456), and the song would otherwise stretch every note after it by that difference. A change
    // that states another tempo is left where the file has it.
    void takeOwnTempoChange() {
        const double textTempo = songTempoOf(tempo_);
        if (lastChangeTick_ == time_ && segments_.back().tick == time_ && statesTextTempo(lastChangeUs_)) {
            segments_.back().fileTempo = textTempo;
            return;
        }
        if (tempoIndex_ >= tempos_.size()) return;
        qint32 tick = 0, us = 0;
        SmfSplitTempoEntry(tempos_.at(tempoIndex_), tick, us);
        if (tick <= time_ || !statesTextTempo(us)) return;
        SmfTempoBpm(us, problems_);  // what a change held to the song's range says, as where it stands
        lastChangeTick_ = time_;
        lastChangeUs_ = us;
        setFileTempo(time_, textTempo);
        ++tempoIndex_;
    }
    // Whether a tempo event of `us` microseconds states the tempo of the pending note's text: the same
    // to two decimals, or the microseconds an export writes for it (the tempo cut to hundredths, with
    // or without the last digit's rounding error, 60,000,000 divided by it, cut to a whole number).
    bool statesTextTempo(qint32 us) const {
        if (songTempoOf(SmfTempoBpm(us)) == songTempoOf(tempo_)) return true;
        for (const double cut : {std::floor(noteTextValue_ * 100) / 100, std::floor(noteTextValue_ * 100 + 1e-6) / 100})
            if (cut > 0 && std::floor(60000000.0 / cut) == double(us)) return true;
        return false;
    }

    void noteOff(qint32 note) {
        if (!pending_ || note != lastNote_) return;
        writePending();
    }

    // The six fields of the pending note's extension string with its pitch data: offset, velocity,
    // modulation, pitch, flags and options as they stood at the note-on. A text holding a TAB shifts the
    // fields, as it does in the joined string.
    QStringList extensionFields(const QString& pitch) const {
        const auto tab = [](const QString& t) { return t.contains(Tab); };
        if (!tab(noteOffset_) && !tab(noteMod_) && !tab(noteFlags_) && !tab(noteOptions_) && !tab(pitch))
            return {noteOffset_, QString() /* velocity, replaced */, noteMod_, pitch, noteFlags_, noteOptions_};
        return SplitNoteExt(noteOffset_ + Tab + QString::number(noteVelocity_) + Tab + noteMod_ + Tab + pitch + Tab +
                            noteFlags_ + Tab + noteOptions_);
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
        QStringList f = extensionFields(pitch);
        put(length, savedLyric_, lastNote_, QString());
        entrySongTempo_ = noteSongTempo_;
        const qint32 c = count_;
        if (s.Mode2 && !s.Mode2PBS.isEmpty() && !s.Mode2PBW.isEmpty() && c > 0 && !IsRestLyric(notes_.Lyrics[c - 1])) {
            // Portamento into this note: wider for larger leaps, kept within half of either note.
            SetImportPortamento(f[ExtOptions], notes_.NoteNums[c - 1], notes_.NoteNums[c], notes_.Lengths[c - 1],
                                notes_.Lengths[c], double(tempo_), double(tempo_));
        }
        if (s.Mode2 && !IsRestLyric(savedLyric_) && length > s.Mode2VBRExclude)
            SetListValue(f[ExtOptions], QStringLiteral("VBR"), s.Mode2VBR);
        // The envelope, modulation and flags of a note with a text of its own (the plain export writes
        // them there, leaving out what is empty) are the note's as the text gives them; a note without
        // one (every note of a file from elsewhere) takes the defaults. The intensity is the default's.
        if (!noteOwnText_) {
            SetListValue(f[ExtOptions], QStringLiteral("env"), s.DefaultEnv);
            f[ExtModulation] = defaultModulation_;
            f[ExtFlags] = s.DefaultFlags;
        }
        f[ExtIntensity] = defaultVolume_;
        notes_.NoteExt[c] = f.join(Tab);
        lastNoteEntry_ = c;
        lastNoteNumber_ = noteNumber_;
        clearNoteTexts();
        pendingTempoOption_.clear();
        ++count_;
        delta_ = 0;
        pending_ = false;
        // A tempo change while the note sounded, or at its end, starts with the entry that follows.
        if (tempo_ != lastTempo_) {
            pendingTempoOption_ = QStringLiteral("tempo=") + tempoText(tempo_);
            lastTempo_ = tempo_;
        }
    }

    void clearNoteTexts() {
        ownText_ = false;
        textNumber_ = -1;
        offsetText_.clear();
        modText_.clear();
        pitchText_.clear();
        flagText_.clear();
        envOption_.clear();
        stpOption_.clear();
    }

    const qint16 division_;
    const double scale_;  // internal ticks per file tick
    qint32& count_;
    QStringList& tempos_;
    NoteArrays& notes_;
    const int channelFilter_;  // -1: every channel
    QStringList* problems_;  // what the reading held to a song's range, said to the user
    const NoteTempoRule tempoRule_;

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
    QString lyric_ = QStringLiteral("あ");
    QString savedLyric_;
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
    QString offsetText_, modText_, flagText_, envOption_, stpOption_, pitchText_;
    bool ownText_ = false;  // a text of the export's keys came for the next note
    qint64 textNumber_ = -1;  // the entry number of the texts for the next note, -1 for none
    qint64 noteNumber_ = -1;  // the same for the pending note
    qint32 lastNoteEntry_ = -1;  // the index of the last note written
    qint64 lastNoteNumber_ = -1;  // the entry number of its texts
    bool exportNotice_ = false;  // the track carries the plain export's notice text
    QString pitchPoints_;
    int bendRange_ = 2;
    int rpnMsb_ = 0;
    int rpnLsb_ = 0;
    // The pending note's extension fields taken at its note-on.
    QString noteOffset_, noteMod_, noteFlags_, noteOptions_;
    bool noteOwnText_ = false;  // it has a text of its own
    int noteVelocity_ = 0;
    const QString defaultVolume_ = QString::number(settings().DefaultVolume);
    const QString defaultModulation_ = QString::number(settings().DefaultModulation);
    qsizetype pitchBudget_ = MaxDecodedPitchValues;
};

}  // namespace

qint32 SmfParseTrack(SmfFile& file, qint16 division, qint32& count, QStringList& tempos, NoteArrays& notes,
                     int channel, QStringList* problems, NoteTempoRule tempoRule) {
    if (division <= 0) throw SmfFormatError();
    if (count < 0 || count > notes.noteCount()) throw InvalidCallError();
    if (!SmfBeginTrack(file)) return -1;
    if (tempoRule == NoteTempoRule::AsProject)
        tempos.removeIf([&](const QString& entry) {
            qint32 tick = 0, us = 0;
            SmfSplitTempoEntry(entry, tick, us);
            return !keptTempo(us, tempoRule, problems);
        });
    TrackParser parser(division, count, tempos, notes, channel, problems, tempoRule);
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
