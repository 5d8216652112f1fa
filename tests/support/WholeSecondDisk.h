#pragma once

#include <QString>
#include <QTemporaryDir>

#include <ctime>
#include <memory>

namespace tova::test {

// Disks on which a file made where another was removed may show what that one showed: its device,
// file number, size and times. ext4 with 128-byte inodes (as small volumes are made) keeps file times
// in whole seconds and gives a new file the lowest free number, often the one just freed, so a file
// made again at the same size in the same second cannot be told from the old one by what stat(2) says.

// Such a volume where the machine allows one: an image made with "mkfs.ext4 -I 128" and mounted with
// "mount -o loop" (root and loop devices needed), unmounted when the object ends. `folder()` is the
// mounted volume's root, or empty where it could not be made or mounted (`why()` says why).
class LoopExt4Disk {
public:
    LoopExt4Disk();
    ~LoopExt4Disk();
    LoopExt4Disk(const LoopExt4Disk&) = delete;
    LoopExt4Disk& operator=(const LoopExt4Disk&) = delete;

    QString folder() const { return mounted_ ? mountPoint_ : QString(); }
    QString why() const { return why_; }

private:
    QTemporaryDir dir_;
    QString mountPoint_;
    bool mounted_ = false;
    QString why_;
};

// A stand-in for such a disk where none can be mounted: while the object lives, stat(2) of this
// process reports for every path inside `folder` the file number the first file it saw there had, and
// all three times as one and the same whole second (the second the object was made in). The file
// itself is untouched: its size and content are what they are.
class SameSecondStat {
public:
    explicit SameSecondStat(const QString& folder);
    ~SameSecondStat();
    SameSecondStat(const SameSecondStat&) = delete;
    SameSecondStat& operator=(const SameSecondStat&) = delete;
};

// Returns at the start of a whole second of the system clock, so that what a test does in its next
// few hundred milliseconds falls into one second, as a quick render again does on a real disk.
void WaitForTheNextSecond();

}  // namespace tova::test
