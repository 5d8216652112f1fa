// Playback and MIDI on real devices: a JACK server of the test's own (the dummy back end, so no sound
// card is needed), RtAudio and RtMidi through their JACK APIs.
#include "core/Mci.h"
#include "core/MciSystem.h"
#include "core/MidiHost.h"
#include "core/MidiModule.h"
#include "core/Settings.h"
#include "platform/EventWait.h"
#include "platform/audio/AudioOutputs.h"
#include "platform/audio/RtAudioOutput.h"
#include "platform/midi/JackMidi.h"
#include "platform/midi/RtMidiSystem.h"
#include "support/TestWave.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <RtAudio.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <unistd.h>

using namespace tova;

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), saved_(qgetenv(name)) { qputenv(name, value); }
    ~ScopedEnv() {
        if (saved_.isNull())
            qunsetenv(name_);
        else
            qputenv(name_, saved_);
    }

private:
    const char* name_;
    QByteArray saved_;
};

// Holds a lock shared by every test program on this machine (all worktrees and test runs, whatever
// their TMPDIR), so that only one test JACK server runs at a time. JACK names the socket through which
// a server reaches a client after the client's name and the user alone, in /dev/shm: the program's
// client "tova" on one server and another program's "tova" on another take each other's socket, and
// the server then fails to take the client. The lock lives there too.
class MachineLock {
public:
    explicit MachineLock(const char* path) {
        fd_ = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~MachineLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }

private:
    int fd_ = -1;
};

// A JACK server with a name of its own, so tests running side by side never meet. It ends with the
// test program, also when the program dies without running the destructor (a crash, a kill by the
// test runner's time-out).
class JackServer {
public:
    JackServer()
        : lock_("/dev/shm/tova-test-jack.lock"),
          name_("tova-test-" + QByteArray::number(QCoreApplication::applicationPid()) + "-" +
                QByteArray::number(counter()++)),
          server_("JACK_DEFAULT_SERVER", name_),
          noStart_("JACK_NO_START_SERVER", "1"),
          noReservation_("JACK_NO_AUDIO_RESERVATION", "1") {}
    ~JackServer() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
        // What the server said tells why a client failed.
        if (::testing::Test::HasFailure()) std::printf("[ jackd ] %s\n", process_.readAll().constData());
    }

    // Starts the server and waits until a client can connect. False with the reason otherwise.
    bool start(QString* why) {
        const QString jackd = QStandardPaths::findExecutable(QStringLiteral("jackd"));
        if (jackd.isEmpty()) {
            *why = QStringLiteral("no jackd program on this machine (Debian package jackd2)");
            return false;
        }
        process_.setProcessChannelMode(QProcess::MergedChannels);
        const pid_t parent = ::getpid();
        process_.setChildProcessModifier([parent] {
            // In the child before jackd runs: the end of the thread that started it (the test program's
            // main thread) ends the server; a program that ended before this was set ends it here.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) ::_exit(1);
        });
        process_.start(jackd, {"-n", QString::fromUtf8(name_), "-r", "-d", "dummy", "-r", "44100", "-p", "512"});
        if (!process_.waitForStarted(5000)) {
            *why = QStringLiteral("jackd did not start: ") + process_.errorString();
            return false;
        }
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000) {
            if (process_.state() == QProcess::NotRunning) {
                *why = QStringLiteral("jackd ended at once: ") + QString::fromLocal8Bit(process_.readAll());
                return false;
            }
            try {
                RtAudio probe(RtAudio::UNIX_JACK);
                probe.showWarnings(false);
                if (probe.getDeviceCount() > 0) return true;
            } catch (const RtAudioError&) {
            }
            QThread::msleep(50);
        }
        *why = QStringLiteral("jackd took no clients within 15 s: ") + QString::fromLocal8Bit(process_.readAll());
        return false;
    }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    MachineLock lock_;
    QByteArray name_;
    ScopedEnv server_, noStart_, noReservation_;
    QProcess process_;
};

TEST(RealDevices, AOneSecondFilePlaysInWallTimeAndEndsStopped) {
    JackServer jack;
    QString why;
    if (!jack.start(&why)) GTEST_SKIP() << "No JACK server could be started: " << why.toStdString();

    AudioOutputs::setFactory([] { return std::make_unique<RtAudioOutput>(QStringLiteral("jack")); });
    QTemporaryDir dir;
    const QString song = dir.filePath("song.wav");
    test::writeFlatWave(song, 44100, 44100, 3000);
    MciOpen(song);
    ASSERT_EQ(MciGetMode(song), "stopped") << MciGetMode(song).toStdString();

    QElapsedTimer wall;
    MciPlay(song);
    wall.start();
    EXPECT_EQ(MciGetMode(song), "playing");
    // The position counts frames played: it moves on while the sound plays, never backwards and never
    // ahead of the wall clock (beyond a few of the server's cycles of 512 frames). On a loaded machine the server's cycles may come late, so it may lag
    // behind the wall clock as far as they do, and how often it moves is the scheduler's business.
    QList<qint64> positions;
    QStringList ahead;
    const bool stopped = EventWait::until(
        [&] {
            const qint64 position = MciStatus(song, "position").toLongLong();
            const double at = wall.nsecsElapsed() / 1e6;
            if (position > 1.2 * at + 50) ahead << QStringLiteral("position %1 ms at %2 ms").arg(position).arg(at);
            if (positions.isEmpty() || positions.last() != position) positions << position;
            return MciGetMode(song) == "stopped";
        },
        2, nullptr, 60000);
    EXPECT_TRUE(stopped) << MciGetMode(song).toStdString();
    EXPECT_TRUE(ahead.isEmpty()) << ahead.join(u'\n').toStdString();
    EXPECT_GE(positions.size(), 2);  // it moved, rather than standing or jumping to the end
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    std::printf("[ position ] %lld different positions read while the sound played\n", (long long)positions.size());

    EXPECT_GE(wall.elapsed(), 800);  // it played, rather than jumping to the end
    EXPECT_EQ(MciStatus(song, "position"), "1000");
    MciClose(song);
    EXPECT_TRUE(MciGetMode(song).startsWith("NG:"));
    AudioOutputs::setFactory(nullptr);
}

