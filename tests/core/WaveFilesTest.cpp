#include "core/Digests.h"
#include "core/WaveFiles.h"
#include "platform/lean/FrqTable.h"
#include "support/TestSupport.h"
#include "support/Unprivileged.h"
#include "WaveFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace tova;
using namespace tova::test::wave;

namespace {

QVector<qint16> ramp(int n, int step = 1000) {
    QVector<qint16> v;
    for (int i = 0; i < n; ++i) v.append(qint16((i * step) % 65536 - 32768));
    return v;
}

struct WaveCase {
    const char* name;
    QByteArray file;
    qint32 count;
    qint16 channels;
    qint32 rate;
    qint16 blockAlign;
    qint16 bits;
    qint32 dataSize;
    QVector<qint16> samples;  // expected values, all of them
};

std::vector<WaveCase> readableWaves() {
    const QVector<qint16> mono = {0, 1, -1, 32767, -32768, 1234};
    const QVector<qint16> stereo = {10, -10, 20, -20, 30, -30};
    std::vector<WaveCase> cases;
    {
        WavSpec s; s.data = pcm16(mono);
        cases.push_back({"mono 16-bit 44.1 kHz", makeWav(s), 6, 1, 44100, 2, 16, 12, mono});
    }
    {
        WavSpec s; s.channels = 2; s.data = pcm16(stereo);
        cases.push_back({"stereo keeps values interleaved", makeWav(s), 6, 2, 44100, 4, 16, 12, stereo});
    }
    {
        WavSpec s; s.rate = 48000; s.data = pcm16(mono);
        cases.push_back({"48 kHz", makeWav(s), 6, 1, 48000, 2, 16, 12, mono});
    }
    {
        WavSpec s; s.data = pcm16(mono);
        s.beforeFmt = chunk("LIST", QByteArray("INFOISFT\4\0\0\0abc\0", 16));
        s.beforeData = chunk("LIST", QByteArray("INFOICMT\2\0\0\0x\0", 14));
        cases.push_back({"LIST chunks before fmt and before data", makeWav(s), 6, 1, 44100, 2, 16, 12, mono});
    }
    {
        WavSpec s; s.data = pcm16(mono); s.fmtSize = 18;
        cases.push_back({"18-byte fmt chunk", makeWav(s), 6, 1, 44100, 2, 16, 12, mono});
    }
    {
        WavSpec s; s.data = pcm16(mono); s.beforeFmt = chunk("junk", QByteArray("odd", 3));
        cases.push_back({"odd-sized chunk with its pad byte", makeWav(s), 6, 1, 44100, 2, 16, 12, mono});
    }
    {
        WavSpec s; s.data = pcm16(mono); s.beforeFmt = chunk("junk", QByteArray("odd", 3), false);
        cases.push_back({"odd-sized chunk written without a pad byte", makeWav(s), 6, 1, 44100, 2, 16, 12, mono});
    }
    {
        WavSpec s; s.data = pcm16(mono); s.dataSizeField = 0;
        cases.push_back({"data size 0: the bytes after the data header", makeWav(s), 6, 1, 44100, 2, 16, 12, mono});
    }
    {
        WavSpec s; s.data = pcm16(mono); s.dataSizeField = 0xFFFFFFFF;
        cases.push_back({"data size past the end: the bytes left", makeWav(s), 6, 1, 44100, 2, 16, 12, mono});
    }
    {
        WavSpec s; s.data = pcm16(mono); s.dataSizeField = 4000;
        QByteArray f = makeWav(s);
        f.chop(3);  // truncated in the middle of the last sample
        cases.push_back({"truncated data", f, 4, 1, 44100, 2, 16, 9, mono.mid(0, 4)});
    }
    {
        WavSpec s; s.data = pcm16(mono); s.afterData = chunk("LIST", QByteArray("INFOxxxx", 8));
        cases.push_back({"chunk after the data is not read as samples", makeWav(s), 6, 1, 44100, 2, 16, 12, mono});
    }
    {
        WavSpec s; s.bits = 8; s.data = QByteArray("\x01\x02\x03\x04\x05", 5);
        // One byte per sample: one 16-bit word per data byte is asked for; words past the data are 0.
        cases.push_back({"8-bit data read as 16-bit words", makeWav(s), 5, 1, 44100, 1, 8, 5, {0x0201, 0x0403, 0, 0, 0}});
    }
    {
        AiffSpec s; s.frames = 6; s.sound = pcm16be(mono);
        cases.push_back({"AIFF 16-bit mono 44.1 kHz", makeAiff(s), 6, 1, 44100, 2, 16, 12, mono});
    }
    {
        AiffSpec s; s.frames = 3; s.rate80 = extended(48000); s.bits = 24;
        s.sound = QByteArray("\x12\x34\x56\xFF\xFE\x00\x80\x00\x01", 9);
        cases.push_back({"AIFF 24-bit 48 kHz keeps the top two bytes", makeAiff(s), 3, 1, 48000, 3, 24, 9, {0x1234, -2, -32768}});
    }
    {
        // The usual encoding of 44100 Hz: 40 0E AC 44 00 00 00 00 00 00.
        AiffSpec s; s.frames = 2; s.rate80 = QByteArray("\x40\x0E\xAC\x44\0\0\0\0\0\0", 10); s.sound = pcm16be({-2, 2});
        cases.push_back({"AIFF rate bytes 40 0E AC 44", makeAiff(s), 2, 1, 44100, 2, 16, 4, {-2, 2}});
    }
    {
        // Stereo AIFF: block align and bits are filled per sample and channel; the values are the
        // first `frames` 16-bit words (callers use single-channel samples).
        AiffSpec s; s.channels = 2; s.frames = 2; s.sound = pcm16be({1, 2, 3, 4});
        cases.push_back({"AIFF stereo", makeAiff(s), 2, 2, 44100, 2, 32, 4, {1, 2}});
    }
    return cases;
}

TEST(WaveFiles, ReadsWaveAndAiffFixtures) {
    QTemporaryDir dir;
    for (const WaveCase& c : readableWaves()) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("s.wav"));
        test::writeFile(path, c.file);
        WaveHeader h;
        QVector<qint16> samples{7, 7, 7};
        ASSERT_EQ(ReadWaveFile(h, samples, path), c.count);
        EXPECT_EQ(h.channels, c.channels);
        EXPECT_EQ(h.samplesPerSec, c.rate);
        EXPECT_EQ(h.blockAlign, c.blockAlign);
        EXPECT_EQ(h.bitsPerSample, c.bits);
        EXPECT_EQ(h.dataSize, c.dataSize);
        EXPECT_EQ(h.avgBytesPerSec, c.rate * c.blockAlign);
        EXPECT_EQ(samples, c.samples);
        const bool aiff = c.file.startsWith("FORM");
        EXPECT_EQ(h.riffId, aiff ? QByteArray("FORM") : QByteArray("RIFF"));
        EXPECT_EQ(h.formId, aiff ? QByteArray("AIFF") : QByteArray("WAVE"));
        if (!aiff) {
            EXPECT_EQ(h.fmtId, QByteArray("fmt "));
            EXPECT_EQ(h.dataId, QByteArray("data"));
            EXPECT_EQ(h.formatTag, 1);
        }
        const qint32 riffSize = aiff ? qint32(qFromBigEndian<quint32>(c.file.constData() + 4))
                                     : qFromLittleEndian<qint32>(c.file.constData() + 4);
        EXPECT_EQ(h.riffSize, riffSize);
    }
}

