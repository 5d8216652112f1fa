#include "exchange/plugins/PluginExchange.h"

#include "platform/Vb.h"
#include "render/NoteRenderParams.h"
#include "song/FileLengths.h"
#include "song/NoteArrays.h"
#include "song/ProjectFile.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <vector>

namespace tova {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct Note {
    qint32 length = 0;
    QString lyric;
    qint32 noteNum = 0;
    QString ext;
    qint64 sent = -1;  // the "Length=" sent for the note, -1 for a note that was not sent
};

Note noteAt(const NoteArrays& notes, qint32 i, const PluginSentLengths& sent) {
    return Note{notes.Lengths.value(i), notes.Lyrics.value(i), notes.NoteNums.value(i), notes.NoteExt.value(i),
                sent.of(i)};
}

// Whether a section gives a length the reading takes: read from a length no section gives (a length
// read is whole file ticks, at least one).
bool givesLength(const QString& piece) {
    qint32 length = -1, noteNum = 0;
    QString lyric, ext;
    ParseNoteSection(piece, length, lyric, noteNum, ext);
    return length != -1;
}

// The length of a note sent as `sent` file ticks whose own length is `own` (internal ticks, at least
// one), after its section `piece` was read into `read`: the length the section gives (its file ticks ×
// 4), or `own` when it gives none. The file's whole ticks are carried from the first note sent, so the
// length sent need not be the note's own: what the plug-in changed is what it returned less what it was
// sent, and the note keeps its own length plus that change, so the notes after it move by the change
// alone (and a length returned as sent is the note's own). Held to at least one tick.
qint32 replyLength(const QString& piece, qint32 own, qint32 read, qint64 sent) {
    const qint64 beyondSent = qint64(own) - sent * 4;
    if (beyondSent == 0) return read;
    // A section that gives no length leaves `own`, as does one that gives it exactly: only a note of
    // whole file ticks can be read so, and only a second reading tells the two apart.
    if (read == own && (own % 4 != 0 || !givesLength(piece))) return own;
    return qint32(std::clamp<qint64>(read + beyondSent, 1, std::numeric_limits<qint32>::max()));
}

void parseInto(const QString& piece, Note& n, QStringList* unrendered, QStringList* held) {
    const qint32 own = n.length;
    // A plug-in's tempo is an import's: one beyond what a project carries is held to it, and said.
    ParseNoteSection(piece, n.length, n.lyric, n.noteNum, n.ext, unrendered, held, NoteTempoRule::AsImport);
    // A note not sent (an inserted one), or one without a length of its own, takes the length written.
    if (n.sent >= 1 && own >= 1) n.length = replyLength(piece, own, n.length, n.sent);
    if (n.length < 1) n.length = 60;
}

// A note section whose "Length=" is `fileTicks` (FormatNoteSection writes a length divided by 4).
QString sentSection(const QString& header, qint64 fileTicks, const NoteArrays& notes, qint32 i) {
    return FormatNoteSection(header, qint32(fileTicks * 4), notes.Lyrics.value(i), notes.NoteNums.value(i),
                             notes.NoteExt.value(i));
}

bool isNumberedPiece(const QString& piece) {
    if (piece.size() < 4) return false;
    double v = 0;
    return Vb::TryParse(piece.left(4), v);
}

// The reply cut into its sections: the text before the first header, then the text after each "[#"
// that begins a line. A "[#" inside a value (a lyric, a label, an option) begins nothing, so a note's
// text can never split the reply.
QStringList replySections(const QString& reply) {
    QStringList pieces;
    qsizetype from = 0;
    for (qsizetype i = 0; i + 1 < reply.size(); ++i) {
        if (reply.at(i) != u'[' || reply.at(i + 1) != u'#') continue;
        if (i > 0 && reply.at(i - 1) != u'\n' && reply.at(i - 1) != u'\r') continue;
        pieces << reply.mid(from, i - from);
        from = i + 2;
        ++i;
    }
    pieces << reply.mid(from);
    return pieces;
}

}  // namespace

PluginSentLengths PluginExchangeLengths(const NoteArrays& notes, float songTempo, qint32 first, qint32 last) {
    PluginSentLengths sent;
    const qint32 count = notes.noteCount();
    const qint64 from = std::max<qint64>(qint64(first) - 1, 0), to = std::min<qint64>(qint64(last) + 1, count - 1);
    sent.from = qint32(from);
    if (from > to) return sent;
    float tempo = songTempo;
    FindTempoAt(notes, songTempo, qint32(from) - 1, tempo);
    FileLengths lengths(tempo);
    sent.lengths.reserve(to - from + 1);
    for (qint64 i = from; i <= to; ++i) sent.lengths << lengths.next(notes.Lengths.value(i), notes.NoteExt.value(i));
    return sent;
}

