#include "exchange/vsq/VsqReader.h"

#include "core/Settings.h"
#include "exchange/midi/ImportPortamento.h"
#include "exchange/midi/SmfFile.h"
#include "exchange/midi/SmfFormatError.h"
#include "exchange/midi/SmfReader.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/Vb.h"
#include "song/NoteExtension.h"
#include "song/PitchText.h"
#include "song/FreeText.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tova {

namespace {

constexpr int WorkFieldCount = 9;
// The working fields an element keeps as text; its bend depth (6) and start tick (7) it keeps as numbers.
enum WorkField { FieldDynamics = 1, FieldPitch = 3, FieldOptions = 5, FieldTempo = 8 };
constexpr double MinLong = std::numeric_limits<qint32>::min();
constexpr double MaxLong = std::numeric_limits<qint32>::max();
// The most characters of a `Dynamics` value an element keeps: a number takes a few. The rests that a
// gap is cut into at tempo changes each keep the record's fields, so a value of megabytes over many
// tempo changes would take memory by the gigabyte.
constexpr qsizetype DynamicsTextLimit = 32;

// A number of the file held to 32 bits (rounded, halves to even); beyond them the file is damaged.
qint32 longOf(double v) {
    const double r = std::nearbyint(v);
    if (!(r >= MinLong && r <= MaxLong)) throw SmfFormatError();
    return qint32(r);
}


QString tempoOption(float tempo) { return QStringLiteral("tempo=") + Vb::Format(double(tempo), QStringLiteral("0.00")); }

struct Element {
    qint32 length = 0;
    qint32 lyricGroup = -1;  // the group of its lyric while the text is read (Lyrics), -1 for none
    QString lyric;           // its lyric, once the text is read
    qint32 noteNum = 0;
    double tick = 0;       // its start in file ticks (working field 7)
    double bendDepth = 0;  // the number its `PMBendDepth` reads as (working field 6)
    QStringList fields;    // the nine working fields
};

struct EventEntry {
    qint32 tick = 0;
    QString name;
};

// The lyrics given to elements. A lyric record renames every element whose lyric is its handle name,
// however many there are: the elements of one lyric form a group, and a renaming joins the group of the
// handle name to the group of the new lyric (or names it so), without going through the elements, so
// that handle records renaming many elements again and again cost what the lines do.
class Lyrics {
public:
    // The group of elements whose lyric is `lyric`.
    qint32 group(const QString& lyric) {
        const auto known = byLyric_.constFind(lyric);
        if (known != byLyric_.cend()) return *known;
        groups_.push_back({lyric, qint32(groups_.size()), 1});
        byLyric_.insert(lyric, qint32(groups_.size()) - 1);
        return qint32(groups_.size()) - 1;
    }
    // Every element whose lyric is `from` takes the lyric `to`.
    void rename(const QString& from, const QString& to) {
        if (from == to) return;
        const auto known = byLyric_.constFind(from);
        if (known == byLyric_.cend()) return;
        qint32 moved = *known;
        byLyric_.erase(known);
        const auto target = byLyric_.constFind(to);
        if (target == byLyric_.cend()) {
            groups_[size_t(moved)].lyric = to;
            byLyric_.insert(to, moved);
            return;
        }
        // The smaller group goes under the larger, which takes the lyric.
        qint32 kept = *target;
        if (groups_[size_t(kept)].size < groups_[size_t(moved)].size) std::swap(kept, moved);
        groups_[size_t(moved)].parent = kept;
        groups_[size_t(kept)].size += groups_[size_t(moved)].size;
        groups_[size_t(kept)].lyric = to;
        byLyric_[to] = kept;
    }
    // The lyric of an element in group `g` (-1: none, the empty text).
    QString lyricOf(qint32 g) {
        if (g < 0) return QString();
        qint32 root = g;
        while (groups_[size_t(root)].parent != root) root = groups_[size_t(root)].parent;
        while (groups_[size_t(g)].parent != root) g = std::exchange(groups_[size_t(g)].parent, root);
        return groups_[size_t(root)].lyric;
    }

private:
    struct Group {
        QString lyric;  // of a group that no other group is under
        qint32 parent;  // itself, or the group it went under
        qint32 size;    // the groups under it and itself
    };
    std::vector<Group> groups_;
    QHash<QString, qint32> byLyric_;  // the group of each lyric that an element has now
};

// The largest start tick of the elements in each span of them, to find the next element that takes a
// bend point without going through every element before it.
class StartTicks {
public:
    void set(size_t index, double tick) {
        if (index >= leaves_) grow(index + 1);
        size_t at = leaves_ + index;
        tree_[at] = tick;
        for (at /= 2; at >= 1; at /= 2) tree_[at] = std::max(tree_[2 * at], tree_[2 * at + 1]);
    }
    // The first element from `from` on that starts later than `tick`, or npos.
    size_t firstLater(size_t from, double tick) const {
        if (from >= leaves_) return npos;
        size_t at = leaves_ + from;
        while (!(tree_[at] > tick)) {
            // The span to the right of this one, climbing while this one is a right span.
            while (at & 1) at /= 2;
            if (at == 0) return npos;
            ++at;
        }
        while (at < leaves_) {
            at *= 2;
            if (!(tree_[at] > tick)) ++at;
        }
        return at - leaves_;
    }
    static constexpr size_t npos = size_t(-1);

private:
    void grow(size_t count) {
        size_t leaves = std::max<size_t>(leaves_, 64);
        while (leaves < count) leaves *= 2;
        std::vector<double> tree(2 * leaves, -std::numeric_limits<double>::infinity());
        std::copy(tree_.begin() + qsizetype(leaves_), tree_.end(), tree.begin() + qsizetype(leaves));
        for (size_t at = leaves - 1; at >= 1; --at) tree[at] = std::max(tree[2 * at], tree[2 * at + 1]);
        tree_ = std::move(tree);
        leaves_ = leaves;
    }
    size_t leaves_ = 0;
    std::vector<double> tree_;  // tree_[1] the whole, tree_[k] the spans of tree_[2k] and tree_[2k + 1]
};

// The lines of the sequence text, one after the other (LF ends a line; a CR before it is dropped).
class Lines {
public:
    explicit Lines(const QString& text) : text_(text) { find(); }
    bool atEnd() const { return at_ > text_.size(); }
    // The line at the position (atEnd false), and the same moving past it.
    QStringView peek() const { return line_; }
    QStringView next() {
        const QStringView line = line_;
        at_ = end_ + 1;
        find();
        return line;
    }

private:
    void find() {
        if (atEnd()) return;
        end_ = text_.indexOf(u'\n', at_);
        if (end_ < 0) end_ = text_.size();
        line_ = QStringView(text_).sliced(at_, end_ - at_);
        if (line_.endsWith(u'\r')) line_.chop(1);
    }
    const QString& text_;
    qsizetype at_ = 0;
    qsizetype end_ = 0;  // of the line at the position
    QStringView line_;
};

// One pass over the lines of the sequence text.
class SequenceParser {
public:
    SequenceParser(const QString& text, const QStringList& tempos, qint16 division, float startTempo,
                   QStringList* problems)
        : lines_(text), tempos_(tempos), problems_(problems), division_(division), tempo_(startTempo) {
        if (!tempos_.isEmpty()) tempo_ = SmfTempoOfEntry(tempos_.first(), problems_);
    }