TEST(WaveFiles, FailuresReadNothing) {
    QTemporaryDir dir;
    const QVector<qint16> mono = {1, 2, 3, 4};
    struct Case { const char* name; QByteArray file; };
    std::vector<Case> cases;
    cases.push_back({"zero-length file", QByteArray()});
    cases.push_back({"shorter than the RIFF header", QByteArray("RIFF\4\0\0", 7)});
    cases.push_back({"not a wave file", QByteArray("RIFF\4\0\0\0AVI LIST\0\0\0\0", 20)});
    cases.push_back({"form case differs", QByteArray("riff\4\0\0\0wave", 12)});
    cases.push_back({"file ends before fmt", QByteArray("RIFF\x10\0\0\0WAVELIST\x04\0\0\0ab", 22)});
    {
        WavSpec s; s.data = pcm16(mono);
        QByteArray f = makeWav(s);
        cases.push_back({"file ends before data", f.left(f.indexOf("data"))});
        cases.push_back({"data header without data", f.left(f.indexOf("data") + 8)});
        cases.push_back({"data header cut short", f.left(f.indexOf("data") + 6)});
    }
    {
        WavSpec s; s.data = pcm16(mono); s.beforeFmt = QByteArray("LIST\xF0\xFF\xFF\xFF", 8);
        cases.push_back({"huge chunk size before fmt", makeWav(s)});
    }
    {
        WavSpec s; s.data = pcm16(mono); s.beforeData = QByteArray("LIST\xFF\xFF\xFF\xFF", 8);
        cases.push_back({"chunk size -1 before data", makeWav(s)});
    }
    {
        WavSpec s; s.data = pcm16(mono);
        QByteArray f = makeWav(s);
        f.replace(f.indexOf("fmt ") + 4, 4, QByteArray("\xF0\xFF\xFF\xFF", 4));  // far more than the file holds
        cases.push_back({"huge fmt chunk size", f});
    }
    {
        WavSpec s; s.data = pcm16(mono);
        QByteArray f = makeWav(s);
        const int at = f.indexOf("fmt ") + 4;
        f[at] = 14;  // a 14-byte format chunk (no bits-per-sample field)
        cases.push_back({"fmt chunk shorter than 16 bytes", f});
    }
    {
        WavSpec s; s.data = pcm16(mono); s.bits = 0;
        cases.push_back({"bits per sample 0", makeWav(s)});
    }
    {
        WavSpec s; s.data = pcm16(mono); s.bits = 4;
        cases.push_back({"bits per sample 4 (no whole byte)", makeWav(s)});
    }
    {
        WavSpec s; s.data = pcm16(mono); s.bits = 0xFFF0;
        cases.push_back({"negative bits per sample", makeWav(s)});
    }
    {
        AiffSpec s; s.frames = 4; s.bits = 8; s.sound = QByteArray("\1\2\3\4", 4);
        cases.push_back({"8-bit AIFF", makeAiff(s)});
    }
    {
        AiffSpec s; s.frames = 4; s.sound = pcm16be(mono); s.ssndSizeField = 4;
        cases.push_back({"SSND shorter than its offset and block size", makeAiff(s)});
    }
    {
        AiffSpec s; s.frames = 5; s.sound = pcm16be(mono);
        cases.push_back({"SSND holds fewer frames than COMM says", makeAiff(s)});
    }
    {
        AiffSpec s; s.frames = 1; s.bits = 4104; s.sound = pcm16be(mono);
        cases.push_back({"AIFF sample wider than the sound data", makeAiff(s)});
    }
    {
        AiffSpec s; s.frames = 4; s.sound = pcm16be(mono);
        QByteArray f = makeAiff(s);
        f.chop(1);
        cases.push_back({"truncated SSND", f});
    }
    {
        AiffSpec s; s.frames = 4; s.sound = pcm16be(mono); s.comm = false;
        cases.push_back({"AIFF without COMM", makeAiff(s)});
    }
    {
        AiffSpec s; s.frames = 0; s.sound = pcm16be(mono);
        cases.push_back({"AIFF with no frames", makeAiff(s)});
    }
    {
        AiffSpec s; s.frames = -1; s.sound = pcm16be(mono);
        cases.push_back({"AIFF with a negative frame count", makeAiff(s)});
    }
    {
        AiffSpec s; s.frames = 4; s.sound = pcm16be(mono); s.rate80 = QByteArray("\x7F\xFF\xFF\xFF\xFF\0\0\0\0\0", 10);
        cases.push_back({"AIFF rate too large", makeAiff(s)});
    }
    {
        AiffSpec s; s.frames = 4; s.sound = pcm16be(mono);
        QByteArray f = makeAiff(s);
        cases.push_back({"AIFF ends inside COMM", f.left(f.indexOf("COMM") + 14)});
    }
    {
        QByteArray f("FORM\0\0\0\x10" "AIFFXXXX\x7F\xFF\xFF\xFF", 20);
        cases.push_back({"AIFF chunk of huge size", f});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("bad.wav"));
        test::writeFile(path, c.file);
        WaveHeader h;
        h.samplesPerSec = 1;
        QVector<qint16> samples{7, 7, 7};
        EXPECT_EQ(ReadWaveFile(h, samples, path), 0);
        EXPECT_EQ(samples, QVector<qint16>{0});
        EXPECT_EQ(h.samplesPerSec, 0);
        EXPECT_EQ(h.dataSize, 0);
    }

    // Paths that name no file.
    for (const QString& p : {QString(), dir.filePath(QStringLiteral("missing.wav")), dir.path()}) {
        SCOPED_TRACE(p.toStdString());
        WaveHeader h;
        QVector<qint16> samples{7};
        EXPECT_EQ(ReadWaveFile(h, samples, p), 0);
        EXPECT_EQ(h.samplesPerSec, 0);
    }
}

