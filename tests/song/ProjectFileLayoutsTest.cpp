// Project files as the program writes them and as other tools write them, in code page 932 and UTF-8,
// clean and with bytes code page 932 does not define: what each opens as, what opening says, and what a
// save writes unedited and after an edit of one note.
#include "platform/Cp932.h"
#include "song/ProjectFile.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tova;
using namespace Qt::Literals::StringLiterals;

namespace {

// The settings lines of the writer's layout with the tempo as given: project name "テスト", output
// "表.wav" (5C second bytes).
#define SETTINGS_932(tempo)                    \
    "[#SETTING]\r\n"                           \
    "Tempo=" tempo "\r\n"                      \
    "Tracks=1\r\n"                             \
    "ProjectName=\x83\x65\x83\x58\x83\x67\r\n" \
    "VoiceDir=%VOICE%uta\r\n"                  \
    "OutFile=\x95\x5c.wav\r\n"                 \
    "CacheDir=\x95\x5c.cache\r\n"              \
    "Tool1=catena\r\n"                         \
    "Tool2=vorsa\r\n"
#define WRITTEN_SETTINGS_932 SETTINGS_932("120.00")

// The second note, "ソ", and the end.
#define LAST_NOTE_932    \
    "[#0001]\r\n"        \
    "Length=240\r\n"     \
    "Lyric=\x83\x5c\r\n" \
    "NoteNum=62\r\n"     \
    "[#TRACKEND]\r\n"

// Two notes as the writer lays them out: "あ" with the label "サビ", and "ソ".
#define NOTES_932          \
    "[#0000]\r\n"          \
    "Length=480\r\n"       \
    "Lyric=\x82\xa0\r\n"   \
    "NoteNum=60\r\n"       \
    "PreUtterance=\r\n"    \
    "Label=\x83T\x83r\r\n" \
    LAST_NOTE_932

const char kWritten[] = WRITTEN_SETTINGS_932 NOTES_932;

// The same song as another tool writes it: the tempo without decimals, a key this program does not
// read ("Modulation", on line 15), an option line, no empty timing line.
#define OTHER_932         \
    SETTINGS_932("120")   \
    "[#0000]\r\n"         \
    "Length=480\r\n"      \
    "Lyric=\x82\xa0\r\n"  \
    "NoteNum=60\r\n"      \
    "Intensity=100\r\n"   \
    "Modulation=0\r\n"    \
    "PBS=-40;0\r\n"       \
    LAST_NOTE_932

// What the writer makes of it.
const char kOtherWritten[] =
    WRITTEN_SETTINGS_932
    "[#0000]\r\n"
    "Length=480\r\n"
    "Lyric=\x82\xa0\r\n"
    "NoteNum=60\r\n"
    "Intensity=100\r\n"
    "PBS=-40;0\r\n"
    LAST_NOTE_932;

QByteArray utf8(const char* cp932) { return Cp932::decode(QByteArray(cp932)).toUtf8(); }
QByteArray marked(const char* cp932) { return Cp932::utf8Mark() + utf8(cp932); }

const QString Undecodable = u"文字コード（シフトJIS）として読めない部分があります。"_s;
QString unknownKey(int line) {
    return u"%1行目: 「Modulation」は読み込めない項目のため、読み込みませんでした。"_s.arg(line);
}
QString sectionNotRead(const QString& header, int line = 1) {
    return u"%1行目: 「%2」は読み込めない項目のため、読み込みませんでした。"_s.arg(line).arg(header);
}

struct LayoutCase {
    const char* name;
    QByteArray file;       // on disk
    QStringList lyrics;    // the song it opens as (empty: not compared, the lyrics hold undecodable bytes)
    QStringList said;      // what opening says
    QByteArray saved;      // what a save of the song as opened writes (empty: the file itself)
};

// Opens the file, saves it, and saves it again after the first note's number changed from 60 to 61:
// the saves are `saved` and `saved` with that one line changed.
void checkLayout(const LayoutCase& c) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString in = dir.filePath(u"in.tvx"_s), out = dir.filePath(u"out.tvx"_s);
    test::writeFile(in, c.file);
    ProjectSettings s;
    NoteArrays notes;
    notes.makeEmpty();
    qint32 index = 0;
    QStringList problems;
    ReadProjectFile(in, s, index, notes, &problems);
    EXPECT_EQ(index, 2);
    if (!c.lyrics.isEmpty()) EXPECT_EQ(notes.Lyrics, c.lyrics);
    EXPECT_EQ(notes.Lengths.mid(0, 2), QList<qint32>({1920, 960}));
    EXPECT_EQ(problems, c.said);

    const QByteArray saved = c.saved.isEmpty() ? c.file : c.saved;
    WriteProjectFile(out, s, notes);
    EXPECT_EQ(test::readFile(out), saved);

