#pragma once

#include "render/OtoIni.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tova::test {

// Banks whose oto.ini files, each within what one file may hold, pass together what one bank may hold:
// one with many lines (entries as banks write them), one with many bytes (entries followed by long
// comments). The files go into sub-folders "part0", "part1", ... of the bank.
struct OversizedBank {
    const char* what;
    qsizetype lineBytes;  // bytes of one line without its end
    QList<std::pair<QString, QByteArray>> files;  // path in the bank -> contents
};

inline QByteArray OversizedBankOto(int part, qsizetype lines, qsizetype lineBytes) {
    QByteArray text;
    text.reserve(lines * (lineBytes + 2));
    for (qsizetype i = 0; i < lines; ++i) {
        QByteArray line = "p" + QByteArray::number(part) + "_" + QByteArray::number(i) + ".wav=a" +
                          QByteArray::number(part) + "_" + QByteArray::number(i) + ",0,50,0,40,10";
        if (line.size() < lineBytes) line += "," + QByteArray(lineBytes - line.size() - 1, 'x');
        text += line + "\r\n";
    }
    return text;
}

inline QList<OversizedBank> OversizedBanks() {
    QList<OversizedBank> banks;
    const auto make = [&](const char* what, qsizetype lineBytes, qsizetype linesPerFile, qsizetype files) {
        OversizedBank bank{what, lineBytes, {}};
        for (int k = 0; k < files; ++k)
            bank.files.append({QStringLiteral("part%1/oto.ini").arg(k), OversizedBankOto(k, linesPerFile, lineBytes)});
        banks << bank;
    };
    // A third of the line bound and one line more in each of three files.
    make("many lines", 0, kOtoBankBounds.lines / 3 + 1, 3);
    // Files just under the byte bound of one file, one more than the bank's byte bound needs.
    const qsizetype lineBytes = 4000;
    const qsizetype perFile = (kOtoIniBounds.bytes - 1) / (lineBytes + 2);
    make("many bytes", lineBytes, perFile, kOtoBankBounds.bytes / (perFile * (lineBytes + 2)) + 1);
    return banks;
}

}  // namespace tova::test
