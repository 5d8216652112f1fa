// Project files made to hurt: every one loads what it can, within bounds, and says what it refused;
// and whatever a file holds, saving it twice gives the bytes of saving it once.
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "song/NoteExtension.h"
#include "song/PitchText.h"
#include "song/ProjectFile.h"
#include "support/NoteOptionNames.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace tova::test {
namespace {

using namespace Qt::Literals::StringLiterals;

struct Loaded {
    ProjectSettings settings;
    NoteArrays notes;
    QStringList problems;
};

Loaded load(const QString& text) {
    Loaded l;
    qint32 index = 0;
    ReadProjectText(text, l.settings, index, l.notes, &l.problems);
    l.notes.resizeNotes(index);
    return l;
}

// The text of a save, and of a save of what that save reads back as.
QString saved(const QString& text) {
    const Loaded l = load(text);
    return ProjectFileText(l.settings, l.notes);
}

QString pitchField(const Loaded& l, qint32 note) { return SplitNoteExt(l.notes.NoteExt.value(note))[ExtPitches]; }

TEST(HostileProjectFile, ASongTempoIsTakenAsWrittenAndOnlyOneNoSongCanBeSungAtIsReplaced) {
    // Negative, beyond a single, or no number at all: 120, said at the line of the value; the rest of
    // the file loads.
    for (const auto& [text, said] : {std::pair{u"-5"_s, u"2行目: Tempoの値-5では歌えないため、120として読み込みました。"_s},
                                     {u"-0.5"_s, u"2行目: Tempoの値-0.5では歌えないため、120として読み込みました。"_s},
                                     {u"1e39"_s, u"2行目: Tempoの値1E+39では歌えないため、120として読み込みました。"_s},
                                     {u"x"_s, u"2行目: Tempoの値「x」が数値ではないため、120として読み込みました。"_s}}) {
        SCOPED_TRACE(text.toStdString());
        const Loaded l = load(u"[#SETTING]\r\nTempo="_s + text +
                              u"\r\nProjectName=p\r\n[#0000]\r\nLength=480\r\nLyric=あ\r\nNoteNum=60\r\n[#TRACKEND]\r\n"_s);
        EXPECT_EQ(l.settings.Tempo, 120.0f);
        EXPECT_EQ(l.settings.ProjectName, u"p"_s);
        ASSERT_EQ(l.notes.noteCount(), 1);
        EXPECT_EQ(l.notes.Lyrics[0], u"あ"_s);
        EXPECT_EQ(l.problems, QStringList{said});
    }
    // Beyond a double too: 120, said.
    const Loaded huge = load(u"Tempo=1e400\r\n[#TRACKEND]\r\n"_s);
    EXPECT_EQ(huge.settings.Tempo, 120.0f);
    ASSERT_EQ(huge.problems.size(), 1);
    EXPECT_TRUE(huge.problems[0].startsWith(u"1行目: Tempoの値"_s)) << huge.problems[0].toStdString();
    EXPECT_TRUE(huge.problems[0].endsWith(u"では歌えないため、120として読み込みました。"_s)) << huge.problems[0].toStdString();
    // Any other tempo is the song's as written, nothing said; 0 is no tempo, which gives 120.
    for (const auto& [text, tempo] : {std::pair{u"3.5e2"_s, 350.0f}, {u"550"_s, 550.0f}, {u"601"_s, 601.0f},
                                      {u"1000"_s, 1000.0f}, {u"3.4"_s, 3.4f}, {u"0.5"_s, 0.5f}, {u"0"_s, 120.0f}}) {
        const Loaded fine = load(u"Tempo="_s + text + u"\r\n[#TRACKEND]\r\n"_s);
        EXPECT_EQ(fine.settings.Tempo, tempo) << text.toStdString();
        EXPECT_TRUE(fine.problems.isEmpty()) << fine.problems.join(u'\n').toStdString();
    }
    // A note's tempo that a file cannot carry is not read (the note keeps no tempo of its own), and
    // said at the line that holds it.
    const Loaded notes = load(u"[#SETTING]\r\n[#0000]\r\nLength=480\r\nLyric=a\r\nTempo=0.001\r\n"
                              u"[#0001]\r\nLength=480\r\nLyric=a\r\nTempo=150\r\n"
                              u"[#0002]\r\nLength=480\r\nLyric=a\r\nTempo=0\r\n[#TRACKEND]\r\n"_s);
    ASSERT_EQ(notes.notes.noteCount(), 3);
    EXPECT_EQ(GetNoteOption(notes.notes.NoteExt[0], u"tempo"_s), QString());
    EXPECT_EQ(GetNoteOption(notes.notes.NoteExt[1], u"tempo"_s), u"150"_s);
    EXPECT_EQ(GetNoteOption(notes.notes.NoteExt[2], u"tempo"_s), QString());
    EXPECT_EQ(notes.problems,
              QStringList{u"5行目: Tempoの値が読めないか範囲外のため、読み込みませんでした。（2個のノート）"_s});
}

// A project of one note between options of its own, as the writer lays it out.
QString projectWithOption(const QString& entry) {
    return u"[#SETTING]\r\nTempo=120.00\r\nTracks=1\r\nProjectName=\r\nVoiceDir=\r\nOutFile=\r\nCacheDir=\r\n"
           u"Tool1=\r\nTool2=\r\n[#0000]\r\nLength=480\r\nLyric=あ\r\nNoteNum=60\r\n@mine=1\r\n"_s +
           entry + u"\r\n$direct=1\r\n[#TRACKEND]\r\n"_s;
}

// Every "@" and "$" option a project holds comes back byte for byte through an open and a save, whatever
// its name, in its place among the note's options; so does one read behind the notes of an open song
// (an append). A name the render cannot carry is kept and said, with the line that holds it and the key.
TEST(HostileProjectFile, EveryNoteOptionComesBackByteForByte) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"song.tvx"_s), saved = dir.filePath(u"saved.tvx"_s);
    const QString base = dir.filePath(u"base.tvx"_s);
    writeFile(base, Cp932::encode(u"[#0000]\r\nLength=240\r\nLyric=い\r\nNoteNum=62\r\n[#TRACKEND]\r\n"_s));
    for (const NamedOption& o : kNamedOptions) {
        const QString entry = QString::fromUtf16(o.entry);
        SCOPED_TRACE(entry.toStdString());
        const QString text = projectWithOption(entry);
        const QByteArray bytes = Cp932::encodeMarked(text);
        writeFile(path, bytes);

        ProjectSettings settings;
        NoteArrays notes;
        QStringList problems;
        qint32 index = 0;
        ReadProjectFile(path, settings, index, notes, &problems);
        ASSERT_EQ(index, 1);
        EXPECT_EQ(SplitNoteExt(notes.NoteExt[0])[ExtOptions], u"@mine=1\\n"_s + entry + u"\\n$direct=1"_s);
        WriteProjectFile(saved, settings, notes);
        EXPECT_TRUE(readFile(saved) == bytes) << readFile(saved).toStdString();
        const QString key = entry.section(u'=', 0, 0);
        if (o.renders) {
            EXPECT_TRUE(problems.isEmpty()) << problems.join(u'|').toStdString();
        } else {
            ASSERT_EQ(problems.size(), 1);
            EXPECT_TRUE(problems[0].startsWith(u"15行目"_s)) << problems[0].toStdString();
            EXPECT_TRUE(problems[0].contains(u"「"_s + key + u"」"_s)) << problems[0].toStdString();
        }

        // Appended behind the note of another project.
        ProjectSettings appendSettings;
        NoteArrays song;
        index = 0;
        ReadProjectFile(base, appendSettings, index, song);
        ProjectSettings discarded;
        problems.clear();
        ReadProjectFile(path, discarded, index, song, &problems);
        ASSERT_EQ(index, 2);
        WriteProjectFile(saved, appendSettings, song);
        const QString both = u"[#SETTING]\r\nTempo=120.00\r\nTracks=1\r\nProjectName=\r\nVoiceDir=\r\nOutFile=\r\n"
                             u"CacheDir=\r\nTool1=\r\nTool2=\r\n[#0000]\r\nLength=240\r\nLyric=い\r\nNoteNum=62\r\n"
                             u"[#0001]\r\nLength=480\r\nLyric=あ\r\nNoteNum=60\r\n@mine=1\r\n"_s +
                             entry + u"\r\n$direct=1\r\n[#TRACKEND]\r\n"_s;
        EXPECT_TRUE(readFile(saved) == Cp932::encodeMarked(both)) << readFile(saved).toStdString();
        EXPECT_EQ(problems.size(), o.renders ? 0 : 1);
    }
    // A name the render cannot carry is said once for all the notes that hold it.
    QString many = u"[#SETTING]\r\n"_s;
    for (int i = 0; i < 50; ++i) many += u"[#%1]\r\nLyric=あ\r\n@a%b=1\r\n"_s.arg(i);
    const Loaded l = load(many + u"[#TRACKEND]\r\n"_s);
    ASSERT_EQ(l.notes.noteCount(), 50);
    EXPECT_EQ(GetNoteOption(l.notes.NoteExt[49], u"@a%b"_s), u"1"_s);
    ASSERT_EQ(l.problems.size(), 1);
    EXPECT_TRUE(l.problems[0].startsWith(u"4行目"_s)) << l.problems[0].toStdString();  // the first note's line that holds it
    EXPECT_TRUE(l.problems[0].contains(u"50"_s)) << l.problems[0].toStdString();
    // An entry whose value is empty, or that has no "=", is no option: left out without a word, as always.
    const Loaded empty = load(u"[#0000]\r\nLyric=あ\r\n@own=\r\n@mine=1\r\n@bare\r\n$none=\r\n[#TRACKEND]\r\n"_s);
    EXPECT_EQ(SplitNoteExt(empty.notes.NoteExt[0])[ExtOptions], u"@mine=1"_s);
    EXPECT_TRUE(empty.problems.isEmpty());
}

