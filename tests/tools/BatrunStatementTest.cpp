// The batch runner's statements, driven in-process with a host that records what the batch asks of
// the console and which programs it starts.
#include "CatenaFixtures.h"
#include "platform/Cp932.h"
#include "platform/lean/InPlaceJournal.h"
#include "support/FullDisk.h"
#include "support/TestSupport.h"
#include "support/Unprivileged.h"
#include "tools/batrun/BatchLineError.h"
#include "tools/batrun/BatchRunner.h"
#include "tools/batrun/BatchText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace tova {
namespace {

using test::readFile;
using test::writeFile;

// The runner's texts are UTF-16 strings; the test's are Qt's.
BatchString b(const QString& text) { return text.toStdU16String(); }
QString q(const BatchString& text) { return QString::fromStdU16String(text); }

class RecordingHost : public BatchHost {
public:
    explicit RecordingHost(QString root) : root_(std::move(root)) {}

    void echo(const BatchString& text) override { log << "echo " + q(text); }
    void warn(const BatchString& text) override { log << "warn " + q(text).section(u':', 0, 0); warnings << q(text); }
    void pause(bool quiet) override { log << (quiet ? "pause quietly" : "pause"); }
    bool run(const BatchString& program, const BatchStrings& arguments, const BatchString& folder,
             const BatchEnvironment& environment) override {
        QString line = "run " + QDir(root_).relativeFilePath(q(program));
        for (const BatchString& a : arguments) line += " [" + q(a) + "]";
        log << line;
        folders << q(folder);
        QProcessEnvironment seen;
        for (const auto& [name, value] : environment.entries()) seen.insert(q(name), q(value));
        environments << seen;
        return true;
    }

