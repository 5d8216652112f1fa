// The texts of MIDI files from every desktop: lyric and text events read as the program reads text files,
// in UTF-8 (with or without the byte-order mark) or in code page 932, whichever they were written in.
#include "exchange/midi/SmfFile.h"
#include "exchange/midi/SmfReader.h"
#include "exchange/midi/SmfWriter.h"
#include "exchange/vsq/VsqReader.h"
#include "exchange/vsq/VsqWriter.h"
#include "platform/Cp932.h"
#include "song/NoteArrays.h"
#include "song/NoteExtension.h"
#include "SmfFixtures.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace tova;
using namespace tova::test::smf;
using namespace Qt::StringLiterals;

TEST(SmfTextEncoding, LyricAndTextEventsReadAsWritten) {
    const QString kana = u"あ"_s, kanji = u"強"_s, halfWidth = u"ｶﾞ"_s, latin = u"zoë"_s;
    const struct {
        const char* what;
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"code page 932 kana", kana, Cp932::encode(kana)},
        {"code page 932 kanji with a 5C second byte", u"表"_s, Cp932::encode(u"表"_s)},
        {"code page 932 half-width kana", halfWidth, Cp932::encode(halfWidth)},
        {"UTF-8 kana", kana, kana.toUtf8()},
        {"UTF-8 kanji", kanji, kanji.toUtf8()},
        {"UTF-8 Latin", latin, latin.toUtf8()},
        {"UTF-8 after the mark", kanji, Cp932::utf8Mark() + kanji.toUtf8()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Track t;
        t.text(c.bytes).lyric(c.bytes).on(0, 60).off(480, 60).end();
        const QByteArray data = file(1, 480, {t});

        Bytes in(data);
        qint32 count = 0;
        float tempo = 120.0f;
        NoteArrays notes;
        ASSERT_EQ(ImportSmfTrack(in, 1, count, tempo, notes), 1);
        EXPECT_EQ(notes.Lyrics.value(0).toStdString(), c.text.toStdString());

        Bytes chunk(t.chunk());
        SmfFile smf;
        smf.open(chunk);
        QStringList tempos, texts;
        SmfNoteCounts counts{};
        ASSERT_EQ(SmfReadChunk(smf, tempos, texts, counts), 0);
        EXPECT_EQ(texts.join(u'|').toStdString(), c.text.toStdString());
    }
}

namespace {

// A lyric of a track in code page 932 or in UTF-8.
struct Written {
    QString text;
    bool utf8 = false;
    QByteArray bytes() const { return utf8 ? text.toUtf8() : Cp932::encode(text); }
};
Written cp(const char16_t* text) { return {QString::fromUtf16(text), false}; }
Written u8(const char16_t* text) { return {QString::fromUtf16(text), true}; }

}  // namespace

