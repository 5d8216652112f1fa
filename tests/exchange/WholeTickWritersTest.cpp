// The writers of the song's notes to files of whole ticks, over a song whose lengths are not whole file
// ticks (an imported one) with tempo changes on notes and on rests: every entry each writes starts and
// ends within half a file tick of where the song plays it. (What a plug-in's reply does with the
// lengths it was sent: PluginReplyLengthsTest.cpp.)
#include "exchange/midi/SmfFile.h"
#include "exchange/midi/SmfHeader.h"
#include "exchange/midi/SmfReader.h"
#include "exchange/midi/SmfWriter.h"
#include "exchange/plugins/PluginExchange.h"
#include "exchange/vsq/VsqWriter.h"
#include "platform/Cp932.h"
#include "song/ProjectFile.h"
#include "song/ProjectSettings.h"
#include "SmfFixtures.h"
#include "support/SubTickSong.h"

#include <QMap>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

using namespace tova;
using namespace tova::test;
using namespace Qt::StringLiterals;

namespace {

// The "Length=" values of a project or exchange text, in order.
QList<qint64> lengthValues(const QString& text) {
    QList<qint64> out;
    static const QRegularExpression line(u"(?:^|\\r\\n)Length=([^\\r\\n]*)"_s);
    for (auto m = line.globalMatch(text); m.hasNext();) out << m.next().captured(1).toLongLong();
    return out;
}

// A MIDI file's sung notes: where each starts and ends, in ms from the file's first tick by its own
// tempo events (division 480), less `leadIn` ticks.
struct FileNotes {
    QList<QPair<double, double>> notes;
};

using Ticks = QList<QPair<double, double>>;  // file ticks where each sung note starts and ends
FileNotes fileNotesOf(const QByteArray& data, int voiceTrack, qint64 leadIn,
                      const std::function<Ticks(const QList<QByteArray>& texts, const Ticks& onOff)>& notesIn) {
    test::smf::Bytes in(data);
    SmfFile file;
    file.open(in);
    SmfHeader header;
    EXPECT_TRUE(SmfReadHeader(file, header));
    EXPECT_EQ(header.division, 480);
    QMap<qint64, qint32> tempos{{0, 500000}};
    QList<QByteArray> texts;
    Ticks onOff;
    for (int track = 1; track <= header.tracks && SmfBeginTrack(file); ++track) {
        qint64 tick = 0, on = -1;
        quint8 status = 0, data1 = 0, data2 = 0;
        QByteArray bytes;
        while (!file.atEnd()) {
            const qint32 delta = SmfReadEvent(file, status, data1, data2, bytes);
            if (delta < 0) break;
            tick += delta;
            if (status == 0xFF && data1 == 0x51 && bytes.size() == 3)
                tempos[tick] = (quint8(bytes[0]) << 16) | (quint8(bytes[1]) << 8) | quint8(bytes[2]);
            if (track != voiceTrack) continue;
            if (status == 0xFF && data1 == 0x01) texts << bytes;
            if ((status & 0xF0) == 0x90 && data2 > 0) on = tick;
            if (((status & 0xF0) == 0x80 || ((status & 0xF0) == 0x90 && data2 == 0)) && on >= 0) {
                onOff << qMakePair(double(on), double(tick));
                on = -1;
            }
        }
        file.endChunk();
    }
    const auto ms = [&](double tick) {
        double out = 0;
        for (auto t = tempos.cbegin(); t != tempos.cend() && double(t.key()) < tick; ++t) {
            const auto next = std::next(t);
            const double to = next == tempos.cend() ? tick : std::min(tick, double(next.key()));
            out += (to - double(t.key())) * double(t.value()) / 480.0 / 1000.0;
        }
        return out;
    };
    FileNotes out;
    for (const auto& [start, end] : notesIn(texts, onOff))
        out.notes << qMakePair(ms(start) - ms(double(leadIn)), ms(end) - ms(double(leadIn)));
    return out;
}

// The sung notes of a VSQ file's sequence text: each event's tick and its record's "Length=".
Ticks vsqNotes(const QList<QByteArray>& texts) {
    QByteArray all;
    for (const QByteArray& t : texts) all += t.mid(t.indexOf(':', 3) + 1);
    const QString text = Cp932::decodeMarked(all);
    QMap<QString, double> lengths;
    static const QRegularExpression record(u"\\[(ID#\\d+)\\]\\nType=Anote\\nLength=([^\\n]*)"_s);
    for (auto m = record.globalMatch(text); m.hasNext();) {
        const auto r = m.next();
        lengths[r.captured(1)] = r.captured(2).toDouble();
    }
    Ticks out;
    static const QRegularExpression event(u"\\n(\\d+)=(ID#\\d+)"_s);
    for (auto m = event.globalMatch(text); m.hasNext();) {
        const auto e = m.next();
        if (!lengths.contains(e.captured(2))) continue;
        const double start = e.captured(1).toDouble();
        out << qMakePair(start, start + lengths.value(e.captured(2)));
    }
    return out;
}

// Every sung note of a song within half a file tick (at its tempo) of where the song plays it.
void expectSungNotesWithinHalfATick(const NoteArrays& song, float songTempo, const FileNotes& file,
                                    const std::string& writer) {
    SCOPED_TRACE(writer);
    const QList<double> tempos = EntryTempos(song, songTempo);
    qsizetype k = 0;
    double at = 0;
    for (qint32 i = 0; i < song.noteCount(); ++i) {
        const double msPerInternalTick = 60000.0 / 1920.0 / tempos[i];
        const double end = at + song.Lengths[i] * msPerInternalTick;
        if (!IsRestLyric(song.Lyrics[i])) {
            ASSERT_LT(k, file.notes.size());
            const double half = 2 * msPerInternalTick + 1e-6;
            const double beforeHalf = 2 * 60000.0 / 1920.0 / tempos[std::max(i - 1, 0)] + 1e-6;
            EXPECT_LE(std::abs(file.notes[k].first - at), std::max(half, beforeHalf)) << "the start of entry " << i;
            EXPECT_LE(std::abs(file.notes[k].second - end), half) << "the end of entry " << i;
            ++k;
        }
        at = end;
    }
    EXPECT_EQ(k, file.notes.size());
}

}  // namespace

