/*
 * Starts the editor. It first installs the file-size signal handling, then builds the Qt
 * application with its name, font, message-box title, ports, translations and shell-open port.
 * Next it creates the main window on the program's ports, attaches it and starts it on the command
 * line. The event loop runs only when the start succeeds.
 */
#include "core/ShellOpenPort.h"
#include "core/ui/QtShellOpen.h"
#include "mainwindow/Startup.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/ProgramPorts.h"
#include "platform/ui/QtPorts.h"
#include "platform/ui/QtTranslations.h"

#include "core/ui/ProgramFont.h"
#include "mainwindow/ProgramInfo.h"
#include "platform/lean/FileSizeSignal.h"
#include "platform/ui/QtMessageBox.h"

#include <QApplication>

int main(int argc, char** argv) {
    // A write beyond a file-size limit fails as on a full disk instead of ending the editor.
    tova::lean::catchFileSizeSignal();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tova"));
    QApplication::setFont(tova::programFont());
    tova::QtMessageBox::setProgramTitle(tova::ProgramInfo::Title());
    tova::installQtPorts();
    tova::installQtTranslations();
    // Static, so the address given to the port stays valid until the program ends, after the
    // window and the application are gone.
    static tova::QtShellOpen shellOpen;
    tova::ShellOpenPort::install(&shellOpen);

    tova::ProgramPorts services;
    tova::Form1 w(services.ports());
    services.attach(&w);
    // mid(1) drops the program path. A false start ends with code 0 without ever showing the
    // window.
    if (!w.start(tova::CommandLineText(QApplication::arguments().mid(1)))) return 0;
    w.show();
    const int code = QApplication::exec();
    // Detached while w still exists, because w is destroyed before services when main returns.
    services.attach(nullptr);
    return code;
}
