#include "VoiceBankFixture.h"

#include "platform/FileSetCommit.h"
#include "voicebank/OtoIniFiles.h"
#include "voicebank/VoiceBankManager.h"

#include "core/Settings.h"
#include "platform/FakePorts.h"
#include "platform/Ports.h"
#include "platform/Vb.h"
#include "render/AliasLookup.h"
#include "render/MissingSamples.h"
#include "render/OtoIni.h"
#include "render/RenderNotePlanner.h"
#include "song/Song.h"
#include "support/StoppedSave.h"
#include "support/Unprivileged.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

using namespace tova;
using namespace tova::test;
using namespace Qt::StringLiterals;

namespace {

// A bank made like real ones: a code page 932 oto.ini with a comment, a blank line, a line with two
// "=", extra fields, a short line, empty fields, an entry for a missing file, a duplicate alias (the
// first in the file sorts last in the list), an entry naming a deeper sub-folder and one whose letter
// case differs from its sample; a sub-folder file with LF line ends that names a deeper folder too; a
// UTF-8 file with the byte-order mark whose last line has no end; a sub-folder without oto.ini.
const QString kRoot = u"# 録音 2009 ver.2\r\n"
                      u"\r\n"
                      u"ka.wav=か,10,20,-30,40,15\r\n"
                      u"ak.wav=か,1,2,3,4,5\r\n"
                      u"a.wav=あ,5,100,-50,60,20,x1,x2\r\n"
                      u"bad=line=x\r\n"
                      u"i.wav=い,1\r\n"
                      u"u.wav=う,,30,,50,\r\n"
                      u"missing.wav=み,1,2,3,4,5\r\n"
                      u"sub\\deeper\\x.wav=ぜ,1,2,3,4,5\r\n"
                      u"=\r\n"
                      u"KO.wav=こ,1,2,3,4,5\r\n"_s;
const QString kSub = u"sa.wav=さ,1,2,3,4,5\n"
                     u"deeper\\y.wav=ぞ,1,2,3,4,5\n"_s;
const QString kUtf = u"한.wav=한,1,2,3,4,5\r\n"
                     u"no-end.wav=の,1,2,3,4,5"_s;

QByteArray utf8Marked(const QString& text) { return Cp932::utf8Mark() + text.toUtf8(); }

// Every file of a folder tree: relative path -> bytes and time of last change.
struct Snapshot {
    QMap<QString, QByteArray> bytes;
    QMap<QString, QDateTime> times;
    explicit Snapshot(const QString& root) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString rel = QDir(root).relativeFilePath(path);
            bytes[rel] = readFile(path);
            times[rel] = QFileInfo(path).lastModified();
        }
    }
};

struct BankKept : ::testing::Test {
    BankFolder bank;
    ScopedFakePorts ports;
    VoiceBankManager m;

    void SetUp() override {
        settings() = Settings{};
        bank.oto(u"oto.ini"_s, kRoot);
        bank.oto(u"sub/oto.ini"_s, kSub);
        bank.file(u"utf/oto.ini"_s, utf8Marked(kUtf));
        bank.samples({u"ka.wav"_s, u"ak.wav"_s, u"a.wav"_s, u"i.wav"_s, u"u.wav"_s, u"ko.wav"_s, u"e.wav"_s,
                      u"sub/sa.wav"_s, u"sub/extra.wav"_s, u"sub/deeper/x.wav"_s, u"sub/deeper/y.wav"_s, u"utf/한.wav"_s,
                      u"nooto/n.wav"_s});
        // Old times, so that a file written again shows it even within the same second.
        const QDateTime old = QDateTime::currentDateTime().addDays(-400);
        for (const QString& f : {u"oto.ini"_s, u"sub/oto.ini"_s, u"utf/oto.ini"_s}) {
            QFile file(bank.path(f));
            file.open(QIODevice::ReadWrite);
            file.setFileTime(old, QFileDevice::FileModificationTime);
        }
        LoadOtoIni(bank.root());
    }
    void TearDown() override {
        ClearOtoTable();
        settings() = Settings{};
        FileSetCommit::testHook() = nullptr;
    }
    bool open(const std::function<void()>& inside, const QString& name = u"か"_s) {
        return m.ShowDialog(bank.root(), name, QString(), bank.path(u"cache"_s), false, inside);
    }
    int row(const QString& text, const QString& alias = QString()) const {
        for (int i = 0; i < m.rows.size(); ++i)
            if (m.rows[i].text == text && (alias.isNull() || m.rows[i].item(1) == alias)) return i;
        return -1;
    }
    // The entry the program's loaded table finds for a name or alias.
    static QString lookup(const QString& key) {
        const QString index = OtoIndex().Value(key);
        return index.isEmpty() ? QString() : OtoTable()[index.toInt()].section(u'\t', 0, 0);
    }
};

QByteArray encodedAs(const QString& file, const QString& text) {
    return file.startsWith(u"utf/"_s) ? text.toUtf8() : Cp932::encode(text);
}

}  // namespace

TEST_F(BankKept, AnUneditedSaveTouchesNoFileAndCreatesNone) {
    const Snapshot before(bank.root());
    ASSERT_TRUE(open([&] { m.cmdOK_Click(); }));
    const Snapshot after(bank.root());
    EXPECT_EQ(after.bytes, before.bytes);
    EXPECT_EQ(after.times, before.times);
    // Only one row for the entry KO.wav and the sample ko.wav.
    EXPECT_GE(row(u"KO.wav"_s), 0);
    EXPECT_EQ(row(u"ko.wav"_s), -1);
    EXPECT_EQ(row(u"nooto\\n.wav"_s, u""_s) >= 0, true);
}

// A file no edit reaches keeps its bytes and is not written again, whatever its line ends and bytes;
// the edited file changes in its line only.
TEST_F(BankKept, AFileNoEditReachesIsNotWrittenAgain) {
    const QByteArray odd = "a.wav=\x82\xa0,1,2,3,4,5\r"    // a lone CR
                           "b.wav=\xff\xfe,1,2,3,4,5\n"    // bytes that do not decode
                           "\r\n"
                           "c.wav=c,1,2,3,4,5\r\n"
                           "d.wav=\xef\xbd,1";             // a cut character, no line end
    bank.file(u"odd/oto.ini"_s, odd);
    QFile file(bank.path(u"odd/oto.ini"_s));
    file.open(QIODevice::ReadWrite);
    file.setFileTime(QDateTime::currentDateTime().addDays(-400), QFileDevice::FileModificationTime);
    file.close();
    const Snapshot before(bank.root());
    ASSERT_TRUE(open([&] {
        m.rows[row(u"ka.wav"_s, u"か"_s)].item(2) = u"11"_s;
        m.cmdOK_Click();
    }));
    const Snapshot after(bank.root());
    for (const QString& f : {u"odd/oto.ini"_s, u"sub/oto.ini"_s, u"utf/oto.ini"_s}) {
        EXPECT_EQ(after.bytes.value(f), before.bytes.value(f)) << f.toStdString();
        EXPECT_EQ(after.times.value(f), before.times.value(f)) << f.toStdString();
    }
    EXPECT_EQ(after.bytes.value(u"oto.ini"_s),
              Cp932::encode(QString(kRoot).replace(u"ka.wav=か,10,"_s, u"ka.wav=か,11,"_s)));
}