// Waves, frequency tables and digested files are written by other programs: a pipe or a folder in a
// file's place is refused at once, never waited on.
TEST(WaveFiles, APipeOrFolderInAFilesPlaceIsRefusedWithoutWaiting) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("a.wav"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("a_wav.frq"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("b.wav")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("b_wav.frq")));
    for (const QString& name : {QStringLiteral("a.wav"), QStringLiteral("b.wav")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        WaveHeader header;
        QVector<qint16> samples;
        EXPECT_EQ(ReadWaveFile(header, samples, path), 0);
        FrqHeader frq;
        QVector<double> frames;
        EXPECT_FALSE(ReadFrqFile(frq, frames, path));
        QByteArray digest(33, '-');
        EXPECT_FALSE(md5file(path, digest));
    }
}

TEST(WaveFiles, PathsResolveWithoutRegardToCaseAndBackslash) {
    QTemporaryDir dir;
    WavSpec s;
    s.data = pcm16({5, 6});
    test::writeFile(dir.filePath(QStringLiteral("Voice/sub/か.wav")), makeWav(s));
    WaveHeader h;
    QVector<qint16> samples;
    EXPECT_EQ(ReadWaveFile(h, samples, dir.path() + QStringLiteral("\\voice\\SUB\\か.WAV")), 2);
    EXPECT_EQ(samples, (QVector<qint16>{5, 6}));
}

