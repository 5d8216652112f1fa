/*
 * Turns text into sound by running an external speech program once per text, which writes a
 * numbered wave file in a scratch folder that is then read back and removed. arguments() builds an
 * SSML document around the escaped text. speak() bounds both the start and the run with a timeout,
 * and turns each failure into a FileError naming the program and the text. It converts the 16-bit
 * samples to floats.
 */
#include "tools/initvox/EspeakSpeech.h"

#include "core/WaveFiles.h"
#include "platform/Errors.h"

#include <QFile>
#include <QProcess>

#include <csignal>
#include <cstring>

namespace tova::initvox {
namespace {

constexpr int kTimeoutMs = 60000;

// The ampersand is replaced first, so the "&" inside the "&lt;" and "&gt;" added afterwards is not
// escaped a second time.
QString escapeMarkup(const QString& text) {
    QString out = text;
    out.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
    return out;
}

// How a program that failed ended: "exit code N", or the signal that ended it by name and what it
// means (QProcess gives the signal's number as the exit code of a crashed program).
QString howItEnded(const QProcess& process) {
    const int code = process.exitCode();
    if (process.exitStatus() == QProcess::NormalExit) return QStringLiteral("exit code %1").arg(code);
    // sigabbrev_np and sigdescr_np return null for a number that is no known signal, so the name
    // falls back to the bare number and the meaning to "unknown signal".
    const char* abbreviation = sigabbrev_np(code);
    const QString name = abbreviation ? QStringLiteral("SIG") + QString::fromLatin1(abbreviation) : QString::number(code);
    const char* description = sigdescr_np(code);
    // SIGXFSZ gets a plainer meaning that ties it to the file-size limit the programs catch.
    const QString meaning = code == SIGXFSZ ? QStringLiteral("a file grew beyond the file-size limit")
                            : description   ? QString::fromLatin1(description)
                                            : QStringLiteral("unknown signal");
    return QStringLiteral("ended by signal %1: %2").arg(name, meaning);
}

}  // namespace

EspeakSpeech::EspeakSpeech(const QString& voice, int speed, int pitch, const QString& program)
    : voice_(voice), speed_(speed), pitch_(pitch), program_(program) {}

QStringList EspeakSpeech::arguments(const QString& text, const QString& waveFile) const {
    // The text goes through escapeMarkup before it is wrapped in the speak and prosody elements,
    // so markup characters in it are spoken rather than parsed.
    return {QStringLiteral("-b"), QStringLiteral("1"),  // the text is UTF-8
            QStringLiteral("-m"),                       // SSML
            QStringLiteral("-v"), voice_,
            QStringLiteral("-s"), QString::number(speed_),
            QStringLiteral("-p"), QString::number(pitch_),
            QStringLiteral("-w"), waveFile,
            QStringLiteral("<speak><prosody range=\"0%\">") + escapeMarkup(text) + QStringLiteral("</prosody></speak>")};
}

SpokenAudio EspeakSpeech::speak(const QString& text) {
    if (!scratch_.isValid()) throw FileError(QStringLiteral("no scratch folder for the speech output"));
    // fetch_add gives each call its own number and so its own file, which lets several threads
    // call speak on one engine without overwriting each other's output.
    const QString file = scratch_.filePath(QStringLiteral("speech%1.wav").arg(counter_.fetch_add(1)));
    QProcess process;
    // The program's error output passes through to ours, and its standard output is discarded.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program_, arguments(text, file));
    if (!process.waitForStarted(kTimeoutMs)) {
        throw FileError(QStringLiteral("%1 cannot be started: %2").arg(program_, process.errorString()));
    }
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        // After kill, the process is waited for again (with Qt's default timeout) so it is reaped
        // before the error is thrown.
        process.waitForFinished();
        throw FileError(QStringLiteral("%1 did not finish speaking \"%2\"").arg(program_, text));
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QFile::remove(file);
        throw FileError(QStringLiteral("%1 failed on \"%2\" (%3)").arg(program_, text, howItEnded(process)));
    }
    WaveHeader header;
    QVector<qint16> values;
    const qint32 count = ReadWaveFile(header, values, file);
    QFile::remove(file);
    // A file that could not be read, or held no samples, yields a count of 0 or less and is
    // treated like a wrong format.
    if (count <= 0 || header.channels != 1 || header.bitsPerSample != 16 || header.samplesPerSec <= 0) {
        throw FileError(QStringLiteral("%1 gave no 16-bit mono sound for \"%2\"").arg(program_, text));
    }
    SpokenAudio audio;
    audio.sampleRate = header.samplesPerSec;
    audio.samples.reserve(values.size());
    // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just under 1.0.
    for (const qint16 v : values) audio.samples.push_back(float(v) / 32768.0f);
    return audio;
}

}  // namespace tova::initvox