// After a save the list is what reading the files again gives: the same rows in the same order, with the
// same keys, values and lines, the same entries, and the same files to write into next time.
TEST_F(BankKept, AfterASaveTheListIsWhatReadingTheFilesGives) {
    using Edit = std::function<void(BankKept&)>;
    const auto set = [](const QString& text, const QString& alias, int item, const QString& value) -> Edit {
        return [=](BankKept& t) {
            const int r = t.row(text, alias);
            ASSERT_GE(r, 0) << text.toStdString();
            t.m.rows[r].item(item) = value;
        };
    };
    const struct {
        const char* what;
        std::vector<Edit> edits;
    } cases[] = {
        {"nothing changed", {}},
        {"a value", {set(u"ka.wav"_s, u"か"_s, 2, u"11"_s)}},
        {"an alias", {set(u"ka.wav"_s, u"か"_s, 1, u"カ"_s)}},
        {"a short line", {set(u"i.wav"_s, u"い"_s, 2, u"3"_s)}},
        {"extra fields", {set(u"a.wav"_s, u"あ"_s, 3, u"99"_s)}},
        {"the default overlap", {set(u"u.wav"_s, u"う"_s, 1, u"ウ"_s)}},
        {"values in three files", {set(u"sub\\sa.wav"_s, u"さ"_s, 2, u"9"_s), set(u"utf\\한.wav"_s, u"한"_s, 2, u"9"_s),
                                   set(u"KO.wav"_s, u"こ"_s, 4, u"-9"_s)}},
        // Written as the code of another character, which reading gives.
        {"a character the code page keeps as another", {set(u"ka.wav"_s, u"か"_s, 1, u"か\u301C"_s)}},
        // Read back, the TAB separates two fields.
        {"a value holding a TAB", {set(u"ka.wav"_s, u"か"_s, 2, u"1\t2"_s)}},
        // e.wav is a sample without entry: an alias that names it hides its own row.
        {"an alias naming a sample", {set(u"ka.wav"_s, u"か"_s, 1, u"e.wav"_s)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        bank.oto(u"oto.ini"_s, kRoot);
        bank.oto(u"sub/oto.ini"_s, kSub);
        bank.file(u"utf/oto.ini"_s, utf8Marked(kUtf));
        LoadOtoIni(bank.root());
        QString selected;
        ASSERT_TRUE(open([&] {
            for (const Edit& e : c.edits) e(*this);
            m.SetMultiSelect(true);
            m.rows[row(u"a.wav"_s)].selected = true;
            selected = m.rows[m.selectedRow].key;
            m.cmdOK_Click();
        }));
        VoiceBankManager read;
        read.VoiceFolder = bank.root();
        read.LoadEntries(u"RELOAD"_s);
        read.selectRow(read.rowOfKey(selected));
        ASSERT_EQ(m.rows.size(), read.rows.size());
        for (int i = 0; i < m.rows.size(); ++i) {
            const SampleRow& a = m.rows[i];
            const SampleRow& b = read.rows[i];
            EXPECT_EQ(a.key, b.key) << i;
            EXPECT_EQ(a.text, b.text) << i;
            for (int n = 1; n <= 8; ++n) EXPECT_EQ(a.item(n), b.item(n)) << i << "," << n;
            EXPECT_EQ(a.selected, b.selected) << i;
            EXPECT_EQ(a.origin.file, b.origin.file) << i;
            EXPECT_EQ(a.origin.line, b.origin.line) << i;
            EXPECT_EQ(a.origin.name, b.origin.name) << i;
        }
        EXPECT_EQ(m.selectedRow, read.selectedRow);
        EXPECT_EQ(m.EntryTable, read.EntryTable);
        ASSERT_EQ(m.EntryOrigins.size(), read.EntryOrigins.size());
        for (int i = 0; i < m.EntryOrigins.size(); ++i) {
            EXPECT_EQ(m.EntryOrigins[i].file, read.EntryOrigins[i].file) << i;
            EXPECT_EQ(m.EntryOrigins[i].line, read.EntryOrigins[i].line) << i;
        }
        ASSERT_EQ(m.OtoFiles.size(), read.OtoFiles.size());
        for (int f = 0; f < m.OtoFiles.size(); ++f) {
            const KeptTextFile& a = m.OtoFiles[f];
            const KeptTextFile& b = read.OtoFiles[f];
            EXPECT_EQ(a.path, b.path) << f;
            EXPECT_EQ(a.original, b.original) << f;
            EXPECT_EQ(a.bytes(), b.original) << f;
            ASSERT_EQ(a.lines.size(), b.lines.size()) << f;
            for (int l = 0; l < a.lines.size(); ++l) EXPECT_EQ(a.lines[l].text, b.lines[l].text) << f << ":" << l;
        }
    }
}

// A file another program changed while the manager was open, which the save did not write: after the
// save the list and the table the program takes hold what that file now says, as reading the files gives.
TEST_F(BankKept, AfterASaveAFileChangedOnDiskMeanwhileIsShownAsItNowStands) {
    const QString changed = QString(kSub).replace(u"sa.wav=さ,1,"_s, u"sa.wav=さ,77,"_s);
    ASSERT_TRUE(open([&] {
        bank.oto(u"sub/oto.ini"_s, changed);
        m.rows[row(u"ka.wav"_s, u"か"_s)].item(2) = u"11"_s;
        m.cmdOK_Click();
    }));
    EXPECT_EQ(bank.bytes(u"sub/oto.ini"_s), Cp932::encode(changed));
    const int sa = row(u"sub\\sa.wav"_s, u"さ"_s);
    ASSERT_GE(sa, 0);
    EXPECT_EQ(m.rows[sa].item(2), u"77"_s);
    VoiceBankManager read;
    read.VoiceFolder = bank.root();
    read.LoadEntries(u"RELOAD"_s);
    EXPECT_EQ(m.EntryTable.join(u'\n').toStdString(), read.EntryTable.join(u'\n').toStdString());
    EXPECT_EQ(OtoTable()[OtoIndex().Value(u"さ"_s).toInt()].section(u'\t', 2, 2), u"77"_s);
    EXPECT_EQ(OtoTable()[OtoIndex().Value(u"か"_s).toInt()].section(u'\t', 2, 2), u"11"_s);
}

// A UTF-8 file without the byte-order mark stays so after an edit: only the edited lines change, and it
// still reads as UTF-8 (valid UTF-8 holding bytes above 7F), also when the lines left are also clean code
// page 932 ("ああ" in UTF-8). A code page 932 file whose edit leaves only bytes that are UTF-8 too ("ﾃｧ" is
// C3 A7, the UTF-8 "ç") becomes UTF-8 after the mark, so that it still reads as it was written.
TEST_F(BankKept, AFileKeepsReadingAsWrittenAfterAnEdit) {
    const QString utf = u"ab.wav=ああ,1,2,3,4,5\r\nb.wav=か,1,2,3,4,5\r\nc.wav=か,1,2,3,4,5\r\n"_s;
    const QString cp = u"ab.wav=ﾃｧ,1,2,3,4,5\r\nb.wav=か,1,2,3,4,5\r\nc.wav=か,1,2,3,4,5\r\n"_s;
    const auto asUtf8 = [](const QString& t) { return t.toUtf8(); };
    const auto asCp932 = [](const QString& t) { return Cp932::encode(t); };
    const struct {
        const char* what;
        QString text;
        std::function<QByteArray(const QString&)> written;
        QStringList edited;  // the samples whose alias becomes ASCII
        std::function<QByteArray(const QString&)> saved;
        QString kept;  // the alias of ab.wav, read again
    } cases[] = {
        {"UTF-8, one of two kana lines", utf, asUtf8, {u"b.wav"_s}, asUtf8, u"ああ"_s},
        {"UTF-8, both kana lines", utf, asUtf8, {u"b.wav"_s, u"c.wav"_s}, asUtf8, u"ああ"_s},
        {"code page 932, one of two kana lines", cp, asCp932, {u"b.wav"_s}, asCp932, u"ﾃｧ"_s},
        {"code page 932, both kana lines", cp, asCp932, {u"b.wav"_s, u"c.wav"_s}, utf8Marked, u"ﾃｧ"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bank.file(u"utf/oto.ini"_s, c.written(c.text));
        QString expected = c.text;
        ASSERT_TRUE(open([&] {
            for (const QString& s : c.edited) {
                m.rows[row(u"utf\\"_s + s)].item(1) = u"x"_s;
                expected.replace(s + u"=か,"_s, s + u"=x,"_s);
            }
            m.cmdOK_Click();
        }));
        EXPECT_EQ(bank.bytes(u"utf/oto.ini"_s), c.saved(expected));
        VoiceBankManager read;
        read.VoiceFolder = bank.root();
        read.LoadEntries(u"RELOAD"_s);
        for (VoiceBankManager* manager : {&m, &read}) {
            const int r = manager->rowOfKey(u"utf\\ab.wav"_s);
            ASSERT_GE(r, 0);
            EXPECT_EQ(manager->rows[r].item(1).toStdString(), c.kept.toStdString());
        }
        LoadOtoIni(bank.root());
        EXPECT_EQ(lookup(c.kept), u"utf\\ab.wav"_s);
    }
}

// The oto.ini files users and this program make, each through the program's loading (every alias finds
// its line's values as the file writes them), the manager (it opens on the bank without a name to look
// for, and its rows hold the same values), an unedited save (the same bytes) and one alias edit (that
// line alone changes, in the file's own encoding). A TAB in a name part stands as U+2409 in the table
// and the rows; the line keeps its TAB.
TEST(BankFileLayouts, EachLoadsAsWrittenSavesUneditedAndTakesOneAliasEdit) {
    const auto cp932 = [](const QString& t) { return Cp932::encode(t); };
    const auto utf8 = [](const QString& t) { return t.toUtf8(); };
    const struct {
        const char* what;
        std::function<QByteArray(const QString&)> encoded;
        QString before;
        QStringList entries;  // the entry each alias finds (file, alias and values joined by TAB)
        QString edited;       // the row whose alias is changed, and its line before and after
        QString line, after;
    } cases[] = {
        {"the program's own writer", cp932, u"a.wav=あ,10,60,-100,50,20\r\nka.wav=か,,,,,\r\n"_s,
         {u"a.wav\tあ\t10\t60\t-100\t50\t20"_s, u"ka.wav\tか\t\t\t\t\t"_s},
         u"a.wav"_s, u"a.wav=あ,"_s, u"a.wav=い,"_s},
        {"the lines the format names", cp932,
         u"a.wav=\r\nka.wav=か,1,2,3,4,5\r\n\r\nbad=line=x\r\nnoequals\r\nsa.wav=さ\r\ni.wav=い,1\r\n"
         u"k2.wav=か,9,9,9,9,9\r\nu.wav=う,,30,,50,\r\nx.wav=x,1,2,3,4,5,extra\n"_s,
         {u"ka.wav\tか\t1\t2\t3\t4\t5"_s, u"sa.wav\tさ"_s, u"i.wav\tい\t1"_s, u"u.wav\tう\t\t30\t\t50\t"_s,
          u"x.wav\tx\t1\t2\t3\t4\t5\textra"_s},
         u"x.wav"_s, u"x.wav=x,"_s, u"x.wav=y,"_s},
        {"a TAB-indented line first", cp932, u"\ta.wav=タブ,1,2,3,4,5\r\nka.wav=か,1,2,3,4,5\r\n"_s,
         {u"\u2409a.wav\tタブ\t1\t2\t3\t4\t5"_s, u"ka.wav\tか\t1\t2\t3\t4\t5"_s},
         u"\u2409a.wav"_s, u"\ta.wav=タブ,"_s, u"\ta.wav=たぶ,"_s},
        {"TABs in later names", cp932, u"ka.wav=か,1,2,3,4,5\r\n\tb.wav=び,1,2,3,4,5\r\nc.wav\t=ち,6,7,8,9,10\r\n"_s,
         {u"ka.wav\tか\t1\t2\t3\t4\t5"_s, u"\u2409b.wav\tび\t1\t2\t3\t4\t5"_s,
          u"c.wav\u2409\tち\t6\t7\t8\t9\t10"_s},
         u"ka.wav"_s, u"ka.wav=か,"_s, u"ka.wav=き,"_s},
        {"UTF-8 without the mark, kanji aliases", utf8, u"iki.wav=息,1,2,3,4,5\r\ntuyo.wav=強,5,6,7,8,9\r\n"_s,
         {u"iki.wav\t息\t1\t2\t3\t4\t5"_s, u"tuyo.wav\t強\t5\t6\t7\t8\t9"_s},
         u"iki.wav"_s, u"iki.wav=息,"_s, u"iki.wav=呼,"_s},
        {"UTF-8 with the mark", utf8Marked, u"a.wav=あ,1,2,3,4,5\r\nb.wav=한,1,2,3,4,5\r\n"_s,
         {u"a.wav\tあ\t1\t2\t3\t4\t5"_s, u"b.wav\t한\t1\t2\t3\t4\t5"_s},
         u"a.wav"_s, u"a.wav=あ,"_s, u"a.wav=い,"_s},
        {"code page 932 kana, kanji and half-width kana", cp932,
         u"ka.wav=か,1,2,3,4,5\r\nkan.wav=漢字,1,2,3,4,5\r\nhw.wav=ｶﾞ,1,2,3,4,5\r\nso.wav=ソ表,1,2,3,4,5\r\n"_s,
         {u"ka.wav\tか\t1\t2\t3\t4\t5"_s, u"kan.wav\t漢字\t1\t2\t3\t4\t5"_s, u"hw.wav\tｶﾞ\t1\t2\t3\t4\t5"_s,
          u"so.wav\tソ表\t1\t2\t3\t4\t5"_s},
         u"kan.wav"_s, u"kan.wav=漢字,"_s, u"kan.wav=感じ,"_s},
        {"code page 932 whose bytes begin like UTF-8", cp932,
         u"te.wav=ﾃｧ,1,2,3,4,5\r\nmo.wav=縺あ,1,2,3,4,5\r\n"_s,
         {u"te.wav\tﾃｧ\t1\t2\t3\t4\t5"_s, u"mo.wav\t縺あ\t1\t2\t3\t4\t5"_s},
         u"te.wav"_s, u"te.wav=ﾃｧ,"_s, u"te.wav=ﾄｱ,"_s},
    };
    ScopedFakePorts ports;
    settings() = Settings{};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BankFolder bank;
        const QByteArray before = c.encoded(c.before);
        bank.file(u"oto.ini"_s, before);
        LoadOtoIni(bank.root());
        for (const QString& entry : c.entries) {
            const QString index = OtoIndex().Value(entry.section(u'\t', 1, 1));
            EXPECT_EQ(index.isEmpty() ? std::string() : OtoTable()[index.toInt()].toStdString(), entry.toStdString());
        }
        // Opened without a name to look for, saved unedited.
        VoiceBankManager m;
        bool shown = false;
        m.ShowDialog(bank.root(), QString(), QString(), bank.path(u"cache"_s), false, [&] {
            shown = true;
            for (const QString& entry : c.entries) {
                QStringList f = entry.split(u'\t');
                f.resize(7);
                const int r = m.rowOfKey(f[0]);
                ASSERT_GE(r, 0) << entry.toStdString();
                QStringList row{m.rows[r].text};
                for (int n = 1; n <= 6; ++n) row << m.rows[r].item(n);
                EXPECT_EQ(row.join(u'|').toStdString(), f.join(u'|').toStdString());
            }
            m.cmdOK_Click();
        });
        EXPECT_TRUE(shown);
        EXPECT_EQ(bank.bytes(u"oto.ini"_s), before);
        // One alias edited: its line alone changes, in the file's encoding.
        VoiceBankManager edit;
        edit.ShowDialog(bank.root(), QString(), QString(), bank.path(u"cache"_s), false, [&] {
            const int r = edit.rowOfKey(c.edited);
            ASSERT_GE(r, 0);
            edit.rows[r].item(1) = c.after.section(u'=', 1).chopped(1);
            edit.cmdOK_Click();
        });
        QString after = c.before;
        after.replace(c.line, c.after);
        EXPECT_EQ(bank.bytes(u"oto.ini"_s), c.encoded(after));
        LoadOtoIni(bank.root());
        EXPECT_FALSE(OtoIndex().Value(c.after.section(u'=', 1).chopped(1)).isEmpty());
        ClearOtoTable();
    }
}

// A TAB inside a line reads as a field separator, as a comma does: the row matches its line, so an
// unedited save leaves the line alone.
TEST_F(BankKept, ALineWithATabIsKeptByAnUneditedSave) {
    bank.oto(u"tab/oto.ini"_s, u"t.wav=た\tx,1,2,3,4,5,extra\r\n"_s);
    const Snapshot before(bank.root());
    ASSERT_TRUE(open([&] { m.cmdOK_Click(); }));
    EXPECT_EQ(Snapshot(bank.root()).bytes, before.bytes);
}

// A line whose alias (the text between "=" and the first ",") holds a TAB: the program's table and the
// manager's row both take the alias as one field, the TAB standing as U+2409, and every value in its
// place, so the load check finds nothing to say; the alias finds its entry. Pressing セット on the row
// without a change and saving keeps the line's bytes, and so does saving the bank as another file.
TEST_F(BankKept, AnAliasHoldingATabIsOneFieldInTheTableTheRowAndTheSave) {
    const QString line = u"ki.wav=き\tタブ,90,110,-708.4,60,20\r\n"_s;
    bank.oto(u"tab/oto.ini"_s, line);
    bank.samples({u"tab/ki.wav"_s});
    LoadOtoIni(bank.root());
    const QString entry = u"tab\\ki.wav\tき\u2409タブ\t90\t110\t-708.4\t60\t20"_s;
    const QString index = OtoIndex().Value(u"tab\\ki.wav"_s);
    ASSERT_FALSE(index.isEmpty());
    EXPECT_EQ(OtoTable()[index.toInt()], entry);
    EXPECT_EQ(CheckOtoEntry(entry), QString());
    EXPECT_EQ(OtoIndex().Value(u"き\u2409タブ"_s), index);
    const Snapshot before(bank.root());
    ASSERT_TRUE(open([&] {
        const int r = row(u"tab\\ki.wav"_s);
        ASSERT_GE(r, 0);
        QStringList shown{m.rows[r].text};
        for (int n = 1; n <= 6; ++n) shown << m.rows[r].item(n);
        EXPECT_EQ(shown.join(u'\t'), entry);
        m.selectRow(r);
        m.CurrentKey = m.rows[r].key;
        m.ShowParams();
        m.cmdSet_Click();
        EXPECT_EQ(m.rows[r].item(1), u"き\u2409タブ"_s);
        m.cmdOK_Click();
    }));
    EXPECT_EQ(Snapshot(bank.root()).bytes, before.bytes);
    // Saved as another file, from a bank of that line alone.
    BankFolder own;
    own.oto(u"oto.ini"_s, line);
    VoiceBankManager alone;
    bool saved = false;
    alone.ShowDialog(own.root(), QString(), QString(), own.path(u"cache"_s), false,
                     [&] { saved = alone.SaveOtoIni(own.path(u"other.ini"_s)); });
    ASSERT_TRUE(saved) << ports.messageBox.lastText().toStdString();
    EXPECT_EQ(own.bytes(u"other.ini"_s), Cp932::encode(line));
}

// The layouts of a line's text after "=": the writer's own (commas, extra fields after the six, empty
// fields, fewer fields, the alias alone), values separated by TABs alone or with a "," after them (a
// trailing one, a comment, an empty field, a comment or empty fields of five commas), a TAB after the
// alias with commas after it (and a trailing comma, a comment or a seventh field after the six), a TAB
// after the first comma, a trailing TAB, and the symbol for a TAB (U+2409) typed into an alias of a
// UTF-8 file. The program's table and the manager's row read each alike; the row's offset edited and
// saved in place writes the line with commas and its extra fields, and saved as another file writes the
// six values in the file's encoding, the alias as the line held it. An alias holding a TAB keeps the TAB
// as part of it where the commas alone give the six fields and only that reading puts numbers where
// numbers belong ("き<TAB>タブ,90,...", "a<TAB>,1,2,3,4,5"); where the values after the TAB hold the
// numbers, the TAB separates fields, as it always did.
TEST(BankFileLayouts, EachFieldLayoutReadsAlikeInTheTableAndTheRowAndTakesAnOffsetEdit) {
    const auto cp932 = [](const QString& t) { return Cp932::encode(t); };
    const struct {
        const char* what;
        std::function<QByteArray(const QString&)> encoded;
        QString rest;     // the line "a.wav=" + rest
        QString fields;   // the entry's fields, joined by "|"
        QString edited;   // the line's text after "=" once the offset is 7
    } cases[] = {
        {"commas", cp932, u"a,0,50,0,40,10"_s, u"a|0|50|0|40|10"_s, u"a,7,50,0,40,10"_s},
        {"extra fields", cp932, u"a,0,50,0,40,10,x,y"_s, u"a|0|50|0|40|10|x|y"_s, u"a,7,50,0,40,10,x,y"_s},
        {"empty fields", cp932, u"a,,,,,"_s, u"a|||||"_s, u"a,7,,,,"_s},
        {"fewer fields", cp932, u"a,0,50"_s, u"a|0|50"_s, u"a,7,50,,,"_s},
        {"the alias alone", cp932, u"a"_s, u"a"_s, u"a,7,,,,"_s},
        {"TABs alone", cp932, u"a\t0\t50\t0\t40\t10"_s, u"a|0|50|0|40|10"_s, u"a,7,50,0,40,10"_s},
        {"TABs, then a trailing comma", cp932, u"a\t0\t50\t0\t40\t10,"_s, u"a|0|50|0|40|10|"_s,
         u"a,7,50,0,40,10,"_s},
        {"TABs, then a comment after a comma", cp932, u"a\t0\t50\t0\t40\t10,comment"_s,
         u"a|0|50|0|40|10|comment"_s, u"a,7,50,0,40,10,comment"_s},
        {"TABs, then a TAB and a comma", cp932, u"a\t0\t50\t0\t40\t10\t,x"_s, u"a|0|50|0|40|10||x"_s,
         u"a,7,50,0,40,10,,x"_s},
        {"a TAB after the alias, commas after it", cp932, u"a\t0,50,0,40,10"_s, u"a|0|50|0|40|10"_s,
         u"a,7,50,0,40,10"_s},
        {"a TAB after the alias, commas after it, a trailing comma", cp932, u"a\t0,50,0,40,10,"_s,
         u"a|0|50|0|40|10|"_s, u"a,7,50,0,40,10,"_s},
        {"a TAB after the alias, commas after it, a comment", cp932, u"a\t0,50,0,40,10,comment"_s,
         u"a|0|50|0|40|10|comment"_s, u"a,7,50,0,40,10,comment"_s},
        {"a TAB after the alias, commas after it, a seventh field", cp932, u"a\t0,50,0,40,10,20"_s,
         u"a|0|50|0|40|10|20"_s, u"a,7,50,0,40,10,20"_s},
        {"TABs, then a comment of five commas", cp932, u"a\t0\t50\t0\t40\t10,x,y,z,w,v"_s,
         u"a|0|50|0|40|10|x|y|z|w|v"_s, u"a,7,50,0,40,10,x,y,z,w,v"_s},
        {"TABs around a word, then five empty fields", cp932, u"a\tx\t50\t0\t40\t10,,,,,"_s,
         u"a|x|50|0|40|10|||||"_s, u"a,7,50,0,40,10,,,,,"_s},
        {"a TAB after the first comma", cp932, u"a,0\t50,0,40,10"_s, u"a|0|50|0|40|10"_s, u"a,7,50,0,40,10"_s},
        {"a trailing TAB", cp932, u"a,0,50,0,40,10\t"_s, u"a|0|50|0|40|10|"_s, u"a,7,50,0,40,10,"_s},
        {"the symbol for a TAB in a UTF-8 alias", utf8Marked, u"a\u2409b,0,50,0,40,10"_s,
         u"a\u2409b|0|50|0|40|10"_s, u"a\u2409b,7,50,0,40,10"_s},
        {"an alias holding a TAB, the commas giving the six fields", cp932, u"き\tタブ,90,110,-708.4,60,20"_s,
         u"き\u2409タブ|90|110|-708.4|60|20"_s, u"き\tタブ,7,110,-708.4,60,20"_s},
        {"an alias holding a TAB, then an extra field", cp932, u"た\tx,1,2,3,4,5,extra"_s,
         u"た\u2409x|1|2|3|4|5|extra"_s, u"た\tx,7,2,3,4,5,extra"_s},
        {"an alias holding a TAB, its overlap empty", cp932, u"き\tタブ,90,110,-708.4,60,"_s,
         u"き\u2409タブ|90|110|-708.4|60|"_s, u"き\tタブ,7,110,-708.4,60,30"_s},
        {"an alias ending in a TAB", cp932, u"a\t,1,2,3,4,5"_s, u"a\u2409|1|2|3|4|5"_s, u"a\t,7,2,3,4,5"_s},
    };
    ScopedFakePorts ports;
    settings() = Settings{};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BankFolder bank;
        const QString before = u"a.wav="_s + c.rest + u"\r\n"_s;
        bank.file(u"oto.ini"_s, c.encoded(before));
        bank.samples({u"a.wav"_s});
        const QString entry = u"a.wav|"_s + c.fields;
        LoadOtoIni(bank.root());
        const QString index = OtoIndex().Value(u"a.wav"_s);
        ASSERT_FALSE(index.isEmpty());
        EXPECT_EQ(QString(OtoTable()[index.toInt()]).replace(u'\t', u'|').toStdString(), entry.toStdString());
        ClearOtoTable();
        // The row, its offset edited, saved as another file.
        VoiceBankManager other;
        other.ShowDialog(bank.root(), QString(), QString(), bank.path(u"cache"_s), false, [&] {
            const int r = other.rowOfKey(u"a.wav"_s);
            ASSERT_GE(r, 0);
            QStringList row{other.rows[r].text};
            for (int n = 1; n <= 6; ++n) row << other.rows[r].item(n);
            QStringList six = entry.split(u'|').mid(0, 7);
            six.resize(7);
            EXPECT_EQ(row.join(u'|').toStdString(), six.join(u'|').toStdString());
            other.rows[r].item(2) = u"7"_s;
            // The copy is in the encoding of the bank's own file, which holds every character of it.
            EXPECT_TRUE(other.SaveOtoIni(bank.path(u"other.ini"_s))) << ports.messageBox.lastText().toStdString();
            const QString written = u"a.wav="_s + c.edited.section(u',', 0, 5) + u"\r\n"_s;
            EXPECT_EQ(bank.bytes(u"other.ini"_s).toStdString(), c.encoded(written).toStdString());
        });
        EXPECT_EQ(bank.bytes(u"oto.ini"_s), c.encoded(before));
        // Saved in place.
        VoiceBankManager edit;
        edit.ShowDialog(bank.root(), QString(), QString(), bank.path(u"cache"_s), false, [&] {
            const int r = edit.rowOfKey(u"a.wav"_s);
            ASSERT_GE(r, 0);
            edit.rows[r].item(2) = u"7"_s;
            edit.cmdOK_Click();
        });
        EXPECT_EQ(Cp932::decodeMarked(bank.bytes(u"oto.ini"_s)).toStdString(),
                  (u"a.wav="_s + c.edited + u"\r\n"_s).toStdString());
    }
}

// Every reader of an oto.ini line takes the alias its entry holds: the program's table, its look-up (a
// note of that lyric renders from the sample, so the render says nothing is silent; the sample picker's
// row, the alias of its sample, finds the sample again), the manager's row, the manager's reload of
// the row and its unedited save. The lines the format names (a file alone, two "=", no "=", one alias
// twice, fewer fields), banks without TABs as this program, its default voice and other tools write
// them (extra fields, UTF-8 and LF ends, a sub-folder), the TAB layouts that keep an alias holding a
// TAB or a name indented by one, and lines whose values follow the alias after a TAB.
TEST(BankFileLayouts, EveryReaderTakesTheAliasTheEntryHolds) {
    const auto cp932 = [](const QString& t) { return Cp932::encode(t); };
    struct Find {
        QString lyric;
        QString entry;        // the entry the lyric finds, "" for none
        bool renders = true;  // a note of the lyric renders from the entry's sample (one found only)
    };
    const struct {
        const char* what;
        QByteArray own;  // the bank's oto.ini
        QByteArray sub;  // sub/oto.ini, none when empty
        QList<Find> finds;
    } cases[] = {
        {"the program's own writer", cp932(u"a.wav=あ,10,60,-100,50,20\r\nka.wav=か,,,,,\r\n"_s), {},
         {{u"あ"_s, u"a.wav\tあ\t10\t60\t-100\t50\t20"_s}, {u"か"_s, u"ka.wav\tか\t\t\t\t\t"_s},
          {u"a"_s, u"a.wav\tあ\t10\t60\t-100\t50\t20"_s}, {u"い"_s, QString()}}},
        {"the default voice's lines, without alias", cp932(u"a.wav=,0,50,0,40,10\r\nka.wav=,5,60,0,30,15\r\n"_s), {},
         {{u"a"_s, u"a.wav\t\t0\t50\t0\t40\t10"_s}, {u"ka.wav"_s, u"ka.wav\t\t5\t60\t0\t30\t15"_s}}},
        {"the lines the format names", cp932(u"e.wav=\r\nbad=line=x\r\nnoequals\r\na.wav=あ,1,2,3,4,5\r\n"
                                             u"b.wav=あ,6,7,8,9,10\r\ni.wav=い,1\r\nz.wav=お,0,0.0,0,20,10\r\n"_s), {},
         {{u"あ"_s, u"a.wav\tあ\t1\t2\t3\t4\t5"_s}, {u"b"_s, u"b.wav\tあ\t6\t7\t8\t9\t10"_s},
          {u"い"_s, u"i.wav\tい\t1"_s}, {u"お"_s, u"z.wav\tお\t0\t0.0\t0\t20\t10"_s}, {u"e"_s, QString()},
          {u"line"_s, QString()}, {u"x"_s, QString()}}},
        {"UTF-8 with LF ends and extra fields", utf8Marked(u"a.wav=あ,1,2,3,4,5,x,y\nb.wav=한,1,2,3,4,5\n"_s), {},
         {{u"あ"_s, u"a.wav\tあ\t1\t2\t3\t4\t5\tx\ty"_s}, {u"한"_s, u"b.wav\t한\t1\t2\t3\t4\t5"_s}}},
        {"a sub-folder's file", cp932(u"a.wav=あ,1,2,3,4,5\r\n"_s), cp932(u"ka.wav=か,5,6,7,8,9\r\n"_s),
         {{u"か"_s, u"sub\\ka.wav\tか\t5\t6\t7\t8\t9"_s}, {u"sub/ka"_s, u"sub\\ka.wav\tか\t5\t6\t7\t8\t9"_s}}},
        {"an alias holding a TAB", cp932(u"ki.wav=き\tタブ,90,110,-708.4,60,20\r\n"_s), {},
         {{u"き\u2409タブ"_s, u"ki.wav\tき\u2409タブ\t90\t110\t-708.4\t60\t20"_s},
          {u"き\tタブ"_s, u"ki.wav\tき\u2409タブ\t90\t110\t-708.4\t60\t20"_s}, {u"き"_s, QString()}}},
        {"a name indented by a TAB", cp932(u"\ta.wav=タブ,1,2,3,4,5\r\nka.wav=か,1,2,3,4,5\r\n"_s), {},
         {{u"タブ"_s, u"\u2409a.wav\tタブ\t1\t2\t3\t4\t5"_s, false}, {u"か"_s, u"ka.wav\tか\t1\t2\t3\t4\t5"_s}}},
        {"a TAB after the alias, commas after it", cp932(u"a.wav=あ\t20,120,-200,80,30\r\n"_s), {},
         {{u"あ"_s, u"a.wav\tあ\t20\t120\t-200\t80\t30"_s}, {u"あ\t20"_s, QString()}}},
        {"a TAB after the alias, six commas", cp932(u"a.wav=あ\t0,50,0,40,10,20\r\n"_s), {},
         {{u"あ"_s, u"a.wav\tあ\t0\t50\t0\t40\t10\t20"_s}}},
        {"values separated by TABs", cp932(u"a.wav=あ\t20\t120\t-200\t80\t30\r\n"_s), {},
         {{u"あ"_s, u"a.wav\tあ\t20\t120\t-200\t80\t30"_s}}},
        {"values separated by TABs, then a comment", cp932(u"a.wav=あ\t20\t120\t-200\t80\t30,comment\r\n"_s), {},
         {{u"あ"_s, u"a.wav\tあ\t20\t120\t-200\t80\t30\tcomment"_s}}},
    };
    ScopedFakePorts ports;
    settings() = Settings{};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BankFolder bank;
        bank.file(u"oto.ini"_s, c.own);
        if (!c.sub.isEmpty()) bank.file(u"sub/oto.ini"_s, c.sub);
        QStringList files;  // the samples of the entries found, as the entries name them
        for (const Find& f : c.finds)
            if (!f.entry.isEmpty() && !files.contains(f.entry.section(u'\t', 0, 0))) files << f.entry.section(u'\t', 0, 0);
        for (const QString& file : files) bank.samples({QString(file).replace(u'\\', u'/')});
        LoadOtoIni(bank.root());
        LoadPrefixMap(bank.root());

        Song song;
        song.VoiceDir = bank.root();
        song.resizeNotes(qint32(c.finds.size()));
        for (qint32 i = 0; i < c.finds.size(); ++i) {
            song.Lyrics[i] = c.finds[i].lyric;
            song.Lengths[i] = 480;
            song.NoteNums[i] = 60;
        }
        RenderNotePlanner planner(song, 0, nullptr);
        for (qint32 i = 0; i < c.finds.size(); ++i) {
            const Find& f = c.finds[i];
            SCOPED_TRACE(f.lyric.toStdString());
            // The look-up (which gives eight fields).
            QString name = f.lyric;
            const QStringList found = FindOtoAlias(name);
            const QString eight = f.entry.section(u'\t', 0, 7);
            const qsizetype fields = eight.isEmpty() ? 0 : eight.count(u'\t') + 1;
            EXPECT_EQ(found.mid(0, fields).join(u'\t').toStdString(), eight.toStdString());
            EXPECT_EQ(found.value(0).isEmpty(), f.entry.isEmpty());
            // The render of a note of that lyric.
            const RenderNotePlan plan = planner.Plan(i);
            if (f.entry.isEmpty() || f.renders) {
                MissingSamples missing;
                missing.add(song, plan);
                EXPECT_EQ(missing.text().isEmpty(), !f.entry.isEmpty()) << missing.text().toStdString();
                if (!f.entry.isEmpty()) {
                    EXPECT_EQ(plan.name, WithoutSampleExtension(found[0]));
                    EXPECT_EQ(plan.offset, Vb::Val(found[2]));
                }
            }
            // The sample picker's row for the sample (its alias) finds the sample again.
            if (f.entry.isEmpty()) continue;
            QString shown = GetSampleAlias(WithoutSampleExtension(found[0]));
            if (shown == f.lyric) EXPECT_EQ(FindOtoAlias(shown).value(0), found[0]);
        }

        // The manager's rows, each row's reload from its line, and an unedited save.
        VoiceBankManager m;
        bool shown = false;
        m.ShowDialog(bank.root(), QString(), QString(), bank.path(u"cache"_s), false, [&] {
            shown = true;
            for (const Find& f : c.finds) {
                if (f.entry.isEmpty()) continue;
                QStringList entry = f.entry.split(u'\t');
                entry.resize(7);
                const int r = m.rowOfKey(entry[0]);
                ASSERT_GE(r, 0) << f.entry.toStdString();
                QStringList row{m.rows[r].text};
                for (int n = 1; n <= 6; ++n) row << m.rows[r].item(n);
                EXPECT_EQ(row.join(u'\t').toStdString(), entry.join(u'\t').toStdString());
                if (f.entry.count(u'\t') < 6) continue;  // a reload of a line of fewer values fails
                m.rows[r].item(2) = u"changed"_s;
                QString path;
                m.ReloadEntry(r, path);
                EXPECT_EQ(m.rows[r].item(2).toStdString(), entry[2].toStdString()) << "reloaded";
            }
            m.cmdOK_Click();
        });
        EXPECT_TRUE(shown);
        EXPECT_EQ(bank.bytes(u"oto.ini"_s), c.own);
        ClearOtoTable();
    }
}

