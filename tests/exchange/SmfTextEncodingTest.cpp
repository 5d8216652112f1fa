// The texts of MIDI files from every desktop: lyric and text events read as the program reads text files,
// in UTF-8 (with or without the byte-order mark) or in code page 932, whichever they were written in.
#include "exchange/midi/SmfFile.h"
#include "exchange/midi/SmfReader.h"
#include "platform/Cp932.h"
#include "song/NoteArrays.h"
#include "SmfFixtures.h"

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