// A lyric event holds a syllable or two, too little to tell the two encodings apart by itself: many
// two-character half-width syllables in code page 932 are valid UTF-8 ("ﾆｬ" is C6 AC, "Ƭ"), and many
// UTF-8 kana and kanji are clean code page 932 ("強" reads "蠑ｷ"). The lyric and text events of a track
// are read in the one encoding that all of them together show, through every reading of a track: the
// import, the older project form ".wsq" opened (its header texts too) and appended.
TEST(SmfTextEncoding, TheEventsOfATrackAreReadInOneEncoding) {
    const struct {
        const char* what;
        QList<Written> lyrics;
        QList<QByteArray> texts;  // text events before the first note
    } tracks[] = {
        {"a half-width syllable alone", {cp(u"ﾆｬ")}, {}},
        {"half-width syllables that are all UTF-8 too", {cp(u"ﾆｬ"), cp(u"ﾅｰ"), cp(u"ﾃｨ"), cp(u"ﾄｳ")}, {}},
        {"those among other half-width syllables",
         {cp(u"ｱ"), cp(u"ﾆｬ"), cp(u"ﾝ"), cp(u"ﾅｰ"), cp(u"ｶﾞ"), cp(u"ﾃｨ"), cp(u"ﾄｳ")}, {"Verse 1"}},
        {"code page 932 full-width kana and kanji", {cp(u"あ"), cp(u"きゃ"), cp(u"ん"), cp(u"ー"), cp(u"強")}, {}},
        {"UTF-8 kana and kanji", {u8(u"あ"), u8(u"きゃ"), u8(u"強"), u8(u"歌"), u8(u"ン")}, {}},
        {"UTF-8 kana and kanji that are all clean code page 932",
         {u8(u"強"), u8(u"夢"), u8(u"ま"), u8(u"きゃ"), u8(u"空")}, {}},
        {"UTF-8: ASCII texts and lyrics, one kanji", {u8(u"la"), u8(u"la"), u8(u"強")}, {"Verse 1", "Chorus"}},
        {"code page 932 half-width, full-width and kanji together",
         {cp(u"ﾆｬ"), cp(u"あ"), cp(u"強"), cp(u"ﾄｳ"), cp(u"ｰ")}, {}},
        {"code page 932 with UTF-8 lyrics written in later",
         {cp(u"ﾆｬ"), cp(u"あ"), u8(u"強"), u8(u"きゃ"), cp(u"ﾄｳ")}, {}},
    };
    for (const auto& c : tracks) {
        SCOPED_TRACE(c.what);
        Track voice;
        voice.name("Voice");
        for (const QByteArray& t : c.texts) voice.text(t);
        QStringList expected;
        for (const Written& w : c.lyrics) {
            voice.lyric(w.bytes()).on(0, 60).off(480, 60);
            expected << w.text;
        }
        voice.end();
        // The header texts of a ".wsq" are of one making too: the song's name, here the first lyric.
        const Written& name = c.lyrics.first();
        const QByteArray data = file(1, 480, {conductor(500000, {"@rem project=" + name.bytes()}).end(), voice});
        const auto lyricsOf = [](const NoteArrays& notes) {
            QStringList l;
            for (qint32 i = 0; i < notes.noteCount(); ++i) l << notes.Lyrics[i];
            return l.join(u'|').toStdString();
        };

        for (const NoteTempoRule rule : {NoteTempoRule::AsImport, NoteTempoRule::AsProject}) {
            Bytes in(data);
            qint32 count = 0;
            float tempo = 120.0f;
            NoteArrays notes;
            ASSERT_EQ(ImportSmfTrack(in, 2, count, tempo, notes, nullptr, rule), expected.size());
            EXPECT_EQ(lyricsOf(notes), expected.join(u'|').toStdString());
        }

        Bytes in(data);
        float tempo = 120.0f;
        QStringList texts;
        NoteArrays notes;
        ASSERT_EQ(ReadSmfFile(tempo, texts, notes, in, 0, nullptr, NoteTempoRule::AsProject), expected.size());
        EXPECT_EQ(lyricsOf(notes), expected.join(u'|').toStdString());
        EXPECT_EQ(texts.value(1).toStdString(), (u"@rem project="_s + name.text).toStdString());
    }
}

// The plain export writes its texts in code page 932: a song whose lyrics, label and name are
// half-width syllables comes back as written, through the import and as a ".wsq".
TEST(SmfTextEncoding, HalfWidthSyllablesComeBackFromThePlainExport) {
    NoteArrays song;
    const QStringList lyrics{u"ﾆｬ"_s, u"ﾅｰ"_s, u"ﾃｨ"_s, u"ﾄｳ"_s};
    song.resizeNotes(qint32(lyrics.size()));
    for (qint32 i = 0; i < song.noteCount(); ++i) {
        song.Lyrics[i] = lyrics[i];
        song.Lengths[i] = 480;
        song.NoteNums[i] = 36;
        song.NoteExt[i] = u"\t100\t\t\t\tlabel="_s + lyrics[i];
    }
    const QByteArray data = SmfFileBytes(120.0f, {u"@rem project=ﾆｬ"_s}, song, QString(), {});
    const auto check = [&](const NoteArrays& back) {
        ASSERT_EQ(back.noteCount(), song.noteCount());
        for (qint32 i = 0; i < song.noteCount(); ++i) {
            EXPECT_EQ(back.Lyrics[i].toStdString(), lyrics[i].toStdString());
            EXPECT_EQ(GetNoteOption(back.NoteExt[i], u"label"_s).toStdString(), lyrics[i].toStdString());
        }
    };
    Bytes in(data);
    qint32 count = 0;
    float tempo = 120.0f;
    NoteArrays imported;
    ASSERT_EQ(ImportSmfTrack(in, 2, count, tempo, imported), song.noteCount());
    check(imported);
    Bytes wsq(data);
    QStringList texts;
    NoteArrays opened;
    ASSERT_EQ(ReadSmfFile(tempo, texts, opened, wsq, 0, nullptr, NoteTempoRule::AsProject), song.noteCount());
    check(opened);
    EXPECT_TRUE(texts.contains(u"@rem project=ﾆｬ"_s)) << texts.join(u'|').toStdString();
}