    qint32 run() {
        while (!lines_.atEnd()) {
            const QStringView line = lines_.next();
            if (line == u"[EventList]") readEventList();
            else if (line.startsWith(u"[ID#")) readRecord(line.mid(1, line.size() - 2).toString());
            else if (line.startsWith(u"[h#")) readHandle(line.mid(1, line.size() - 2).toString());
            else if (line == u"[PitchBendBPList]") readBends();
        }
        elements_.resize(idx_);
        for (Element& e : elements_) e.lyric = lyrics_.lyricOf(e.lyricGroup);
        return idx_;
    }

    std::vector<Element>& elements() { return elements_; }

private:
    // The key lines that follow, up to the first line without "=": key and value (the text after the
    // first "=").
    template <class Body>
    void keyLines(Body body) {
        while (!lines_.atEnd()) {
            const QStringView line = lines_.peek();
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0) break;
            lines_.next();
            body(line.left(eq), line.mid(eq + 1));
        }
    }

    qint32 internal(double fileTicks) const { return longOf(fileTicks * 1920.0 / division_); }

    void readEventList() {
        events_.clear();
        byName_.clear();
        keyLines([&](QStringView tick, QStringView name) {
            const QString n = name.toString();
            byName_[n].append(qint32(events_.size()));
            events_.push_back({longOf(Vb::Val(tick.toString())), n});
        });
        searchFrom_ = 0;
    }

