#pragma once

#include "core/Settings.h"
#include "exchange/FileOpenDispatch.h"
#include "exchange/SongImport.h"
#include "exchange/TrackChooserPort.h"
#include "platform/FakePorts.h"
#include "platform/SystemPaths.h"
#include "ExchangeFakes.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

namespace tova::test {

// Chooses the first voice track of a file (track 2, after the conductor).
class FirstVoiceTrack : public TrackChooserPort {
public:
    qint32 SelectTrack(const QStringList&, qint32) override { return 2; }
};

// A window with a new project and the import commands over it, with the default settings and a program
// folder of its own; the settings and the folder are put back when it goes.
struct ImportRig {
    Settings saved = settings();
    ScopedFakePorts ports;
    QTemporaryDir dir;
    FakeProjectWindow window;
    FakeVoiceBank voices;
    FirstVoiceTrack chooser;
    SongImport import{window, voices, chooser};

    ImportRig() {
        settings() = Settings{};
        SystemPaths::setProgramFolder(dir.path());
        window.NewProject();
    }
    ~ImportRig() {
        SystemPaths::setProgramFolder(QString());
        settings() = saved;
    }
    ImportRig(const ImportRig&) = delete;
    ImportRig& operator=(const ImportRig&) = delete;

    // Writes `bytes` as the file `name` of the rig's folder; its path.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        test::writeFile(path, bytes);
        return path;
    }
    // Opens the file as the File menu does, or appends it.
    void open(const QString& name, const QByteArray& bytes) {
        FileOpenDispatch(window, voices).OpenFileByType(file(name, bytes));
    }
    void append(const QString& name, const QByteArray& bytes) { import.AppendLoadFile(file(name, bytes)); }
    Song& song() { return window.theSong; }
    // Every message the reading showed, one text.
    QString said() const {
        QString all;
        for (const auto& m : ports.messageBox.shown) all += m.text + u'\n';
        return all;
    }
};

}  // namespace tova::test
