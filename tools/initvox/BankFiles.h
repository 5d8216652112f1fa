#pragma once

#include "tools/initvox/SyllableTable.h"

#include <QString>
#include <QStringList>

namespace tova::initvox {

// The files the generator makes in a bank folder, as a look at the folder finds them: a wave for every
// sample of the table, oto.ini and character.txt, and a frequency table for every spoken sample. The
// generator decides from these what it still has to make, and the editor's start-up whether to run it.
class BankFiles {
public:
    BankFiles(SyllableTable table, QString folder);

    // True when every sample of the table, oto.ini and character.txt lie in the folder.
    bool complete() const;
    // The spoken samples (file names) whose frequency table is missing.
    QStringList samplesWithoutTable() const;
    // Complete, with every spoken sample's frequency table: a run of the generator would make nothing.
    bool whole() const { return complete() && samplesWithoutTable().isEmpty(); }

    QString path(const QString& file) const;

private:
    SyllableTable table_;
    QString folder_;
};

}  // namespace tova::initvox