    void setLyric(qint32 index, const QString& lyric) { elements_[size_t(index)].lyricGroup = lyrics_.group(lyric); }
    // A new element at `index` starting at `tick` (file ticks).
    Element& newElement(qint32 index, double tick) {
        if (elements_.size() < size_t(index) + 1) elements_.resize(size_t(index) + 1);
        Element& e = elements_[size_t(index)];
        e = Element();
        e.tick = tick;
        starts_.set(size_t(index), tick);
        return e;
    }

    void readRecord(const QString& name) {
        // The record's event: the first entry of that name at or after the previous record's.
        const QList<qint32> found = byName_.value(name);
        const auto hit = std::lower_bound(found.begin(), found.end(), searchFrom_);
        if (hit == found.end()) {
            keyLines([](QStringView, QStringView) {});
            return;
        }
        const qint32 entry = *hit;
        searchFrom_ = entry;
        const qint32 tick = events_[size_t(entry)].tick;
        // The distance to the next event is the difference of their internal positions (each rounded on
        // its own), so that elements start where the file has them however the ticks divide.
        const qint64 distance = size_t(entry) + 1 < events_.size()
                                    ? qint64(internal(double(events_[size_t(entry) + 1].tick))) - internal(double(tick))
                                    : -1;
        advanceTempo(tick);

        QStringList fields(WorkFieldCount);
        fields[FieldTempo] = Vb::SingleText(tempo_);
        double fileLength = 0, bendDepth = 0;
        Element& e = newElement(idx_, double(tick));
        keyLines([&](QStringView key, QStringView value) {
            if (key == u"Type") {
                if (value != u"Anote") {
                    setLyric(idx_, QStringLiteral("R"));
                    e.noteNum = 36;
                }
            } else if (key == u"Length") {
                fileLength = Vb::Val(value.toString());
                e.length = internal(fileLength);
            } else if (key == u"Note#") {
                e.noteNum = longOf(double(longOf(Vb::Val(value.toString()))) - 24);
            } else if (key == u"Dynamics") {
                // Kept in a field of the extension string, which a TAB would split.
                QStringView kept = value.left(DynamicsTextLimit);
                if (kept.size() < value.size() && kept.back().isHighSurrogate()) kept.chop(1);
                fields[FieldDynamics] = kept.toString().replace(u'\t', u' ');
            } else if (key == u"LyricHandle") {
                setLyric(idx_, value.toString());
            } else if (key == u"PMBendDepth") {
                bendDepth = Vb::Val(value.toString());
            }
        });
        e.fields = fields;
        e.bendDepth = bendDepth;

        const qint64 gap = distance > 0 ? distance - qint64(e.length) : 0;
        const bool rest = gap > 1920.0 / division_;
        if (rest && gap > qint64(MaxLong)) throw SmfFormatError();
        if (!rest && gap != 0) {
            // An overlap ends the element where the next event starts; a gap of up to one file tick
            // (what rounding the ticks leaves) lengthens it, so that the later notes keep their time.
            e.length = qint32(distance);
        }
        // A tempo change goes on the first element of some length at or after it: the element itself,
        // else the rest after it.
        if (e.length > 0 && tempo_ != lastTempoWritten_) {
            e.fields[FieldOptions] = tempoOption(tempo_);
            lastTempoWritten_ = tempo_;
        }
        qint32 last = idx_;
        if (rest) {
            // A rest fills the gap to the next event; it begins where the element ends, and is cut at
            // each tempo change inside it. A change within a tick of its start (where rounding the
            // file's ticks puts a change written for the rest) is the rest's own.
            const qint32 nextTick = events_[size_t(entry) + 1].tick;
            const qint64 end = internal(double(nextTick));
            qint64 from = end - gap;
            qint64 fromTick = qint64(tick) + qint64(std::nearbyint(fileLength));
            advanceTempo(qint32(std::clamp<qint64>(fromTick + 1, tick, nextTick - 1)));
            while (from < end) {
                qint64 cutTick = nextTick;
                if (tempoAt_ < tempos_.size()) {
                    qint32 t = 0, us = 0;
                    SmfSplitTempoEntry(tempos_.at(tempoAt_), t, us);
                    if (t < nextTick) cutTick = t;
                }
                const qint64 to = cutTick < nextTick ? std::clamp<qint64>(internal(double(cutTick)), from, end) : end;
                if (to > from) {
                    ++last;
                    Element& piece = newElement(last, double(fromTick));
                    setLyric(last, QStringLiteral("R"));
                    piece.length = qint32(to - from);
                    piece.noteNum = 36;
                    piece.bendDepth = bendDepth;
                    piece.fields = fields;
                    piece.fields[FieldTempo] = Vb::SingleText(tempo_);
                    if (tempo_ != lastTempoWritten_) {
                        piece.fields[FieldOptions] = tempoOption(tempo_);
                        lastTempoWritten_ = tempo_;
                    }
                    from = to;
                }
                fromTick = cutTick;
                if (cutTick >= nextTick) break;
                advanceTempo(qint32(cutTick));
            }
        }
        idx_ = elements_[size_t(last)].length > 0 ? last + 1 : last;
    }

