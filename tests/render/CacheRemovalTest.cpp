// The renderings of changed notes are removed on the render cache's own thread: a step over many
// rendered notes returns while a slow disk still removes them, readers count them as removed, the
// render holds them while it runs and makes the wave a render from an empty cache makes, and none is
// lost.
#include "RenderRoadFixture.h"

#include "render/CacheFiles.h"
#include "render/RenderCache.h"
#include "song/NoteExtension.h"
#include "support/SlowDisk.h"
#include "support/WholeSecondDisk.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <chrono>
#include <cstdio>
#include <new>
#include <optional>
#include <thread>

namespace tova::test {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

QStringList cacheFiles(const QString& folder) { return QDir(folder).entryList({u"*.wav"_s}, QDir::Files); }

TEST(CacheRemoval, AStepOverManyRenderedNotesReturnsWhileTheDiskStillRemoves) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"song.cache"_s);
    QDir().mkpath(folder);
    const qint32 notes = 2000;
    SlowDisk disk;
    Song song;
    {
        RenderCache cache(disk.remover());
        song.attach(nullptr, &cache);
        song.CacheDir = folder;
        song.resizeNotes(notes);
        for (qint32 i = 0; i < notes; ++i) {
            song.Lyrics[i] = u"あ"_s;
            song.Lengths[i] = 480;
            song.NoteNums[i] = 40;
            song.NoteExt[i] = u"::100\t100\t0\t\t\t"_s;
            QFile f(folder + u'/' + CacheFileName(i, u"あ"_s, u"E4"_s, 550.0f, u"0123abcd"_s));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // A property step over every note, rendered since: its undo asks for every rendering to go.
        song.BeginPropUndo(0, notes - 1, u"ノートのプロパティ"_s);
        for (qint32 i = 0; i < notes; ++i) SetNotePreOverlap(song.NoteExt[i], u"30"_s, u"10"_s);
        ASSERT_TRUE(song.EndPropUndo());

        ASSERT_TRUE(song.Undo());
        // The step returned with the disk holding its first removal.
        ASSERT_TRUE(disk.removing());
        EXPECT_GE(cacheFiles(folder).size(), notes - 1);
        EXPECT_TRUE(cache.DeletionsRunning());
        // Readers count the renderings as removed meanwhile; another folder has nothing pending.
        EXPECT_TRUE(cache.DeletionPending(folder, 0));
        EXPECT_TRUE(cache.DeletionPending(folder, notes - 1));
        EXPECT_FALSE(cache.DeletionPending(folder, notes));
        EXPECT_FALSE(cache.DeletionPending(dir.path(), 0));

        // A second step asks again while the first still runs: both are carried out, in order.
        ASSERT_TRUE(song.Redo());
        disk.open();
        cache.WaitForDeletions();
        EXPECT_FALSE(cache.DeletionsRunning());
        EXPECT_FALSE(cache.DeletionPending(folder, 0));
        EXPECT_EQ(cacheFiles(folder), QStringList());

        // What is asked for just before the cache ends is carried out all the same (project close,
        // exit): the cache lets its removals finish.
        for (qint32 i : {3, 4}) {
            QFile f(folder + u'/' + CacheFileName(i, u"あ"_s, u"E4"_s, 550.0f, u"0123abcd"_s));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        cache.DeleteCacheFilesOfNotes(folder, {3, 4});
        song.attach(nullptr, nullptr);
    }
    EXPECT_EQ(cacheFiles(folder), QStringList());
}

// At exit the removals in the temporary cache folder, which the exit's clean-up empties whole, are
// dropped; those in the project's own folder are carried out.
TEST(CacheRemoval, AtExitTheTemporaryFolderIsLeftToItsCleanUp) {
    QTemporaryDir dir;
    const QString project = dir.filePath(u"song.cache"_s), temp = dir.filePath(u"temp.cache"_s);
    SlowDisk disk;
    RenderCache cache(disk.remover());
    for (const QString& folder : {project, temp}) {
        QDir().mkpath(folder);
        for (qint32 i = 0; i < 3; ++i) {
            QFile f(folder + u'/' + CacheFileName(i, u"あ"_s, u"E4"_s, 550.0f, u"0123abcd"_s));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    cache.DeleteCacheFilesOfNotes(project, {0, 1, 2});
    cache.DeleteCacheFilesOfNotes(temp, {0, 1, 2});
    // The disk holds the project folder's first removal; the temporary folder's job waits behind it.
    ASSERT_TRUE(disk.removing());
    std::thread later([&disk] {
        std::this_thread::sleep_for(100ms);
        disk.open();
    });
    cache.DropDeletions(temp);  // as the exit does (finishCacheRemovals)
    cache.WaitForDeletions();
    later.join();
    EXPECT_EQ(cacheFiles(project), QStringList());
    EXPECT_EQ(cacheFiles(temp).size(), 3);
    EXPECT_FALSE(cache.DeletionPending(temp, 0));
}

// A remover that fails with an exception (no memory) ends neither the program nor the queue: that
// job's files stay, as files in use do, the jobs after it are carried out and nothing waits for ever.
TEST(CacheRemoval, AFailingRemoverEndsNeitherTheProgramNorTheQueue) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"song.cache"_s);
    QDir().mkpath(folder);
    for (qint32 i = 0; i < 4; ++i) {
        QFile f(folder + u'/' + CacheFileName(i, u"あ"_s, u"E4"_s, 550.0f, u"0123abcd"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    RenderCache cache([](const QString& path) {
        if (path.contains(u"/0_"_s)) throw std::bad_alloc();
        QFile::remove(path);
    });
    cache.DeleteCacheFilesOfNotes(folder, {0, 1});
    cache.DeleteCacheFilesOfNotes(folder, {2, 3});
    cache.WaitForDeletions();
    EXPECT_FALSE(cache.DeletionsRunning());
    EXPECT_FALSE(cache.DeletionPending(folder, 0));
    const QStringList left = cacheFiles(folder);
    ASSERT_GE(left.size(), 1);
    EXPECT_TRUE(left.first().startsWith(u"0_"_s));
    EXPECT_FALSE(left.join(u' ').contains(u"2_"_s) || left.join(u' ').contains(u"3_"_s));
}

// A change made while a render holds the queue (a batch the user stopped waiting for) is listed at once:
// its removal takes the renderings standing then, not one made after it, before or after the release.
TEST(CacheRemoval, AChangeWhileTheQueueIsHeldTakesTheRenderingsStandingThen) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"song.cache"_s);
    QDir().mkpath(folder);
    auto make = [&](const QString& digest) {
        QFile f(folder + u'/' + CacheFileName(5, u"あ"_s, u"E4"_s, 550.0f, digest));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    };
    make(u"0123abcd"_s);
    RenderCache cache;
    cache.HoldDeletions();
    cache.DeleteCacheFilesOfNotes(folder, {5});
    // Another hold returns once the jobs given are listed; the rendering made after that stays.
    cache.HoldDeletions();
    make(u"4567cdef"_s);
    cache.ReleaseDeletions();
    cache.ReleaseDeletions();
    cache.WaitForDeletions();
    EXPECT_EQ(cacheFiles(folder), QStringList{CacheFileName(5, u"あ"_s, u"E4"_s, 550.0f, u"4567cdef"_s)});
}

// A render started while the renderings of changed notes are still being removed makes the wave a
// render from an empty cache makes. The changes keep some cache names (an envelope is not tool 2's)
// and change others (the velocity is): a file of a kept name is queued for removal and is the one the
// render reuses, which is right, as its name carries everything its rendering used.
class CacheRemovalRender : public RenderRoadFixture {
protected:
    // Renders the song on `road` into "out.wav" from an empty cache folder (`cacheFolder`, the project's
    // "song.cache" when empty) whose removals `cache` makes; answers the output's path.
    QString renderFromEmptyCache(Road road, RenderCache& cache, const QString& cacheFolder = {}) {
        useRoad(road);
        clearCache();
        song.attach(nullptr, &cache);
        song.CacheDir = cacheFolder.isEmpty() ? QDir(root).filePath(u"my songs/song.cache"_s) : cacheFolder;
        QDir(song.CacheDir).removeRecursively();
        const QString output = dir.filePath(u"out.wav"_s);
        EXPECT_EQ(generate(output), output + u"を作成しました。"_s);
        return output;
    }
    // Renderings of `count` notes the song no longer has (1000 on), and their notes.
    QList<qint32> goneRenderings(qint32 count) {
        QList<qint32> notes;
        for (qint32 i = 0; i < count; ++i) {
            QFile f(song.CacheDir + u'/' + CacheFileName(1000 + i, u"あ"_s, u"E4"_s, 550.0f, u"0123abcd"_s));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            notes << 1000 + i;
        }
        return notes;
    }
};

TEST_F(CacheRemovalRender, ARenderMeanwhileMakesTheWaveOfAnEmptyCache) {
    for (Road road : {Road::Batch, Road::Library}) {
        SCOPED_TRACE(roadName(road));
        SlowDisk disk;
        RenderCache cache(disk.remover());
        const QString output = renderFromEmptyCache(road, cache);
        const qsizetype rendered = cacheFiles(song.CacheDir).size();
        ASSERT_GT(rendered, 0);

        // Every note changed: a new envelope on each (the same cache names), a new velocity on one.
        QList<qint32> all;
        for (qint32 i = 0; i < song.noteCount(); ++i) {
            SetNoteOption(song.NoteExt[i], u"env"_s, u"0 10 30 0 100 80 0"_s);
            all << i;
        }
        QStringList timing = SplitNoteExt(song.NoteExt[1]);
        timing[ExtTiming] = u"::140"_s;
        song.NoteExt[1] = JoinNoteExt(timing);
        cache.DeleteCacheFilesOfNotes(song.CacheDir, all);
        ASSERT_TRUE(disk.removing());

        // The disk ends the removal it is at while the render starts; no other begins while the
        // render reads the renderings.
        std::thread later([&disk] {
            std::this_thread::sleep_for(200ms);
            disk.open();
        });
        int startedWhileAppending = -1;
        direct.onAppend = [&](int) {
            if (startedWhileAppending < 0) startedWhileAppending = disk.started();
            EXPECT_EQ(disk.started(), startedWhileAppending);
        };
        EXPECT_EQ(generate(output), output + u"を作成しました。"_s);
        const QByteArray meanwhile = readFile(output);
        direct.onAppend = nullptr;
        later.join();
        cache.WaitForDeletions();

        clearCache();
        EXPECT_EQ(generate(output), output + u"を作成しました。"_s);
        EXPECT_TRUE(readFile(output) == meanwhile) << "the wave differs from that of an empty cache";
        song.attach(nullptr, nullptr);
    }
}

// A render started while many removals are queued does not wait for them: it holds the queue (the
// removal under way ends, no other begins) while it runs, reuses a queued file of a name it needs (the
// name carries everything its rendering used) and lets the queue go on when it ends.
TEST_F(CacheRemovalRender, ARenderHoldsTheQueueAndDoesNotWaitForIt) {
    for (Road road : {Road::Batch, Road::Library}) {
        SCOPED_TRACE(roadName(road));
        SlowDisk disk;
        RenderCache cache(disk.remover());
        const QString output = renderFromEmptyCache(road, cache);
        const QByteArray first = readFile(output);
        const qsizetype rendered = cacheFiles(song.CacheDir).size();
        ASSERT_GT(rendered, 0);

        // Renderings of notes the song no longer has, then those of every note (unchanged: the names
        // the render needs), queued behind a disk that holds the first removal.
        const qint32 gone = 300;
        QList<qint32> all;
        for (qint32 i = 0; i < song.noteCount(); ++i) all << i;
        cache.DeleteCacheFilesOfNotes(song.CacheDir, goneRenderings(gone));
        cache.DeleteCacheFilesOfNotes(song.CacheDir, all);
        ASSERT_TRUE(disk.removing());
        // Every note is appended from its rendering again, not taken from the previous output.
        QFile::remove(song.CacheDir + u"/out.render"_s);
        std::thread later([&disk] {
            std::this_thread::sleep_for(100ms);
            disk.open();
        });
        // While the render runs (its appends in process, the start and end of its batch) the queue is
        // where the render found it: the one removal under way done, no other begun.
        int looks = 0;
        const auto meanwhile = [&] {
            ++looks;
            EXPECT_EQ(disk.started(), 1);
            EXPECT_TRUE(cache.DeletionsRunning());
            EXPECT_EQ(cacheFiles(song.CacheDir).size(), rendered + gone - 1);
        };
        direct.onAppend = [&](int) { meanwhile(); };
        window.whileRunning = meanwhile;
        window.whenUnloaded = meanwhile;
        EXPECT_EQ(generate(output), output + u"を作成しました。"_s);
        direct.onAppend = nullptr;
        window.whileRunning = window.whenUnloaded = nullptr;
        later.join();
        EXPECT_GT(looks, 0);
        EXPECT_TRUE(readFile(output) == first) << "the queued renderings of the same names were not right";
        // Released, the queue carries on.
        cache.WaitForDeletions();
        EXPECT_EQ(cacheFiles(song.CacheDir), QStringList());
        song.attach(nullptr, nullptr);
    }
}

// A removal handed over before a render takes the renderings that stood when its change was made: the
// queue the render held runs after it and leaves the files the render made.
TEST_F(CacheRemovalRender, ARemovalQueuedBeforeARenderLeavesTheRendersFiles) {
    for (Road road : {Road::Batch, Road::Library}) {
        SCOPED_TRACE(roadName(road));
        SlowDisk disk;
        RenderCache cache(disk.remover());
        const QString output = renderFromEmptyCache(road, cache);
        const QStringList before = cacheFiles(song.CacheDir);
        const QStringList oldNote1 = before.filter(QRegularExpression(u"^1_"_s));
        ASSERT_EQ(oldNote1.size(), 1);

        // The disk is at the renderings of notes the song no longer has; behind them, the change of note
        // 1 (a new velocity, so a new name) asks for its renderings to go.
        cache.DeleteCacheFilesOfNotes(song.CacheDir, goneRenderings(3));
        ASSERT_TRUE(disk.removing());
        const QString ext = song.NoteExt[1];
        QStringList timing = SplitNoteExt(ext);
        timing[ExtTiming] = u"::140"_s;
        song.NoteExt[1] = JoinNoteExt(timing);
        cache.DeleteCacheFilesOfNotes(song.CacheDir, {1});

        std::thread later([&disk] {
            std::this_thread::sleep_for(100ms);
            disk.open();
        });
        EXPECT_EQ(generate(output), output + u"を作成しました。"_s);
        later.join();
        QStringList rendered = cacheFiles(song.CacheDir);  // the render's files, and those of notes gone left
        rendered.removeIf([](const QString& name) { return name.startsWith(u"100"_s); });
        cache.WaitForDeletions();

        // The render made note 1's rendering anew; the queue took the old one and the notes gone only.
        const QStringList after = cacheFiles(song.CacheDir);
        EXPECT_EQ(after, rendered);
        const QStringList newNote1 = after.filter(QRegularExpression(u"^1_"_s));
        ASSERT_EQ(newNote1.size(), 1);
        EXPECT_NE(newNote1, oldNote1);
        for (const QString& name : before)
            if (!name.startsWith(u"1_"_s)) EXPECT_TRUE(after.contains(name)) << name.toStdString();
        song.NoteExt[1] = ext;
        song.attach(nullptr, nullptr);
    }
}

// A change of a rendered note, rendered, undone and rendered again while the queue waits behind a slow
// removal: the second render makes the note's first rendering anew under the name the change's job
// listed. The queue takes only the files that stood when each change was made, never one a render
// made since under a name it listed, on every road and on every disk: also on one whose file times are
// whole seconds (ext4 with 128-byte inodes, mounted where the machine allows it, and its reading of a
// file's state stood in where it does not), where the file made again in the same second takes the
// listed one's number at its size.
TEST_F(CacheRemovalRender, AQueuedRemovalLeavesARenderingMadeAgainUnderTheNameItListed) {
    LoopExt4Disk ext4;
    // The folder of the project and its cache folder ("song.tvx" and "song.cache" side by side).
    struct Disk {
        const char* what;
        QString folder;
        bool standIn;
    };
    QList<Disk> disks{{"an ordinary disk", QDir(root).filePath(u"my songs"_s), false},
                      {"whole seconds, stood in", QDir(root).filePath(u"same second"_s), true}};
    if (!ext4.folder().isEmpty())
        disks.append({"ext4 with 128-byte inodes", ext4.folder(), false});
    else
        std::printf("ext4 with 128-byte inodes not mounted (%s): its reading stood in only\n", qPrintable(ext4.why()));
    for (const Disk& d : disks) {
        SCOPED_TRACE(d.what);
        QDir().mkpath(d.folder);
        song.ProjectPath = d.folder + u"/song.tvx"_s;
        const QString cacheFolder = d.folder + u"/song.cache"_s;
        std::optional<SameSecondStat> standIn;
        if (d.standIn) standIn.emplace(d.folder);
        for (Road road : {Road::Batch, Road::Program, Road::Library}) {
            SCOPED_TRACE(roadName(road));
            // A removal begun waits until the end of the test, or until a render holds the queue (the
            // render waits for the removal under way, which then ends, and no other begins meanwhile).
            SlowDisk disk;
            RenderCache cache(disk.remover());
            disk.endRemovalWhen([&cache] { return cache.DeletionsHeld(); });
            // The renders and changes below in one second, as a user's quick ones.
            if (!ext4.folder().isEmpty() && d.folder == ext4.folder()) WaitForTheNextSecond();
            const QString output = renderFromEmptyCache(road, cache, cacheFolder);
            ASSERT_EQ(song.CacheDir, cacheFolder);
            const QStringList first = cacheFiles(song.CacheDir).filter(QRegularExpression(u"^1_"_s));
            ASSERT_EQ(first.size(), 1);
            const QByteArray firstWave = readFile(output);

            // The disk is at the renderings of notes the song no longer has.
            cache.DeleteCacheFilesOfNotes(song.CacheDir, goneRenderings(3));
            ASSERT_TRUE(disk.removing());

            // A new velocity for note 1 (a new name), rendered; undone (the first name again), rendered.
            song.BeginPropUndo(1, 1, u"ノートのプロパティ"_s);
            QStringList fields = SplitNoteExt(song.NoteExt[1]);
            fields[ExtTiming] = u"::140"_s;
            song.NoteExt[1] = JoinNoteExt(fields);
            ASSERT_TRUE(song.EndPropUndo());
            cache.DeleteCacheFilesOfNotes(song.CacheDir, {1});
            EXPECT_EQ(generate(output), output + u"を作成しました。"_s);
            EXPECT_NE(cacheFiles(song.CacheDir).filter(QRegularExpression(u"^1_"_s)), first);
            ASSERT_TRUE(song.Undo());
            EXPECT_EQ(generate(output), output + u"を作成しました。"_s);
            const QStringList rendered = cacheFiles(song.CacheDir).filter(QRegularExpression(u"^[0-9]_"_s));
            EXPECT_EQ(rendered.filter(QRegularExpression(u"^1_"_s)), first);
            EXPECT_TRUE(readFile(output) == firstWave);

            // The queue runs: it takes the notes gone and the renderings of the change, not the render's.
            disk.open();
            cache.WaitForDeletions();
            EXPECT_EQ(cacheFiles(song.CacheDir).filter(QRegularExpression(u"^[0-9]_"_s)), rendered);
            EXPECT_EQ(cacheFiles(song.CacheDir).filter(QRegularExpression(u"^100"_s)), QStringList());
            // So the next render renders nothing again.
            takeRendered();
            EXPECT_EQ(generate(output), output + u"を作成しました。"_s);
            EXPECT_EQ(takeRendered(), QStringList());
            EXPECT_EQ(song.CacheDir, cacheFolder);
            song.attach(nullptr, nullptr);
        }
    }
    song.ProjectPath = project;
}

}  // namespace
}  // namespace tova::test