// Save As copies the rows of a bank in the encoding (with the byte-order mark or without) and the line
// ends of the bank's own oto.ini, so the copy holds what that file holds ("ゔ" and "한" in UTF-8); the
// rows of its sub-folders' files join it in that encoding. A bank without an oto.ini of its own gets a
// new file's code page 932 and CR LF.
TEST(BankFileLayouts, SaveAsCopiesTheRowsInTheEncodingAndLineEndsOfTheBanksOwnFile) {
    const auto cp932 = [](const QString& t) { return Cp932::encode(t); };
    const auto utf8 = [](const QString& t) { return t.toUtf8(); };
    const struct {
        const char* what;
        QByteArray own;  // the bank's own oto.ini (none when empty)
        QByteArray sub;  // sub/oto.ini (none when empty)
        QByteArray copy;
    } cases[] = {
        {"code page 932, CR LF", cp932(u"ka.wav=か,1,2,3,4,5\r\na.wav=あ,5,6,7,8,9\r\n"_s), {},
         cp932(u"ka.wav=か,1,2,3,4,5\r\na.wav=あ,5,6,7,8,9\r\n"_s)},
        {"code page 932, LF", cp932(u"ka.wav=か,1,2,3,4,5\na.wav=あ,5,6,7,8,9\n"_s), {},
         cp932(u"ka.wav=か,1,2,3,4,5\na.wav=あ,5,6,7,8,9\n"_s)},
        {"UTF-8 after the mark, holding ゔ", utf8Marked(u"vu.wav=ゔ,1,2,3,4,5\r\nka.wav=か,1,2,3,4,5\r\n"_s), {},
         utf8Marked(u"vu.wav=ゔ,1,2,3,4,5\r\nka.wav=か,1,2,3,4,5\r\n"_s)},
        {"UTF-8 after the mark, kana alone", utf8Marked(u"ka.wav=か,1,2,3,4,5\r\n"_s), {},
         utf8Marked(u"ka.wav=か,1,2,3,4,5\r\n"_s)},
        {"UTF-8 without the mark, LF, its last line without an end",
         utf8(u"iki.wav=息,1,2,3,4,5\nhan.wav=한,1,2,3,4,5"_s), {},
         utf8(u"iki.wav=息,1,2,3,4,5\nhan.wav=한,1,2,3,4,5\n"_s)},
        {"UTF-8, a code page 932 sub-folder file", utf8(u"a.wav=あ,1,2,3,4,5\n"_s), cp932(u"b.wav=び,1,2,3,4,5\r\n"_s),
         utf8(u"a.wav=あ,1,2,3,4,5\nsub\\b.wav=び,1,2,3,4,5\n"_s)},
        {"no oto.ini of its own, a UTF-8 sub-folder file", {}, utf8(u"b.wav=び,1,2,3,4,5\n"_s),
         cp932(u"sub\\b.wav=び,1,2,3,4,5\r\n"_s)},
    };
    ScopedFakePorts ports;
    settings() = Settings{};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BankFolder bank;
        if (!c.own.isEmpty()) bank.file(u"oto.ini"_s, c.own);
        if (!c.sub.isEmpty()) bank.file(u"sub/oto.ini"_s, c.sub);
        QDir().mkpath(bank.root());
        VoiceBankManager m;
        m.VoiceFolder = bank.root();
        m.LoadEntries(u"RELOAD"_s);
        EXPECT_TRUE(m.SaveOtoIni(bank.path(u"copy.ini"_s))) << ports.messageBox.lastText().toStdString();
        EXPECT_EQ(bank.bytes(u"copy.ini"_s).toStdString(), c.copy.toStdString());
        if (!c.own.isEmpty()) EXPECT_EQ(bank.bytes(u"oto.ini"_s), c.own);
    }
}