    // Moves the tempo in force over every change at or before a tick.
    void advanceTempo(qint32 tick) {
        while (tempoAt_ < tempos_.size()) {
            qint32 t = 0, us = 0;
            SmfSplitTempoEntry(tempos_.at(tempoAt_), t, us);
            if (t > tick) break;
            tempo_ = SmfTempoBpm(us, problems_);
            ++tempoAt_;
        }
    }

    void readHandle(const QString& name) {
        keyLines([&](QStringView key, QStringView line) {
            if (key != u"L0") return;
            const QString value = line.toString();
            // The lyric is the quoted text before the quoted phonetic symbols: taken as written, with
            // its blanks and commas ("あ " and "か, " stay what they were). A value in another shape is
            // cut at its first comma and trimmed.
            QString lyric, symbols;
            const qsizetype split = value.lastIndexOf(QStringLiteral("\",\""));
            if (value.startsWith(u'"') && split > 0) {
                lyric = value.mid(1, split - 1);
                symbols = value.mid(split + 3).section(u'"', 0, 0);
            } else {
                const QStringList parts = value.split(u',');
                lyric = QString(parts.at(0)).remove(u'"').trimmed();
                symbols = parts.value(1).remove(u'"');
            }
            if (lyric.contains(QChar(0))) lyric = symbols.remove(u' ');
            // Every element whose lyric is the handle's name takes it.
            lyrics_.rename(name, lyric);
        });
    }