    QStringList log;
    QStringList folders;
    QStringList warnings;
    QList<QProcessEnvironment> environments;

private:
    QString root_;
};

// The runner driven with the test's texts.
class Runner {
public:
    Runner(BatchHost& host, const QProcessEnvironment& environment, const QString& programFolder)
        : runner_(host, batchEnvironment(environment), b(programFolder)) {}
    void run(const QString& batch, const QStringList& arguments = {}) {
        BatchStrings texts;
        for (const QString& a : arguments) texts.push_back(b(a));
        runner_.run(b(batch), texts);
    }
    QString variable(const QString& name) const { return q(runner_.variable(b(name))); }
    QString currentFolder() const { return q(runner_.currentFolder()); }

private:
    static BatchEnvironment batchEnvironment(const QProcessEnvironment& environment) {
        BatchEnvironment e;
        for (const QString& key : environment.keys()) e.insert(b(key), b(environment.value(key)));
        return e;
    }
    BatchRunner runner_;
};

// What a BatchLineError says, in the test's texts.
struct LineError {
    LineError() = default;
    explicit LineError(const BatchLineError& e)
        : file(q(e.file())), lineText(q(e.lineText())), reason(q(e.reason())), message(q(e.message())),
          lineNumber(e.lineNumber()) {}
    QString file, lineText, reason, message;
    int lineNumber = 0;
};

// A batch folder with the program "bin/tool", a program folder "prog" and a PATH folder "path".
class BatrunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        useFolder("main");
    }

    // Starts afresh in a new folder under the temporary one.
    void useFolder(const QString& name) {
        root = dir.filePath(name);
        QDir().mkpath(root);
        for (const char* p : {"bin/tool", "prog/tool", "path/other"}) {
            writeFile(at(p), "#!/bin/sh\n");
            QFile::setPermissions(at(p), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        environment = QProcessEnvironment();
        environment.insert("PATH", at("path"));
        environment.insert("Greeting", "hello");
    }

    QString at(const QString& name) const { return root + "/" + name; }

    // Writes the lines as a CP932 batch with CR LF line ends.
    void writeBatch(const QString& name, const QString& text) {
        QString body = text;
        body.replace("\n", "\r\n");
        writeFile(at(name), Cp932::encode(body));
    }

    QStringList run(const QString& text, const QStringList& arguments = {}) {
        writeBatch("main.bat", text);
        RecordingHost host(root);
        Runner runner(host, environment, at("prog"));
        runner.run(at("main.bat"), arguments);
        lastWarnings = host.warnings;
        return host.log;
    }

    // Runs a batch that must stop at a line it cannot run, and answers that line's error.
    LineError stopsAt(const QString& text, QStringList* log = nullptr, QString* variableA = nullptr) {
        writeBatch("main.bat", text);
        RecordingHost host(root);
        Runner runner(host, environment, at("prog"));
        LineError error;
        try {
            runner.run(at("main.bat"));
            ADD_FAILURE() << "ran to the end";
        } catch (const BatchLineError& e) {
            error = LineError(e);
        }
        if (log) *log = host.log;
        if (variableA) *variableA = runner.variable("a");
        return error;
    }

    QTemporaryDir dir;
    QString root;
    QStringList lastWarnings;
    QProcessEnvironment environment;
};

TEST_F(BatrunTest, Statements) {
    struct Row {
        const char* name;
        std::vector<std::pair<const char*, QByteArray>> files;  // made first
        QString helper;                                          // sub.bat, when given
        QString batch;
        QStringList arguments;
        QStringList log;
        std::vector<std::pair<const char*, QByteArray>> after;  // files expected afterwards
        std::vector<const char*> gone;                          // files expected to be gone
    } rows[] = {
        {"expansion, one pass per line",
         {},
         {},
         "@set Name=World\n"
         "@set pct=100%%\n"
         "@set lit=%%Name%%\n"
         "echo Hi %name% %NAME% [%undefined%] %pct% %lit% %greeting% 50% done\n"
         "echo %1|%2|%3",
         {"\"a b\"", "x"},
         {"echo Hi World World [] 100% %Name% hello 50 done", "echo \"a b\"|x|"},
         {},
         {}},
        {"empty arguments and quotes",
         {},
         {},
         "@set flag=\"\"\n"
         "\"bin\\tool\" \"a b\" %flag% x\"\"y \"\"\n"
         "TOOL.EXE one\n"
         "other.exe two\n"
         "@\"bin/Tool.exe\"",
         {},
         // "TOOL.EXE" is not in the batch folder: the program folder's "tool" runs.
         {"run bin/tool [a b] [] [xy] []", "run prog/tool [one]", "run path/other [two]", "run bin/tool"},
         {},
         {}},
        {"call with %1..%9 and shared variables",
         {},
         "@echo %1 %2 [%3] [%4] %shared%\n"
         "@set fromsub=two\n"
         "\"bin/tool\" %1 %3\n"
         "goto END\n"
         "echo skipped in sub\n"
         ":end",
         "@set shared=one\n"
         "call sub.bat \"x y\" second \"\"\n"
         "echo back %fromsub% %1",
         {"TOP"},
         {"echo \"x y\" second [\"\"] [] one", "run bin/tool [x y] []", "echo back two TOP"},
         {},
         {}},
        {"goto forward, backward and on if, labels without regard to case",
         {},
         {},
         "goto Later\n"
         "echo skipped\n"
         ":LATER\n"
         "echo pass\n"
         "@if exist flagdir goto :done\n"
         "mkdir flagdir\n"
         "goto later\n"
         ":Done\n"
         "@if not exist \"missing.txt\" goto E\n"
         "echo skipped too\n"
         ":e",
         {},
         {"echo pass", "echo pass"},
         {},
         {}},
        {"wildcards without regard to case, either separator",
         {{"sub/Take1.WAV", "1"}, {"sub/take2.wav", "2"}, {"sub/notes.txt", "n"}, {"sub/deep/take3.wav", "3"}},
         {},
         "@if exist \"SUB\\*.wav\" echo found wav\n"
         "@if not exist \"sub/*.mp3\" echo no mp3\n"
         "@if exist sub\\deep echo folder\n"
         "@for %%f in (\"Sub\\T*.wav\") do \"bin/tool\" \"%%f\" nul\n"
         "del \"sub\\TAKE?.wav\"",
         {},
         {"echo found wav", "echo no mp3", "echo folder", "run bin/tool [Sub\\Take1.WAV] [nul]",
          "run bin/tool [Sub\\take2.wav] [nul]"},
         {{"sub/notes.txt", "n"}, {"sub/deep/take3.wav", "3"}},
         {"sub/Take1.WAV", "sub/take2.wav"}},
        {"del /S /Q reaches every folder below",
         {{"v/a.frq", "a"}, {"v/x/b.FRQ", "b"}, {"v/x/y/c.frq", "c"}, {"v/x/keep.wav", "k"}},
         {},
         "@del /S /Q \"v\\*.frq\"",
         {},
         {},
         {{"v/x/keep.wav", "k"}},
         {"v/a.frq", "v/x/b.FRQ", "v/x/y/c.frq"}},
        {"a note's renderings are the render cache's names of that note alone",
         {{"cache/3_あ_C4_550_0123abcd.wav", "r"}, {"cache/3_sub_ka_D#4_-50_89abcdef.wav", "r"},
          {"cache/3_intro.wav", "u"}, {"cache/3_a_b_c_12345678.wav", "u"}, {"cache/3_a_C4_550_0123ABCD.wav", "u"},
          {"cache/30_a_C4_550_0123abcd.wav", "o"}, {"cache/03_a_C4_550_0123abcd.wav", "u"}},
         "@if exist \"%cachedir%\\%1_*.wav\" del \"%cachedir%\\%1_*.wav\"",
         "@set cachedir=cache\n"
         "call sub.bat 3",
         {},
         {},
         {{"cache/3_intro.wav", "u"}, {"cache/3_a_b_c_12345678.wav", "u"}, {"cache/3_a_C4_550_0123ABCD.wav", "u"},
          {"cache/30_a_C4_550_0123abcd.wav", "o"}, {"cache/03_a_C4_550_0123abcd.wav", "u"}},
         {"cache/3_あ_C4_550_0123abcd.wav", "cache/3_sub_ka_D#4_-50_89abcdef.wav"}},
        {"copy /B joins the sources",
         {{"a.whd", "HEAD"}, {"a.dat", "DATA"}},
         {},
         "copy /Y \"a.whd\" /B + \"a.dat\" /B \"out.bin\"\n"
         "copy /B a.whd+a.dat joined.bin\n"
         "copy a.dat same.bin\n"
         "copy /B a.whd + missing.dat never.bin",
         {},
         {"warn copy"},
         {{"out.bin", "HEADDATA"}, {"joined.bin", "HEADDATA"}, {"same.bin", "DATA"}},
         {"never.bin"}},
        {"& | < > stay literal text",
         {},
         {},
         "@set x=R&B|<y>\n"
         "\"bin/tool\" %x% a&b c>d\n"
         "echo %x% & echo no > out.txt",
         {},
         {"run bin/tool [R&B|<y>] [a&b] [c>d]", "echo R&B|<y> & echo no > out.txt"},
         {},
         {"out.txt", "d", "y>"}},
        {"rem, pause, echo; mkdir of a folder that is there and del of what is not are quiet",
         {{"dir/file.txt", "f"}},
         {},
         "@rem %undefined & | anything\n"
         "REM  second remark\n"
         "pause\n"
         "@pause>nul\n"
         "@echo 周波数表の生成が終了しました。\n"
         "mkdir \"new\\deeper\" other\n"
         "mkdir new\n"
         "del gone.txt\n"
         "del dir\n"
         "@del temp$$$.wav",
         {},
         {"pause", "pause quietly", "echo 周波数表の生成が終了しました。", "warn del"},
         {{"dir/file.txt", "f"}},
         {}},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        useFolder(QStringLiteral("case%1").arg(n++));
        for (const auto& [name, bytes] : r.files) writeFile(at(name), bytes);
        if (!r.helper.isEmpty()) writeBatch("sub.bat", r.helper);
        QStringList log;
        ASSERT_NO_THROW(log = run(r.batch, r.arguments));
        EXPECT_EQ(log, r.log) << lastWarnings.join(" / ").toStdString();
        for (const auto& [name, bytes] : r.after) EXPECT_EQ(readFile(at(name)), bytes) << name;
        for (const char* name : r.gone) EXPECT_FALSE(QFileInfo::exists(at(name))) << name;
    }
}

// copy decides as the system's own open for writing decides for the user who runs the batch: a file the
// user may not write stays as it is and the warning names it and says why; a writable file in a folder
// that takes no new file gets the copy written into it; a name of 255 bytes takes a copy. Run as a user
// without the administrator's rights.
TEST_F(BatrunTest, CopyWritesWhatTheUserMayWriteWhereverItStands) {
    struct Row {
        const char* what;
        mode_t folderMode;
        mode_t destinationMode;  // 0: no file stands at the name
        QString destination;
        bool copied;
    } rows[] = {
        {"a read-only file", 0755, 0444, "out.bin", false},
        {"a writable file in a read-only folder", 0555, 0640, "out.bin", true},
        {"a new file in a read-only folder", 0555, 0, "out.bin", false},
        {"a name of 255 bytes", 0755, 0644, QString(251, u'n') + ".bin", true},
        {"a new name of 255 bytes", 0755, 0, QString(251, u'm') + ".bin", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        test::UnprivilegedFolder folder;
        ASSERT_TRUE(folder.isValid());
        folder.file("src.bin", "SOURCE BYTES");
        if (r.destinationMode != 0) folder.file(r.destination, "OLD", r.destinationMode);
        folder.file("main.bat", Cp932::encode("copy /B src.bin \"" + r.destination + "\"\r\n"));
        folder.chmod(QString(), r.folderMode);
        const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const QString root = folder.path();
        EXPECT_EQ(test::runUnprivileged([&](test::ChildChecks& c) {
                      RecordingHost host(root);
                      Runner runner(host, environment, root + "/prog");
                      runner.run(root + "/main.bat");
                      const std::string warned = host.warnings.join(" / ").toStdString();
                      if (r.copied) {
                          c.expect(host.warnings.isEmpty(), "warned: " + warned);
                      } else {
                          c.expect(host.warnings.size() == 1, "warnings: " + warned);
                          c.expect(host.warnings.value(0).contains(r.destination), "the file not named: " + warned);
                          c.expect(host.warnings.value(0).contains(QString::fromLocal8Bit(std::strerror(EACCES))),
                                   "no reason: " + warned);
                      }
                  }),
                  "");
        folder.chmod(QString(), 0755);
        const QString destination = folder.path(r.destination);
        if (r.copied)
            EXPECT_EQ(readFile(destination), QByteArray("SOURCE BYTES"));
        else if (r.destinationMode != 0)
            EXPECT_EQ(readFile(destination), QByteArray("OLD"));
        QStringList after = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        if (r.destinationMode == 0 && r.copied) after.removeAll(r.destination);
        EXPECT_EQ(after, before);
    }
}

// A copy into a writable file of a folder that takes no new file is written into the file itself, its
// new content kept aside until it ends. When that is refused the file stays as it was and the warning
// says why in words: another save of the file running now, or the folder the content is kept in full
// (a file-size limit stands in for a full disk). Run as a user without the administrator's rights.
TEST_F(BatrunTest, ACopyIntoAFileItselfThatIsRefusedSaysWhy) {
    struct Row {
        const char* what;
        bool saveRunning;  // else the journal folder is full
        std::string said;
    } rows[] = {
        {"another save of the file running", true, "another save of this file is running"},
        {"the journal folder full", false, "the folder the new content is kept in ("},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        test::UnprivilegedFolder folder;
        ASSERT_TRUE(folder.isValid());
        folder.folder("cache", 0700);
        folder.file("songs/src.bin", QByteArray(10000, 's'));
        folder.file("songs/out.bin", "OLD", 0644);
        folder.file("songs/main.bat", "copy /B src.bin out.bin\r\n");
        folder.chmod("songs", 0555);
        const QString songs = folder.path("songs"), out = folder.path("songs/out.bin");
        const QByteArray cache = QFile::encodeName(folder.path("cache"));
        EXPECT_EQ(test::runUnprivileged([&](test::ChildChecks& c) {
                      ::setenv("XDG_CACHE_HOME", cache.constData(), 1);
                      const QByteArray target = QFile::encodeName(out);
                      const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC);
                      lean::InPlaceJournal running;
                      if (r.saveRunning)
                          c.expect(running.keep({{target.toStdString(), fd, std::string_view("NEW")}}, false),
                                   "the first save was refused");
                      RecordingHost host(songs);
                      Runner runner(host, environment, songs + "/prog");
                      {
                          std::optional<test::FileSizeLimit> full;
                          if (!r.saveRunning) full.emplace(4096);
                          runner.run(songs + "/main.bat");
                      }
                      running.abandon();
                      ::close(fd);
                      const std::string warned = host.warnings.join(" / ").toStdString();
                      c.expect(host.warnings.size() == 1, "warnings: " + warned);
                      c.expect(warned.find("out.bin") != std::string::npos, "the file not named: " + warned);
                      c.expect(warned.find(r.said) != std::string::npos, "not said why: " + warned);
                      c.expect(readFile(out) == "OLD", "the file changed");
                  }),
                  "");
    }
}

// del and copy leave a read-only file as it stands, as the command processor's do: a file without its
// owner's write bit, or one the user who runs the batch may not write, is neither deleted nor written,
// even where its folder would let it go, and the warning names it. A wildcard takes the other files.
// Run as a user without the administrator's rights (the user owns the folder), and as the test's own
// user (the administrator in CI, who may write any file) over a file without write bits.
TEST_F(BatrunTest, DelAndCopyLeaveAReadOnlyFile) {
    struct Row {
        const char* what;
        const char* batch;
        mode_t mode;            // of "keep.wav"
        bool ownedByTheUser;    // else by the test's own user (the administrator in CI)
        bool kept;
    } rows[] = {
        {"del of a file without write bits", "del \"keep.wav\"\r\n", 0444, true, true},
        {"del of a file without its owner's write bit", "del keep.wav\r\n", 0464, true, true},
        {"del of a file the user may not write", "del keep.wav\r\n", 0644, false, true},
        {"del over a wildcard", "del *.wav\r\n", 0444, true, true},
        {"del of a writable file", "del keep.wav\r\n", 0644, true, false},
        {"copy over a file without write bits", "copy /Y src.bin /B keep.wav\r\n", 0444, true, true},
        {"copy over a file the user may not write", "copy /Y src.bin /B keep.wav\r\n", 0644, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        test::UnprivilegedFolder folder;
        ASSERT_TRUE(folder.isValid());
        folder.file("src.bin", "SOURCE BYTES");
        folder.file("other.wav", "OTHER");
        if (r.ownedByTheUser) {
            folder.file("keep.wav", "OLD", r.mode);
        } else {
            writeFile(folder.path("keep.wav"), "OLD");
            ASSERT_EQ(::chmod(QFile::encodeName(folder.path("keep.wav")).constData(), r.mode), 0);
        }
        folder.file("main.bat", Cp932::encode(QString::fromUtf8(r.batch)));
        const QString root = folder.path();
        EXPECT_EQ(test::runUnprivileged([&](test::ChildChecks& c) {
                      RecordingHost host(root);
                      Runner runner(host, environment, root + "/prog");
                      runner.run(root + "/main.bat");
                      const std::string warned = host.warnings.join(" / ").toStdString();
                      if (r.kept) {
                          c.expect(host.warnings.size() == 1, "warnings: " + warned);
                          c.expect(host.warnings.value(0).contains("keep.wav"), "the file not named: " + warned);
                      } else {
                          c.expect(host.warnings.isEmpty(), "warned: " + warned);
                      }
                  }),
                  "");
        EXPECT_EQ(QFileInfo::exists(folder.path("keep.wav")), r.kept);
        if (r.kept) {
            EXPECT_EQ(readFile(folder.path("keep.wav")), QByteArray("OLD"));
            struct stat st {};
            EXPECT_EQ(::stat(QFile::encodeName(folder.path("keep.wav")).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, r.mode);
        }
        EXPECT_EQ(QFileInfo::exists(folder.path("other.wav")), !QString(r.batch).contains('*'));
    }
    // The test's own user, whom only the missing write bits stop (the administrator may write any file).
    useFolder("own");
    for (const char* batch : {"del out.wav\r\n", "copy /Y src.bin /B out.wav\r\n"}) {
        SCOPED_TRACE(batch);
        writeFile(at("src.bin"), "SOURCE BYTES");
        writeFile(at("out.wav"), "OLD");
        ASSERT_TRUE(QFile::setPermissions(at("out.wav"), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        RecordingHost host(root);
        Runner runner(host, environment, at("prog"));
        writeFile(at("main.bat"), batch);
        runner.run(at("main.bat"));
        EXPECT_EQ(host.warnings.size(), 1) << host.warnings.join(" / ").toStdString();
        EXPECT_EQ(readFile(at("out.wav")), QByteArray("OLD"));
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(at("out.wav")).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0444));
        QFile::setPermissions(at("out.wav"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// Programs run in the batch's folder with the environment the runner was started with: a variable the
// batch sets is the batch's own (its lines expand it), and never reaches a program's environment under
// any name, so no note variable can become a variable a shell, the loader or an interpreter reads.
TEST_F(BatrunTest, ProgramsRunInTheBatchFolderWithTheRunnersEnvironment) {
    writeBatch("work/main.bat",
               "@set Foo=1\n"
               "@set expression=AA#3#\n"
               "@set PYTHONPATH=/tmp/x\n"
               "@set LD_PRELOAD=/tmp/x.so\n"
               "\"../bin/tool\" %foo%\n"
               "@set expression=\n"
               "@set greeting=changed\n"
               "@set path=\n"
               "\"../bin/tool\" %GREETING%");
    RecordingHost host(root);
    Runner runner(host, environment, at("prog"));
    runner.run(at("work/main.bat"));
    ASSERT_EQ(host.environments.size(), 2);
    EXPECT_EQ(host.folders[0], at("work"));
    EXPECT_EQ(runner.currentFolder(), at("work"));
    EXPECT_EQ(host.log, (QStringList{"run bin/tool [1]", "run bin/tool [changed]"}));
    for (const QProcessEnvironment& seen : host.environments) {
        QStringList names = seen.keys();
        names.sort();
        EXPECT_EQ(names, (QStringList{"Greeting", "PATH"}));
        EXPECT_EQ(seen.value("Greeting"), "hello");
        EXPECT_EQ(seen.value("PATH"), at("path"));
    }
    // For the batch, the batch's spelling replaces the environment's.
    EXPECT_EQ(runner.variable("GREETING"), "changed");
    EXPECT_EQ(runner.variable("Path"), "");
}

// A variable name is one variable whatever the case of its ASCII letters, and no other letter stands
// for an ASCII one: "cachedır" (dotless "ı"), "ﬁle" or "Ｐath" set variables of their own.
TEST_F(BatrunTest, VariableNamesDifferOnlyInTheCaseOfAsciiLetters) {
    environment.insert("cachedir", "/real");
    environment.insert("TMPDIR", "/tmp");
    // Marked UTF-8: these letters are not in the code page.
    writeFile(at("main.bat"), Cp932::encodeMarked(QStringLiteral("@set cachedır=/evil\r\n"
                                                                 "@set TMPDıR=/evil\r\n"
                                                                 "@set ﬁle=/evil\r\n"
                                                                 "@set Ｐath=/evil\r\n"
                                                                 "@set Mixed_Case1=yes\r\n"
                                                                 "\"bin/tool\" %CACHEDIR% %tmpdir% \"%FILE%\" %cachedır% %mixed_CASE1%\r\n")));
    RecordingHost host(root);
    Runner runner(host, environment, at("prog"));
    runner.run(at("main.bat"));
    const QStringList log = host.log;
    EXPECT_EQ(log, QStringList{QStringLiteral("run bin/tool [/real] [/tmp] [] [/evil] [yes]")});
}

TEST_F(BatrunTest, ALineItCannotRunStopsTheBatchAndIsNamed) {
    struct Row {
        const char* line;
        const char* reason;
    } rows[] = {
        {"if \"a\"==\"a\" echo x", "only \"if [not] exist\""},
        {"if exist x.txt", "needs a statement"},
        {"goto nowhere", "label not found: nowhere"},
        {"nosuchprogram arg", "program not found: nosuchprogram"},
        {"call missing.bat", "batch file not found"},
        {"call :sub", "only .bat and .cmd"},
        {"other.bat", "runs through call"},
        {"set novalue", "set needs NAME=VALUE"},
        {"copy /A a.txt b.txt", "copy switch /A"},
        {"copy a.txt b.txt c.txt", "copy needs"},
        {"for /F %%i in (x) do echo %%i", "for switch /F"},
        {"for %%i in x do echo %%i", "for needs"},
        {"del /P x.txt", "del switch /P"},
        {"pause now", "pause takes"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        QStringList log;
        const LineError e = stopsAt(QString("echo before\n") + r.line + "\necho after", &log);
        EXPECT_EQ(e.file, at("main.bat"));
        EXPECT_EQ(e.lineNumber, 2);
        EXPECT_EQ(e.lineText, QString(r.line));
        EXPECT_TRUE(e.reason.contains(r.reason)) << e.reason.toStdString();
        EXPECT_TRUE(e.message.contains(QString(r.line)));
        EXPECT_EQ(log, QStringList{"echo before"});
    }
}

TEST_F(BatrunTest, AFailureInsideACalledBatchNamesThatBatchsLine) {
    writeBatch("sub.bat", "echo in sub\ngoto missing");
    writeBatch("loop.bat", "call loop.bat");
    RecordingHost host(root);
    Runner runner(host, environment, at("prog"));
    writeBatch("main.bat", "call sub.bat\necho after");
    try {
        runner.run(at("main.bat"));
        ADD_FAILURE() << "ran to the end";
    } catch (const BatchLineError& e) {
        EXPECT_EQ(q(e.file()), at("sub.bat"));
        EXPECT_EQ(e.lineNumber(), 2);
    }
    EXPECT_EQ(host.log, QStringList{"echo in sub"});
    // A batch calling itself without end stops at the nesting limit instead of exhausting the stack.
    EXPECT_THROW(runner.run(at("loop.bat")), BatchLineError);
}

// A variable doubled forty times would need gigabytes: the command processor's 8191 characters stop
// it, as they stop a line that long to begin with. A mkdir over a file is still a failure that prints.
TEST_F(BatrunTest, LinesAndVariablesStopAtTheCommandProcessorsLimit) {
    QString doubling = "@set a=x\n";
    for (int i = 0; i < 40; ++i) doubling += "@set a=%a%%a%\n";
    const QString longLine = "echo " + QString(BatchRunner::MaxLineLength, u'y');
    const QString longFor = "for %%i in (" + QString(3000, u'z') + ") do echo %%i %%i %%i";
    struct Row {
        QString batch;
        int lineNumber;
    } rows[] = {{doubling, 14}, {"echo before\n" + longLine, 2}, {longFor, 1}};
    for (const Row& r : rows) {
        QString a;
        const LineError e = stopsAt(r.batch, nullptr, &a);
        EXPECT_EQ(e.lineNumber, r.lineNumber);
        EXPECT_TRUE(e.reason.contains("8191")) << e.reason.toStdString();
        EXPECT_LE(a.size(), BatchRunner::MaxLineLength);
    }
    // The longest line that is allowed still runs.
    EXPECT_EQ(run("echo " + QString(BatchRunner::MaxLineLength - 5, u'y')).size(), 1);

    writeFile(at("taken"), "f");
    EXPECT_EQ(run("mkdir taken"), QStringList{"warn mkdir"});
}

// A batch marked with EF BB BF is UTF-8: paths with characters code page 932 lacks reach the file
// system and the programs whole. A "for" over many files deletes every one of them.
TEST_F(BatrunTest, MarkedUtf8BatchesAndForOverManyFiles) {
    const QString body = QString::fromUtf8("@set dir=zoë\\sub\r\nmkdir \"%dir%\"\r\n"
                                           "copy /B \"zoë.txt\" \"%dir%\\ë.txt\"\r\n\"bin/tool\" \"%dir%\\ë.txt\"\r\n");
    writeFile(at("zoë.txt"), "bytes");
    writeFile(at("main.bat"), "\xEF\xBB\xBF" + body.toUtf8());
    RecordingHost host(root);
    Runner runner(host, environment, at("prog"));
    runner.run(at("main.bat"));
    EXPECT_EQ(host.log, QStringList{QString::fromUtf8("run bin/tool [zoë\\sub\\ë.txt]")});
    EXPECT_EQ(readFile(at(QString::fromUtf8("zoë/sub/ë.txt"))), "bytes");
    // The same text unmarked reads as code page 932, as every batch did before.
    EXPECT_EQ(Cp932::decodeMarked(Cp932::encode(QString::fromUtf8("ちょうちょう"))), QString::fromUtf8("ちょうちょう"));

    QDir().mkpath(at("many"));
    for (int i = 0; i < 500; ++i) writeFile(at(QString("many/n%1.wav").arg(i)), "x");
    writeFile(at("many/keep.txt"), "x");
    EXPECT_TRUE(run("for %%f in (many\\*.wav) do del \"%%f\"").isEmpty()) << lastWarnings.join(" / ").toStdString();
    EXPECT_EQ(QDir(at("many")).entryList(QDir::Files), QStringList{"keep.txt"});
}

TEST(BatchTextTest, ExpansionAndTokens) {
    auto var = [](const BatchString& n) { return b(q(n).compare("v", Qt::CaseInsensitive) == 0 ? QString("%x%") : QString()); };
    struct Row {
        const char* in;
        const char* out;
    } rows[] = {
        {"%v%", "%x%"},             // a value is not expanded again
        {"a%%b", "a%b"},
        {"%1-%9-%2-%0", "\"one\"---name"},  // absent arguments are empty; %0 is the batch as called
        {"50% off", "50 off"},      // a lone % is dropped
        {"%nothing%x", "x"},
        {"%cachedir%\\%1_*.wav", "\\\"one\"_*.wav"},
    };
    for (const Row& r : rows) EXPECT_EQ(q(batchExpand(b(r.in), var, {u"name", u"\"one\""})), QString(r.out)) << r.in;

    const auto tokens = batchTokens(u"  \"a b\"\t\"\" x\"y z\"w  \"open end");
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(q(tokens[0].raw), "\"a b\"");
    EXPECT_EQ(q(tokens[0].text), "a b");
    EXPECT_EQ(q(tokens[1].text), "");
    EXPECT_EQ(q(tokens[2].text), "xy zw");
    EXPECT_EQ(q(tokens[3].text), "open end");
}

}  // namespace
}  // namespace tova
