#pragma once

#include "song/NoteArrays.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QString>

#include <string>

// A digest of all a reading gave, to compare two readings to the character.
namespace tova::test {

class ReadingDigest {
public:
    void add(const QString& text) {
        hash_.addData(text.toUtf8());
        hash_.addData(QByteArrayView("\x01", 1));
    }
    // The first `count` entries: length, note number, lyric and extension string.
    void add(const NoteArrays& notes, qint32 count) {
        for (qint32 i = 0; i < count; ++i) {
            add(QString::number(notes.Lengths[i]) + u' ' + QString::number(notes.NoteNums[i]));
            add(notes.Lyrics[i]);
            add(notes.NoteExt[i]);
        }
    }
    std::string result() const { return hash_.result().toHex().left(20).toStdString(); }

private:
    QCryptographicHash hash_{QCryptographicHash::Sha1};
};

}  // namespace tova::test
