// The check of a render's values before anything is written: a refused note value is named by its
// note and field.
#include "render/RenderNotePlan.h"
#include "render/RenderValueCheck.h"

#include <gtest/gtest.h>

#include <vector>

namespace tova {
namespace {

TEST(RenderValueCheckTest, ARefusedNoteValueNamesItsNoteAndField) {
    std::vector<RenderNotePlan> notes(3);
    for (int i = 0; i < 3; ++i) {
        notes[std::size_t(i)].index = i;
        notes[std::size_t(i)].name = QStringLiteral("a");
        notes[std::size_t(i)].sampleExt = QStringLiteral(".wav");
    }
    notes[2].rest = true;
    notes[2].flags = QStringLiteral("\"");  // a rest's values are not used
    EXPECT_NO_THROW(CheckRenderValues({}, notes));

    const struct {
        QString RenderNotePlan::*field;
        const char* value;
        const char* named;
        const char* bad;
    } rows[] = {
        {&RenderNotePlan::flags, "g\"x", "ノート1のフラグ", "（\"）"},
        {&RenderNotePlan::env, "0 5 35%", "ノート1のエンベロープ", "（%）"},
        {&RenderNotePlan::pitchText, "a\nb", "ノート1のピッチ", "（改行）"},
        {&RenderNotePlan::cacheFileName, "1_a\t.wav", "ノート1のキャッシュファイル名", "（制御文字 U+0009）"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.named);
        std::vector<RenderNotePlan> refused = notes;
        refused[1].*r.field = QString::fromUtf8(r.value);
        try {
            CheckRenderValues({}, refused);
            ADD_FAILURE() << "not refused";
        } catch (const RenderValueError& e) {
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(r.named))) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(r.bad))) << e.description().toStdString();
        }
    }
}

// A note variable "@name=value" renders when its name is made of letters of any script, digits, "_",
// "-" and "." and is none of the render's own program and path names. Any other name (one that would
// change what the batch line does, a blank, a control character, an empty one) or an entry without "="
// is refused naming the note and the option, before anything is written.
TEST(RenderValueCheckTest, NoteVariableNamesTheBatchCanCarryRender) {
    std::vector<RenderNotePlan> notes(2);
    for (int i = 0; i < 2; ++i) {
        notes[std::size_t(i)].index = i;
        notes[std::size_t(i)].name = QStringLiteral("a");
        notes[std::size_t(i)].sampleExt = QStringLiteral(".wav");
        notes[std::size_t(i)].userVariables << QStringLiteral("@mine=1");
    }
    const char16_t* carried[] = {u"@ブレス=30", u"@my-var=2", u"@v.1=3", u"@cachedır=/tmp/x", u"@TMPDıR=x",
                                 u"@Ｘ１=1",     u"@\U00020BB7=1", u"@e\u0301t=1", u"@Flag_2=g-5", u"@tools=x",
                                 u"@ёлка=1",    u"@٣=1"};
    for (const char16_t* entry : carried) {
        SCOPED_TRACE(QString::fromUtf16(entry).toStdString());
        std::vector<RenderNotePlan> plan = notes;
        plan[1].userVariables << QString::fromUtf16(entry);
        EXPECT_NO_THROW(CheckRenderValues({}, plan));
    }
    const char16_t* refused[] = {u"@a%b%=1", u"@a!b=1", u"@a&b=1", u"@a|b=1", u"@a<b=1", u"@a>b=1", u"@a^b=1",
                                 u"@a\"b=1", u"@na me=1", u"@a\u3000b=1", u"@a\u0001b=1", u"@a\u007fb=1",
                                 u"@a+b=1", u"@a/b=1", u"@=x", u"@mine2", u"@tool=/bin/rm", u"@Cachedir=/tmp",
                                 u"@LD_PRELOAD=x"};
    for (const char16_t* entry : refused) {
        const QString e = QString::fromUtf16(entry);
        SCOPED_TRACE(e.toStdString());
        std::vector<RenderNotePlan> plan = notes;
        plan[1].userVariables << e;
        try {
            CheckRenderValues({}, plan);
            ADD_FAILURE() << "not refused";
        } catch (const RenderValueError& error) {
            const QString said = error.description();
            EXPECT_TRUE(said.startsWith(QStringLiteral("ノート1のオプション「"))) << said.toStdString();
            // The key as the message shows it: control characters as their code.
            QString key = e.section(u'=', 0, 0);
            key.replace(QChar(0x01), QStringLiteral("<U+0001>")).replace(QChar(0x7f), QStringLiteral("<U+007F>"));
            EXPECT_TRUE(said.contains(u'「' + key + u'」')) << said.toStdString();
            EXPECT_TRUE(said.endsWith(QStringLiteral("wavファイルを生成しません。"))) << said.toStdString();
        }
    }
}

}  // namespace
}  // namespace tova
