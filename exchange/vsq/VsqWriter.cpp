/*
 * Builds a VSQ file as a two-track Standard MIDI File from the song's note arrays. VsqSequenceText
 * lays out the voice sequence as INI-like text, using the same entry ticks (SmfEntryTicks) as the
 * master track plus a one-measure lead-in. VsqSequenceBytes converts that text to code page 932,
 * switching to marked UTF-8 only on lines the code page cannot hold. VsqFileBytes cuts the bytes
 * into "DM:" text events and wraps both tracks in MTrk chunks under an MThd header. WriteVsqFile
 * saves the result only after the whole byte array exists, so any exception leaves the target
 * untouched.
 */
#include "exchange/vsq/VsqWriter.h"

#include "exchange/midi/SmfBytes.h"
#include "exchange/midi/SmfFormatError.h"
#include "exchange/midi/SmfWriter.h"
#include "exchange/vsq/VsqReader.h"
#include "platform/Errors.h"
#include "platform/Cp932.h"
#include "platform/Vb.h"
#include "song/NoteExtension.h"

#include <cmath>

namespace tova {

namespace {

constexpr qint64 LeadIn = 1920;  // one 4/4 measure at 480 ticks a beat
// Text bytes per "DM:" event; the 8-byte "DM:nnnn:" prefix comes on top of these.
constexpr qsizetype TextBytesPerEvent = 119;

// The kana table: "," followed by entries of a key and its symbols in brackets.
const QString& phoneticTable() {
    // Built once on first use. Each key is preceded by "," and followed by "[", so a search for
    // ",key[" matches only whole keys.
    static const QString table =
        QStringLiteral(",") +
        QStringLiteral(
            ",あ[a],ぁ[h\\ a],ぃ[h\\ i],い[i],いぇ[j e],ぅ[h\\ M],う[M],うぃ[w i],うぇ[w e],え[e],ぇ[h\\ e],ぉ[h\\ o],"
            "お[o],が[g a],か[k a],か゜[N a],ぎ[g' i],き[k' i],き゜[N' i],き゜ぇ[N' e],ぎゃ[g' a],きゃ[k' a],"
            "き゜ゃ[N' a],ぎゅ[g' M],きゅ[k' M],き゜ゅ[N' M],ぎょ[g' o],きょ[k' o],き゜ょ[N' o],ぐ[g M],く[k M],"
            "く゜[N M],げ[g e],け[k e],け゜[N e],ご[g o],こ[k o],こ゜[N o],ざ[dz a],さ[s a],じ[dZ i],し[S i],"
            "じぇ[dZ e],しぇ[S e],じゃ[dZ a],しゃ[S a],じゅ[dZ M],しゅ[S M],じょ[dZ o],しょ[S o],ず[dz M],す[s M],"
            "ずぃ[dz i],すぃ[s i],ぜ[dz e],せ[s e],ぞ[dz o],そ[s o],だ[d a],た[t a],ぢ[d i],ち[tS i],ちぇ[tS e],"
            "ちゃ[tS a],ちゅ[tS M],ちょ[tS o],づ[d M],つ[ts M],つぃ[ts i],で[d e],て[t e],でぃ[d' i],でゅ[d' M],"
            "ど[d o],と[t o],な[n a],に[J i],にぇ[J e],にゃ[J a],にゅ[J M],にょ[J o],ぬ[n M],ね[n e],の[n o],") +
        QStringLiteral(
            "ば[b a],は[h a],ぱ[p a],び[b' i],ひ[C i],ぴ[p' i],びぇ[b' e],ひぇ[C e],ぴぇ[p' e],びゃ[b' a],ひゃ[C a],"
            "ぴゃ[p' a],びゅ[b' M],ひゅ[C M],ぴゅ[p' M],びょ[b' o],ひょ[C o],ぴょ[p' o],ぶ[b M],ぷ[p M],ふ[p\\ M],"
            "ふぁ[p\\ a],ふぃ[p\\' M],ふぇ[p\\ e],ふぉ[p\\ o],ふゅ[p\\' M],べ[b e],へ[h e],ぺ[p e],ぼ[b o],ほ[h o],"
            "ぽ[p o],ま[m a],み[m' i],みぇ[m' e],みゃ[m' a],みゅ[m' M],みょ[m' o],む[m M],め[m e],も[m o],や[j a],"
            "ゆ[j M],よ[j o],ら[4 a],り[4' i],りゃ[4' a],りゅ[4' M],りょ[4' o],る[4 M],れ[4 e],ろ[4 o],わ[w a],"
            "を[w o],ん[N],ん[n],ん[N'],ん[N\\],吸1[br1],吸2[br2],吸3[br3],吐1[br4],吐2[br5]");
    return table;
}

// Zero-padded to at least four digits: 12 gives "0012", while 12345 stays "12345".
QString fourDigits(qint64 n) { return QStringLiteral("%1").arg(n, 4, 10, QChar(u'0')); }

void appendText(QByteArray& buffer, const QString& text) {
    // Delta time 0, so every text event lands on the same tick as the one before it.
    SmfEncodeVarLen(buffer, 0);
    SmfAppendMetaEvent(buffer, 0x03, text);
}

QByteArray trackChunk(const QByteArray& events) {
    QByteArray out("MTrk");
    SmfAppendBE32(out, qint32(events.size()));
    return out + events;
}

}  // namespace

// Takes the text between the "[" after the first matching key and the next "]". For a duplicated
// key such as "ん", only its first entry is ever returned.
QString LyricToVsqPhonetic(const QString& lyric) {
    const QString& table = phoneticTable();
    const qsizetype at = table.indexOf(u',' + lyric + u'[');
    if (at < 0) return QStringLiteral("a");
    // Skips the leading ",", the lyric itself and the "[": for "か" at position p, the symbols
    // start at p + 1 + 1 + 1.
    const qsizetype from = at + lyric.size() + 2;
    const qsizetype end = table.indexOf(u']', from);
    return table.mid(from, end - from);
}

void AppendVsqTextEvents(QByteArray& track, const QByteArray& text) {
    qint64 c = 0;
    // Cuts the text into 119-byte slices numbered from 0000. For example, 250 bytes give three
    // events of 119, 119 and 12 bytes, and empty text gives no event.
    for (qsizetype from = 0; from < text.size(); from += TextBytesPerEvent, ++c) {
        const QByteArray part = QByteArray("DM:") + fourDigits(c).toLatin1() + ':' + text.mid(from, TextBytesPerEvent);
        // The delta time 0 and the text meta event header; the length is written next as a
        // variable-length quantity.
        SmfAppendBytes(track, QByteArray("\x00\xFF\x01", 3));
        SmfEncodeVarLen(track, qint32(part.size()));
        SmfAppendBytes(track, part);
    }
}

QString VsqSequenceText(float tempo, const NoteArrays& notes) {
    const qint32 count = notes.noteCount();
    // Holds noteCount() + 1 ticks: entry i spans ticks[i] up to ticks[i + 1].
    const QList<qint64> ticks = SmfEntryTicks(tempo, notes);
    QString events, records, handles;
    qint64 tick = LeadIn;
    // Starts at 1 because ID#0000 and h#0000 are taken by the singer event.
    qint32 record = 1;
    for (qint32 i = 0; i < count; ++i) {
        const QString& lyric = notes.Lyrics.at(i);
        if (!IsRestLyric(lyric)) {
            // The file note number is the song's number plus 24, so 60 is written as 84. A result
            // outside 0..127 aborts the whole export.
            const qint32 noteNum = notes.NoteNums.value(i) + 24;
            if (noteNum < 0 || noteNum > 127) throw SmfNoteRangeError(i);
            // A record and its lyric handle share this number, so they stay paired.
            const QString id = fourDigits(record);
            events += QString::number(tick) + QStringLiteral("=ID#") + id + u'\n';
            QString dynamics = NoteExtField(notes.NoteExt.value(i), ExtIntensity);
            // A missing intensity defaults to 100, and a value above 127 is clamped to 127. Other
            // values are written as they stand.
            if (dynamics.isEmpty()) dynamics = QStringLiteral("100");
            else if (Vb::Val(dynamics) > 127) dynamics = QStringLiteral("127");
            records += QStringLiteral("[ID#") + id + QStringLiteral("]\nType=Anote\nLength=") +
                       QString::number(ticks[i + 1] - ticks[i]) + QStringLiteral("\nNote#=") + QString::number(noteNum) +
                       QStringLiteral("\nDynamics=") + dynamics +
                       QStringLiteral("\nPMBendDepth=10\nPMBendLength=5\nPMbPortamentoUse=0\nDEMdecGainRate=0\n"
                                      "DEMaccent=0\nLyricHandle=h#") +
                       id + u'\n';
            // Duplicates no quote inside the lyric; the phonetic comes from the kana table.
            handles += QStringLiteral("[h#") + id + QStringLiteral("]\nL0=\"") + lyric + QStringLiteral("\",\"") +
                       LyricToVsqPhonetic(lyric) + QStringLiteral("\",0.000000,64,0,0\n");
            ++record;
        }
        // Runs for rests as well, so the next sung note still starts on its own tick. After the
        // loop this holds the end tick used for EOS, which stays at LeadIn when there are no
        // notes.
        tick = LeadIn + ticks[i + 1];
    }
    const QString head = QStringLiteral(
        "[Common]\nVersion=DSB301\nName=メイン\nColor=181,162,123\nDynamicsMode=1\nPlayMode=1\n[Master]\n"
        "PreMeasure=1\n[Mixer]\nMasterFeder=0\nMasterPanpot=0\nMasterMute=0\nOutputMode=0\nTracks=1\n"
        "Feder0=0\nPanpot0=0\nMute0=0\nSolo0=0\n[EventList]\n0=ID#0000\n");
    // The EOS line closes the event list that began with the singer at tick 0 and continued with
    // each note's tick.
    const QString end = QString::number(tick) + QStringLiteral("=EOS\n[ID#0000]\nType=Singer\nIconHandle=h#0000\n");
    const QString singer = QStringLiteral(
        "[h#0000]\nIconID=$07010000\nIDS=Tova\nOriginal=0\nCaption=\nlength=1\nLanguage=0\nProgram=0\n");
    QString out;
    out.reserve(head.size() + events.size() + end.size() + records.size() + singer.size() + handles.size());
    // Keeps this order: the event list and EOS, then the records, then the singer's handle, then
    // the lyric handles.
    out += head;
    out += events;
    out += end;
    out += records;
    out += singer;
    out += handles;
    return out;
}

QByteArray VsqSequenceBytes(const QString& text, bool* exact) {
    // The index of the first character the code page cannot encode, or negative when there is
    // none.
    qsizetype lacking = Cp932::firstLacking(text);
    if (exact) *exact = lacking < 0;
    if (lacking < 0) return Cp932::encode(text);
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    const auto encoded = [&text](qsizetype from, qsizetype to) {
        return Cp932::encode(QString::fromRawData(text.constData() + from, to - from));
    };
    qsizetype done = 0;  // the characters before it are in the bytes
    while (lacking >= 0) {
        // Finds the bounds of the line holding the lacking character; end is its LF, or the text's
        // end.
        const qsizetype start = text.lastIndexOf(u'\n', lacking) + 1;
        qsizetype end = text.indexOf(u'\n', lacking);
        if (end < 0) end = text.size();
        // The value begins after the lyric's opening quote, or after the key's "=".
        const QStringView line = QStringView(text).sliced(start, end - start);
        qsizetype value = line.startsWith(u"L0=\"") ? 4 : line.indexOf(u'=') + 1;
        // When the lacking character lies inside the key part itself, the whole line goes to
        // UTF-8.
        if (value > lacking - start) value = 0;
        // Everything from the last handled point up to the value, including the previous line's
        // LF, is written in code page 932.
        bytes += encoded(done, start + value);
        bytes += Cp932::utf8Mark();
        bytes += line.sliced(value).toUtf8();
        // Marks the whole line as handled, so other lacking characters on the same line need no
        // second pass. The search resumes at this line's LF.
        done = end;
        const qsizetype next = Cp932::firstLacking(QStringView(text).sliced(end));
        lacking = next < 0 ? -1 : end + next;
    }
    // The rest of the text after the last UTF-8 line, or nothing more when it ended the text.
    bytes += encoded(done, text.size());
    return bytes;
}

QByteArray VsqFileBytes(float tempo, const NoteArrays& notes, QList<ExportTextInUtf8>* inUtf8) {
    // ---- the master track: tempo events on the ticks of their notes (after the lead-in) ----
    QByteArray master;
    appendText(master, QStringLiteral("Master Track"));
    // A tempo meta event at tick 0 carrying the song's tempo.
    SmfAppendBytes(master, QByteArray("\x00\xFF\x51\x03", 4));
    SmfAppendBE24(master, SmfTempoValue(double(tempo)));
    SmfAppendBytes(master, QByteArray("\x00\xFF\x58\x04\x04\x02\x18\x08", 8));
    const QList<qint64> ticks = SmfEntryTicks(tempo, notes);
    qint64 last = 0;
    for (qint32 i = 0; i < notes.noteCount(); ++i) {
        // A positive value is an entry's own tempo option; each one is written at its lead-in tick
        // as a delta from the last tempo event.
        const double t = SmfOptionTempo(notes.NoteExt.at(i));
        const qint64 tick = LeadIn + ticks[i];
        if (t > 0) {
            // 0x0FFFFFFF is the largest delta a variable-length quantity can hold. A tick before
            // the last one would need a negative delta.
            if (tick - last > 0x0FFFFFFF || tick < last) throw SmfFormatError();
            SmfEncodeVarLen(master, qint32(tick - last));
            SmfAppendBytes(master, QByteArray("\xFF\x51\x03", 3));
            SmfAppendBE24(master, SmfTempoValue(t));
            last = tick;
        }
    }
    SmfAppendBytes(master, QByteArray("\x00\xFF\x2F\x00", 4));

    // ---- the voice track: the sequence text cut into "DM:" events ----
    bool exact = true;
    // Both are computed before the size check, so an oversized text is refused before any track
    // bytes exist.
    const QByteArray text = VsqSequenceBytes(VsqSequenceText(tempo, notes), &exact);
    // A file the reader would refuse is not written: the user is told before anything changes.
    if (text.size() > VsqSequenceLimit)
        throw FileError(QStringLiteral("トラックの内容が大きすぎるため書き出せません（%1 MBまで）。").arg(VsqSequenceLimit >> 20), 7);
    // Filled only when some line needed UTF-8, listing each sung note whose lyric the code page
    // cannot encode.
    for (qint32 i = 0; !exact && inUtf8 && i < notes.noteCount(); ++i)
        if (!IsRestLyric(notes.Lyrics.at(i)) && !Cp932::canEncode(notes.Lyrics.at(i)))
            inUtf8->append({i, notes.Lyrics.at(i)});
    QByteArray voice;
    appendText(voice, QStringLiteral("Voice1"));
    AppendVsqTextEvents(voice, text);
    SmfAppendBytes(voice, QByteArray("\x00\xB0\x63\x60\x00\xB0\x62\x00\x00\xB0\x06\x00\x00\xB0\x26\x00"
                                     "\x00\xB0\x62\x01\x00\xB0\x06\x00\x00\xB0\x63\x35\x00\xB0\x62\x02"
                                     "\x00\xB0\x06\x00\x00\xFF\x2F\x00",
                                     40));

    QByteArray out("MThd");
    // The header declares format 1, two tracks and 480 ticks per quarter note, matching LeadIn.
    SmfAppendBE32(out, 6);
    SmfAppendBE16(out, 1);
    SmfAppendBE16(out, 2);
    SmfAppendBE16(out, 480);
    return out + trackChunk(master) + trackChunk(voice);
}

void WriteVsqFile(float tempo, const NoteArrays& notes, const QString& path, QList<ExportTextInUtf8>* inUtf8) {
    // Every error from building the bytes is raised before the save is reached.
    SaveExchangeFile(path, VsqFileBytes(tempo, notes, inUtf8));
}

}  // namespace tova
