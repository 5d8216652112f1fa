#include "core/MessageTable.h"
#include "support/TestSupport.h"
#include "ProgramFolderFixture.h"

#include <gtest/gtest.h>

namespace tova {
namespace {

QByteArray utf16le(const QString& text) {
    QByteArray out;
    for (QChar c : text) {
        out += char(c.unicode() & 0xFF);
        out += char(c.unicode() >> 8);
    }
    return out;
}

class MessageTableTest : public test::ProgramFolderFixture {
protected:
    void TearDown() override {
        MessageTable().Clear();
        test::ProgramFolderFixture::TearDown();
    }
    void load(const QByteArray& bytes) {
        test::writeFile(file(QStringLiteral("res/message.txt")), bytes);
        LoadMessageTable();
    }
};

TEST_F(MessageTableTest, FileWithoutByteOrderMarkAndWithLfLineEnds) {
    load(utf16le(u"保存しますか？\tSave?\n{1}を作成しました。\t{1} created.\\n{2}\n"_qs));
    EXPECT_EQ(GetMessage(u"保存しますか？"_qs), u"Save?"_qs);
    EXPECT_EQ(GetMessage(u"{1}を作成しました。"_qs, u"C:\\new\\a.wav"_qs, u"{1}"_qs),
              u"C:\\new\\a.wav created.\r\n{1}"_qs);
    EXPECT_EQ(GetMessage(u"載っていない"_qs), u"載っていない"_qs);
}

TEST_F(MessageTableTest, LineRules) {
    const QString text =
        u"\uFEFF"                            // byte-order mark
        u"  # コメント\tcomment\r\n"        // comment after leading spaces
        u"\r\n"                             // empty line
        u"TABなし\r\n"                      // no TAB
        u"  a  \t  b  \r\n"                 // spaces trimmed
        u"\" q \"\t\" r \"\r"             // quotes keep inner spaces; lone CR ends the line
        u"e\t\"\"\r\n"                     // two quotes stay two quotes
        u"t\tx\ty\r\n"                      // later TABs stay in the value
        u"a\tsecond\r\n"                    // the first entry of a key wins
        u"\"end \"\tspace\r\n"              // a key that ends in a space must be quoted
        u"w\t\u3000全角\u3000\r\n"          // full-width spaces are not trimmed
        u"x\uFEFFy\tz\r\n"                  // a mark inside a line is skipped too
        u"last\tno line end"_qs;
    load(QByteArray("\xFF\xFE", 2) + utf16le(text));
    const clsMap& t = MessageTable();
    EXPECT_FALSE(t.ContainsKey(u"# コメント"_qs));
    EXPECT_FALSE(t.ContainsKey(u"TABなし"_qs));
    const std::pair<QString, QString> entries[] = {
        {u"a"_qs, u"b"_qs},          {u" q "_qs, u" r "_qs},      {u"e"_qs, u"\"\""_qs},
        {u"t"_qs, u"x\ty"_qs},      {u"end "_qs, u"space"_qs},   {u"w"_qs, u"\u3000全角\u3000"_qs},
        {u"xy"_qs, u"z"_qs},         {u"last"_qs, u"no line end"_qs},
    };
    for (const auto& [key, value] : entries) {
        EXPECT_TRUE(t.ContainsKey(key)) << key.toStdString();
        EXPECT_EQ(t.Value(key), value) << key.toStdString();
    }
    EXPECT_FALSE(t.ContainsKey(u"end"_qs));
    EXPECT_EQ(GetMessage(u"end"_qs), u"end"_qs);
}

TEST_F(MessageTableTest, MissingFileEmptiesTheTable) {
    load(utf16le(u"a\tb\r\n"_qs));
    EXPECT_EQ(GetMessage(u"a"_qs), u"b"_qs);
    QFile::remove(file(QStringLiteral("res/message.txt")));
    LoadMessageTable();
    EXPECT_TRUE(MessageTable().Keys().isEmpty());
    EXPECT_EQ(GetMessage(u"a"_qs), u"a"_qs);
}

// Without a table entry the built-in text is the template.
TEST(GetMessage, FillsPlaceholdersAndLineBreaksOfTheBuiltInText) {
    struct Case {
        QString key;
        QString a1, a2;
        QString expected;
    };
    const Case cases[] = {
        {u"予期せぬエラー：{1}"_qs, u"Disk full"_qs, {}, u"予期せぬエラー：Disk full"_qs},
        {u"一行目\\n二行目"_qs, {}, {}, u"一行目\r\n二行目"_qs},
        // Arguments go in verbatim: a Windows path keeps its backslash-n, a "{2}" in argument 1 stays.
        {u"{1}を作成しました。"_qs, u"C:\\new\\a.wav"_qs, {}, u"C:\\new\\a.wavを作成しました。"_qs},
        {u"{1}/{2}"_qs, u"{2}"_qs, u"x"_qs, u"{2}/x"_qs},
        {u"{1}{1}"_qs, u"{1}"_qs, {}, u"{1}{1}"_qs},
        // Every occurrence of a placeholder is filled.
        {u"{2}-{1}-{2}"_qs, u"a"_qs, u"b"_qs, u"b-a-b"_qs},
    };
    for (const auto& c : cases) {
        MessageArg a1 = c.a1.isNull() ? MessageArg() : MessageArg(c.a1);
        MessageArg a2 = c.a2.isNull() ? MessageArg() : MessageArg(c.a2);
        EXPECT_EQ(GetMessage(c.key, a1, a2), c.expected) << c.key.toStdString();
    }
}

TEST(GetMessage, MissingArgumentsLeaveTheirPlaceholdersAndNumbersShowAsText) {
    EXPECT_EQ(GetMessage(u"{1} と {2}"_qs, u"a"_qs), u"a と {2}"_qs);
    EXPECT_EQ(GetMessage(u"{3}{4}{5}{0}"_qs, 1, 2, 3, 4), u"34{5}{0}"_qs);
    EXPECT_EQ(GetMessage(u"{1}|{2}|{3}|{4}"_qs, 42, 0.5, 1.5f, true), u"42|0.5|1.5|True"_qs);
    EXPECT_EQ(GetMessage(u"{1}"_qs, QString()), QString());  // an empty text is a given argument
}

// A user's text of unbounded length (a lyric, a name) gives way where its line is longer than a message
// box shows: it keeps its start and ends with "…", and the numbers and the words around it stay whole, so
// the box shows the line as it is. A message that fits reads as before, and a text not marked as the
// user's (a path, which the box shortens in its middle) is not touched here.
TEST(GetMessage, AUsersTextGivesWayWhereItsLineIsLongerThanABoxShows) {
    // The refusal of a length after merging notes: its line has room for a lyric of 19 characters.
    const QString refusal = u"{1}番目の音符（歌詞「{2}」）の長さ{3}は、プロジェクトファイルに書ける長さ（{4}まで）を超えています。"
                            u"音符を短くするか分けてから保存してください。"_qs;
    const auto refused = [](const QString& lyric) {
        return u"2番目の音符（歌詞「"_qs + lyric +
               u"」）の長さ3456000は、プロジェクトファイルに書ける長さ（3455999まで）を超えています。音符を短くするか分けてから保存してください。"_qs;
    };
    const QString chou = u"ちょう"_qs.repeated(20);
    const QString wide = u"a"_qs + u"\U00020BB7"_qs.repeated(30);  // a character beyond the first plane, 30 times
    const QString plugin = u"プラグイン'{1}'が返したオプション{2}は、描画に使うプログラムやファイルの名前を変えるため、"
                           u"描画では使えません（オプションはそのまま取り込みました）。"_qs;
    const auto pluginSaid = [](const QString& name, const QString& options) {
        return u"プラグイン'"_qs + name + u"'が返したオプション"_qs + options +
               u"は、描画に使うプログラムやファイルの名前を変えるため、描画では使えません（オプションはそのまま取り込みました）。"_qs;
    };
    const QString path = u"/home/user/"_qs + u"d"_qs.repeated(120) + u"/song.tvx"_qs;
    const struct {
        const char* what;
        QString key;
        QList<MessageArg> args;
        QString said;
    } cases[] = {
        {"a short lyric", refusal, {2, MessageArg::userText(u"か"_qs), 3456000, 3455999}, refused(u"か"_qs)},
        {"a lyric that just fits", refusal, {2, MessageArg::userText(chou.left(19)), 3456000, 3455999},
         refused(chou.left(19))},
        {"a lyric one character too long", refusal, {2, MessageArg::userText(chou.left(20)), 3456000, 3455999},
         refused(chou.left(18) + u"…"_qs)},
        {"a long lyric", refusal, {2, MessageArg::userText(chou), 3456000, 3455999}, refused(chou.left(18) + u"…"_qs)},
        {"a long lyric, not cut inside a character", refusal, {2, MessageArg::userText(wide), 3456000, 3455999},
         refused(wide.left(17) + u"…"_qs)},
        {"a lyric holding a line break, its lines fitting", refusal,
         {2, MessageArg::userText(u"ちょう\nちょう"_qs), 3456000, 3455999}, refused(u"ちょう\nちょう"_qs)},
        {"a long lyric holding a line break", refusal,
         {2, MessageArg::userText(u"ちょう\n"_qs + chou), 3456000, 3455999}, refused(u"ちょう…"_qs)},
        {"a line of its own after the lyric's", u"歌詞「{1}」\\n長さ{2}"_qs, {MessageArg::userText(chou + chou), 3456000},
         u"歌詞「"_qs + (chou + chou).left(95) + u"…」\r\n長さ3456000"_qs},
        {"two texts in one line share the room", plugin,
         {MessageArg::userText(u"n"_qs.repeated(40)), MessageArg::userText(u"@o"_qs.repeated(30))},
         pluginSaid(u"n"_qs.repeated(13) + u"…"_qs, u"@o"_qs.repeated(30).left(13) + u"…"_qs)},
        {"two texts, the shorter whole", plugin,
         {MessageArg::userText(u"名前"_qs), MessageArg::userText(u"@o"_qs.repeated(30))},
         pluginSaid(u"名前"_qs, u"@o"_qs.repeated(30).left(25) + u"…"_qs)},
        {"a long path is left to the box", u"{1}を作成しました。"_qs, {path}, path + u"を作成しました。"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MessageArg none;
        const QString said = GetMessage(c.key, c.args.value(0, none), c.args.value(1, none), c.args.value(2, none),
                                        c.args.value(3, none));
        EXPECT_EQ(said.toStdString(), c.said.toStdString());
    }
}

TEST(StripQuotes, RemovesOnlyAPairAroundAtLeastOneCharacter) {
    const std::pair<QString, QString> cases[] = {
        {u"\" a \""_qs, u" a "_qs}, {u"\"\""_qs, u"\"\""_qs}, {u"\"x"_qs, u"\"x"_qs},
        {u"x\""_qs, u"x\""_qs},     {u"\"\"\""_qs, u"\""_qs},   {QString(), QString()},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(StripQuotes(in), out) << in.toStdString();
}

}  // namespace
}  // namespace tova