// An oto.ini that is a symbolic link to a file the bank shares between its folders stays a link; the
// file it names gets the edit. One that links out of the bank (a file of another bank, or of anyone's)
// is not written through: the bank gets its own file with the edit, and the file outside keeps its bytes.
TEST_F(BankKept, ALinkedFileStaysALinkAndItsFileGetsTheEdit) {
    QTemporaryDir shared;
    const QString inside = bank.path(u"common/oto.ini"_s), outside = shared.path() + u"/oto.ini"_s;
    writeFile(inside, Cp932::encode(u"l.wav=ら,1,2,3,4,5\r\n"_s));
    writeFile(outside, Cp932::encode(u"o.wav=お,1,2,3,4,5\r\n"_s));
    QDir().mkpath(bank.path(u"ln"_s));
    QDir().mkpath(bank.path(u"out"_s));
    ASSERT_TRUE(QFile::link(u"../common/oto.ini"_s, bank.path(u"ln/oto.ini"_s)));
    ASSERT_TRUE(QFile::link(outside, bank.path(u"out/oto.ini"_s)));
    ASSERT_TRUE(open([&] {
        m.rows[row(u"ln\\l.wav"_s)].item(2) = u"9"_s;
        m.rows[row(u"out\\o.wav"_s)].item(2) = u"8"_s;
        m.cmdOK_Click();
    }));
    EXPECT_TRUE(QFileInfo(bank.path(u"ln/oto.ini"_s)).isSymLink());
    EXPECT_EQ(readFile(inside), Cp932::encode(u"l.wav=ら,9,2,3,4,5\r\n"_s));
    EXPECT_FALSE(QFileInfo(bank.path(u"out/oto.ini"_s)).isSymLink());
    EXPECT_EQ(bank.bytes(u"out/oto.ini"_s), Cp932::encode(u"o.wav=お,8,2,3,4,5\r\n"_s));
    EXPECT_EQ(readFile(outside), Cp932::encode(u"o.wav=お,1,2,3,4,5\r\n"_s));
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"oto.ini"_s});
}