    void readBends() {
        struct Point {
            double tick;
            QString value;
        };
        std::vector<Point> points;
        keyLines([&](QStringView tick, QStringView value) {
            points.push_back({Vb::Val(tick.toString()), value.toString()});
        });
        // The points are shared out among the elements in order, by one cursor that only moves on: an
        // element takes (or passes over, below its start) the points before the next element's start;
        // the last element takes every point that remains. Every element read has its working fields.
        const size_t count = std::min(elements_.size(), size_t(idx_) + 1);
        if (points.empty() || count == 0) return;
        size_t cursor = 0;
        size_t i = nextTaker(0, count, points[0].tick);
        for (;;) {
            Element& e = elements_[i];
            const bool lastOne = i + 1 >= count;
            const double next = lastOne ? 0 : elements_[i + 1].tick;
            QString text;
            const auto append = [&](const Point& p) {
                if (!text.isEmpty()) text += u',';
                text += Vb::DoubleText(p.tick - e.tick) + u' ' + p.value;
            };
            for (; cursor < points.size(); ++cursor) {
                const Point& p = points[cursor];
                if (lastOne) append(p);  // the last element takes every remaining point
                else if (p.tick >= next) break;  // from the next element's start on: a later element's
                else if (p.tick >= e.tick) append(p);
                // below the start: passed over
            }
            if (e.bendDepth != 0 && !text.isEmpty() && budget_ >= 3) {
                const QString pitch = BuildPitchPointText(text, division_, Vb::CInt(e.bendDepth),
                                                          Vb::CSng(Vb::Val(e.fields[FieldTempo])),
                                                          std::numeric_limits<qint64>::max(), budget_);
                budget_ -= pitch.isEmpty() ? 0 : pitch.count(u' ') + 1;
                e.fields[FieldPitch] = pitch;
            }
            if (cursor >= points.size() || lastOne) return;
            // The elements whose next element starts at or before the point take none of it.
            i = nextTaker(i + 1, count, points[cursor].tick);
        }
    }
    // The first element from `from` on that takes a point at `tick`: the last, or one whose next element
    // starts after it.
    size_t nextTaker(size_t from, size_t count, double tick) const {
        const size_t later = starts_.firstLater(from + 1, tick);
        return later == StartTicks::npos || later >= count ? count - 1 : later - 1;
    }

    Lines lines_;
    const QStringList& tempos_;
    QStringList* problems_;  // what the reading held to a song's range, said to the user
    const qint16 division_;
    std::vector<EventEntry> events_;
    QHash<QString, QList<qint32>> byName_;
    qint32 searchFrom_ = 0;
    qsizetype tempoAt_ = 0;
    float tempo_;
    float lastTempoWritten_ = 0;
    qint32 idx_ = 0;
    std::vector<Element> elements_;
    StartTicks starts_;  // of the elements
    Lyrics lyrics_;
    qsizetype budget_ = MaxDecodedPitchValues;
};

// The sung notes get the default note settings; every element is cut to six fields.
void finish(std::vector<Element>& elements, float fileTempo, NoteArrays& out) {
    const Settings& s = settings();
    out.resizeNotes(qint32(elements.size()));
    double prevTempo = fileTempo, carried = fileTempo;
    for (size_t i = 0; i < elements.size(); ++i) {
        Element& e = elements[i];
        QString ext = JoinNoteExt(e.fields);
        // The tempo in force: the element's own option, else the one carried from before.
        const double own = Vb::Val(GetNoteOption(ext, QStringLiteral("tempo")));
        const double thisTempo = own > 0 ? own : carried;
        if (!IsRestLyric(e.lyric)) {
            if (s.Mode2) {
                if (!s.Mode2PBS.isEmpty() && !s.Mode2PBW.isEmpty() && i > 0) {
                    QStringList f = SplitNoteExt(ext);
                    const Element& prev = elements[i - 1];
                    SetImportPortamento(f[ExtOptions], prev.noteNum, e.noteNum, prev.length, e.length, prevTempo,
                                        thisTempo);
                    ext = JoinNoteExt(f);
                }
                if (e.length > s.Mode2VBRExclude) SetNoteOption(ext, QStringLiteral("VBR"), s.Mode2VBR);
            }
            if (!s.DefaultEnv.isEmpty()) SetNoteOption(ext, QStringLiteral("env"), s.DefaultEnv);
            SetNoteIntensityModFlags(ext, s.DefaultVolume, s.DefaultModulation, s.DefaultFlags);
        }
        prevTempo = thisTempo;
        carried = thisTempo;
        out.Lengths[qsizetype(i)] = e.length;
        out.Lyrics[qsizetype(i)] = SafeFreeText(e.lyric, FreeTextUse::Lyric);
        out.NoteNums[qsizetype(i)] = e.noteNum;
        out.NoteExt[qsizetype(i)] = ext;
    }
}

