// The speech program of the default voice as it may end: a failure names how it ended, an exit code
// as such and a signal by its name, a file-size limit in words.
#include "platform/Errors.h"
#include "support/TestSupport.h"
#include "tools/initvox/EspeakSpeech.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace Qt::Literals::StringLiterals;

TEST(EspeakSpeech, AFailedSpeechProgramIsSaidAsItEnded) {
    // Started as a shell starts it: the file-size signal at its default, which ends the program.
    const auto previous = std::signal(SIGXFSZ, SIG_DFL);
    const struct {
        const char* script;
        QStringList said, notSaid;
    } cases[] = {
        {"exit 3", {u"exit code 3"_s}, {u"signal"_s}},
        {"kill -KILL $$", {u"signal SIGKILL"_s}, {u"exit code"_s}},
        {"kill -XFSZ $$", {u"signal SIGXFSZ"_s, u"a file grew beyond the file-size limit"_s}, {u"exit code"_s}},
        {"ulimit -f 0; exec head -c 4096 /dev/zero > big", {u"signal SIGXFSZ"_s, u"a file grew beyond the file-size limit"_s},
         {u"exit code"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString program = dir.filePath(u"speech"_s);
        tova::test::writeFile(program, QByteArray("#!/bin/sh\ncd \"$(dirname \"$0\")\"\n") + c.script + "\n");
        ASSERT_TRUE(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        tova::initvox::EspeakSpeech speech(u"ja"_s, 80, 70, program);
        QString said;
        try {
            speech.speak(u"いー"_s);
        } catch (const tova::TovaError& e) {
            said = e.description();
        }
        EXPECT_TRUE(said.contains(u"\"いー\""_s)) << said.toStdString();
        for (const QString& s : c.said) EXPECT_TRUE(said.contains(s)) << said.toStdString();
        for (const QString& s : c.notSaid) EXPECT_FALSE(said.contains(s)) << said.toStdString();
    }
    std::signal(SIGXFSZ, previous);
}

}  // namespace
