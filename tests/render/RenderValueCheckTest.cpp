// The check of a render's values before anything is written: a refused note value is named by its
// note and field.
#include "render/RenderNotePlan.h"
#include "render/RenderValueCheck.h"
#include "song/ReservedNoteVariables.h"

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

// A note variable "@name=value" is carried by the render batch as a variable of the note's own when
// its name is one the batch line sets as it stands: any characters but "%" (it would expand), a double
// quote, control characters, and blanks before the name (the line would set the name without them);
// not empty, and none of the render's own program and path names. Any other option, or one without "=",
// is left out of the render (and said); the values of the carried ones are still checked.
TEST(RenderValueCheckTest, NoteVariableNamesTheBatchCanCarry) {
    const char16_t* carried[] = {u"@ブレス=30", u"@my-var=2", u"@v.1=3", u"@cachedır=/tmp/x", u"@TMPDıR=x",
                                 u"@Ｘ１=1",     u"@\U00020BB7=1", u"@e\u0301t=1", u"@Flag_2=g-5", u"@tools=x",
                                 u"@ёлка=1",    u"@٣=1",       u"@my var=1", u"@a,b=1", u"@mix!=1", u"@x(1)=1",
                                 u"@a&b=1",     u"@a|b=1",     u"@a<b=1",   u"@a>b=1", u"@a^b=1", u"@a\u3000b=1",
                                 u"@a+b=1",     u"@a/b=1",     u"@x =1",    u"@tool =1", u"@mine2=", u"@a=b=c"};
    for (const char16_t* entry : carried) {
        const QString e = QString::fromUtf16(entry);
        SCOPED_TRACE(e.toStdString());
        EXPECT_EQ(NoteVariableEntryFault(e), NoteVariableFault::None);
        RenderNotePlan note;
        note.name = QStringLiteral("a");
        note.sampleExt = QStringLiteral(".wav");
        note.userVariables << e;
        EXPECT_NO_THROW(CheckRenderValues({}, {note}));
    }
    const struct { const char16_t* entry; NoteVariableFault fault; } leftOut[] = {
        {u"@a%b%=1", NoteVariableFault::Malformed},  {u"@a%b=1", NoteVariableFault::Malformed},
        {u"@a\"b=1", NoteVariableFault::Malformed},  {u"@a\u0001b=1", NoteVariableFault::Malformed},
        {u"@a\u007fb=1", NoteVariableFault::Malformed}, {u"@a\tb=1", NoteVariableFault::Malformed},
        {u"@ x=1", NoteVariableFault::Malformed},    {u"@\tx=1", NoteVariableFault::Malformed},
        {u"@=x", NoteVariableFault::Malformed},      {u"@mine2", NoteVariableFault::Malformed},
        {u"@a\xD800" u"b=1", NoteVariableFault::Malformed}, {u"@ tool=1", NoteVariableFault::Malformed},
        {u"@tool=/bin/rm", NoteVariableFault::Reserved}, {u"@Cachedir=/tmp", NoteVariableFault::Reserved},
        {u"@LD_PRELOAD=x", NoteVariableFault::Reserved},
    };
    for (const auto& c : leftOut) {
        const QString e = QString::fromUtf16(c.entry);
        SCOPED_TRACE(e.toStdString());
        EXPECT_EQ(NoteVariableEntryFault(e), c.fault);
    }
    // A carried name with a value the line cannot hold refuses the render, naming the note.
    RenderNotePlan note;
    note.index = 1;
    note.userVariables << QStringLiteral("@my var=50%");
    EXPECT_THROW(CheckRenderValues({}, {note}), RenderValueError);
}

}  // namespace
}  // namespace tova