TEST(HostileProjectFile, HeaderValuesAreCut) {
    const QString huge(1024 * 1024, u'x');
    const Loaded l = load(u"[#SETTING]\r\nProjectName="_s + huge + u"\r\nTool1="_s + huge + u"\r\nFlags="_s + huge +
                          u"\r\n[#TRACKEND]\r\n"_s);
    EXPECT_EQ(l.settings.ProjectName.size(), 4096);
    EXPECT_EQ(l.settings.Tool1.size(), 4096);
    EXPECT_EQ(l.settings.Flags.size(), 1024);
    ASSERT_EQ(l.problems.size(), 3);
    EXPECT_TRUE(l.problems[0].startsWith(u"2行目"_s));
    EXPECT_TRUE(l.problems[2].startsWith(u"4行目"_s));
}

// Each text once caused a second save to differ from the first.
TEST(HostileProjectFile, SavingTwiceGivesTheBytesOfSavingOnce) {
    const QString head = u"[#SETTING]\r\nTempo=120.00\r\n[#0000]\r\nLength=480\r\nLyric=あ\r\nNoteNum=60\r\n"_s;
    const QString bodies[] = {
        u"Flags=B50\tTempo=300\r\n"_s,           // a TAB inside a value
        u"@x=a\tb\r\n$y\tz=1\r\nLabel=a\tb\r\n"_s,  // in option values and keys
        u"PBType=OldData\r\nPiches=1 2,3\r\n"_s,  // a blank inside the first pitch value
        u"Piches=5, 6 ,7\r\n"_s,
        u"Piches=,\r\n"_s,
        u"Piches=1Q5,2Q\r\n"_s,
        u"Piches=-5,10,20000,3520000,20\r\n"_s,  // a replacement whose neighbour is damaged too (found by fuzzing)
    };
    for (const QString& body : bodies) {
        SCOPED_TRACE(body.toStdString());
        const QString once = saved(head + body + u"[#TRACKEND]\r\n"_s);
        EXPECT_EQ(saved(once), once);
        // A TAB never reaches the extension string's fields.
        EXPECT_EQ(SplitNoteExt(load(once).notes.NoteExt[0]).size(), 6);
    }
    // The blank is dropped, not turned into a second value.
    const QString pitches = saved(head + u"PBType=OldData\r\nPiches=1 2,3\r\n[#TRACKEND]\r\n"_s);
    EXPECT_TRUE(pitches.contains(u"PBType=OldData\r\nPiches=12,3\r\n"_s)) << pitches.toStdString();
}