// The sequence text of the chosen track: the "DM:" events' bytes after their "DM:nnnn:" heads, joined
// and decoded. A text beyond VsqSequenceLimit raises FileError naming the file (`name`).
QString sequenceText(const QList<QByteArray>& texts, const QString& name) {
    const auto part = [](const QByteArray& t) {
        const qsizetype colon = t.indexOf(':', 3);
        return QByteArrayView(t).sliced(colon < 0 ? qMin<qsizetype>(8, t.size()) : colon + 1);
    };
    qsizetype size = 0;
    for (const QByteArray& t : texts)
        if (t.startsWith("DM:")) size += part(t).size();
    if (size > VsqSequenceLimit)
        throw FileError(QStringLiteral("「%1」はトラックの内容が大きすぎるため読み込みません（%2 MBまで）。")
                            .arg(name)
                            .arg(VsqSequenceLimit >> 20),
                        7);
    QByteArray joined;
    joined.reserve(size);
    for (const QByteArray& t : texts)
        if (t.startsWith("DM:")) joined += part(t);
    return Cp932::decodeMarkedLines(joined);
}

qint32 readVsq(SmfFile& file, float& tempo, NoteArrays& notes, qint16& track, const QString& name, QStringList* problems) {
    try {
        SmfHeader header;
        if (!SmfReadHeader(file, header)) return -1;
        QStringList tempos, texts, found;
        QList<QByteArray> raw;
        SmfNoteCounts counts{};
        if (SmfReadChunk(file, tempos, texts, counts) < 0 || file.atFileEnd()) {
            file.close();
            return 0;
        }
        if (track < 2 || track > header.tracks) track = 2;
        const float fileTempo = tempos.isEmpty() ? tempo : SmfTempoOfEntry(tempos.first(), &found);
        for (qint16 i = 2; i <= track; ++i) {
            raw.clear();
            if (SmfReadChunk(file, tempos, texts, counts, &raw) < 0) {
                file.close();
                return 0;
            }
        }
        file.close();
        const QString text = sequenceText(raw, name);
        raw.clear();
        SequenceParser parser(text, tempos, header.division, tempo, &found);
        if (parser.run() <= 0) return 0;
        // An element of no length (the singer's record before a gap) is no note: a song holding one
        // would move every later note once saved and opened again (a note is at least 60 ticks).
        std::vector<Element>& elements = parser.elements();
        elements.erase(std::remove_if(elements.begin(), elements.end(), [](const Element& e) { return e.length <= 0; }),
                       elements.end());
        const qint32 count = qint32(elements.size());
        if (count == 0) return 0;
        NoteArrays read;
        finish(elements, fileTempo, read);
        notes = std::move(read);
        tempo = fileTempo;
        if (problems) *problems << found;
        return count;
    } catch (const SmfFormatError&) {
    } catch (const OverflowError&) {
    }
    file.close();
    return -1;
}

}  // namespace

qint32 ReadVsqFile(const QString& path, float& tempo, NoteArrays& notes, qint16& track, QStringList* problems) {
    SmfFile file;
    file.open(path);
    return readVsq(file, tempo, notes, track, path, problems);
}

qint32 ReadVsqFile(QIODevice& device, float& tempo, NoteArrays& notes, qint16& track, QStringList* problems) {
    SmfFile file;
    file.open(device);
    return readVsq(file, tempo, notes, track, QStringLiteral("VSQ"), problems);
}

}  // namespace tova