TEST(FrqFiles, TableAndBackupNames) {
    const struct { const char* sample; const char* table; const char* backup; } cases[] = {
        {"a.wav", "a_wav.frq", "a_wav.bak"},
        {"voice\\a.wav", "voice\\a_wav.frq", "voice\\a_wav.bak"},
        {"a.aiff", "a.aiff.frq", "a.aiff.bak"},
        {"A.WAV", "A.WAV.frq", "A.WAV.bak"},
        {"a.Wav", "a.Wav.frq", "a.Wav.bak"},
        {"x.wav.frq/b.wav", "x.wav.frq/b_wav.frq", "x.wav.frq/b_wav.bak"},
        {"か", "か.frq", "か.bak"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        EXPECT_EQ(FrqTableName(QString::fromUtf8(c.sample)), QString::fromUtf8(c.table));
        EXPECT_EQ(FrqBackupName(FrqTableName(QString::fromUtf8(c.sample))), QString::fromUtf8(c.backup));
    }
    EXPECT_EQ(FrqBackupName(QStringLiteral("t.FRQ")), QStringLiteral("t.FRQ.bak"));
}

FrqHeader frqHeader(qint32 count, double average) {
    FrqHeader h;
    h.signature = QByteArray("FREQ0003");
    h.reserved = 256;
    h.averageFreq = average;
    h.extra1 = 1.25;
    h.extra2 = -7.5;
    h.frameCount = count;
    return h;
}

TEST(FrqFiles, RoundTripKeepsOneBackup) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("voice"));
    QDir().mkpath(folder);
    const QString sample = folder + QStringLiteral("\\a.wav");
    const QString table = folder + QStringLiteral("/a_wav.frq");
    const QString backup = folder + QStringLiteral("/a_wav.bak");

    const FrqHeader first = frqHeader(2, 261.625);
    const QVector<double> firstFrames = {261.0, 0.5, 55.0, 0.0};
    ASSERT_TRUE(WriteFrqFile(first, firstFrames, sample));
    EXPECT_FALSE(QFileInfo::exists(backup)) << "no backup without an earlier table";
    // The layout: 40-byte header, average at 12, frame count at 36, then the pairs.
    const QByteArray firstBytes = test::readFile(table);
    EXPECT_EQ(firstBytes, makeFrq(first, firstFrames));
    ASSERT_EQ(firstBytes.size(), 40 + 4 * 8);
    EXPECT_EQ(firstBytes.left(8), QByteArray("FREQ0003"));
    EXPECT_EQ(qFromLittleEndian<qint32>(firstBytes.constData() + 36), 2);

    FrqHeader h;
    QVector<double> frames;
    ASSERT_TRUE(ReadFrqFile(h, frames, sample));
    EXPECT_EQ(h.signature, first.signature);
    EXPECT_EQ(h.reserved, first.reserved);
    EXPECT_EQ(h.averageFreq, first.averageFreq);
    EXPECT_EQ(h.extra1, first.extra1);
    EXPECT_EQ(h.extra2, first.extra2);
    EXPECT_EQ(h.frameCount, 2);
    EXPECT_EQ(frames, firstFrames);

    // Rewriting moves the previous table to the backup.
    const FrqHeader second = frqHeader(1, 440.0);
    ASSERT_TRUE(WriteFrqFile(second, {440.0, 0.25}, sample));
    EXPECT_EQ(test::readFile(backup), firstBytes);
    EXPECT_EQ(test::readFile(table), makeFrq(second, {440.0, 0.25}));

    // One backup generation: the next write replaces it.
    ASSERT_TRUE(WriteFrqFile(frqHeader(1, 220.0), {220.0, 1.0}, sample));
    EXPECT_EQ(test::readFile(backup), makeFrq(second, {440.0, 0.25}));
    ASSERT_TRUE(ReadFrqFile(h, frames, sample));
    EXPECT_EQ(h.averageFreq, 220.0);
    EXPECT_EQ(frames, (QVector<double>{220.0, 1.0}));

    // A short signature is written as a fixed 8-character field; the largest count round-trips.
    FrqHeader big = frqHeader(4095, 100.0);
    big.signature = "FRQ";
    QVector<double> bigFrames(2 * 4095);
    for (int i = 0; i < bigFrames.size(); ++i) bigFrames[i] = i * 0.5;
    ASSERT_TRUE(WriteFrqFile(big, bigFrames, folder + QStringLiteral("/b.aiff")));
    ASSERT_TRUE(ReadFrqFile(h, frames, folder + QStringLiteral("/B.AIFF")));
    EXPECT_EQ(h.signature, QByteArray("FRQ     "));
    EXPECT_EQ(frames, bigFrames);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/b.aiff.frq")));

    // The table of a sample spelled in another case is the existing one, rewritten in place.
    ASSERT_TRUE(WriteFrqFile(first, firstFrames, folder + QStringLiteral("/A.wav")));
    EXPECT_EQ(test::readFile(table), firstBytes);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"a_wav.bak", "a_wav.frq", "b.aiff.frq"}));
}