namespace {

NoteArrays songOf(const QStringList& lyrics, const QStringList& exts) {
    NoteArrays song;
    song.resizeNotes(qint32(lyrics.size()));
    for (qint32 i = 0; i < song.noteCount(); ++i) {
        song.Lyrics[i] = lyrics[i];
        song.Lengths[i] = 480;
        song.NoteNums[i] = 36;
        song.NoteExt[i] = exts.value(i, u"\t100\t\t\t\t"_s);
    }
    return song;
}

std::string digest(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

}  // namespace

// Songs whose every text code page 932 holds (kana, kanji, half-width kana, a character the code page
// keeps as another, "?" that the lyric loses, flags and labels, a kanji name) are written byte for byte
// as the writers have always written them, in every form; nothing is listed as written in UTF-8.
TEST(SmfTextEncoding, ASongThatCodePage932HoldsIsWrittenAsEver) {
    const NoteArrays kana = songOf({u"あ"_s, u"きゃ"_s, u"R"_s, u"ん"_s}, {});
    const NoteArrays mixed = songOf({u"強"_s, u"ｶﾞ"_s, u"?か"_s, u"表〜"_s, u"la"_s},
                                    {u"\t90\t\tg-5\t\tlabel=歌"_s, u"\t100\t\t\t\t"_s,
                                     u"\t100\t\t\t10 20\tlabel=ﾃｨ"_s});
    const struct {
        const char* what;
        const NoteArrays& song;
        QString name;
        std::string smf, tm, aq, vsq;  // SHA-256 of the bytes
    } cases[] = {
        {"kana", kana, u"歌"_s, "068093840a643fc2bfee6c612edcc0b51ac5d4b3f74962a79bc923ed66fdcad8",
         "2d03ee7e0f6cb9f1a59d00abc769e1ed48e20414262eccb16ee692b43e72490b",
         "bc0ddc42a236b597d991cb4e9f0219cd8f7863474ca7cd2c0b5c35ea8c000c16",
         "dca7a00229db30e31124bb297cc0bef1f8fd10455ca6b4acb58f6cf87765e8b9"},
        {"kanji, half-width kana, flags and labels", mixed, u"ﾃｽﾄ 表"_s,
         "ec845deeef54ef40b68dd33eaf0927eafad46e5ca6e02f9772c7a8333ee40a93",
         "46cefb0ee117002bda1a397d7c37bdc890ce90ffc83c591760629c9176c6bd74",
         "8a9ff646ded3e4d5c76112541da780c4330f17a6692a5b155b150cdb237eefae",
         "eb9e92987c31d8d63dfc5c8ad520d550b2858ab1bf0239ddc03176145d924f09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QList<ExportTextInUtf8> utf8;
        const QStringList header{u"@rem project="_s + c.name, u"@set tempo=120"_s};
        EXPECT_EQ(digest(SmfFileBytes(120.0f, header, c.song, QString(), {}, &utf8)), c.smf);
        EXPECT_EQ(digest(SmfFileBytes(120.0f, header.mid(0, 1), c.song, u"TM"_s, {}, &utf8)), c.tm);
        EXPECT_EQ(digest(SmfFileBytes(120.0f, header.mid(0, 1), c.song, u"AQ"_s, {}, &utf8)), c.aq);
        EXPECT_EQ(digest(VsqFileBytes(120.0f, c.song, &utf8)), c.vsq);
        EXPECT_TRUE(utf8.isEmpty());
    }
}

// Lyrics, a label and the song's name that code page 932 cannot hold ("ゔ", "Ça", "è", alone or among
// kana) are written in UTF-8 and read back as written: the MIDI export through the import and as a ".wsq"
// (its header texts too), the VSQ export through its reader. The texts the code page holds keep their
// bytes, and the writers list the ones they wrote in UTF-8.
TEST(SmfTextEncoding, TextsCodePage932CannotHoldComeBackAsWritten) {
    const struct {
        const char* what;
        QStringList lyrics;
        QString label;  // of the first note
        QString name;
    } cases[] = {
        {"hiragana vu among kana", {u"あ"_s, u"ゔ"_s, u"か"_s}, u"ゔ"_s, u"歌ゔ"_s},
        {"Latin letters alone", {u"Ça"_s, u"è"_s, u"la"_s}, u"è"_s, u"è"_s},
        {"a lone letter among ASCII", {u"la"_s, u"è"_s, u"la"_s}, QString(), u"Ça va"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList exts;
        for (qsizetype i = 0; i < c.lyrics.size(); ++i)
            exts << (i == 0 && !c.label.isEmpty() ? u"\t100\t\t\t\tlabel="_s + c.label : u"\t100\t\t\t\t"_s);
        const NoteArrays song = songOf(c.lyrics, exts);
        QList<ExportTextInUtf8> expected{{-1, u"@rem project="_s + c.name}};
        if (Cp932::canEncode(c.name)) expected.clear();
        QList<ExportTextInUtf8> expectedVsq;
        for (qint32 i = 0; i < song.noteCount(); ++i) {
            if (i == 0 && !c.label.isEmpty() && !Cp932::canEncode(c.label))
                expected.append({0, u"0000: label="_s + c.label});
            if (!Cp932::canEncode(song.Lyrics[i])) {
                expected.append({i, song.Lyrics[i]});
                expectedVsq.append({i, song.Lyrics[i]});
            }
        }
        const auto lyricsOf = [](const NoteArrays& notes) {
            QStringList l;
            for (qint32 i = 0; i < notes.noteCount(); ++i) l << notes.Lyrics[i];
            return l.join(u'|').toStdString();
        };
        QStringList sung;
        for (const QString& l : c.lyrics)
            if (l != u"R") sung << l;

        QList<ExportTextInUtf8> utf8;
        const QByteArray data = SmfFileBytes(120.0f, {u"@rem project="_s + c.name}, song, QString(), {}, &utf8);
        EXPECT_TRUE(utf8 == expected);
        // The texts the code page holds are written in it as ever.
        EXPECT_TRUE(data.contains(Cp932::encode(u"このファイル形式は予告無く変更・廃止される可能性があります。"_s)));
        Bytes in(data);
        qint32 count = 0;
        float tempo = 120.0f;
        NoteArrays imported;
        ASSERT_GT(ImportSmfTrack(in, 2, count, tempo, imported), 0);
        EXPECT_EQ(lyricsOf(imported), sung.join(u'|').toStdString());
        EXPECT_EQ(GetNoteOption(imported.NoteExt[0], u"label"_s).toStdString(), c.label.toStdString());
        Bytes wsq(data);
        QStringList texts;
        NoteArrays opened;
        ASSERT_GT(ReadSmfFile(tempo, texts, opened, wsq, 0, nullptr, NoteTempoRule::AsProject), 0);
        EXPECT_EQ(lyricsOf(opened), c.lyrics.join(u'|').toStdString());
        EXPECT_TRUE(texts.contains(u"@rem project="_s + c.name)) << texts.join(u'|').toStdString();

        QList<ExportTextInUtf8> vsqUtf8;
        const QByteArray vsq = VsqFileBytes(120.0f, song, &vsqUtf8);
        EXPECT_TRUE(vsqUtf8 == expectedVsq);
        Bytes vin(vsq);
        qint16 track = 2;
        NoteArrays read;
        ASSERT_GT(ReadVsqFile(vin, tempo, read, track), 0);
        read.Lyrics.removeAll(u"R"_s);
        EXPECT_EQ(read.Lyrics.join(u'|').toStdString(), sung.join(u'|').toStdString());
    }
}

namespace {

// The sequence text of a VSQ file: the bytes of its "DM:" text events after their heads, joined.
QByteArray vsqSequence(const QByteArray& vsq) {
    QByteArray text;
    // Byte FF begins every meta event and is no byte of code page 932 or UTF-8 text.
    for (qsizetype at = vsq.indexOf("\xFF\x01"); at >= 0 && at + 2 < vsq.size(); at = vsq.indexOf("\xFF\x01", at + 2)) {
        const QByteArray event = vsq.mid(at + 3, uchar(vsq[at + 2]));
        if (event.startsWith("DM:")) text += event.mid(8);
    }
    return text;
}

}  // namespace

// A VSQ file is read by the programs made for it in code page 932: its sequence text stays in code page
// 932 whatever lyrics the song has, so each line holding only what the code page holds (every other
// lyric, the track's name "メイン") reads there as written. A lyric the code page lacks ("ゔ", "Ça",
// "한", "𠮷", alone or beside kana and kanji) keeps its line's frame ("L0=\"", the closing quote and
// the symbols) and is UTF-8 after the mark EF BB BF, which this program's reader reads back as written;
// those notes are listed for the closing message.
TEST(VsqTextEncoding, EveryTextCodePage932HoldsReadsRightInCodePage932AndEveryLyricComesBack) {
    const struct {
        const char* what;
        QStringList lyrics;
    } cases[] = {
        {"kana, kanji and half-width kana", {u"あ"_s, u"強"_s, u"ｶﾞ"_s, u"R"_s, u"茨ｻｿ"_s}},
        {"hiragana vu among kana", {u"あ"_s, u"ゔ"_s, u"か"_s, u"強"_s}},
        {"kana and vu in one lyric", {u"あゔ"_s, u"き"_s}},
        {"Latin letters among ASCII and kana", {u"Ça"_s, u"la"_s, u"か"_s}},
        {"no lyric code page 932 holds", {u"ゔ"_s, u"한"_s}},
        {"a character beyond the basic plane after kanji", {u"強𠮷"_s, u"か"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const NoteArrays song = songOf(c.lyrics, {});
        QList<ExportTextInUtf8> utf8, lacking;
        for (qint32 i = 0; i < song.noteCount(); ++i)
            if (!Cp932::canEncode(song.Lyrics[i])) lacking.append({i, song.Lyrics[i]});
        const QByteArray vsq = VsqFileBytes(120.0f, song, &utf8);
        EXPECT_TRUE(utf8 == lacking);

        const QByteArray sequence = vsqSequence(vsq);
        const QStringList written = VsqSequenceText(120.0f, song).split(u'\n');
        const QStringList inCp932 = Cp932::decode(sequence).split(u'\n');
        ASSERT_EQ(inCp932.size(), written.size());
        if (lacking.isEmpty()) EXPECT_EQ(sequence, Cp932::encode(VsqSequenceText(120.0f, song)));
        for (qsizetype i = 0; i < written.size(); ++i) {
            if (Cp932::canEncode(written[i])) {
                EXPECT_EQ(inCp932[i].toStdString(), written[i].toStdString());
            } else {
                EXPECT_TRUE(inCp932[i].startsWith(u"L0=\""_s)) << inCp932[i].toStdString();
                EXPECT_TRUE(inCp932[i].endsWith(u"\",\"a\",0.000000,64,0,0"_s)) << inCp932[i].toStdString();
            }
        }

        Bytes in(vsq);
        float tempo = 120.0f;
        qint16 track = 2;
        NoteArrays read;
        ASSERT_GT(ReadVsqFile(in, tempo, read, track), 0);
        read.Lyrics.removeAll(u"R"_s);
        QStringList sung = c.lyrics;
        sung.removeAll(u"R"_s);
        EXPECT_EQ(read.Lyrics.join(u'|').toStdString(), sung.join(u'|').toStdString());
    }
}
