// A program folder that takes no settings (a shared or read-only install): the start says once that
// the settings will not be kept and why, and the quit names the file and the reason plainly.
#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "platform/FakePorts.h"
#include "platform/SystemPaths.h"
#include "support/TestSupport.h"
#include "support/Unprivileged.h"

#include <QDir>

#include <gtest/gtest.h>

namespace tova {
namespace {

using namespace Qt::StringLiterals;
using test::ChildChecks;
using test::runUnprivileged;
using test::UnprivilegedFolder;

std::string text(const QString& s) { return s.toStdString(); }

TEST(SettingsKept, AReadOnlyProgramFolderIsToldAtStartAndAtQuit) {
    struct Case {
        const char* name;
        bool settingsFile;  // the folder holds a setting.ini (read-only, as the folder)
    } cases[] = {{"no settings file yet", false}, {"a read-only settings file", true}};
    // Also where the system refuses its check of the right to write (a sandbox).
    for (const bool refused : {false, true})
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.name) + (refused ? ", the check refused" : ""));
        UnprivilegedFolder program;
        ASSERT_TRUE(program.isValid());
        const QByteArray old = "History1=/songs/old.tvx\r\n";
        if (k.settingsFile) program.file(u"setting.ini"_s, old, 0444);
        program.chmod(QString(), 0555);
        const QString folder = program.path();
        const QString path = program.path(u"setting.ini"_s);
        EXPECT_EQ(runUnprivileged([&](ChildChecks& c) {
                      if (refused && !test::refuseTheWriteCheck()) return c.expect(false, "the check could not be refused");
                      ScopedFakePorts ports;
                      SystemPaths::setProgramFolder(folder);
                      settings() = Settings{};
                      LoadSettings();
                      c.expectEq(ports.messageBox.shown.size(), qsizetype(1), "one message at start");
                      if (ports.messageBox.shown.size() != 1) return;
                      const MessageRequest start = ports.messageBox.shown.back();
                      c.expect(start.text.contains(folder), "the start names the folder: " + text(start.text));
                      c.expect(start.text.contains(u"設定は保存されません"_s), "the start says the settings are not kept: " + text(start.text));
                      c.expect(start.text.contains(u"書き込む権限がありません。"_s), "the start gives the reason: " + text(start.text));
                      c.expect(start.icon != MsgIcon::Critical, "the start's message is no error box");

                      settings().History << u"/songs/new.tvx"_s;
                      c.expect(!SaveSettings(), "the save did not fail");
                      c.expectEq(ports.messageBox.shown.size(), qsizetype(2), "one message at quit");
                      if (ports.messageBox.shown.size() != 2) return;
                      const MessageRequest quit = ports.messageBox.shown.back();
                      c.expect(quit.text.contains(path), "the quit names the file: " + text(quit.text));
                      c.expect(quit.text.contains(u"書き込む権限がありません。"_s), "the quit gives the reason: " + text(quit.text));
                      c.expect(!quit.text.contains(u"予期せぬエラー"_s), "the quit calls it unexpected: " + text(quit.text));
                      c.expect(quit.icon != MsgIcon::Critical, "the quit's message is an error box");
                  }),
                  "");
        EXPECT_EQ(test::readFile(path), k.settingsFile ? old : QByteArray());
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), k.settingsFile ? 1 : 0);
    }
}

// A read-only settings file in a folder the user may write: the file is named, and it stays.
TEST(SettingsKept, AReadOnlySettingsFileIsNamed) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "the system's check refused" : "the system's check answered");
    UnprivilegedFolder program;
    ASSERT_TRUE(program.isValid());
    const QByteArray old = "History1=/songs/old.tvx\r\n";
    program.file(u"setting.ini"_s, old, 0444);
    const QString path = program.path(u"setting.ini"_s);
    EXPECT_EQ(runUnprivileged([&](ChildChecks& c) {
                  if (refused && !test::refuseTheWriteCheck()) return c.expect(false, "the check could not be refused");
                  ScopedFakePorts ports;
                  SystemPaths::setProgramFolder(program.path());
                  settings() = Settings{};
                  c.expect(LoadSettings(), "the settings file was not read");
                  c.expect(ports.messageBox.lastText().contains(path), "the start names the file: " + text(ports.messageBox.lastText()));
                  c.expect(!SaveSettings(), "the save did not fail");
                  c.expectEq(ports.messageBox.shown.size(), qsizetype(2), "one message at start, one at quit");
              }),
              "");
    EXPECT_EQ(test::readFile(path), old);
  }
}

// Where the settings can be written nothing is said: a writable folder, and a writable settings file
// in a folder that takes no new file (the file is written in place); also where the system refuses its
// check of the right to write (a sandbox that answers EPERM to the check itself): the right is then
// decided as the write itself would decide it.
TEST(SettingsKept, WritableSettingsSayNothing) {
    for (const bool refused : {false, true})
    for (const bool folderReadOnly : {false, true}) {
        SCOPED_TRACE(std::string(folderReadOnly ? "a writable file in a read-only folder" : "a writable folder") +
                     (refused ? ", the check refused" : ""));
        UnprivilegedFolder program;
        ASSERT_TRUE(program.isValid());
        if (folderReadOnly) {
            program.file(u"setting.ini"_s, "History1=/songs/old.tvx\r\n", 0644);
            program.chmod(QString(), 0555);
        }
        const QString folder = program.path();
        EXPECT_EQ(runUnprivileged([&](ChildChecks& c) {
                      if (refused && !test::refuseTheWriteCheck()) return c.expect(false, "the check could not be refused");
                      ScopedFakePorts ports;
                      SystemPaths::setProgramFolder(folder);
                      settings() = Settings{};
                      c.expectEq(LoadSettings(), folderReadOnly, "whether a settings file was read");
                      settings().History << u"/songs/new.tvx"_s;
                      c.expect(SaveSettings(), "the save failed");
                      c.expect(LoadSettings(), "the saved file was not read");
                      c.expect(settings().History.contains(u"/songs/new.tvx"_s), "the saved history was not read back");
                      c.expect(ports.messageBox.shown.isEmpty(), "a message was shown: " + text(ports.messageBox.lastText()));
                  }),
                  "");
    }
}

}  // namespace
}  // namespace tova