// A bank folder that takes no new file, with a table the user may write: the table is written into
// itself, as every other file there, by the editor's writer and by the tools' (a render that remakes a
// sample's table). An existing backup the user may write gets the old table in place; where there is
// none, none can be made: the table is saved all the same, and the editor's note says that no backup
// was made, and why. A read-only backup stays, and so does the table then. Run as a user without the
// administrator's rights.
TEST(FrqFiles, ATableSavesInAFolderThatTakesNoNewFile) {
    using namespace Qt::Literals::StringLiterals;
    const QByteArray oldTable = makeFrq(frqHeader(1, 220.0), {220.0, 1.0});
    const QByteArray newTable = makeFrq(frqHeader(1, 440.0), {440.0, 0.5});
    const struct {
        const char* what;
        mode_t backup;  // 0: no backup stands
        bool saved;
    } cases[] = {
        {"no backup", 0, true},
        {"a backup the user may write", 0644, true},
        {"a read-only backup", 0444, false},
    };
    for (const bool tools : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(tools ? "the tools' writer, " : "the editor's writer, ") + c.what);
            test::UnprivilegedFolder bank;
            ASSERT_TRUE(bank.isValid());
            bank.file(u"か.wav"_s, "RIFF");
            bank.file(u"か_wav.frq"_s, oldTable, 0644);
            if (c.backup) bank.file(u"か_wav.bak"_s, "older backup", c.backup);
            bank.chmod(QString(), 0555);
            const QStringList before = QDir(bank.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            const QString sample = bank.path(u"か.wav"_s);
            EXPECT_EQ(test::runUnprivileged([&](test::ChildChecks& check) {
                          if (tools) {
                              lean::FrqTable table;
                              check.expect(table.decode(std::string_view(newTable.constData(), size_t(newTable.size()))),
                                           "no table");
                              check.expectEq(table.write(QFile::encodeName(sample).toStdString(),
                                                         QFile::encodeName(bank.path()).toStdString()),
                                             c.saved, "written");
                              return;
                          }
                          QString reason, note;
                          const bool written = WriteFrqFile(frqHeader(1, 440.0), {440.0, 0.5}, sample, &reason, &note);
                          check.expectEq(written, c.saved, "written: " + reason.toStdString());
                          const bool noted = c.saved && !c.backup;
                          check.expectEq(!note.isEmpty(), noted, "note: " + note.toStdString());
                          if (noted) {
                              check.expect(note.contains(u"か_wav.bak"_s), "the backup not named: " + note.toStdString());
                              check.expect(note.contains(u"書き込む権限がありません。"_s), "no reason: " + note.toStdString());
                          }
                          if (!c.saved)
                              check.expect(reason.contains(u"か_wav.bak"_s), "the backup not named: " + reason.toStdString());
                      }),
                      "");
            bank.chmod(QString(), 0755);
            EXPECT_EQ(test::readFile(bank.path(u"か_wav.frq"_s)), c.saved ? newTable : oldTable);
            if (c.backup)
                EXPECT_EQ(test::readFile(bank.path(u"か_wav.bak"_s)), c.saved ? oldTable : QByteArray("older backup"));
            EXPECT_EQ(QDir(bank.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        }
    }
}

// A bank from strangers (an archive, a clone) keeps symbolic links. A table write follows a link that
// stays in the sample's folder as before, and never writes or makes a file outside it: a table or
// backup that is a link out of the folder (to a file of the user's, to a name that does not exist, in
// a loop) is replaced by the folder's own file, and a link out named no table, so none is kept.
TEST(FrqFiles, LinksOutOfTheSamplesFolderLeadNoWriteOutsideIt) {
    const QByteArray notes("the user's own notes\n");
    const struct {
        const char* name;
        const char* table;   // link text of a_wav.frq ("" for no link, "-" for none)
        const char* backup;  // link text of a_wav.bak
        const char* readBack; // what a_wav.bak then holds: "old" (the old table), "" (nothing), "notes"
    } cases[] = {
        {"table to a file outside", "../outside/notes.txt", "", ""},
        {"table to a name outside", "../outside/made.frq", "", ""},
        {"table in a loop", "a_wav.frq", "", ""},
        {"backup to a file outside", "-", "../outside/notes.txt", "old"},
        {"backup to a name outside", "-", "../outside/made.frq", "old"},
        {"table inside the folder", "shared.frq", "", "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("voice")), outside = dir.filePath(QStringLiteral("outside"));
        QDir().mkpath(folder);
        QDir().mkpath(outside);
        test::writeFile(outside + QStringLiteral("/notes.txt"), notes);
        const QString sample = folder + QStringLiteral("/a.wav");
        const QString table = folder + QStringLiteral("/a_wav.frq"), backup = folder + QStringLiteral("/a_wav.bak");
        const QByteArray old = makeFrq(frqHeader(1, 220.0), {220.0, 1.0});
        const std::string tableLink = c.table;
        if (tableLink == "-") {
            test::writeFile(table, old);
        } else if (tableLink == "shared.frq") {
            test::writeFile(folder + QStringLiteral("/shared.frq"), old);
            ASSERT_EQ(::symlink(c.table, QFile::encodeName(table).constData()), 0);
        } else if (!tableLink.empty()) {
            ASSERT_EQ(::symlink(c.table, QFile::encodeName(table).constData()), 0);
        }
        if (*c.backup) ASSERT_EQ(::symlink(c.backup, QFile::encodeName(backup).constData()), 0);

        const QVector<double> frames{440.0, 0.25};
        QString reason;
        ASSERT_TRUE(WriteFrqFile(frqHeader(1, 440.0), frames, sample, &reason)) << reason.toStdString();
        // Nothing outside changed or was made.
        EXPECT_EQ(test::readFile(outside + QStringLiteral("/notes.txt")), notes);
        EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList{QStringLiteral("notes.txt")});
        // The sample's table is the new one: the folder's own file, or the file inside the folder that
        // the link names.
        EXPECT_EQ(test::readFile(table), makeFrq(frqHeader(1, 440.0), frames));
        if (tableLink == "shared.frq") {
            EXPECT_TRUE(QFileInfo(table).isSymLink());
            EXPECT_EQ(test::readFile(folder + QStringLiteral("/shared.frq")), makeFrq(frqHeader(1, 440.0), frames));
        } else {
            EXPECT_FALSE(QFileInfo(table).isSymLink());
        }
        const std::string kept = c.readBack;
        if (kept == "old") {
            EXPECT_FALSE(QFileInfo(backup).isSymLink());
            EXPECT_EQ(test::readFile(backup), old);
        } else {
            EXPECT_FALSE(QFileInfo(backup).exists()) << "a link out of the folder is no table to keep";
        }
    }
}

// A bank made where file names ignore letter case may list "a.wav" for the file "a.WAV" and the other
// way round. A table named after the sample as it is spelled on disk ("a.WAV.frq", "a_wav.frq"), as
// earlier versions made it, is the table read and written for the sample however it is spelled, while
// the bank has no table named after that spelling.
TEST(FrqFiles, TheTableOfASampleFollowsItsSpellingOnDisk) {
    const struct { const char* onDisk; const char* asked; const char* table; } cases[] = {
        {"a.WAV", "a.wav", "a.WAV.frq"},
        {"a.wav", "a.WAV", "a_wav.frq"},
        {"sub/i.Wav", "SUB\\i.wav", "sub/i.Wav.frq"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        QTemporaryDir dir;
        WavSpec s;
        s.data = pcm16({5, 6});
        test::writeFile(dir.filePath(QString::fromUtf8(c.onDisk)), makeWav(s));
        const QString asked = dir.path() + u'/' + QString::fromUtf8(c.asked);
        const QString table = dir.filePath(QString::fromUtf8(c.table));
        test::writeFile(table, makeFrq(frqHeader(1, 220.0), {220.0, 1.0}));
        FrqHeader h;
        QVector<double> frames;
        ASSERT_TRUE(ReadFrqFile(h, frames, asked));
        EXPECT_EQ(h.averageFreq, 220.0);
        ASSERT_TRUE(WriteFrqFile(frqHeader(1, 440.0), {440.0, 0.5}, asked));
        EXPECT_EQ(test::readFile(table), makeFrq(frqHeader(1, 440.0), {440.0, 0.5}));
        QDir folder = QFileInfo(table).dir();
        EXPECT_EQ(folder.entryList({"*.frq"}, QDir::Files), QStringList{QFileInfo(table).fileName()}) << "a second table";
    }
}


// On Windows a tool is given the sample as the bank's oto.ini spells it and names the table after that
// spelling: a bank listing "a.wav" for the file "A.WAV" ships "a_wav.frq" (found there in any letter
// case). That table is the sample's; one named after the file as spelled on disk (made here before)
// is used while the bank has no other; a table made here takes the oto.ini spelling, and never a
// second one stands beside a table the sample has.
TEST(FrqFiles, TheTableOfASampleIsTheOneItsSpellingNamesOrElseItsFiles) {
    const struct {
        const char* name;
        const char* onDisk;
        const char* asked;
        std::vector<const char*> tables;  // each with its own average: 100, 200, ... Hz
        const char* used;                 // the table read and rewritten; "" when none is read
        const char* made;                 // the table written when none was read
    } cases[] = {
        {"the oto.ini spelling's table", "A.WAV", "a.wav", {"a_wav.frq"}, "a_wav.frq", ""},
        {"the file's table made before", "A.WAV", "a.wav", {"A.WAV.frq"}, "A.WAV.frq", ""},
        {"both: the oto.ini spelling's", "A.WAV", "a.wav", {"A.WAV.frq", "a_wav.frq"}, "a_wav.frq", ""},
        {"none: made under the oto.ini spelling", "A.WAV", "a.wav", {}, "", "a_wav.frq"},
        {"a Windows table in capitals", "A.WAV", "a.wav", {"A_WAV.FRQ"}, "A_WAV.FRQ", ""},
        {"capitals in oto.ini", "a.wav", "a.WAV", {"a.WAV.frq"}, "a.WAV.frq", ""},
        {"capitals in oto.ini, the file's table", "a.wav", "a.WAV", {"a_wav.frq"}, "a_wav.frq", ""},
        {"capitals in oto.ini, both", "a.wav", "a.WAV", {"a_wav.frq", "a.WAV.frq"}, "a.WAV.frq", ""},
        {"capitals in oto.ini, none", "a.wav", "a.WAV", {}, "", "a.WAV.frq"},
        {"the file as listed on disk", "A.WAV", "A.WAV", {"a_wav.frq"}, "a_wav.frq", ""},
        {"in a sub-folder", "sub/I.Wav", "SUB\\i.wav", {"sub/i_wav.frq"}, "sub/i_wav.frq", ""},
        {"all in lower case", "a.wav", "a.wav", {"a_wav.frq"}, "a_wav.frq", ""},
        {"aiff", "a.AIFF", "a.aiff", {"a.aiff.frq"}, "a.aiff.frq", ""},
        // Another spelling's table stands for a sample that is there, not for a name without a file.
        {"no such sample", "b.wav", "f.WAV", {"f_wav.frq"}, "", "f.WAV.frq"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        WavSpec s;
        s.data = pcm16({5, 6});
        test::writeFile(dir.filePath(QString::fromUtf8(c.onDisk)), makeWav(s));
        const QString asked = dir.path() + u'/' + QString::fromUtf8(c.asked);
        double average = 0;
        double usedAverage = 0;
        for (const char* t : c.tables) {
            average += 100.0;
            if (QString::fromUtf8(t) == QString::fromUtf8(c.used)) usedAverage = average;
            test::writeFile(dir.filePath(QString::fromUtf8(t)), makeFrq(frqHeader(1, average), {average, 1.0}));
        }
        const QString tablesFolder = QFileInfo(dir.filePath(QString::fromUtf8(c.onDisk))).path();
        const QStringList before = QDir(tablesFolder).entryList({"*.frq", "*.FRQ"}, QDir::Files);

        FrqHeader h;
        QVector<double> frames;
        EXPECT_EQ(ReadFrqFile(h, frames, asked), usedAverage > 0);
        if (usedAverage > 0) EXPECT_EQ(h.averageFreq, usedAverage);

        ASSERT_TRUE(WriteFrqFile(frqHeader(1, 440.0), {440.0, 0.5}, asked));
        const QString written = dir.filePath(QString::fromUtf8(*c.used ? c.used : c.made));
        EXPECT_EQ(test::readFile(written), makeFrq(frqHeader(1, 440.0), {440.0, 0.5}));
        QStringList after = before;
        if (!*c.used) after << QFileInfo(written).fileName();
        after.sort(Qt::CaseInsensitive);
        EXPECT_EQ(QDir(tablesFolder).entryList({"*.frq", "*.FRQ"}, QDir::Files, QDir::Name | QDir::IgnoreCase), after)
            << "a second table";
    }
}
TEST(FrqFiles, ReadFailures) {
    QTemporaryDir dir;
    const QString sample = dir.filePath(QStringLiteral("a.wav"));
    const QString table = dir.filePath(QStringLiteral("a_wav.frq"));
    const QVector<double> two = {100.0, 1.0, 55.0, 0.0};
    struct Case { const char* name; QByteArray file; bool headerFilled; qint32 count; };
    const Case cases[] = {
        {"zero-length table", QByteArray(), false, 0},
        {"header cut short", makeFrq(frqHeader(2, 100.0), two).left(39), false, 0},
        {"count 0", makeFrq(frqHeader(0, 100.0), {}), true, 0},
        {"count 4096", makeFrq(frqHeader(4096, 100.0), two), true, 4096},
        {"negative count", makeFrq(frqHeader(-1, 100.0), two), true, -1},
        {"frames cut short", makeFrq(frqHeader(2, 100.0), two).chopped(1), true, 2},
        {"fewer frames than the count", makeFrq(frqHeader(3, 100.0), two), true, 3},
        // Values no voice has: the renderer would write full-scale clicks from them.
        {"a frame of 1e308 Hz", makeFrq(frqHeader(2, 100.0), {1e308, 1.0, 55.0, 0.0}), true, 2},
        {"an infinite frame", makeFrq(frqHeader(2, 100.0), {100.0, 1.0, qInf(), 0.0}), true, 2},
        {"a second value that is no number", makeFrq(frqHeader(2, 100.0), {100.0, qQNaN(), 55.0, 0.0}), true, 2},
        {"an average of 1e308 Hz", makeFrq(frqHeader(2, 1e308), two), true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(table, c.file);
        FrqHeader h;
        QVector<double> frames{9.0};
        EXPECT_FALSE(ReadFrqFile(h, frames, sample));
        EXPECT_EQ(frames, QVector<double>{9.0}) << "frames are replaced only by a successful read";
        EXPECT_EQ(h.frameCount, c.count);
        if (h.averageFreq != 1e308) EXPECT_EQ(h.averageFreq, c.headerFilled ? 100.0 : 0.0);
    }
    // What a voice can have still reads: no pitch as 0, 55 or below 0, the highest voices.
    test::writeFile(table, makeFrq(frqHeader(2, 0.0), {0.0, 0.0, 2100.0, 30000.0}));
    FrqHeader h;
    QVector<double> frames;
    EXPECT_TRUE(ReadFrqFile(h, frames, sample));
    test::writeFile(table, makeFrq(frqHeader(2, -1.0), {-1.0, 0.0, 55.0, 0.0}));
    EXPECT_TRUE(ReadFrqFile(h, frames, sample));
    QFile::remove(table);
    QDir().mkpath(table);  // a folder of the table's name is no table
    for (const QString& p : {QString(), sample, dir.filePath(QStringLiteral("*.wav")), dir.filePath(QStringLiteral("b.wav"))}) {
        SCOPED_TRACE(p.toStdString());
        FrqHeader h;
        QVector<double> frames;
        EXPECT_FALSE(ReadFrqFile(h, frames, p));
    }
}

TEST(FrqFiles, WriteRefusalsLeaveTheTableAlone) {
    QTemporaryDir dir;
    const QString sample = dir.filePath(QStringLiteral("a.wav"));
    const QString table = dir.filePath(QStringLiteral("a_wav.frq"));
    const QString backup = dir.filePath(QStringLiteral("a_wav.bak"));
    const QByteArray original = makeFrq(frqHeader(1, 300.0), {300.0, 1.0});
    struct Case { const char* name; QString path; FrqHeader header; QVector<double> frames; };
    const Case cases[] = {
        {"empty path", QString(), frqHeader(1, 1.0), {1.0, 1.0}},
        {"path with *", dir.filePath(QStringLiteral("*.wav")), frqHeader(1, 1.0), {1.0, 1.0}},
        {"frames fewer than the count", sample, frqHeader(2, 1.0), {1.0, 1.0}},
        {"frames more than the count", sample, frqHeader(1, 1.0), {1.0, 1.0, 2.0}},
        {"odd number of values", sample, frqHeader(1, 1.0), {1.0}},
        {"count 0", sample, frqHeader(0, 1.0), {}},
        {"count 4096", sample, frqHeader(4096, 1.0), QVector<double>(8192, 1.0)},
        {"folder missing", dir.filePath(QStringLiteral("nowhere/a.wav")), frqHeader(1, 1.0), {1.0, 1.0}},
        // What the reader would refuse as damaged is not written either.
        {"a frame above 5000 Hz", sample, frqHeader(1, 1.0), {6400.0, 1.0}},
        {"an average above 5000 Hz", sample, frqHeader(1, 6400.0), {100.0, 1.0}},
        {"a level that is no number", sample, frqHeader(1, 1.0), {100.0, qQNaN()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(table, original);
        EXPECT_FALSE(WriteFrqFile(c.header, c.frames, c.path));
        EXPECT_EQ(test::readFile(table), original);
        EXPECT_FALSE(QFileInfo::exists(backup));
    }

    // When the backup cannot be made (a folder of its name is in the way) nothing changes.
    QDir().mkpath(backup + QStringLiteral("/x"));
    EXPECT_FALSE(WriteFrqFile(frqHeader(1, 1.0), {1.0, 1.0}, sample));
    EXPECT_EQ(test::readFile(table), original);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a_wav.frq"}) << "no temporary file is left";
}

}  // namespace
