// A save into a file itself that a killed program left unfinished is finished before the program reads
// that file (its settings, an ini file, a project, a bank's oto.ini and prefix.map) and when the
// program starts, and the user is told which file was finished.
#include "MainWindowRig.h"
#include "core/SettingsFile.h"
#include "core/clsIniFile.h"
#include "render/AliasLookup.h"
#include "render/OtoIni.h"
#include "song/ProjectFile.h"
#include "support/StoppedSave.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace tova;
using namespace tova::test;
using namespace Qt::StringLiterals;

namespace {

using Rig = MainWindowRig;

// `lines` lines "<key><i>=<tag>...", then the last line: the one a reader is asked about.
QByteArray lines(const QByteArray& key, int count, const QByteArray& tag, const QByteArray& last) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i) bytes += key + QByteArray::number(i) + "=" + tag + QByteArray(20, 'x') + "\r\n";
    return bytes + last;
}

// What a save killed after its first block leaves: the new first block, the old rest, zeros up to the
// new size where the new content is the longer.
QByteArray halfSaved(const QByteArray& old, const QByteArray& fresh) {
    return fresh.left(4096) + old.mid(4096) + QByteArray(std::max<qsizetype>(0, fresh.size() - old.size()), '\0');
}

QByteArray project(int notes, const QByteArray& name) {
    QByteArray bytes = "[#SETTING]\r\nTempo=120.00\r\nTracks=1\r\nProjectName=" + name + "\r\n";
    for (int i = 0; i < notes; ++i)
        bytes += "[#" + QByteArray::number(i).rightJustified(4, '0') + "]\r\nLength=480\r\nLyric=a\r\nNoteNum=60\r\n";
    return bytes + "[#TRACKEND]\r\n";
}

}  // namespace

// Each reader of the program's own files, on a file whose save into itself was killed after its first
// block: the reader sees the new content whole, and one message names the file.
TEST(InterruptedSave, EachReaderOfTheProgramsFilesFinishesAnInterruptedSaveFirst) {
    struct Row {
        const char* what;
        QString file;  // in the program folder
        QByteArray old, fresh;
        std::function<QString()> read;  // reads the file as the program does; what it found
        QString expected;
    } rows[] = {
        {"the settings file", u"setting.ini"_s, lines("Pad", 300, "o", "VoiceRoot=/old/voices\r\n"),
         lines("Pad", 320, "n", "VoiceRoot=/new/voices\r\n"),
         [] {
             LoadSettings();
             return settings().VoiceRoot;
         },
         u"/new/voices"_s},
        {"an ini file", u"settings/autopitch.ini"_s, lines("k", 300, "o", "Preset=old\r\n"),
         lines("k", 250, "n", "Preset=new\r\n"),
         [] {
             clsIniFile ini;
             ini.setName(u"autopitch"_s);
             ini.Load();
             return ini.Item(u"Preset"_s);
         },
         u"new"_s},
        {"a project", u"songs/song.tvx"_s, project(200, "old"), project(260, "new"),
         [] {
             ProjectSettings s;
             NoteArrays notes;
             qint32 index = 0;
             ReadProjectFile(SystemPaths::programFolder() + u"/songs/song.tvx"_s, s, index, notes);
             return s.ProjectName + u' ' + QString::number(notes.noteCount());
         },
         u"new 260"_s},
        {"a bank's oto.ini", u"bank/oto.ini"_s, lines("o", 300, "o", "last.wav=old,1,2,3,4,5\r\n"),
         lines("n", 280, "n", "last.wav=new,1,2,3,4,5\r\n"),
         [] {
             LoadOtoIni(SystemPaths::programFolder() + u"/bank"_s);
             const QString index = OtoIndex().Value(u"new"_s);
             return index.isEmpty() ? u"-"_s : OtoTable()[index.toInt()].section(u'\t', 0, 0);
         },
         u"last.wav"_s},
        {"a bank's prefix.map", u"bank/prefix.map"_s, lines("C", 300, "o", "D4\t\t_old\r\n"),
         lines("C", 330, "n", "D4\t\t_new\r\n"),
         [] { return QString::number(LoadPrefixMap(SystemPaths::programFolder() + u"/bank"_s)); }, u"331"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OwnJournalFolder journal;
        ScopedProgramFolder program;
        ScopedFakePorts modal;
        settings() = Settings();
        const QString path = program.path() + u'/' + row.file;
        writeFile(path, row.old);
        ASSERT_TRUE(keepAndStop({path}, {row.fresh}));
        overwriteInPlace(path, halfSaved(row.old, row.fresh));

        EXPECT_EQ(row.read(), row.expected);
        EXPECT_EQ(readFile(path), row.fresh);
        EXPECT_EQ(modal.messageBox.shown.size(), 1);
        EXPECT_EQ(modal.messageBox.lastText(), path + u": 中断された保存を最後まで書き込みました。"_s);
        EXPECT_EQ(journal.entries(), QStringList());
        ClearOtoTable();
    }
    settings() = Settings();
}

// At start every interrupted save of the user is finished, whatever file it was (a frequency table
// here, which no reader settles), and the user is told before anything else is read.
TEST(InterruptedSave, TheProgramsStartFinishesEveryInterruptedSave) {
    OwnJournalFolder journal;
    Rig rig;
    const QString table = rig.path(u"voice/a_wav.frq"_s);
    const QByteArray old(9000, 'o'), fresh(6000, 'n');
    writeFile(table, old);
    ASSERT_TRUE(keepAndStop({table}, {fresh}));
    overwriteInPlace(table, halfSaved(old, fresh));
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(readFile(table), fresh);
    QStringList shown;
    for (const MessageRequest& m : rig.modal.messageBox.shown) shown << m.text;
    EXPECT_TRUE(shown.contains(table + u": 中断された保存を最後まで書き込みました。"_s)) << shown.join(u" | "_s).toStdString();
    EXPECT_EQ(journal.entries(), QStringList());
}
