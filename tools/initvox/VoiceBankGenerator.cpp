/*
 * Builds a voice bank from a syllable table. makeBank speaks every entry with text on several
 * threads, measures its vowel, and writes each sample's wave. It then writes character.txt and
 * oto.ini from the results in table order. makeFrequencyTables runs an outside tool on each listed
 * wave, again in parallel, and reports which tables still do not exist. One speech engine is
 * shared by all worker threads, and workers_ fixes how many there are.
 */
#include "tools/initvox/VoiceBankGenerator.h"

#include "core/WaveFiles.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/FileReplace.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "tools/initvox/BankFiles.h"
#include "tools/initvox/BankSample.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tova::initvox {
namespace {

constexpr int kToolTimeoutMs = 120000;

// Runs job(i) for i in [0, count) on `workers` threads; rethrows the first failure after all ended.
void runParallel(int count, int workers, const std::function<void(int)>& job) {
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&] {
        // Each thread takes the next index atomically, so every index runs at most once. After a
        // failure, next is set to count so no new job starts, though jobs already running still
        // finish.
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            try {
                job(i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureLock);
                if (!failure) failure = std::current_exception();
                next.store(count);  // stop handing out work
            }
        }
    };
    std::vector<std::thread> threads;
    // The calling thread works too, so only min(workers, count) - 1 threads are started. With a
    // count of 0 or 1, none are.
    for (int t = 1; t < std::min(workers, count); ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    if (failure) std::rethrow_exception(failure);
}

void writeCp932(const QString& path, const QStringList& lines) {
    QByteArray bytes;
    // Each line is encoded in code page 932 and ended with CR LF, and the file is replaced as a
    // whole.
    for (const QString& line : lines) bytes += Cp932::encode(line) + "\r\n";
    QString reason;
    if (!ReplaceFile(path, bytes, &reason)) throw FileError(QStringLiteral("%1: %2").arg(path, reason));
}

QString sampleFile(const SyllableTable::Entry& entry) { return entry.sample + QStringLiteral(".wav"); }

}  // namespace

VoiceBankGenerator::VoiceBankGenerator(SyllableTable table, QString folder, SpeechEngine& speech, int workers)
    : table_(std::move(table)),
      folder_(std::move(folder)),
      speech_(speech),
      workers_(workers > 0 ? workers : std::max(1, QThread::idealThreadCount())) {}

QString VoiceBankGenerator::path(const QString& file) const { return FileSystem::resolve(PathText::join(folder_, file)); }

bool VoiceBankGenerator::bankComplete() const { return BankFiles(table_, folder_).complete(); }

QList<VoiceBankGenerator::Made> VoiceBankGenerator::makeBank(QStringList* warnings) {
    if (!QDir().mkpath(folder_)) throw FileError(QStringLiteral("cannot make the folder %1").arg(folder_));
    const QString oto = path(QStringLiteral("oto.ini"));
    // oto.ini is removed before any sample is made, so a run that fails midway leaves the bank
    // incomplete, and bankComplete() reports it as such next time.
    if (QFile::exists(oto) && !QFile::remove(oto)) throw FileError(QStringLiteral("cannot replace %1").arg(oto));

    // Read-only access from the worker threads: a detaching QList access would race.
    const QList<SyllableTable::Entry>& entries = table_.entries;
    // made is sized before the jobs start, so each job writes only its own slot and needs no lock.
    std::vector<Made> made(std::size_t(entries.size()));
    runParallel(int(entries.size()), workers_, [&](int i) {
        const SyllableTable::Entry& entry = entries.at(i);
        Made& m = made[std::size_t(i)];
        m.file = sampleFile(entry);
        m.spoken = !entry.text.isEmpty();
        std::vector<qint16> values;
        if (m.spoken) {
            try {
                values = BankSample::fromSpeech(speech_.speak(entry.text));
            } catch (const TovaError& e) {
                // Speech errors are rethrown with the sample's file name in front, keeping the
                // error's number.
                throw TovaError(e.number(), QStringLiteral("%1: %2").arg(m.file, e.description()));
            }
            m.shape = SampleShape::of(BankSample::toFloat(values), BankSample::kSampleRate);
            if (!m.shape.hasVowel) {
                throw InvalidCallError(QStringLiteral("%1: \"%2\" has no voiced vowel").arg(m.file, entry.text));
            }
            m.timing = OtoTiming::estimate(m.shape);
        } else {
            // Entries without text get BankSample::silence and no shape or timing, so they add no
            // oto.ini line.
            values = BankSample::silence();
        }
        const QString wave = path(m.file);
        BankSample::write(wave, values);
        const QString table = FrqTableName(wave);
        // A frequency table left from an earlier wave is removed, so samplesWithoutTable lists
        // this sample again.
        if (QFile::exists(table)) QFile::remove(table);
    });

    QStringList otoLines;
    // This runs after every job has ended, so oto.ini follows table order however the threads
    // finished.
    for (const Made& m : made) {
        if (!m.spoken) continue;
        otoLines << m.timing.otoLine(m.file);
        const double vowel = m.shape.vowelEnd - m.shape.vowelStart;
        // vowelEnd minus vowelStart is in milliseconds, as the warning text states. A warning is
        // only collected when the caller passed a list.
        if (warnings && vowel < kShortestVowelMs) {
            *warnings << QStringLiteral("%1: the vowel lasts only %2 ms").arg(m.file).arg(qRound(vowel));
        }
    }
    writeCp932(path(QStringLiteral("character.txt")), {QStringLiteral("name=") + table_.bankName});
    writeCp932(oto, otoLines);
    return QList<Made>(made.begin(), made.end());
}

QStringList VoiceBankGenerator::samplesWithoutTable() const { return BankFiles(table_, folder_).samplesWithoutTable(); }

QStringList VoiceBankGenerator::makeFrequencyTables(const QString& tool2, const QStringList& files) const {
    runParallel(int(files.size()), workers_, [&](int i) {
        const QString file = files.at(i);
        QProcess process;
        process.setWorkingDirectory(folder_);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        // The tool runs in the bank folder with fixed arguments. Its exit status is ignored, and
        // success is judged afterwards only by whether each frequency table file exists.
        process.start(tool2, {path(file), QStringLiteral("nul"), QStringLiteral("100"), QStringLiteral("100"),
                              QStringLiteral("GN"), QStringLiteral("0"), QStringLiteral("100")});
        // A tool that starts but runs past the timeout is killed and reaped. One that never starts
        // is skipped and shows up as missing.
        if (process.waitForStarted(kToolTimeoutMs) && !process.waitForFinished(kToolTimeoutMs)) {
            process.kill();
            process.waitForFinished();
        }
    });
    QStringList missing;
    for (const QString& file : files) {
        if (!FileSystem::isFile(FrqTableName(path(file)))) missing << file;
    }
    return missing;
}

}  // namespace tova::initvox
