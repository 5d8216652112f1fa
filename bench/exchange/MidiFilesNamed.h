#pragma once

// The MIDI files a bench tool is given on its command line: each argument a file, or a folder whose
// ".mid", ".midi", ".kar" and ".MID" files (sub-folders too) are taken in name order.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

// Calls `each` with the file name (no folder) and the bytes of every file named; one that cannot be
// read is passed over.
template <class Each>
void ForEachMidiFileNamed(const QStringList& args, Each each) {
    for (const QString& arg : args) {
        QStringList files;
        if (QFileInfo(arg).isDir()) {
            QDirIterator it(arg, {QStringLiteral("*.mid"), QStringLiteral("*.midi"), QStringLiteral("*.kar"),
                                  QStringLiteral("*.MID")},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) files << it.next();
            files.sort();
        } else {
            files << arg;
        }
        for (const QString& path : files) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) continue;
            each(QFileInfo(path).fileName(), f.readAll());
        }
    }
}