// The project file and the plug-in exchange text (from the note before the selection, or from the song's
// first note) of one song.
TEST(WholeTickWriters, EveryEntryLiesWithinHalfAFileTickOfWhereTheSongPlaysIt) {
    NoteArrays song;
    MakeSubTickSong(song);
    const float tempo = kSubTickSongTempo;
    ProjectSettings settings;
    settings.Tempo = tempo;
    ExpectWithinHalfATick(song, tempo, 0, lengthValues(ProjectFileText(settings, song)), "the project file");
    for (const auto& [first, last, from] : {std::tuple{3, 8, 2}, std::tuple{0, 4, 0}, std::tuple{6, 9, 5}}) {
        const QString text = BuildPluginExchangeText(song, tempo, first, last, 150.0f, QString(), QString());
        ExpectWithinHalfATick(song, tempo, from, lengthValues(text),
                              "the plug-in text of the notes " + std::to_string(first) + ".." + std::to_string(last));
    }
}

// The same of the plain MIDI export and the VSQ export, read from their files by their own tempo events:
// they place each event in time, so no note drifts over the song's tempo changes.
TEST(WholeTickWriters, TheExportsToo) {
    NoteArrays song;
    MakeSubTickSong(song);
    const float tempo = kSubTickSongTempo;
    expectSungNotesWithinHalfATick(
        song, tempo,
        fileNotesOf(SmfFileBytes(tempo, {}, song, QString(), {}), 2, 0, [](const QList<QByteArray>&, const Ticks& onOff) { return onOff; }),
        "the plain MIDI export");
    expectSungNotesWithinHalfATick(
        song, tempo,
        fileNotesOf(VsqFileBytes(tempo, song), 2, 1920, [](const QList<QByteArray>& texts, const Ticks&) { return vsqNotes(texts); }),
        "the VSQ export");
}