TEST_F(BankKept, OneEditChangesOneLineInTheFileItCameFrom) {
    using Act = std::function<void(BankKept&)>;
    const auto set = [](const QString& text, const QString& alias, int item, const QString& value) -> Act {
        return [=](BankKept& t) {
            const int r = t.row(text, alias);
            ASSERT_GE(r, 0) << text.toStdString();
            t.m.rows[r].item(item) = value;
            t.m.ListChanged = true;
        };
    };
    const auto copy = [](const QString& text) -> Act {
        return [=](BankKept& t) {
            t.m.selectRow(t.row(text));
            t.m.CurrentKey = t.m.rows[t.m.selectedRow].key;
            t.m.cmdCopy_Click();
        };
    };
    const auto del = [](const QString& text) -> Act {
        return [=](BankKept& t) {
            t.m.selectRow(t.row(text));
            t.m.CurrentKey = t.m.rows[t.m.selectedRow].key;
            t.m.cmdDel_Click();
        };
    };
    // `from` is the line as it stands (empty: the new line is appended), `to` the line after (empty: gone).
    const struct {
        const char* what;
        Act act;
        QString file, from, to;
    } cases[] = {
        {"a value", set(u"ka.wav"_s, u"か"_s, 2, u"11"_s), u"oto.ini"_s, u"ka.wav=か,10,20,-30,40,15\r\n"_s,
         u"ka.wav=か,11,20,-30,40,15\r\n"_s},
        {"extra fields kept", set(u"a.wav"_s, u"あ"_s, 3, u"99"_s), u"oto.ini"_s, u"a.wav=あ,5,100,-50,60,20,x1,x2\r\n"_s,
         u"a.wav=あ,5,99,-50,60,20,x1,x2\r\n"_s},
        {"a short line", set(u"i.wav"_s, u"い"_s, 2, u"3"_s), u"oto.ini"_s, u"i.wav=い,1\r\n"_s, u"i.wav=い,3,,,,\r\n"_s},
        {"empty fields and the default overlap", set(u"u.wav"_s, u"う"_s, 1, u"ウ"_s), u"oto.ini"_s,
         u"u.wav=う,,30,,50,\r\n"_s, u"u.wav=ウ,,30,,50,25\r\n"_s},
        {"a missing sample's entry", set(u"missing.wav"_s, u"み"_s, 2, u"9"_s), u"oto.ini"_s,
         u"missing.wav=み,1,2,3,4,5\r\n"_s, u"missing.wav=み,9,2,3,4,5\r\n"_s},
        {"a deeper folder named in the top file", set(u"sub\\deeper\\x.wav"_s, u"ぜ"_s, 2, u"9"_s), u"oto.ini"_s,
         u"sub\\deeper\\x.wav=ぜ,1,2,3,4,5\r\n"_s, u"sub\\deeper\\x.wav=ぜ,9,2,3,4,5\r\n"_s},
        {"a name in another letter case", set(u"KO.wav"_s, u"こ"_s, 2, u"9"_s), u"oto.ini"_s, u"KO.wav=こ,1,2,3,4,5\r\n"_s,
         u"KO.wav=こ,9,2,3,4,5\r\n"_s},
        {"LF line ends", set(u"sub\\sa.wav"_s, u"さ"_s, 2, u"9"_s), u"sub/oto.ini"_s, u"sa.wav=さ,1,2,3,4,5\n"_s,
         u"sa.wav=さ,9,2,3,4,5\n"_s},
        {"a deeper folder named in a sub-folder file", set(u"sub\\deeper\\y.wav"_s, u"ぞ"_s, 2, u"9"_s), u"sub/oto.ini"_s,
         u"deeper\\y.wav=ぞ,1,2,3,4,5\n"_s, u"deeper\\y.wav=ぞ,9,2,3,4,5\n"_s},
        {"a UTF-8 file", set(u"utf\\한.wav"_s, u"한"_s, 2, u"9"_s), u"utf/oto.ini"_s, u"한.wav=한,1,2,3,4,5\r\n"_s,
         u"한.wav=한,9,2,3,4,5\r\n"_s},
        {"a removed row", del(u"i.wav"_s), u"oto.ini"_s, u"i.wav=い,1\r\n"_s, QString()},
        {"a copy goes to its source's file", copy(u"sub\\sa.wav"_s), u"sub/oto.ini"_s, QString(),
         u"sa.wav=さ,1,2,3,4,5\n"_s},
        {"a copy after a last line without an end", copy(u"utf\\no-end.wav"_s), u"utf/oto.ini"_s, QString(),
         u"\r\nno-end.wav=の,1,2,3,4,5\r\n"_s},
        {"a found sample given a value", set(u"e.wav"_s, QString(), 1, u"え"_s), u"oto.ini"_s, QString(),
         u"e.wav=え,,,,,\r\n"_s},
        {"a found sample of a sub-folder", set(u"sub\\extra.wav"_s, QString(), 1, u"エ"_s), u"sub/oto.ini"_s, QString(),
         u"extra.wav=エ,,,,,\n"_s},
        {"a found sample of a folder without oto.ini", set(u"nooto\\n.wav"_s, QString(), 1, u"ん"_s), u"nooto/oto.ini"_s,
         QString(), u"n.wav=ん,,,,,\r\n"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        bank.oto(u"oto.ini"_s, kRoot);
        bank.oto(u"sub/oto.ini"_s, kSub);
        bank.file(u"utf/oto.ini"_s, utf8Marked(kUtf));
        QFile::remove(bank.path(u"nooto/oto.ini"_s));
        QFile::setPermissions(bank.path(u"sub/oto.ini"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                             QFile::WriteGroup);
        LoadOtoIni(bank.root());
        const Snapshot before(bank.root());
        ASSERT_TRUE(open([&] {
            c.act(*this);
            m.cmdOK_Click();
        }));
        Snapshot expected = before;
        QByteArray& bytes = expected.bytes[c.file];
        if (c.from.isEmpty()) {
            if (c.file == u"utf/oto.ini"_s) bytes += c.to.toUtf8();
            else bytes += encodedAs(c.file, c.to);
        } else {
            const QByteArray from = encodedAs(c.file, c.from);
            ASSERT_EQ(bytes.count(from), 1);
            bytes.replace(from, encodedAs(c.file, c.to));
        }
        EXPECT_EQ(Snapshot(bank.root()).bytes, expected.bytes);
        EXPECT_TRUE(QFile::permissions(bank.path(u"sub/oto.ini"_s)) & QFile::WriteGroup);
    }
}

TEST_F(BankKept, AliasesAreFoundAfterSavingAsAfterLoadingAgain) {
    ASSERT_TRUE(open([&] {
        m.rows[row(u"sub\\sa.wav"_s)].item(2) = u"9"_s;
        m.cmdOK_Click();
    }));
    const QStringList keys{u"か"_s, u"あ"_s, u"さ"_s, u"ぜ"_s, u"ぞ"_s, u"こ"_s, u"한"_s, u"の"_s, u"み"_s, u"ka.wav"_s,
                           u"sub\\sa.wav"_s, u"sub\\deeper\\y.wav"_s, u"KO.wav"_s};
    QStringList published;
    for (const QString& k : keys) published << lookup(k);
    // The first entry in the file sings か, though the list shows ak.wav first.
    EXPECT_EQ(lookup(u"か"_s), u"ka.wav"_s);
    LoadOtoIni(bank.root());
    QStringList loaded;
    for (const QString& k : keys) loaded << lookup(k);
    EXPECT_EQ(published, loaded);
    EXPECT_FALSE(QFileInfo::exists(bank.path(u"sub/deeper/oto.ini"_s)));
}

TEST_F(BankKept, OpeningASettingsFileThenOkKeepsTheSubFolderFiles) {
    bank.oto(u"backup.ini"_s, u"# old\r\nka.wav=か,1,1,1,1,1\r\n"_s);
    const struct {
        const char* what;
        QString opened;
        QByteArray root;
    } cases[] = {
        {"the bank's own oto.ini", bank.path(u"oto.ini"_s), Cp932::encode(kRoot)},
        {"another file of the folder", bank.path(u"backup.ini"_s), Cp932::encode(u"# old\r\nka.wav=か,1,1,1,1,1\r\n"_s)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bank.oto(u"oto.ini"_s, kRoot);
        const Snapshot before(bank.root());
        ASSERT_TRUE(open([&] {
            ports.fileDialog.answers.enqueue(c.opened);
            m.mnOpen_Click();
            m.cmdOK_Click();
        }));
        const Snapshot after(bank.root());
        EXPECT_EQ(after.bytes.value(u"oto.ini"_s), c.root);
        for (const QString& f : {u"sub/oto.ini"_s, u"utf/oto.ini"_s}) EXPECT_EQ(after.bytes.value(f), before.bytes.value(f));
        EXPECT_FALSE(after.bytes.contains(u"nooto/oto.ini"_s));
    }
}

TEST_F(BankKept, AKeptWindowShowsTodaysFilesAndAsksBeforeOverwritingAChangedOne) {
    // Changed on disk between two openings (by hand, a reinstall, a batch generator's tables).
    open([&] { m.cmdClose_Click(); });
    bank.oto(u"oto.ini"_s, QString(kRoot).replace(u"ka.wav=か,10"_s, u"ka.wav=か,77"_s));
    bank.file(u"ka_wav.frq"_s, "x");
    open([&] {
        const int r = row(u"ka.wav"_s, u"か"_s);
        m.ListView1_MouseDown(r);
        EXPECT_EQ(m.rows[r].item(2), u"77"_s);
        EXPECT_EQ(m.rows[r].item(7), u"○"_s);
        EXPECT_TRUE(m.cmdFreqListEnabled);
        m.cmdClose_Click();
    });
    // Changed on disk while the window is open: asked; No writes nothing and keeps the window.
    const QByteArray byHand = Cp932::encode(QString(kRoot).replace(u"a.wav=あ,5"_s, u"a.wav=あ,6"_s));
    bool closed = false;
    open([&] {
        bank.file(u"oto.ini"_s, byHand);
        m.rows[row(u"i.wav"_s)].item(2) = u"2"_s;
        ports.messageBox.answers.enqueue(MsgResult::No);
        m.cmdOK_Click();
        EXPECT_TRUE(ports.messageBox.lastText().contains(u"変更されています"_s));
        EXPECT_EQ(ports.messageBox.shown.last().defaultButton, 1);
        EXPECT_EQ(bank.bytes(u"oto.ini"_s), byHand);
        EXPECT_FALSE(m.hidden);
        // Yes overwrites: the edit goes into the file as it was read.
        ports.messageBox.answers.enqueue(MsgResult::Yes);
        m.cmdOK_Click();
        closed = m.hidden;
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(bank.bytes(u"oto.ini"_s), Cp932::encode(QString(kRoot)
                                                          .replace(u"ka.wav=か,10"_s, u"ka.wav=か,77"_s)
                                                          .replace(u"i.wav=い,1"_s, u"i.wav=い,2,,,,"_s)));
}

TEST_F(BankKept, ASaveOfSeveralFilesIsAllOrNothing) {
    const Snapshot before(bank.root());
    const auto editTwoFiles = [&] {
        m.rows[row(u"ka.wav"_s, u"か"_s)].item(2) = u"11"_s;
        m.rows[row(u"sub\\sa.wav"_s)].item(2) = u"12"_s;
        m.rows[row(u"utf\\한.wav"_s)].item(2) = u"13"_s;
    };
    const QMap<QString, QByteArray> edited = [&] {
        QMap<QString, QByteArray> e = before.bytes;
        e[u"oto.ini"_s].replace(Cp932::encode(u"か,10,"_s), Cp932::encode(u"か,11,"_s));
        e[u"sub/oto.ini"_s].replace(Cp932::encode(u"さ,1,"_s), Cp932::encode(u"さ,12,"_s));
        e[u"utf/oto.ini"_s].replace(u"한,1,"_s.toUtf8(), u"한,13,"_s.toUtf8());
        return e;
    }();
    // A failure at any step, on the second file: nothing is replaced, nothing is left behind.
    for (const FileSetCommit::Step step : {FileSetCommit::Step::WriteNew, FileSetCommit::Step::KeepOld,
                                           FileSetCommit::Step::Journal, FileSetCommit::Step::Replace}) {
        SCOPED_TRACE(int(step));
        int seen = 0;
        FileSetCommit::testHook() = [&](FileSetCommit::Step s, const QString&) {
            return s == step && (step == FileSetCommit::Step::Journal || ++seen == 2) ? FileSetCommit::Fault::Fail
                                                                                     : FileSetCommit::Fault::None;
        };
        open([&] {
            editTwoFiles();
            m.cmdOK_Click();
            EXPECT_TRUE(ports.messageBox.lastText().contains(u"保存できませんでした"_s));
            EXPECT_FALSE(m.hidden);
            m.cmdClose_Click();
        });
        EXPECT_EQ(Snapshot(bank.root()).bytes, before.bytes);
    }
    // Killed before the journal stood: the next opening removes the new files.
    FileSetCommit::testHook() = [](FileSetCommit::Step s, const QString&) {
        return s == FileSetCommit::Step::Journal ? FileSetCommit::Fault::Kill : FileSetCommit::Fault::None;
    };
    open([&] {
        editTwoFiles();
        m.cmdOK_Click();
        m.cmdClose_Click();
    });
    EXPECT_NE(Snapshot(bank.root()).bytes, before.bytes);  // the leftovers are there
    FileSetCommit::testHook() = nullptr;
    open([&] { m.cmdClose_Click(); });
    EXPECT_EQ(Snapshot(bank.root()).bytes, before.bytes);
    // Killed after the first file was replaced: the program's next load of the bank completes the set
    // before it reads, so it sees all the new files and nothing is left behind.
    int replaced = 0;
    FileSetCommit::testHook() = [&](FileSetCommit::Step s, const QString&) {
        return s == FileSetCommit::Step::Replace && ++replaced == 2 ? FileSetCommit::Fault::Kill : FileSetCommit::Fault::None;
    };
    open([&] {
        editTwoFiles();
        m.cmdOK_Click();
        m.cmdClose_Click();
    });
    FileSetCommit::testHook() = nullptr;
    EXPECT_TRUE(QFileInfo::exists(OtoSaveJournal(bank.root())));
    LoadOtoIni(bank.root());
    EXPECT_EQ(Snapshot(bank.root()).bytes, edited);
    const auto offset = [](const QString& key) { return OtoTable()[OtoIndex().Value(key).toInt()].section(u'\t', 2, 2); };
    EXPECT_EQ(offset(u"ka.wav"_s), u"11"_s);
    EXPECT_EQ(offset(u"sub\\sa.wav"_s), u"12"_s);
    EXPECT_EQ(offset(u"utf\\한.wav"_s), u"13"_s);
    open([&] {
        EXPECT_EQ(m.rows[row(u"utf\\한.wav"_s)].item(2), u"13"_s);
        m.cmdClose_Click();
    });
    EXPECT_EQ(Snapshot(bank.root()).bytes, edited);
}

// A save killed once its journal stood, then a file of the set edited by hand in place (as many
// editors write, so that the save's second name of the file shows the edit too): loading the bank keeps
// the edit, completes none of the set, removes what the save left behind and says so once.
TEST_F(BankKept, ASaveKilledAfterItsJournalThenEditedByHandKeepsTheEdit) {
    const Snapshot before(bank.root());
    FileSetCommit::testHook() = [](FileSetCommit::Step s, const QString&) {
        return s == FileSetCommit::Step::Replace ? FileSetCommit::Fault::Kill : FileSetCommit::Fault::None;
    };
    open([&] {
        m.rows[row(u"ka.wav"_s, u"か"_s)].item(2) = u"11"_s;
        m.rows[row(u"sub\\sa.wav"_s)].item(2) = u"12"_s;
        m.cmdOK_Click();
        m.cmdClose_Click();
    });
    FileSetCommit::testHook() = nullptr;
    ASSERT_TRUE(QFileInfo::exists(OtoSaveJournal(bank.root())));
    const QByteArray mine = Cp932::encode(u"sa.wav=さ,99,2,3,4,5\r\n"_s);
    {
        QFile f(bank.path(u"sub/oto.ini"_s));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        ASSERT_EQ(f.write(mine), mine.size());
    }
    ports.messageBox.shown.clear();
    LoadOtoIni(bank.root());
    QMap<QString, QByteArray> expected = before.bytes;
    expected[u"sub/oto.ini"_s] = mine;
    EXPECT_EQ(Snapshot(bank.root()).bytes, expected);  // nothing of the save is left either
    EXPECT_EQ(OtoTable()[OtoIndex().Value(u"ka.wav"_s).toInt()].section(u'\t', 2, 2), u"10"_s);
    EXPECT_EQ(OtoTable()[OtoIndex().Value(u"sub\\sa.wav"_s).toInt()].section(u'\t', 2, 2), u"99"_s);
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_TRUE(ports.messageBox.lastText().contains(u"sub/oto.ini"_s)) << ports.messageBox.lastText().toStdString();
    LoadOtoIni(bank.root());
    EXPECT_EQ(ports.messageBox.shown.size(), 1);
}

// A file of the set that the user made read-only after the save was killed is not replaced when the
// bank is next loaded, nor is any other file of the set; the user is told.
TEST(FileSetCommit, SettlingLeavesAFileMadeReadOnlySinceAndTheWholeSet) {
    settings() = Settings{};
    UnprivilegedFolder bank;
    ASSERT_TRUE(bank.isValid());
    bank.file(u"oto.ini"_s, "a.wav=old,1,2,3,4,5\r\n");
    bank.file(u"sub/oto.ini"_s, "b.wav=old,1,2,3,4,5\r\n");
    FileSetCommit::testHook() = [](FileSetCommit::Step s, const QString&) {
        return s == FileSetCommit::Step::Replace ? FileSetCommit::Fault::Kill : FileSetCommit::Fault::None;
    };
    FileSetCommit set(OtoSaveJournal(bank.path()));
    set.add(bank.path(u"oto.ini"_s), "a.wav=new,1,2,3,4,5\r\n");
    set.add(bank.path(u"sub/oto.ini"_s), "b.wav=new,1,2,3,4,5\r\n");
    EXPECT_FALSE(set.commit());
    FileSetCommit::testHook() = nullptr;
    ASSERT_TRUE(QFileInfo::exists(OtoSaveJournal(bank.path())));
    bank.chmod(u"sub/oto.ini"_s, 0444);
    EXPECT_EQ(runUnprivileged([&](ChildChecks& c) {
                  ScopedFakePorts ports;
                  LoadOtoIni(bank.path());
                  c.expect(ports.messageBox.shown.size() == 1, "messages: " + std::to_string(ports.messageBox.shown.size()));
                  c.expect(ports.messageBox.lastText().contains(u"sub/oto.ini"_s),
                           "not named: " + ports.messageBox.lastText().toStdString());
                  ClearOtoTable();
              }),
              "");
    EXPECT_EQ(readFile(bank.path(u"oto.ini"_s)), "a.wav=old,1,2,3,4,5\r\n");
    EXPECT_EQ(readFile(bank.path(u"sub/oto.ini"_s)), "b.wav=old,1,2,3,4,5\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(bank.path(u"sub/oto.ini"_s)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(QDir(bank.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"oto.ini"_s});
    EXPECT_EQ(QDir(bank.path(u"sub"_s)).entryList(QDir::Files | QDir::Hidden), QStringList{u"oto.ini"_s});
}

// A sub-folder's oto.ini that is a link to a file of the user's outside the bank, with files beside that
// file named as a save's: loading the bank after its own save was killed completes that save and leaves
// the file outside, and the files beside it, as they are.
TEST(FileSetCommit, SettlingTouchesNothingALinkLeadsToOutsideTheBank) {
    settings() = Settings{};
    QTemporaryDir dir;
    const QString bankFolder = dir.path() + u"/bank"_s;
    const QString outside = dir.path() + u"/mine/oto.ini"_s;
    writeFile(outside, "b.wav=mine,1,2,3,4,5\r\n");
    writeFile(FileSetCommit::newName(outside), "planted");
    writeFile(FileSetCommit::oldName(outside), "kept copy");
    writeFile(bankFolder + u"/oto.ini"_s, "a.wav=old,1,2,3,4,5\r\n");
    QDir().mkpath(bankFolder + u"/sub"_s);
    ASSERT_TRUE(QFile::link(outside, bankFolder + u"/sub/oto.ini"_s));
    FileSetCommit::testHook() = [](FileSetCommit::Step s, const QString&) {
        return s == FileSetCommit::Step::Replace ? FileSetCommit::Fault::Kill : FileSetCommit::Fault::None;
    };
    FileSetCommit set(OtoSaveJournal(bankFolder));
    set.add(bankFolder + u"/oto.ini"_s, "a.wav=new,1,2,3,4,5\r\n");
    EXPECT_FALSE(set.commit());
    FileSetCommit::testHook() = nullptr;
    ScopedFakePorts ports;
    LoadOtoIni(bankFolder);
    ClearOtoTable();
    EXPECT_EQ(readFile(outside), "b.wav=mine,1,2,3,4,5\r\n");
    EXPECT_EQ(readFile(FileSetCommit::newName(outside)), "planted");
    EXPECT_EQ(readFile(FileSetCommit::oldName(outside)), "kept copy");
    EXPECT_EQ(readFile(bankFolder + u"/oto.ini"_s), "a.wav=new,1,2,3,4,5\r\n");
    EXPECT_EQ(QDir(bankFolder).entryList(QDir::Files | QDir::Hidden), QStringList{u"oto.ini"_s});
    EXPECT_TRUE(ports.messageBox.shown.isEmpty()) << ports.messageBox.lastText().toStdString();
}

// A save that replaces a sub-folder's oto.ini linked to a file outside the bank by a file of the bank,
// killed at any moment once its journal stood (before that link was replaced, or after the files before
// it were), is completed when the bank is next loaded: all new, quietly, and the file outside keeps its
// bytes.
TEST(FileSetCommit, AKilledSaveThatReplacesALinkOutOfTheBankIsCompleted) {
    settings() = Settings{};
    for (int at = 0; at < 3; ++at) {
        SCOPED_TRACE(at);
        QTemporaryDir dir;
        const QString bankFolder = dir.path() + u"/bank"_s, outside = dir.path() + u"/mine.txt"_s;
        writeFile(outside, "b.wav=mine,1,2,3,4,5\r\n");
        writeFile(bankFolder + u"/oto.ini"_s, "a.wav=old,1,2,3,4,5\r\n");
        writeFile(bankFolder + u"/c/oto.ini"_s, "c.wav=old,1,2,3,4,5\r\n");
        QDir().mkpath(bankFolder + u"/sub"_s);
        ASSERT_TRUE(QFile::link(outside, bankFolder + u"/sub/oto.ini"_s));
        int seen = 0;
        FileSetCommit::testHook() = [&](FileSetCommit::Step s, const QString&) {
            return s == FileSetCommit::Step::Replace && seen++ == at ? FileSetCommit::Fault::Kill : FileSetCommit::Fault::None;
        };
        FileSetCommit set(OtoSaveJournal(bankFolder));
        set.add(bankFolder + u"/oto.ini"_s, "a.wav=new,1,2,3,4,5\r\n");
        set.add(bankFolder + u"/sub/oto.ini"_s, "b.wav=new,1,2,3,4,5\r\n");
        set.add(bankFolder + u"/c/oto.ini"_s, "c.wav=new,1,2,3,4,5\r\n");
        EXPECT_FALSE(set.commit());
        FileSetCommit::testHook() = nullptr;
        ScopedFakePorts ports;
        LoadOtoIni(bankFolder);
        ClearOtoTable();
        EXPECT_EQ(readFile(outside), "b.wav=mine,1,2,3,4,5\r\n");
        EXPECT_EQ(readFile(bankFolder + u"/oto.ini"_s), "a.wav=new,1,2,3,4,5\r\n");
        EXPECT_FALSE(QFileInfo(bankFolder + u"/sub/oto.ini"_s).isSymLink());
        EXPECT_EQ(readFile(bankFolder + u"/sub/oto.ini"_s), "b.wav=new,1,2,3,4,5\r\n");
        EXPECT_EQ(readFile(bankFolder + u"/c/oto.ini"_s), "c.wav=new,1,2,3,4,5\r\n");
        for (const QString& f : {u""_s, u"/sub"_s, u"/c"_s})
            EXPECT_EQ(QDir(bankFolder + f).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{u"oto.ini"_s});
        EXPECT_TRUE(ports.messageBox.shown.isEmpty()) << ports.messageBox.lastText().toStdString();
    }
}

// A bank from elsewhere (a clone keeps any name) may bring a journal of its own whose line gives, as the
// new content's digest, that of a link planted at the name of a waiting new file: loading the bank
// never puts that link in the place of its oto.ini.
TEST(FileSetCommit, ALinkPlantedAsAWaitingNewFileNeverTakesATargetsPlace) {
    settings() = Settings{};
    QTemporaryDir dir;
    const QString bankFolder = dir.path() + u"/bank"_s, outside = dir.path() + u"/mine.txt"_s;
    writeFile(outside, "mine");
    const QString own = bankFolder + u"/oto.ini"_s;
    writeFile(own, "a.wav=old\r\n");
    ASSERT_TRUE(QFile::link(outside, FileSetCommit::newName(own)));
    const auto digest = [](const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); };
    writeFile(OtoSaveJournal(bankFolder), digest("a.wav=old\r\n") + ' ' +
                                              digest(QByteArray("\0link\0", 6) + QFile::encodeName(outside)) + " oto.ini\n");
    ScopedFakePorts ports;
    LoadOtoIni(bankFolder);
    ClearOtoTable();
    EXPECT_FALSE(QFileInfo(own).isSymLink());
    EXPECT_EQ(readFile(own), "a.wav=old\r\n");
    EXPECT_EQ(readFile(outside), "mine");
}

// A bank whose sub-folder's oto.ini is a link to the bank's own oto.ini, reached through a link to a
// folder above it: a save of both names saves the one file with the content given last, as the same
// save into the file itself does, and the link stays.
TEST(FileSetCommit, ASetThatNamesOneFileTwiceSavesTheContentGivenLast) {
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + u"/real/bank/sub"_s);
    ASSERT_TRUE(QFile::link(dir.path() + u"/real"_s, dir.path() + u"/alias"_s));
    const QString bankFolder = dir.path() + u"/alias/bank"_s;
    writeFile(bankFolder + u"/oto.ini"_s, "a.wav=old\r\n");
    ASSERT_TRUE(QFile::link(u"../oto.ini"_s, bankFolder + u"/sub/oto.ini"_s));
    FileSetCommit set(OtoSaveJournal(bankFolder));
    set.add(bankFolder + u"/oto.ini"_s, "a.wav=first\r\n");
    set.add(bankFolder + u"/sub/oto.ini"_s, "a.wav=last\r\n");
    QString error;
    EXPECT_TRUE(set.commit(&error)) << error.toStdString();
    EXPECT_EQ(readFile(bankFolder + u"/oto.ini"_s), "a.wav=last\r\n");
    EXPECT_TRUE(QFileInfo(bankFolder + u"/sub/oto.ini"_s).isSymLink());
    EXPECT_EQ(QDir(bankFolder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{u"oto.ini"_s});
}

// A bank reached through a link to a folder above it, whose sub-folder's oto.ini is a link to another
// oto.ini of the bank: a save killed once its journal stood is completed when the bank is next loaded,
// all new, quietly, with nothing of the save left beside the file the link names; also where the
// link names an oto.ini deeper in the bank.
TEST(FileSetCommit, AKilledSaveThroughALinkInsideABankReachedThroughALinkIsCompleted) {
    settings() = Settings{};
    for (const QString shared : {u"shared"_s, u"deep/er"_s}) {
        SCOPED_TRACE(shared.toStdString());
        QTemporaryDir dir;
        QDir().mkpath(dir.path() + u"/real/bank/sub"_s);
        ASSERT_TRUE(QFile::link(dir.path() + u"/real"_s, dir.path() + u"/alias"_s));
        const QString bankFolder = dir.path() + u"/alias/bank"_s;
        writeFile(bankFolder + u"/oto.ini"_s, "a.wav=old,1,2,3,4,5\r\n");
        writeFile(bankFolder + u'/' + shared + u"/oto.ini"_s, "b.wav=old,1,2,3,4,5\r\n");
        ASSERT_TRUE(QFile::link(u"../"_s + shared + u"/oto.ini"_s, bankFolder + u"/sub/oto.ini"_s));
        FileSetCommit::testHook() = [](FileSetCommit::Step s, const QString&) {
            return s == FileSetCommit::Step::Replace ? FileSetCommit::Fault::Kill : FileSetCommit::Fault::None;
        };
        FileSetCommit set(OtoSaveJournal(bankFolder));
        set.add(bankFolder + u"/oto.ini"_s, "a.wav=new,1,2,3,4,5\r\n");
        set.add(bankFolder + u"/sub/oto.ini"_s, "b.wav=new,1,2,3,4,5\r\n");
        EXPECT_FALSE(set.commit());
        FileSetCommit::testHook() = nullptr;
        ScopedFakePorts ports;
        LoadOtoIni(bankFolder);
        ClearOtoTable();
        EXPECT_EQ(readFile(bankFolder + u"/oto.ini"_s), "a.wav=new,1,2,3,4,5\r\n");
        EXPECT_EQ(readFile(bankFolder + u'/' + shared + u"/oto.ini"_s), "b.wav=new,1,2,3,4,5\r\n");
        EXPECT_TRUE(QFileInfo(bankFolder + u"/sub/oto.ini"_s).isSymLink());
        EXPECT_EQ(QDir(bankFolder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{u"oto.ini"_s});
        EXPECT_EQ(QDir(bankFolder + u'/' + shared).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{u"oto.ini"_s});
        EXPECT_TRUE(ports.messageBox.shown.isEmpty()) << ports.messageBox.lastText().toStdString();
    }
}

// A bank made where file names ignore letter case spells its oto.ini files so ("Oto.ini",
// "sub/OTO.INI"), and the manager saves them under those names: a save killed at any step loads all
// old or all new, with nothing of the save left behind and no message.
TEST(FileSetCommit, AKilledSaveOfOtoIniFilesSpelledInOtherLettersSettlesQuietly) {
    settings() = Settings{};
    const QStringList names{u"Oto.ini"_s, u"sub/OTO.INI"_s, u"low/oto.ini"_s};
    for (const FileSetCommit::Step step : {FileSetCommit::Step::WriteNew, FileSetCommit::Step::KeepOld,
                                           FileSetCommit::Step::Journal, FileSetCommit::Step::Replace}) {
        for (int at = 0; at < 3; ++at) {
            SCOPED_TRACE(QStringLiteral("step %1, file %2").arg(int(step)).arg(at).toStdString());
            QTemporaryDir dir;
            const QString root = dir.path();
            QStringList targets;
            for (int i = 0; i < 3; ++i) {
                targets << root + u'/' + names[i];
                writeFile(targets[i], "s" + QByteArray::number(i) + ".wav=old,1,2,3,4,5\r\n");
            }
            int seen = 0;
            FileSetCommit::testHook() = [&](FileSetCommit::Step s, const QString&) {
                return s == step && seen++ == at ? FileSetCommit::Fault::Kill : FileSetCommit::Fault::None;
            };
            FileSetCommit set(OtoSaveJournal(root));
            for (int i = 0; i < 3; ++i) set.add(targets[i], "s" + QByteArray::number(i) + ".wav=new,1,2,3,4,5\r\n");
            set.commit();
            FileSetCommit::testHook() = nullptr;
            const bool journalStood = QFileInfo::exists(OtoSaveJournal(root));
            ScopedFakePorts ports;
            LoadOtoIni(root);
            QStringList now;
            for (const QString& t : targets) now << QString::fromLatin1(readFile(t)).section(u'=', 1).section(u',', 0, 0);
            EXPECT_TRUE(now == QStringList(3, u"old"_s) || now == QStringList(3, u"new"_s)) << now.join(u' ').toStdString();
            if (journalStood) EXPECT_EQ(now, QStringList(3, u"new"_s));
            QStringList files;
            QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) files << QDir(root).relativeFilePath(it.next());
            files.sort();
            QStringList expected = names;
            expected.sort();
            EXPECT_EQ(files, expected);
            EXPECT_TRUE(ports.messageBox.shown.isEmpty()) << ports.messageBox.lastText().toStdString();
            QStringList loaded;
            for (const QString& e : OtoTable()) loaded << e.section(u'\t', 1, 1);
            EXPECT_EQ(loaded, now);
            ClearOtoTable();
        }
    }
}

TEST(FileSetCommit, AKillAtAnyStepLeavesAllOldOrAllNewAfterRecovery) {
    QTemporaryDir dir;
    const QString root = dir.path();
    const QStringList targets{root + u"/oto.ini"_s, root + u"/a/oto.ini"_s, root + u"/b/oto.ini"_s};
    const QString journal = root + u"/oto.ini.tova-saving"_s;
    const auto state = [&] {
        QStringList s;
        for (const QString& t : targets) s << QString::fromLatin1(QFileInfo::exists(t) ? readFile(t) : "-");
        return s;
    };
    const QStringList olds{u"old0"_s, u"old1"_s, u"-"_s};  // the third target is new to the set
    const QStringList news{u"new0"_s, u"new1"_s, u"new2"_s};
    for (const FileSetCommit::Step step : {FileSetCommit::Step::WriteNew, FileSetCommit::Step::KeepOld,
                                           FileSetCommit::Step::Journal, FileSetCommit::Step::Replace}) {
        for (int at = 0; at < 3; ++at) {
            SCOPED_TRACE(QStringLiteral("step %1, file %2").arg(int(step)).arg(at).toStdString());
            writeFile(targets[0], "old0");
            writeFile(targets[1], "old1");
            QFile::remove(targets[2]);
            QDir().mkpath(root + u"/b"_s);
            int seen = 0;
            FileSetCommit::testHook() = [&](FileSetCommit::Step s, const QString&) {
                return s == step && seen++ == at ? FileSetCommit::Fault::Kill : FileSetCommit::Fault::None;
            };
            FileSetCommit set(journal);
            for (int i = 0; i < 3; ++i) set.add(targets[i], news[i].toLatin1());
            const bool done = set.commit();  // a step met fewer times than `at` is not killed
            EXPECT_EQ(done, seen <= at);
            FileSetCommit::testHook() = nullptr;
            FileSetCommit::Recover(journal, targets);
            const QStringList now = state();
            EXPECT_TRUE(now == olds || now == news) << now.join(u' ').toStdString();
            // Once the journal stood, the set counts as saved.
            if (step == FileSetCommit::Step::Replace || done) EXPECT_EQ(now, news);
            QStringList left = QDir(root).entryList(QDir::Files) + QDir(root + u"/a"_s).entryList(QDir::Files) +
                               QDir(root + u"/b"_s).entryList(QDir::Files);
            left.removeAll(u"oto.ini"_s);
            EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
        }
    }
}

// A bank comes from elsewhere, and so can its journal: a line naming a file outside the bank's own
// oto.ini files, relative or absolute, leaves that file and its companions as they were, and the user
// is told. The bank's own half-done save is still completed.
TEST(FileSetCommit, AJournalNamingFilesOutsideTheBankTouchesOnlyTheBank) {
    QTemporaryDir dir;
    const QString root = dir.path();
    const QString bankFolder = root + u"/bank"_s;
    QDir().mkpath(bankFolder + u"/sub"_s);
    const QString outside = root + u"/outside.txt"_s;        // beside the bank
    const QString absolute = root + u"/elsewhere/keep.txt"_s;  // named by its full path
    QDir().mkpath(root + u"/elsewhere"_s);
    for (const QString& f : {outside, absolute}) {
        writeFile(f, "mine");
        writeFile(FileSetCommit::newName(f), "planted");
        writeFile(FileSetCommit::oldName(f), "kept copy");
    }
    const QString own = bankFolder + u"/oto.ini"_s;
    // The bank's own save, killed once its journal stood, with lines added to the journal.
    const auto plant = [&] {
        writeFile(own, "a.wav=old\r\n");
        FileSetCommit::testHook() = [](FileSetCommit::Step s, const QString&) {
            return s == FileSetCommit::Step::Replace ? FileSetCommit::Fault::Kill : FileSetCommit::Fault::None;
        };
        FileSetCommit set(OtoSaveJournal(bankFolder));
        set.add(own, "a.wav=new\r\n");
        EXPECT_FALSE(set.commit());
        FileSetCommit::testHook() = nullptr;
        QFile journal(OtoSaveJournal(bankFolder));
        ASSERT_TRUE(journal.open(QIODevice::Append));
        journal.write("../outside.txt\n" + QFile::encodeName(absolute) + "\nsub/../../elsewhere/keep.txt\n");
    };
    const auto outsideUntouched = [&] {
        for (const QString& f : {outside, absolute}) {
            EXPECT_EQ(readFile(f), "mine") << f.toStdString();
            EXPECT_EQ(readFile(FileSetCommit::newName(f)), "planted") << f.toStdString();
            EXPECT_EQ(readFile(FileSetCommit::oldName(f)), "kept copy") << f.toStdString();
        }
    };

    plant();
    const QStringList ignored =
        FileSetCommit::Recover(OtoSaveJournal(bankFolder), {own, bankFolder + u"/sub/oto.ini"_s});
    outsideUntouched();
    EXPECT_EQ(ignored, (QStringList{u"../outside.txt"_s, absolute, u"sub/../../elsewhere/keep.txt"_s}));
    EXPECT_EQ(readFile(own), "a.wav=new\r\n");
    EXPECT_FALSE(QFileInfo::exists(OtoSaveJournal(bankFolder)));

    // Choosing the bank (loading its table) settles the same journal and says what it left alone.
    ScopedFakePorts ports;
    plant();
    LoadOtoIni(bankFolder);
    outsideUntouched();
    EXPECT_EQ(readFile(own), "a.wav=new\r\n");
    ASSERT_FALSE(ports.messageBox.shown.isEmpty());
    EXPECT_TRUE(ports.messageBox.lastText().contains(u"../outside.txt"_s)) << ports.messageBox.lastText().toStdString();
    ClearOtoTable();
}

// A journal that came with a bank is read as a regular file and only as far as a journal of the bank's
// files reaches: one that is a pipe (nothing ever writes to it) is not waited on, one that leads to an
// endless device is not read to its end, and one far longer than such a journal is read no further.
// A bank's file beside it is left as it stands, as no journal confirms its save, and the stale journal
// goes. Each case runs in a child process, so that
// a wait or an exhausted memory shows as the child's end instead of holding the suite.
TEST(FileSetCommit, AJournalThatIsNoJournalIsNeitherWaitedOnNorReadWhole) {
    struct Row {
        const char* what;
        std::function<void(const QString& journal)> make;
        qsizetype mostLinesListed;
    } rows[] = {
        {"a pipe", [](const QString& j) { ASSERT_EQ(::mkfifo(QFile::encodeName(j).constData(), 0644), 0); }, 0},
        {"a link to an endless device", [](const QString& j) { ASSERT_TRUE(QFile::link(u"/dev/zero"_s, j)); }, 0},
        // 20 MB of lines naming a file outside the bank; a journal of two targets holds two lines of
        // at most a path's length (4,096 bytes) each, so no more lines than that many bytes are listed.
        {"a file of four million lines",
         [](const QString& j) {
             QFile f(j);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             const QByteArray chunk = QByteArray("../x\n").repeated(1 << 18);
             for (int i = 0; i < 16; ++i) ASSERT_EQ(f.write(chunk), chunk.size());
         },
         2 * 4097},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        UnprivilegedFolder bank;
        ASSERT_TRUE(bank.isValid());
        bank.file(u"oto.ini"_s, "a.wav=old\r\n");
        bank.file(u"oto.ini.tova-new"_s, "a.wav=new\r\n");
        bank.folder(u"sub"_s);
        const QString journal = OtoSaveJournal(bank.path());
        r.make(journal);
        const QStringList targets{bank.path(u"oto.ini"_s), bank.path(u"sub/oto.ini"_s)};
        EXPECT_EQ(runUnprivileged([&](ChildChecks& c) {
                      ::alarm(60);  // a wait for the pipe ends the child instead of the suite
                      // A gigabyte more than the child has: reading an endless device ends it.
                      long pages = 0;
                      if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
                          if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
                          std::fclose(statm);
                      }
                      const rlim_t most = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 30);
                      const rlimit memory{most, most};
                      c.expect(pages > 0 && ::setrlimit(RLIMIT_AS, &memory) == 0, "no memory limit");
                      try {
                          const QStringList ignored = FileSetCommit::Recover(journal, targets);
                          c.expect(ignored.size() <= r.mostLinesListed,
                                   "lines read: " + std::to_string(ignored.size()));
                      } catch (const std::exception& e) {
                          c.expect(false, e.what());
                      }
                  }),
                  "");
        EXPECT_EQ(readFile(bank.path(u"oto.ini"_s)), "a.wav=old\r\n");
        EXPECT_FALSE(QFileInfo::exists(journal) || QFileInfo(journal).isSymLink());
    }
}

// A bank from elsewhere may hold a link at either name of its save journal. One that leads out of the
// bank is not read: the file it names is neither shown in a message nor changed, and the bank's files
// stay as they are. One that stays inside the bank is read as the journal.
TEST(FileSetCommit, AJournalThatIsALinkOutOfTheBankIsNotRead) {
    struct Row {
        const char* what;
        const char* name;  // the journal's name the link stands at
        bool outside;      // the link leads out of the bank
    } rows[] = {
        {"the waiting name, out of the bank", "oto.ini.tova-saving.tova-new", true},
        {"the journal's own name, out of the bank", "oto.ini.tova-saving", true},
        {"the waiting name, inside the bank", "oto.ini.tova-saving.tova-new", false},
        {"the journal's own name, inside the bank", "oto.ini.tova-saving", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        const QString bank = dir.filePath(u"bank"_s);
        QDir().mkpath(bank + u"/sub"_s);
        writeFile(bank + u"/oto.ini"_s, "a.wav=old\r\n");
        // A file of the user's beside the bank, or a file of the bank itself, with lines a journal of
        // the bank would ignore and show.
        const QString named = row.outside ? dir.filePath(u"private.txt"_s) : bank + u"/notes.txt"_s;
        const QByteArray lines = "password=hunter2\n../private.txt\n";
        writeFile(named, lines);
        ASSERT_TRUE(QFile::link(named, bank + u'/' + QString::fromLatin1(row.name)));

        const QStringList ignored =
            FileSetCommit::Recover(OtoSaveJournal(bank), {bank + u"/oto.ini"_s, bank + u"/sub/oto.ini"_s});
        EXPECT_EQ(readFile(named), lines);
        EXPECT_EQ(readFile(bank + u"/oto.ini"_s), "a.wav=old\r\n");
        if (row.outside) EXPECT_EQ(ignored, QStringList());
        else EXPECT_EQ(ignored, (QStringList{u"password=hunter2"_s, u"../private.txt"_s}));
        EXPECT_FALSE(QFileInfo(bank + u'/' + QString::fromLatin1(row.name)).isSymLink());
    }
}

// Another program's load of the bank while a save runs leaves the save alone: the save still replaces
// the whole set and cleans up after itself.
TEST(FileSetCommit, RecoveryLeavesASaveInProgressAlone) {
    QTemporaryDir dir;
    const QString root = dir.path();
    const QStringList targets{root + u"/oto.ini"_s, root + u"/a/oto.ini"_s};
    const QString journal = root + u"/oto.ini.tova-saving"_s;
    writeFile(targets[0], "old0");
    writeFile(targets[1], "old1");
    for (const FileSetCommit::Step step : {FileSetCommit::Step::KeepOld, FileSetCommit::Step::Replace}) {
        SCOPED_TRACE(int(step));
        bool called = false;
        FileSetCommit::testHook() = [&](FileSetCommit::Step s, const QString& target) {
            if (s == step && target == targets[1]) {
                called = true;
                FileSetCommit::Recover(journal, targets);  // as a second program loading the bank now would
            }
            return FileSetCommit::Fault::None;
        };
        FileSetCommit set(journal);
        set.add(targets[0], "new0" + QByteArray::number(int(step)));
        set.add(targets[1], "new1" + QByteArray::number(int(step)));
        EXPECT_TRUE(set.commit());
        FileSetCommit::testHook() = nullptr;
        EXPECT_TRUE(called);
        EXPECT_EQ(readFile(targets[0]), "new0" + QByteArray::number(int(step)));
        EXPECT_EQ(readFile(targets[1]), "new1" + QByteArray::number(int(step)));
        EXPECT_EQ(QDir(root).entryList(QDir::Files), QStringList{u"oto.ini"_s});
        EXPECT_EQ(QDir(root + u"/a"_s).entryList(QDir::Files), QStringList{u"oto.ini"_s});
    }
}

// A bank from elsewhere may hold links at the names a save writes its own files under (the waiting new
// file, the journal's temporary file): the save writes its files in their place, and the file the links
// name keeps its bytes.
TEST(FileSetCommit, LinksAtTheSavesOwnNamesAreNotWrittenThrough) {
    QTemporaryDir dir;
    const QString root = dir.filePath(u"bank"_s), outside = dir.filePath(u"theirs.txt"_s);
    QDir().mkpath(root);
    writeFile(outside, "theirs");
    const QString target = root + u"/oto.ini"_s, journal = root + u"/oto.ini.tova-saving"_s;
    writeFile(target, "old");
    for (const QString& name : {FileSetCommit::newName(target), journal + u".tova-new"_s})
        ASSERT_TRUE(QFile::link(outside, name)) << name.toStdString();
    FileSetCommit set(journal);
    set.add(target, "new");
    QString error;
    ASSERT_TRUE(set.commit(&error)) << error.toStdString();
    EXPECT_EQ(readFile(outside), "theirs");
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{u"oto.ini"_s});
}

// A bank whose folders take no new file saves its oto.ini files into themselves, as one set. Saved over
// and over between two versions by a process killed at a random moment of each save, as an
// unprivileged user, the bank's files are all of the one version or all of the other once the program
// has next loaded the bank, never some of each nor one part old, part new.
TEST(FileSetCommit, ASetSavedIntoItselfAndKilledIsAllOldOrAllNewWhenTheBankIsNextLoaded) {
    UnprivilegedFolder root;
    ASSERT_TRUE(root.isValid());
    const QStringList names{u"oto.ini"_s, u"a/oto.ini"_s, u"b/oto.ini"_s, u"c/oto.ini"_s, u"d/oto.ini"_s};
    // Two versions of every file, of different sizes, different in every line.
    const auto version = [](int file, int lines, char tag) {
        QByteArray bytes;
        for (int i = 0; i < lines; ++i)
            bytes += tag + QByteArray::number(file) + "_" + QByteArray::number(100000 + i) + ".wav=" + tag + "," +
                     QByteArray::number(i % 90) + ",120,-40,60,15\r\n";
        return bytes;
    };
    QList<QByteArray> olds, news;
    for (int f = 0; f < names.size(); ++f) {
        olds << version(f, 12000 + 1500 * f, 'o');
        news << version(f, 14000 - 1300 * f, 'n');
        root.file(u"bank/"_s + names[f], olds.back(), 0644);
    }
    root.folder(u"cache"_s, 0700);
    for (const QString& folder : {u"bank/a"_s, u"bank/b"_s, u"bank/c"_s, u"bank/d"_s, u"bank"_s}) root.chmod(folder, 0555);
    const QString bank = root.path(u"bank"_s);
    const QByteArray cache = QFile::encodeName(root.path(u"cache"_s));
    const auto state = [&] {
        QList<QByteArray> now;
        for (const QString& n : names) now << readFile(bank + u'/' + n);
        return now;
    };
    // Saves one version in a process of its own, killed `micros` after its start, or (`afterChange`)
    // after the first file began to change (never when `micros` is negative); answers the
    // microseconds it ran.
    const QByteArray watched = QFile::encodeName(bank + u"/oto.ini"_s);
    const auto saveAndKill = [&](const QList<QByteArray>& contents, long micros, bool afterChange) {
        struct stat before {};
        ::stat(watched.constData(), &before);
        QElapsedTimer clock;
        clock.start();
        const pid_t saver = ::fork();
        if (saver == 0) {
            FileSetCommit set(OtoSaveJournal(bank));
            for (int f = 0; f < names.size(); ++f) set.add(bank + u'/' + names[f], contents[f]);
            ::_exit(set.commit() ? 0 : 1);
        }
        if (micros >= 0) {
            while (afterChange) {
                struct stat now {};
                if (::stat(watched.constData(), &now) == 0 &&
                    (now.st_ctim.tv_sec != before.st_ctim.tv_sec || now.st_ctim.tv_nsec != before.st_ctim.tv_nsec))
                    break;
                if (::waitpid(saver, nullptr, WNOHANG) == saver) return clock.nsecsElapsed() / 1000;
            }
            ::usleep(useconds_t(micros));
            ::kill(saver, SIGKILL);
        }
        int status = 0;
        while (::waitpid(saver, &status, 0) < 0 && errno == EINTR) {}
        return clock.nsecsElapsed() / 1000;
    };

    const std::string failures = runUnprivileged([&](ChildChecks& c) {
        ::setenv("XDG_CACHE_HOME", cache.constData(), 1);
        ScopedFakePorts ports;
        const qint64 there = saveAndKill(news, -1, false);
        const qint64 whole = std::max(there, saveAndKill(olds, -1, false));
        c.expect(state() == olds, "an uninterrupted save did not write the bank");
        // A seed of an earlier run can be given again (TOVA_TEST_KILL_SEED) to replay its kill moments.
        const char* given = std::getenv("TOVA_TEST_KILL_SEED");
        const unsigned seed = given && *given ? unsigned(std::strtoul(given, nullptr, 10)) : std::random_device{}();
        std::mt19937 random(seed);
        std::string told;  // each mixed bank: which files ended old, new or other, and what the load said
        std::uniform_int_distribution<long> anyMoment(0, long(whole * 6 / 5)), soonAfter(0, long(whole / 10));
        int mixed = 0;
        for (int trial = 0; trial < 40; ++trial) {
            // Every other kill falls anywhere in the save, the others soon after the files began to change.
            const bool soon = trial % 2 != 0;
            const long moment = soon ? soonAfter(random) : anyMoment(random);
            const bool wasOld = state() == olds;
            saveAndKill(wasOld ? news : olds, moment, soon);
            const qsizetype messages = ports.messageBox.shown.size();
            RecoverOtoSave(bank);  // the program loads the bank
            const QList<QByteArray> now = state();
            if (now == olds || now == news) continue;
            ++mixed;
            told += "trial " + std::to_string(trial) + (wasOld ? " (old to new" : " (new to old") + ", killed " +
                    std::to_string(moment) + " µs after " + (soon ? "the first change" : "the start") + "):";
            for (int f = 0; f < names.size(); ++f)
                told += " " + names[f].toStdString() + "=" +
                        (now[f] == olds[f] ? "old" : now[f] == news[f] ? "new" : "other(" + std::to_string(now[f].size()) + " bytes)");
            for (qsizetype m = messages; m < ports.messageBox.shown.size(); ++m)
                told += "\n  said: " + ports.messageBox.shown[m].text.toStdString();
            told += "\n";
            for (int f = 0; f < names.size(); ++f) {  // put back for the next trial
                QFile out(bank + u'/' + names[f]);
                if (out.open(QIODevice::ReadWrite)) {
                    out.write(olds[f]);
                    out.resize(olds[f].size());
                }
            }
        }
        c.expect(mixed == 0, std::to_string(mixed) + " of 40 saves left the bank neither all old nor all new (seed " +
                                 std::to_string(seed) + ")\n" + told);
        QStringList left;
        QDirIterator it(bank, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) left << QDir(bank).relativeFilePath(it.next());
        left.sort();
        c.expect(left == QStringList{u"a/oto.ini"_s, u"b/oto.ini"_s, u"c/oto.ini"_s, u"d/oto.ini"_s, u"oto.ini"_s},
                 "files left in the bank: " + left.join(u' ').toStdString());
    });
    EXPECT_EQ(failures, "");
}

// A bank's files saved into themselves as one set, the save stopped before it changed any of them: the
// next load leaves them as they are and tells where their contents are kept, in one message, each file
// once. A program stopped as that message was about to be shown tells it again at the next load.
TEST(FileSetCommit, ABankLeftAsItWasIsToldUntilTheMessageWasShown) {
    OwnJournalFolder journal;
    QTemporaryDir dir;
    const QString bank = dir.filePath(u"bank"_s);
    ASSERT_TRUE(QDir().mkpath(bank + u"/a"_s));
    const QStringList paths{bank + u"/oto.ini"_s, bank + u"/a/oto.ini"_s};
    const QList<QByteArray> olds{"a.wav=,0,100,-50,60,10\r\n", "b.wav=,0,100,-50,60,10\r\n"};
    const QList<QByteArray> news{"a.wav=,5,100,-50,60,10\r\n", "b.wav=,5,100,-50,60,10\r\n"};
    for (int i = 0; i < 2; ++i) writeFile(paths[i], olds[i]);
    ASSERT_TRUE(keepAndStop(paths, news));
    const pid_t loader = ::fork();
    if (loader == 0) {
        struct StoppedAtTheMessage : MessageBoxPort {
            MsgResult show(const MessageRequest&) override { ::_exit(0); }
        } box;
        Ports::setMessageBox(&box);
        RecoverOtoSave(bank);
        ::_exit(1);
    }
    ASSERT_GT(loader, 0);
    int status = -1;
    ASSERT_EQ(::waitpid(loader, &status, 0), loader);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no message was about to be shown";

    ScopedFakePorts ports;
    RecoverOtoSave(bank);
    RecoverOtoSave(bank);  // and the next load: nothing more
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    // A line for each file, starting with its path (the place of its content on a line of its own).
    QStringList lines = ports.messageBox.lastText().split(u'\n');
    lines.removeIf([](const QString& line) { return !line.startsWith(u'/'); });
    ASSERT_EQ(lines.size(), 2) << ports.messageBox.lastText().toStdString();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(lines[i].startsWith(paths[i] + u": 保存が中断される前の内容のままのため、そのままにしました。"_s)) << lines[i].toStdString();
        EXPECT_EQ(readFile(paths[i]), olds[i]);
    }
    EXPECT_EQ(journal.entries(), QStringList());
}

TEST(KeptTextFile, AnyBytesComeBackAsTheyWereAndAnEditTouchesOneLine) {
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("\r\n"),
        QByteArray("a\rb\r\r\nc\n\nd"),
        QByteArray("\xEF\xBB\xBF"),
        QByteArray("\xEF\xBB\xBFx=\xED\x95\x9C\r\ny"),
        QByteArray("a=\x82\r\nb=\x82\xa9\n"),  // a lead byte cut by the line end
        QByteArray("\x82\xa9=\x82\xa0,1\r\n\r\n", 11),
        QByteArray("no end at all"),
        QByteArray("z\0z\r\n", 5),
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        KeptTextFile f = KeptTextFile::fromBytes(bytes);
        EXPECT_EQ(f.bytes(), bytes);
        f.existed = true;
        EXPECT_FALSE(f.changed());
        if (f.lines.isEmpty()) continue;
        // Replacing the first line's text changes only the bytes before its line end.
        const QByteArray rest = bytes.mid(f.mark.size() + f.lines[0].raw.size());
        f.setLine(0, u"new"_s);
        EXPECT_EQ(f.bytes(), f.mark + "new" + rest);
    }
}