TEST(HostileProjectFile, PitchListsAreBoundedByTheirNoteAndTheFile) {
    // A note of 480 file units (1920 ticks, one beat) uses 96 values and its lead-in.
    QString list = u"0"_s;
    list += (u",1"_s).repeated(100000);
    const Loaded l = load(u"[#0000]\r\nLength=480\r\nPiches="_s + list + u"\r\n[#TRACKEND]\r\n"_s);
    EXPECT_EQ(pitchField(l, 0).count(u' ') + 1, 96 + PitchLeadValues);
    EXPECT_EQ(PitchValuesForLength(1920), 96 + PitchLeadValues);

    // Notes of the longest length (3455999 file units): each takes what its length allows, until the
    // file's budget ends.
    const qsizetype perNote = PitchValuesForLength(3455999LL * 4);
    const QString longList = u"0"_s + (u",1"_s).repeated(perNote + 10);
    QString text;
    for (int i = 0; i < 4; ++i) text += u"[#000"_s + QString::number(i) + u"]\r\nLength=3455999\r\nPiches="_s + longList + u"\r\n"_s;
    text += u"[#TRACKEND]\r\n"_s;
    const Loaded big = load(text);
    ASSERT_EQ(big.notes.noteCount(), 4);
    qsizetype total = 0;
    for (qint32 i = 0; i < 4; ++i) total += pitchField(big, i).count(u' ') + 1;
    EXPECT_EQ(pitchField(big, 0).count(u' ') + 1, perNote);
    EXPECT_LT(pitchField(big, 3).count(u' ') + 1, perNote);
    EXPECT_EQ(total, MaxPitchValuesPerFile);
}

