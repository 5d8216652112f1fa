/*
 * Prepares each render test: a temporary home with a voice bank, a tool 2 wrapper script that logs
 * its third argument, a project path and a five-note song at tempo 120 with the render cache on. A
 * test picks a road through two settings flags, calls generate, which answers the save dialog with
 * the output path and returns the last message shown, and then takeRendered to read which notes
 * tool 2 rendered. The cache folder, the log and the in-process count are shared state, and
 * clearCache empties all three. TearDown puts back the working folder, the program folder, the
 * stop flag and the global settings.
 */
#include "RenderRoadFixture.h"

#include "platform/Errors.h"
#include "render/AliasLookup.h"
#include "render/ToolTrust.h"

#include <QFile>
#include <QtEndian>

namespace tova::test {

// The callback runs before the failure check, so it sees the count of the append that fails.
void CountingRoad::append() {
    ++appends_;
    if (onAppend_) onAppend_(appends_);
    if (appends_ == failAt_) throw FileError(QStringLiteral("書き込みに失敗しました。"), 75);
}

// Settings are reset before the program folder and layout are set, so no earlier test's flags
// reach this one.
void RenderRoadFixture::SetUp() {
    ASSERT_TRUE(dir.isValid());
    savedFolder = QDir::currentPath();
    settings() = Settings{};
    settings().CacheEnable = true;
    SystemPaths::setProgramFolder(programFolder());
    layOut(dir.path());

    song.ProjectName = QStringLiteral("うた");
    song.Tool1 = programFolder() + QStringLiteral("/catena");
    song.Tempo = 120;
    song.ProjectFlags = QStringLiteral("B50");
    const struct {
        const char* lyric;
        qint32 ticks;
        qint32 note;
        const char* ext;
    } notes[] = {
        {"あ", 1920, 33, ""},
        {"か", 960, 31, "\t\t\t0Q120 10 20 30 40 30 20 10 0\tg-5\t"},
        {"R", 960, 31, ""},
        {"い", 1920, 35, "::80\t90\t50\t\t\tstp=5"},
        {"あ", 960, 36, ""},
    };
    for (const auto& n : notes) addNote(n.lyric, n.ticks, n.note, n.ext);
}

void RenderRoadFixture::addNote(const char* lyric, qint32 ticks, qint32 noteNum, const char* ext) {
    const qint32 i = song.noteCount();
    song.resizeNotes(i + 1);
    song.Lyrics[i] = QString::fromUtf8(lyric);
    song.Lengths[i] = ticks;
    song.NoteNums[i] = noteNum;
    song.NoteExt[i] = QString::fromUtf8(ext);
    // After each note the selection is left empty at the song's end.
    song.SelStart = song.SelEnd = song.noteCount();
}

void RenderRoadFixture::layOut(const QString& folder) {
    root = folder;
    QDir home(root);
    TempFolder = home.filePath(QStringLiteral("tmp"));
    QDir().mkpath(TempFolder);
    bank = home.filePath(QStringLiteral("voice bank"));
    WriteFixtureBank(bank);
    LoadOtoIni(bank);
    project = home.filePath(QStringLiteral("my songs/song.tvx"));
    QDir().mkpath(home.filePath(QStringLiteral("my songs")));

    log = home.filePath(QStringLiteral("tool2.log"));
    const QString tool2 = home.filePath(QStringLiteral("tools/vorsa logged"));
    // The wrapper appends tool 2's third argument to the log and then runs the real tool with
    // every argument unchanged, so the log records each rendered note.
    writeFile(tool2, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$3\" >> '%1'\nexec '%2' \"$@\"\n")
                         .arg(log, programFolder() + QStringLiteral("/vorsa"))
                         .toUtf8());
    // The permissions are owner read, write and execute only.
    QFile::setPermissions(tool2, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The user's own wrapper: accepted, so no render asks about it.
    AcceptTool(tool2);
    song.ProjectPath = project;
    song.VoiceDir = bank;
    song.Tool2 = tool2;
}

void RenderRoadFixture::TearDown() {
    QDir::setCurrent(savedFolder);
    ClearOtoTable();
    SystemPaths::setProgramFolder(QString());
    TempFolder.clear();
    StopRequested = 0;
    settings() = Settings{};
}

const char* RenderRoadFixture::roadName(Road r) {
    switch (r) {
    case Road::Batch: return "batch";
    case Road::Program: return "program";
    case Road::Library: return "library";
    }
    // Reached only for a value outside the enumeration, which ends the switch without a return.
    return "";
}

// Neither flag set is the batch road.
void RenderRoadFixture::useRoad(Road road) {
    settings().NonBatchMode = road == Road::Program;
    settings().UseDLL = road == Road::Library;
}

QString RenderRoadFixture::generate(const QString& output) {
    ports.messageBox.shown.clear();
    ports.fileDialog.answers.enqueue(output);
    commands.mnGenerate_Click();
    // An empty string means the command showed no message.
    return ports.messageBox.shown.isEmpty() ? QString() : ports.messageBox.shown.back().text;
}

QStringList RenderRoadFixture::takeRendered() {
    // The library road is counted in process, the other two by the tool 2 script's log (the program
    // road is counted both ways, and both must agree).
    QStringList logged;
    // The log is read and removed before the count is cleared, so the next call sees only later
    // renders.
    for (const QByteArray& line : readFile(log).split('\n'))
        if (!line.isEmpty()) logged << QString::fromUtf8(line);
    QFile::remove(log);
    const QStringList counted = direct.rendered;
    direct.rendered.clear();
    if (settings().UseDLL) return counted;
    // The program road starts notes side by side: their programs may log in another order.
    if (settings().NonBatchMode) {
        QStringList inCallOrder = counted, inLogOrder = logged;
        inCallOrder.sort();
        inLogOrder.sort();
        EXPECT_EQ(inCallOrder, inLogOrder);
        return counted;
    }
    return logged;
}

void RenderRoadFixture::clearCache() {
    QDir(QDir(root).filePath(QStringLiteral("my songs/song.cache"))).removeRecursively();
    QFile::remove(log);
    direct.rendered.clear();
}

double WaveDurationMs(const QByteArray& b) {
    if (b.size() < 44 || !b.startsWith("RIFF") || b.mid(8, 8) != "WAVEfmt ") return -1;
    auto u32 = [&](int at) { return qFromLittleEndian<quint32>(b.constData() + at); };
    auto u16 = [&](int at) { return qFromLittleEndian<quint16>(b.constData() + at); };
    // Only a canonical 44-byte header of mono 16-bit PCM at 44100 Hz, with both size fields
    // matching the file, passes; any other wave gives -1.
    if (u32(4) != quint32(b.size() - 8) || u32(16) != 16 || u16(20) != 1 || u16(22) != 1 || u32(24) != 44100 ||
        u32(28) != 88200 || u16(32) != 2 || u16(34) != 16 || b.mid(36, 4) != "data" || u32(40) != quint32(b.size() - 44))
        return -1;
    // Each sample takes 2 bytes and 44.1 samples make a millisecond: a file of 88244 bytes gives
    // 88200 / 2 / 44.1 = 1000 ms.
    return (b.size() - 44) / 2 / 44.1;
}

QStringList BatchLineWords(const QString& line) {
    QStringList words;
    bool quoted = false;
    QString word;
    // The added space flushes the last word, and quotes stay in the word: "%tool%" "a b" 0 gives
    // "%tool%", "a b" and 0.
    for (QChar c : line + u' ') {
        if (c == u'"') quoted = !quoted;
        if (c == u' ' && !quoted) {
            // Runs of spaces give no empty words.
            if (!word.isEmpty()) words << word;
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

}  // namespace tova::test