QString BuildPluginExchangeText(const NoteArrays& notes, float songTempo, qint32 first, qint32 last, float tempo,
                                const QString& voiceDir, const QString& cacheDir) {
    const qint32 count = notes.noteCount();
    const qint64 from = std::max<qint64>(qint64(first) - 1, 0), to = std::min<qint64>(qint64(last) + 1, count - 1);
    const PluginSentLengths sent = PluginExchangeLengths(notes, songTempo, first, last);
    // The text is made in one buffer of about its size: a section holds its note's texts and some 150
    // characters of keys, numbers and line ends.
    qsizetype size = 256 + voiceDir.size() + cacheDir.size();
    for (qint64 i = from; i <= to; ++i) size += 160 + notes.Lyrics.at(i).size() + notes.NoteExt.value(i).size();
    QString text;
    text.reserve(size);
    text += QStringLiteral("[#SETTING]") + kCrLf;
    text += QStringLiteral("Tempo=") + Vb::Format(double(tempo), QStringLiteral("0.00")) + kCrLf;
    text += QStringLiteral("VoiceDir=") + voiceDir + kCrLf;
    text += QStringLiteral("CacheDir=") + cacheDir + kCrLf;
    if (first > 0 && first - 1 < count) text += sentSection(QStringLiteral("PREV"), sent.of(first - 1), notes, first - 1);
    for (qint32 i = std::max(first, 0); i <= last && i < count; ++i)
        text += sentSection(QStringLiteral("%1").arg(i, 4, 10, QChar(u'0')), sent.of(i), notes, i);
    if (last + 1 < count && last + 1 >= 0) text += sentSection(QStringLiteral("NEXT"), sent.of(last + 1), notes, last + 1);
    return text;
}

QString SanitizePluginReply(const QString& reply) {
    QString out;
    out.reserve(reply.size());
    for (QChar c : reply) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\r' && u != u'\n') || u == 0x7F) continue;
        out += c;
    }
    return out;
}

void ApplyPluginReply(const QString& reply, qint32 first, qint32& last, NoteArrays& notes, float songTempo,
                      QStringList* unrendered, QStringList* held) {
    // The song is split at the cursor: `done` holds the notes from `first` up to the cursor, `rest` the
    // notes from the cursor on. Every rule works at the cursor or at the note after the selection,
    // which is never before it, so one pass with a deque keeps each step cheap.
    const qint32 count = notes.noteCount();
    first = std::clamp(first, 0, count);
    const PluginSentLengths sent = PluginExchangeLengths(notes, songTempo, first, last);
    std::vector<Note> done;
    std::deque<Note> rest;
    for (qint32 i = first; i < count; ++i) rest.push_back(noteAt(notes, i, sent));
    Note prev = first > 0 ? noteAt(notes, first - 1, sent) : Note();
    bool prevChanged = false;
    qint64 lastNote = last;  // 64-bit: many sections cannot overflow it
    auto cursor = [&] { return qint64(first) + qint64(done.size()); };
    auto lastIndex = [&] { return cursor() + qint64(rest.size()) - 1; };

    const QStringList pieces = replySections(reply);
    for (const QString& piece : pieces) {
        if (piece.startsWith(QStringLiteral("DELETE"))) {
            if (cursor() <= lastIndex() && cursor() <= lastNote) {
                rest.pop_front();
                --lastNote;
            }
        } else if (piece.startsWith(QStringLiteral("PREV"))) {
            if (first >= 1 && first <= lastIndex()) {
                parseInto(piece, prev, unrendered, held);
                prevChanged = true;
            }
        } else if (piece.startsWith(QStringLiteral("NEXT"))) {
            if (lastNote + 1 <= lastIndex()) parseInto(piece, rest[size_t(lastNote + 1 - cursor())], unrendered, held);
        } else if (piece.startsWith(QStringLiteral("SETTING"))) {
            // nothing
        } else if (piece.startsWith(QStringLiteral("INSERT"))) {
            if (cursor() <= lastIndex() + 1) {
                Note n = rest.empty() ? Note() : rest.front();
                n.ext.clear();
                n.sent = -1;  // a new note: its length is as written
                ++lastNote;
                parseInto(piece, n, unrendered, held);
                done.push_back(n);
            }
        } else if (isNumberedPiece(piece)) {
            if (cursor() <= lastIndex()) {
                Note n = rest.front();
                if (cursor() == lastNote + 1) {
                    ++lastNote;  // a new note after the selection, starting as a copy of the one there
                    n.sent = -1;
                } else
                    rest.pop_front();
                parseInto(piece, n, unrendered, held);
                done.push_back(n);
            }
        }
    }

    NoteArrays out;
    const qint64 total = qint64(first) + qint64(done.size()) + qint64(rest.size());
    out.resizeNotes(qint32(total));
    for (qint32 i = 0; i < first; ++i) {
        const Note n = i == first - 1 && prevChanged ? prev : noteAt(notes, i, sent);
        out.Lengths[i] = n.length;
        out.Lyrics[i] = n.lyric;
        out.NoteNums[i] = n.noteNum;
        out.NoteExt[i] = n.ext;
    }
    qint32 k = first;
    auto put = [&](const Note& n) {
        out.Lengths[k] = n.length;
        out.Lyrics[k] = n.lyric;
        out.NoteNums[k] = n.noteNum;
        out.NoteExt[k] = n.ext;
        ++k;
    };
    for (const Note& n : done) put(n);
    for (const Note& n : rest) put(n);
    notes = out;
    last = qint32(lastNote);
}

}  // namespace tova