    ASSERT_EQ(notes.NoteNums.value(0), 36);
    notes.NoteNums[0] = 37;
    WriteProjectFile(out, s, notes);
    QByteArray edited = saved;
    const qsizetype at = edited.indexOf("NoteNum=60\r\n");
    ASSERT_GE(at, 0);
    edited.replace(at, 12, "NoteNum=61\r\n");
    EXPECT_EQ(test::readFile(out), edited);
}

// Files without a section of their own before the settings, clean or not, in either encoding: the
// writer's own layout comes back byte for byte, another tool's in the writer's layout. A note before
// the settings stays a note.
TEST(ProjectFileLayouts, StoredFilesReadAndWriteAsTheyDid) {
    const QStringList lyrics = {u"あ"_s, u"ソ"_s};
    const LayoutCase cases[] = {
        {"the writer's layout, code page 932", kWritten, lyrics, {}, {}},
        {"the writer's layout, UTF-8", utf8(kWritten), lyrics, {}, {}},
        {"the writer's layout, UTF-8 after the mark", marked(kWritten), lyrics, {}, {}},
        {"another tool's layout, code page 932", OTHER_932, lyrics, {unknownKey(15)}, kOtherWritten},
        {"another tool's layout, UTF-8", utf8(OTHER_932), lyrics, {unknownKey(15)}, utf8(kOtherWritten)},
        {"a note before the settings",
         "[#0000]\r\nLength=480\r\nLyric=\x82\xa0\r\nNoteNum=60\r\nPreUtterance=\r\nLabel=\x83T\x83r\r\n" WRITTEN_SETTINGS_932 LAST_NOTE_932,
         lyrics, {}, kWritten},
        // A settings section between notes ends the note before it, which is kept, numbered or named.
        {"a note before a settings section between notes",
         WRITTEN_SETTINGS_932 "[#0000]\r\nLength=480\r\nLyric=\x82\xa0\r\nNoteNum=60\r\nPreUtterance=\r\nLabel=\x83T\x83r\r\n"
         "[#SETTING]\r\nTempo=120.00\r\n" LAST_NOTE_932,
         lyrics, {}, kWritten},
        {"a named note before a settings section between notes",
         WRITTEN_SETTINGS_932 "[#NOTE]\r\nLength=480\r\nLyric=\x82\xa0\r\nNoteNum=60\r\nPreUtterance=\r\nLabel=\x83T\x83r\r\n"
         "[#SETTING]\r\n" LAST_NOTE_932,
         lyrics, {}, kWritten},
        // UTF-8 holds no bytes of code page 932: an invalid sequence there reads as the replacement
        // character and is written as one.
        {"UTF-8 after the mark with an invalid byte",
         Cp932::utf8Mark() + utf8(WRITTEN_SETTINGS_932) + "Flags=B\xff\r\n" + utf8(NOTES_932), lyrics, {Undecodable},
         Cp932::utf8Mark() + utf8(WRITTEN_SETTINGS_932) + "Flags=B\xef\xbf\xbd\r\n" + utf8(NOTES_932)},
    };
    for (const LayoutCase& c : cases) checkLayout(c);
}

// Sections of the file's own before the settings (a version, a header, empty or not), one or several,
// hold no note: the song opens as without them, opening says each was not read, at its line, and a save
// after an edit writes the song without them, as it writes every key its reader does not keep.
TEST(ProjectFileLayouts, ASectionBeforeTheSettingsHoldsNoNote) {
    const QStringList lyrics = {u"あ"_s, u"ソ"_s};
    const auto after = [](const QString& header, int lines) {
        return QStringList{sectionNotRead(header), unknownKey(15 + lines)};
    };
    const LayoutCase cases[] = {
        {"a version line", "[#VERSION]\r\nFormat=1.2\r\n" OTHER_932, lyrics, after(u"[#VERSION]"_s, 2),
         kOtherWritten},
        {"a bare version text, UTF-8", utf8("[#VERSION]\r\nVersion1.2\r\n" OTHER_932), lyrics,
         after(u"[#VERSION]"_s, 2), utf8(kOtherWritten)},
        {"an empty header section", "[#HEADER]\r\n" OTHER_932, lyrics, after(u"[#HEADER]"_s, 1), kOtherWritten},
        {"a version before the writer's layout", "[#VERSION]\r\nFormat=1.2\r\n" WRITTEN_SETTINGS_932 NOTES_932, lyrics,
         {sectionNotRead(u"[#VERSION]"_s)}, kWritten},
        // Author "山田".
        {"a version and a header", "[#VERSION]\r\nFormat=1.2\r\n[#HEADER]\r\nAuthor=\x8e\x52\x93\x63\r\n" OTHER_932,
         lyrics, {sectionNotRead(u"[#VERSION]"_s), sectionNotRead(u"[#HEADER]"_s, 3), unknownKey(19)}, kOtherWritten},
        {"a version and a header before the writer's layout, UTF-8",
         utf8("[#VERSION]\r\nFormat=1.2\r\n[#HEADER]\r\nAuthor=\x8e\x52\x93\x63\r\n" WRITTEN_SETTINGS_932 NOTES_932),
         lyrics, {sectionNotRead(u"[#VERSION]"_s), sectionNotRead(u"[#HEADER]"_s, 3)}, utf8(kWritten)},
        {"an empty header, a version and a header with two lines",
         "[#HEADER]\r\n[#VERSION]\r\nFormat=1.2\r\n[#INFO]\r\nAuthor=\x8e\x52\x93\x63\r\nTitle=\r\n" WRITTEN_SETTINGS_932 NOTES_932,
         lyrics, {sectionNotRead(u"[#HEADER]"_s), sectionNotRead(u"[#VERSION]"_s, 2), sectionNotRead(u"[#INFO]"_s, 4)},
         kWritten},
    };
    for (const LayoutCase& c : cases) checkLayout(c);
}