// A note's portamento points beyond what any note is drawn with (each is read again on every redraw)
// are cut, and said so; a note at the bound keeps every point without a word.
TEST(HostileProjectFile, PortamentoPointsAreBounded) {
    const auto points = [](int count) {
        QStringList p;
        for (int i = 0; i < count; ++i) p << QString::number(i % 50);
        return p.join(u',');
    };
    const Loaded many = load(u"[#SETTING]\r\n[#0000]\r\nLength=1920\r\nLyric=a\r\nNoteNum=60\r\nPBS=-40;0\r\nPBW="_s +
                             points(1000000) + u"\r\nPBY="_s + points(5000) + u"\r\n[#TRACKEND]\r\n"_s);
    ASSERT_EQ(many.notes.noteCount(), 1);
    EXPECT_EQ(GetNoteOption(many.notes.NoteExt[0], u"PBW"_s).count(u' ') + 1, 1024);
    EXPECT_EQ(GetNoteOption(many.notes.NoteExt[0], u"PBY"_s).count(u' ') + 1, 1024);
    ASSERT_EQ(many.problems.size(), 2);
    EXPECT_TRUE(many.problems[0].contains(u"PBWの値が長すぎる"_s)) << many.problems[0].toStdString();

    const Loaded bound = load(u"[#SETTING]\r\n[#0000]\r\nLength=1920\r\nLyric=a\r\nNoteNum=60\r\nPBW="_s + points(1024) +
                              u"\r\n[#TRACKEND]\r\n"_s);
    EXPECT_EQ(GetNoteOption(bound.notes.NoteExt[0], u"PBW"_s).count(u' ') + 1, 1024);
    EXPECT_TRUE(bound.problems.isEmpty());
}

TEST(HostileProjectFile, OnlyRegularFilesAreRead) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"x.tvx"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ProjectSettings s;
    NoteArrays notes;
    qint32 index = 0;
    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(ReadProjectFile(fifo, s, index, notes), FileError);
    EXPECT_THROW(ReadProjectFile(dir.path(), s, index, notes), FileError);
    EXPECT_LT(timer.elapsed(), 60000);  // a read that waited for a writer of the pipe would never end

    // Bytes that do not decode are said.
    const QString bad = dir.filePath(u"bad.tvx"_s);
    writeFile(bad, "[#SETTING]\r\nProjectName=\x82\r\n[#TRACKEND]\r\n");
    QStringList problems;
    ReadProjectFile(bad, s, index, notes, &problems);
    EXPECT_EQ(problems.size(), 1);
}

// Many thousands of keys the reader does not know, in one note and over many notes: the load says so
// in a bounded number of lines (one a key, at most twenty), and reading stays linear.
TEST(HostileProjectFile, ManyUnknownKeysGiveABoundedMessage) {
    QString one = u"[#0000]\r\nLength=480\r\nLyric=a\r\n"_s;
    for (int k = 0; k < 100000; ++k) one += u"Key%1=v\r\n"_s.arg(k);
    QString many;
    for (int n = 0; n < 2000; ++n) many += u"[#%1]\r\nLyric=a\r\nOwn%2=x\r\n"_s.arg(n, 4, 10, QChar(u'0')).arg(n);
    for (const QString& body : {one, many}) {
        const Loaded l = load(u"[#SETTING]\r\n"_s + body + u"[#TRACKEND]\r\n"_s);
        EXPECT_GE(l.notes.noteCount(), 1);
        EXPECT_EQ(l.problems.size(), 20);
        EXPECT_TRUE(l.problems.first().contains(u"読み込めない項目"_s)) << l.problems.first().toStdString();
    }
}

}  // namespace
}  // namespace tova::test