struct Host : MidiHost {
    QList<int> entered;
    void PlayToneSample(int16_t) override {}
    void InsertLyricsFromList(QString&, int32_t& noteNum, int32_t&, bool) override { entered << noteNum; }
    void UpdatePlayCursor(int32_t&) override {}
    void LocateTimeInNotes(int32_t&, int32_t&, int32_t&) override {}
};

TEST(RealDevices, NotesPassThroughMidiPortsOfTheServer) {
    JackServer jack;
    QString why;
    if (!jack.start(&why)) GTEST_SKIP() << "No JACK server could be started: " << why.toStdString();

    // The other end: a keyboard that sends and a synthesizer that receives, as ports other clients
    // connect to.
    JackMidiOutput keyboard("tova-keys");
    ASSERT_EQ(keyboard.openVirtual("out"), MidiResult::Ok);
    QStringList heard;
    JackMidiInput synth("tova-synth");
    QObject::connect(&synth, &MidiInputDevice::received,
                     [&](const QByteArray& m) { heard << QString::fromLatin1(m.toHex(' ')); });
    ASSERT_EQ(synth.openVirtual("in"), MidiResult::Ok);

    RtMidiSystem system(QStringLiteral("jack"));
    MidiSystem::setCurrent(&system);
    const Settings saved = settings();
    settings().MidiProgramChange = 0;
    {
        Host host;
        QObject window;
        MidiModule midi;
        midi.setHost(&host);
        midi.setStepInput(true);
        QStringList names;
        int index = -1;
        midi.ListMidiInDevices(names, index, QStringLiteral("tova-keys:out"));
        EXPECT_GE(index, 0) << names.join(", ").toStdString();
        QString in = QStringLiteral("tova-keys:out");
        QString out = QStringLiteral("tova-synth:in");
        ASSERT_EQ(midi.OpenMidiIn(in, &window), 0);
        ASSERT_EQ(midi.OpenMidiOut(out, &window), 0);
        // The connections take effect at the server's next cycles, which come late on a loaded machine,
        // and a cycle a client finishes late drops what that client sent in it: a message can be lost on
        // the way, so the key is played again until all of it comes through both ways. Between the key's
        // note-on and note-off the keyboard sends a system-exclusive message in two pieces, as the server
        // may hand one over: it goes on whole.
        const QStringList played = {"90 3c 64", "f0 7e 7f", "09 01 f7", "80 3c 00"};
        const QStringList passed = {"90 3c 64", "f0 7e 7f 09 01 f7", "80 3c 00"};
        const auto allThrough = [&] {
            return heard.join(u'|').contains(passed.join(u'|')) && !host.entered.isEmpty();
        };
        QElapsedTimer waited;
        waited.start();
        bool through = false;
        while (!through && waited.elapsed() < 20000) {
            for (const QString& m : played) keyboard.send(QByteArray::fromHex(m.toLatin1()));
            through = EventWait::until(allThrough, 10, nullptr, 300);
        }
        // Every note-on entered a note; the synthesizer heard the keyboard's messages, each whole and
        // unchanged, all of them in order among them. A message lost on the way (or a piece of one) is
        // missing, never garbled.
        EXPECT_TRUE(through) << heard.join(u'|').toStdString();
        ASSERT_FALSE(host.entered.isEmpty());
        for (int entered : host.entered) EXPECT_EQ(entered, 36);
        for (const QString& m : heard) EXPECT_TRUE(passed.contains(m)) << m.toStdString();
        midi.CloseMidiIn();
        midi.CloseMidiOut();
    }
    settings() = saved;
    MidiSystem::setCurrent(nullptr);
}

TEST(RealDevices, MidiPortsOpenAndCloseWhileKeysArePlayed) {
    JackServer jack;
    QString why;
    if (!jack.start(&why)) GTEST_SKIP() << "No JACK server could be started: " << why.toStdString();

    JackMidiOutput keyboard("tova-keys");
    ASSERT_EQ(keyboard.openVirtual("out"), MidiResult::Ok);
    JackMidiInput synth("tova-synth");
    ASSERT_EQ(synth.openVirtual("in"), MidiResult::Ok);
    RtMidiSystem system(QStringLiteral("jack"));
    const int keys = int(system.inputNames().indexOf(QStringLiteral("tova-keys:out")));
    const int sound = int(system.outputNames().indexOf(QStringLiteral("tova-synth:in")));
    ASSERT_GE(keys, 0);
    ASSERT_GE(sound, 0);
    // The program's devices open and close again and again while keys are played into them and they
    // send: closing one while a cycle of the server runs late (as on a loaded machine) must stop it
    // cleanly, without a crash, and leave nothing that keeps the next one from opening.
    const QByteArray noteOn = QByteArray::fromHex("903c64");
    for (int i = 0; i < 50; ++i) {
        std::unique_ptr<MidiInputDevice> in = system.createInput();
        std::unique_ptr<MidiOutputDevice> out = system.createOutput();
        ASSERT_EQ(in->open(keys), MidiResult::Ok) << i;
        ASSERT_EQ(out->open(sound), MidiResult::Ok) << i;
        for (int k = 0; k < 10; ++k) {
            keyboard.send(noteOn);
            out->send(noteOn);
        }
        QCoreApplication::processEvents();
    }
}

}  // namespace