// A code page 932 file holding bytes code page 932 does not define (a pair of an undefined row, a
// hiragana "ゔ" as a JIS X 0213 tool writes it, a cut-off pair, single bytes 80, A0 and FD) stays code
// page 932: the bytes are written back as they were wherever the song was not edited.
TEST(ProjectFileLayouts, BytesCodePage932DoesNotDefineAreWrittenBack) {
#define UNDEFINED_932                      \
    "[#SETTING]\r\n"                       \
    "Tempo=120.00\r\n"                     \
    "Tracks=1\r\n"                         \
    "ProjectName=\x83\x65\x85\x40\x80\r\n" \
    "VoiceDir=%VOICE%uta\xa0\r\n"          \
    "OutFile=\x95\x5c.wav\r\n"             \
    "CacheDir=\x95\x5c.cache\r\n"          \
    "Tool1=catena\r\n"                     \
    "Tool2=vorsa\r\n"                      \
    "Flags=B50\xfd\r\n"                    \
    "[#0000]\r\n"                          \
    "Length=480\r\n"                       \
    "Lyric=\x82\xf2\r\n"                   \
    "NoteNum=60\r\n"                       \
    "Label=\x83T\x86\xfc\r\n"              \
    "[#0001]\r\n"                          \
    "Length=240\r\n"                       \
    "Lyric=\x83\x5c\x81\r\n"               \
    "NoteNum=62\r\n"                       \
    "[#TRACKEND]\r\n"
    const LayoutCase cases[] = {
        {"the writer's layout", UNDEFINED_932, {}, {Undecodable}, {}},
        {"the writer's layout after a version section", "[#VERSION]\r\nFormat=1.2\r\n" UNDEFINED_932, {},
         {Undecodable, sectionNotRead(u"[#VERSION]"_s)}, UNDEFINED_932},
    };
    for (const LayoutCase& c : cases) checkLayout(c);

    // An edit that adds a character code page 932 lacks writes the whole file in UTF-8 after the mark,
    // as it does a clean file; the bytes it could not decode are then the characters U+EF80..U+EFFF
    // that this program reads back as those bytes (UTF-8 holds no byte of code page 932).
    const struct {
        const char* name;
        QByteArray file;
        QString saved;
    } lacking[] = {
        {"a clean file", kWritten, Cp932::decode(kWritten).replace(u"Lyric=ソ"_s, u"Lyric=ゔ"_s)},
        {"undecodable bytes", UNDEFINED_932,
         u"[#SETTING]\r\nTempo=120.00\r\nTracks=1\r\nProjectName=テ\uEF85@\uEF80\r\nVoiceDir=%VOICE%uta\uEFA0\r\n"
         u"OutFile=表.wav\r\nCacheDir=表.cache\r\nTool1=catena\r\nTool2=vorsa\r\nFlags=B50\uEFFD\r\n"
         u"[#0000]\r\nLength=480\r\nLyric=\uEF82\uEFF2\r\nNoteNum=60\r\nLabel=サ\uEF86\uEFFC\r\n"
         u"[#0001]\r\nLength=240\r\nLyric=ゔ\r\nNoteNum=62\r\n[#TRACKEND]\r\n"_s},
    };
    for (const auto& c : lacking) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"song.tvx"_s);
        test::writeFile(path, c.file);
        ProjectSettings s;
        NoteArrays notes;
        qint32 index = 0;
        ReadProjectFile(path, s, index, notes);
        ASSERT_EQ(index, 2);
        notes.Lyrics[1] = u"ゔ"_s;
        WriteProjectFile(path, s, notes);
        EXPECT_EQ(test::readFile(path), Cp932::utf8Mark() + c.saved.toUtf8());
    }
#undef UNDEFINED_932
}

}  // namespace
