#include "render/CacheFiles.h"

#include "core/Digests.h"
#include "core/Processes.h"
#include "core/Settings.h"
#include "platform/FakePorts.h"
#include "core/NoteNames.h"
#include "render/RenderCache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace tova;
using namespace Qt::Literals::StringLiterals;

namespace {

class CacheFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        savedSettings_ = settings();
        savedTemp_ = TempFolder;
        savedCurrent_ = QDir::currentPath();
        TempFolder.clear();
    }
    void TearDown() override {
        settings() = savedSettings_;
        TempFolder = savedTemp_;
        QDir::setCurrent(savedCurrent_);
    }

    QString path(const QString& name) const { return dir_.path() + u'/' + name; }
    // Makes files (a sub-folder in the name is made too), each `size` bytes, modified `ageDays` ago.
    void make(const QString& folder, const QStringList& names, qint64 size = 10, double ageDays = 0) const {
        QDir().mkpath(folder);
        for (const QString& name : names) {
            QFile f(folder + u'/' + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.resize(size));
            f.close();
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(qint64(-ageDays * 86400)),
                                      QFileDevice::FileModificationTime));
        }
    }
    static QStringList files(const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir dir_;

private:
    Settings savedSettings_;
    QString savedTemp_, savedCurrent_;
};

TEST_F(CacheFilesTest, NamesCarryIndexSampleNoteLengthAndDigest) {
    const QStringList args = {u"/v/sub\\ka.wav"_s, u"C4"_s, u"100"_s, u"\"g-5\""_s, u"12.5"_s, u"550"_s,
                              u"60.0"_s, u"-20.0"_s, u"100"_s, u"0"_s, u"!120 AA#3#"_s};
    const QString digest = CacheArgsDigest(args);
    EXPECT_EQ(digest.size(), 8);
    EXPECT_EQ(digest, digest.toLower());
    // Any argument that changes gives another name.
    for (int i = 0; i < args.size(); ++i) {
        QStringList changed = args;
        changed[i] += u'x';
        EXPECT_NE(CacheArgsDigest(changed), digest) << i;
    }
    // The digest of the code-page text, also for kana; characters the code page lacks are not lost.
    EXPECT_EQ(CacheArgsDigest({u"/v/あ.wav"_s, u"C4"_s}), MD5String(u"/v/あ.wav\tC4"_s).left(8));
    EXPECT_NE(CacheArgsDigest({u"/zoë/a.wav"_s}), CacheArgsDigest({u"/zoä/a.wav"_s}));
    const QString name = CacheFileName(3, u"sub\\ka"_s, u"C#4"_s, 550.0f, digest);
    EXPECT_EQ(name, u"3_sub_ka_C#4_550_"_s + digest + u".wav"_s);
    EXPECT_TRUE(IsCacheFileName(name));

    const struct { const char16_t* name; bool cache; } cases[] = {
        {u"0_a_C4_50_0123abcd.wav", true}, {u"12_x.WAV", false}, {u"1_.wav", false},
        {u"a_1_C4.wav", false},            {u"1.wav", false},    {u"_1_a.wav", false},
        {u"1_a_C4_50.wav.bak", false},     {u"song.wav", false}, {u"1_notes.txt", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsCacheFileName(QString::fromUtf16(c.name)), c.cache) << QString::fromUtf16(c.name).toStdString();
}

// The names the renderer writes (CacheFileName with what a note can give it) are cache files: a note's
// deletion, the one listing of a render and the folder-wide clean-ups all find them, under their index.
TEST_F(CacheFilesTest, EveryNameTheRendererWritesIsACacheFile) {
    QStringList noteNames = {QString()};  // a note below the lowest named one
    for (const QString style : {u"#"_s, u"b"_s, u"♯"_s, u"♭"_s}) {
        settings().SharpFlat = style;
        for (int32_t n : {-12, 1, 13, 39, 46, 70, 1000000})
            if (!noteNames.contains(NoteNumToName(n))) noteNames << NoteNumToName(n);
    }
    const struct {
        int32_t index;
        const char16_t* sample;
        float length;
    } notes[] = {
        {0, u"あ", 550.0f},           {1, u"a_b", 50.0f},        {2, u"sub\\ka", 100.0f},  {3, u"sub/か_2", 0.0f},
        {4, u"123", -50.0f},           {5, u"", 12.5f},           {6, u"R", 1e8f},          {7, u"_", 0.0001f},
        {8, u"x_C4_550", 2.5e-7f},     {9, u"ﾊﾟ ぱ", INFINITY},   {10, u"1_2_3", -INFINITY}, {11, u"あ.wav", 1234567.0f},
        {2147483647, u"z", 550.0f},
    };
    const QString folder = path(u"song.cache"_s);
    QStringList written;
    QHash<QString, int32_t> indexOf;
    for (const auto& n : notes) {
        for (const QString& noteName : noteNames) {
            const QString digest = CacheArgsDigest({QString::fromUtf16(n.sample), noteName});
            const QString name = CacheFileName(n.index, QString::fromUtf16(n.sample), noteName, n.length, digest);
            EXPECT_TRUE(IsCacheFileName(name)) << name.toStdString();
            EXPECT_FALSE(name.contains(u'/')) << name.toStdString();  // a sub-folder's "/" is "_"
            written << name;
            indexOf[name] = n.index;
        }
    }
    make(folder, written);
    const QHash<int32_t, QStringList> byIndex = NoteCacheFilesByIndex(folder);
    for (const QString& name : written)
        EXPECT_TRUE(byIndex.value(indexOf[name]).contains(folder + u'/' + name)) << name.toStdString();
    DeleteNoteCacheFiles(folder, 4);
    for (const QString& name : files(folder)) EXPECT_NE(indexOf.value(name), 4) << name.toStdString();
    DeleteWavFiles(folder);
    EXPECT_EQ(files(folder), QStringList());
}

// A cache folder may be a folder of the user's (a link an archive or a clone brought along, or one the
// user chose): their files stay through every clean-up, even when their names begin like the cache's;
// the renderer's own files beside them still go.
TEST_F(CacheFilesTest, TheUsersFilesInTheCacheFolderStay) {
    const QStringList user = {
        u"0_intro.wav"_s,                u"01_track.wav"_s,              u"12_x.WAV"_s,
        u"1_.wav"_s,                     u"3_a_b_c_12345678.wav"_s,      u"2_take_C4_550_0123ABCD.wav"_s,
        u"2_take_C4_550_0123abc.wav"_s,  u"02_a_C4_550_0123abcd.wav"_s,  u"2_a_H4_550_0123abcd.wav"_s,
        u"2_a_C04_550_0123abcd.wav"_s,   u"2_a_C4_5x0_0123abcd.wav"_s,   u"2_a_C4_550_0123abcd.WAV"_s,
        u"2_C4_550_0123abcd.wav"_s,      u"2_a_C4_550_0123abcd.wav.bak"_s, u"2_a_C4__0123abcd.wav"_s,
        u"2_a_C4_1.5.5_0123abcd.wav"_s,  u"99999999999_a_C4_550_0123abcd.wav"_s,
    };
    const QString ours = CacheFileName(2, u"a"_s, u"C4"_s, 550.0f, u"0123abcd"_s);
    const struct {
        const char* what;
        std::function<void(const QString& folder)> cleanUp;
    } cleanUps[] = {
        {"a note's renderings", [](const QString& f) { for (int32_t i = 0; i <= 12; ++i) DeleteNoteCacheFiles(f, i); }},
        {"a render's one listing",
         [](const QString& f) {
             const QHash<int32_t, QStringList> listed = NoteCacheFilesByIndex(f);
             for (int32_t i = 0; i <= 12; ++i) DeleteListedNoteCacheFiles(listed, i);
         }},
        {"a sample's renderings",
         [](const QString& f) { for (const QString s : {u"a"_s, u"take"_s, u"intro"_s, u"track"_s, u"x"_s}) DeleteVoiceCacheFiles(f, s); }},
        {"every wave", [](const QString& f) { DeleteWavFiles(f); }},
        {"expired", [](const QString& f) { DeleteExpiredCacheFiles(f); }},
        {"trimmed to size", [](const QString& f) { TrimCacheToSize(f); }},
        {"the whole cache", [](const QString& f) { DeleteCacheFiles(f); }},
        {"at exit", [](const QString& f) { CleanCacheOnExit(f); }},
        {"the temporary cache at exit",
         [](const QString& f) {
             TempFolder = f + u".instance"_s;
             ASSERT_TRUE(QDir().mkpath(TempFolder));
             ASSERT_TRUE(QDir().rename(f, TempCacheFolder()));
             CleanCacheOnExit(QString());
             ASSERT_TRUE(QDir().rename(TempCacheFolder(), f));  // kept, as it still holds files of the user's
         }},
    };
    settings().CacheDeleteInterval = 1;
    settings().CacheDeleteSize = 1;
    settings().CacheDeleteOnUnload = true;
    int n = 0;
    for (const auto& c : cleanUps) {
        SCOPED_TRACE(c.what);
        const QString folder = path(QStringLiteral("cache%1").arg(n++));
        make(folder, user + QStringList{ours}, 2 * 1024 * 1024, 30);
        c.cleanUp(folder);
        QStringList left = files(folder), expected = user;
        left.sort();
        expected.sort();
        EXPECT_EQ(left.join(u" | "_s).toStdString(), expected.join(u" | "_s).toStdString());
    }
}

// An untitled song's cache folder is the temporary one: the exit's clean-up lists each of its files once,
// whatever the rule for the project's folder and however that folder is written.
TEST_F(CacheFilesTest, TheExitListsTheTemporaryCacheOnceWhenItIsTheSongsFolder) {
    TempFolder = path(u"tova1"_s);
    const QStringList names = {u"1_a_C4_100_0123abcd.wav"_s, u"2_a_C4_100_0123abcd.wav"_s, u"3_a_C4_100_0123abcd.wav"_s};
    make(TempCacheFolder(), names, 2 * 1024 * 1024, 30);
    settings().CacheDeleteSize = 1;
    settings().CacheDeleteInterval = 1;
    const struct {
        const char* rule;
        bool onUnload, bySize, byDate;
    } rules[] = {{"every file", true, false, false}, {"by size", false, true, false}, {"by date", false, false, true}};
    const QString spelt[] = {TempCacheFolder(), TempFolder + u"/../tova1/"_s + QFileInfo(TempCacheFolder()).fileName()};
    for (const auto& r : rules) {
        for (const QString& folder : spelt) {
            SCOPED_TRACE(r.rule + (u" "_s + folder).toStdString());
            settings().CacheDeleteOnUnload = r.onUnload;
            settings().CacheDeleteBySize = r.bySize;
            settings().CacheDeleteByDate = r.byDate;
            QStringList listed;
            for (const QString& file : CacheFilesToCleanOnExit(folder).files) listed << QFileInfo(file).fileName();
            listed.sort();
            EXPECT_EQ(listed, names);
        }
    }
}

TEST_F(CacheFilesTest, NoteDeletionKeepsOtherIndexesAndOtherFiles) {
    const QString folder = path(u"song.cache"_s);
    make(folder, {u"1_a_C4_100_00000000.wav"_s, u"1_i_D4_200_11111111.wav"_s, u"10_a_C4_100_22222222.wav"_s,
                  u"11_a_C4_100_33333333.wav"_s, u"1_notes.txt"_s, u"21_a_C4_100_44444444.wav"_s});
    RenderCache cache;
    NoteCache& asSongSees = cache;
    asSongSees.DeleteNoteCacheFiles(folder, 1);
    asSongSees.WaitForDeletions();
    EXPECT_EQ(files(folder), QStringList({u"10_a_C4_100_22222222.wav"_s, u"11_a_C4_100_33333333.wav"_s,
                                          u"1_notes.txt"_s, u"21_a_C4_100_44444444.wav"_s}));

    // An empty folder text is the temporary cache folder.
    TempFolder = path(u"tova1"_s);
    make(TempCacheFolder(), {u"4_a_C4_100_0123abcd.wav"_s, u"5_a_C4_100_0123abcd.wav"_s});
    DeleteNoteCacheFiles(QString(), 4);
    EXPECT_EQ(files(TempCacheFolder()), QStringList({u"5_a_C4_100_0123abcd.wav"_s}));
}

// A render lists the older renderings once and deletes a note's from that list: the same files go as
// when the folder is searched for each note.
TEST_F(CacheFilesTest, OneListingDeletesWhatEachNotesSearchWould) {
    const QStringList names = {u"1_a_C4_100_00000000.wav"_s, u"1_i.WAV"_s,  u"10_a_C4_100_0123abcd.wav"_s, u"012_a.wav"_s,
                               u"12_.wav"_s,                 u"1_notes.txt"_s, u"2_a.wav.bak"_s,      u"3x_a.wav"_s,
                               u"4_a_C4_100_0123abcd.wav"_s};
    const QString searched = path(u"searched"_s), listed = path(u"listed"_s);
    make(searched, names);
    make(listed, names);
    const QHash<int32_t, QStringList> byIndex = NoteCacheFilesByIndex(listed);
    for (int32_t index : {1, 12, 2, 3, 5}) {
        DeleteNoteCacheFiles(searched, index);
        DeleteListedNoteCacheFiles(byIndex, index);
        EXPECT_EQ(files(listed), files(searched)) << index;
    }
    EXPECT_EQ(files(listed), QStringList({u"012_a.wav"_s, u"10_a_C4_100_0123abcd.wav"_s, u"12_.wav"_s, u"1_i.WAV"_s,
                                          u"1_notes.txt"_s, u"2_a.wav.bak"_s, u"3x_a.wav"_s,
                                          u"4_a_C4_100_0123abcd.wav"_s}));
}

TEST_F(CacheFilesTest, EmptyFolderNeverMeansTheCurrentFolder) {
    // The current folder holds what look like cache files; no clean-up may reach them.
    const QString current = path(u"work"_s);
    const QStringList names = {u"1_a_C4_100_0123abcd.wav"_s, u"2_a_C4_100_0123abcd.wav"_s, u"song.wav"_s};
    make(current, names, 2 * 1024 * 1024, 30);
    QDir::setCurrent(current);
    settings().CacheDeleteSize = 1;
    settings().CacheDeleteInterval = 1;
    settings().CacheDeleteOnUnload = true;

    DeleteNoteCacheFiles(QString(), 1);  // no temporary folder is set either
    DeleteVoiceCacheFiles(QString(), u"a"_s);
    DeleteWavFiles(QString());
    DeleteExpiredCacheFiles(QString());
    TrimCacheToSize(QString());
    DeleteCacheFiles(QString());
    CleanCacheOnExit(QString());
    EXPECT_EQ(TempCacheFolder(), QString());
    EXPECT_EQ(files(current), names);
}

TEST_F(CacheFilesTest, FolderWideDeletionsTouchOnlyCacheFiles) {
    const QString folder = path(u"chosen"_s);
    const QStringList user = {u"readme.txt"_s, u"song.wav"_s, u"take_1.wav"_s};
    make(folder, user, 10, 400);
    make(folder, {u"1_sub_ka_C4_100_0123abcd.wav"_s, u"2_sub_kai_C4_100_0123abcd.wav"_s, u"3_SUB_KA_C4_100_0123abcd.wav"_s,
                  u"4_ka_C4_100_0123abcd.wav"_s},
         10, 400);

    // One sample: "_sub_ka_" inside the name (case-sensitive), or the name starting with it.
    DeleteVoiceCacheFiles(folder, u"sub\\ka"_s);
    EXPECT_EQ(files(folder), QStringList({u"2_sub_kai_C4_100_0123abcd.wav"_s, u"3_SUB_KA_C4_100_0123abcd.wav"_s,
                                          u"4_ka_C4_100_0123abcd.wav"_s, u"readme.txt"_s, u"song.wav"_s, u"take_1.wav"_s}));
    settings().CacheDeleteInterval = 30;
    DeleteExpiredCacheFiles(folder);
    EXPECT_EQ(files(folder), user);

    make(folder, {u"7_a_C4_100_0123abcd.wav"_s});
    DeleteWavFiles(folder);
    EXPECT_EQ(files(folder), user);
    make(folder, {u"8_a_C4_100_0123abcd.wav"_s});
    DeleteCacheFiles(folder);
    EXPECT_EQ(files(folder), user);
}

TEST_F(CacheFilesTest, ExpiryDeletesOnlyOlderFiles) {
    const QString folder = path(u"c"_s);
    make(folder, {u"1_old_C4_100_0123abcd.wav"_s}, 10, 3);
    make(folder, {u"2_new_C4_100_0123abcd.wav"_s}, 10, 1);
    settings().CacheDeleteInterval = 2;
    DeleteExpiredCacheFiles(folder);
    EXPECT_EQ(files(folder), QStringList({u"2_new_C4_100_0123abcd.wav"_s}));
}

TEST_F(CacheFilesTest, SizeTrimRemovesTheOldestFirst) {
    const QString folder = path(u"c"_s);
    // Six files of 512 KiB (3 MiB), the alphabetically first ones the newest.
    const qint64 half = 512 * 1024;
    for (int i = 0; i < 6; ++i) make(folder, {QStringLiteral("%1_s_C4_100_0123abcd.wav").arg(i)}, half, 1.0 + i);
    settings().CacheDeleteSize = 1;
    TrimCacheToSize(folder);
    // Down to 512 KiB: below the limit, not merely at it.
    EXPECT_EQ(files(folder), QStringList({u"0_s_C4_100_0123abcd.wav"_s}));

    // Exactly at the limit: nothing to do.
    const QString atLimit = path(u"d"_s);
    make(atLimit, {u"1_s_C4_100_0123abcd.wav"_s, u"2_s_C4_100_0123abcd.wav"_s}, half, 2);
    TrimCacheToSize(atLimit);
    EXPECT_EQ(files(atLimit).size(), 2);
    // A size below 1 MB means no limit.
    settings().CacheDeleteSize = 0;
    TrimCacheToSize(folder);
    EXPECT_EQ(files(folder).size(), 1);
}

// A name the folder lists whose file is gone when its time is looked at (here a link to nothing) is
// not a file of the clean-up: the size and the age rules leave it out, and never take a path made of
// part of its name, which would lie outside the folder (relative to the current folder).
TEST_F(CacheFilesTest, ACacheFileGoneBeforeItsTimeIsReadIsLeftOut) {
    const QString work = path(u"work"_s);
    ASSERT_TRUE(QDir().mkpath(work));
    QDir::setCurrent(work);
    const qint64 half = 512 * 1024;
    const QString gone = u"0_a_C4_100_0123abcd.wav"_s;
    const QStringList old = {u"1_a_C4_100_0123abcd.wav"_s, u"2_a_C4_100_0123abcd.wav"_s};
    const QString recent = u"3_a_C4_100_0123abcd.wav"_s;
    const struct {
        const char* what;
        bool bySize, byDate;
        QString folder;  // as the song gives it
    } rules[] = {
        {"by size", true, false, path(u"sized.cache"_s)},
        {"by size, relative", true, false, u"0.cache"_s},
        {"by date", false, true, path(u"dated.cache"_s)},
    };
    for (const auto& r : rules) {
        SCOPED_TRACE(r.what);
        make(r.folder, {old[0]}, half, 5);
        make(r.folder, {old[1]}, half, 4);
        make(r.folder, {recent}, half, 0);
        ASSERT_TRUE(QFile::link(path(u"nothing"_s), r.folder + u'/' + gone));
        // A file of the user's where a path cut from the listed one would lead.
        const QString cut = (r.folder + u'/' + gone).mid(14);
        if (!QDir::isAbsolutePath(cut)) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(work + u'/' + cut).path()));
            make(work, {cut});
        }
        Settings rule;
        rule.CacheDeleteBySize = r.bySize;
        rule.CacheDeleteSize = 1;
        rule.CacheDeleteByDate = r.byDate;
        rule.CacheDeleteInterval = 2;
        const QStringList listed = CacheFilesToCleanOnExit(r.folder, rule, QString()).files;
        EXPECT_EQ(listed.join(u" | "_s).toStdString(),
                  (r.folder + u'/' + old[0] + u" | "_s + r.folder + u'/' + old[1]).toStdString());

        settings() = rule;
        if (r.bySize)
            TrimCacheToSize(r.folder);
        else
            DeleteExpiredCacheFiles(r.folder);
        EXPECT_EQ(files(r.folder), QStringList({recent}));
        EXPECT_TRUE(QFileInfo(r.folder + u'/' + gone).isSymLink());
        if (!QDir::isAbsolutePath(cut)) EXPECT_TRUE(QFile::exists(work + u'/' + cut)) << cut.toStdString();
    }
}

TEST_F(CacheFilesTest, ExitCleanUpAppliesOneRule) {
    const struct {
        const char* what;
        bool onUnload, bySize, byDate;
        int interval;
        int left;  // files left of: 1 MiB old, 1 MiB new, 512 KiB old
    } cases[] = {
        {"delete on unload", true, true, true, 1, 0},
        {"size before age", false, true, true, 1, 2},
        {"age", false, false, true, 5, 1},
        {"age with interval 0", false, false, true, 0, 3},
        {"nothing set", false, false, false, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        TempFolder = tmp.path() + u"/tova1"_s;
        make(TempCacheFolder(), {u"0_a_C4_100_0123abcd.wav"_s, u"temp$$$.wav"_s});
        const QString project = tmp.path() + u"/song.cache"_s;
        make(project, {u"1_a_C4_100_0123abcd.wav"_s}, 1024 * 1024, 10);
        make(project, {u"2_a_C4_100_0123abcd.wav"_s}, 1024 * 1024, 0);
        make(project, {u"3_a_C4_100_0123abcd.wav"_s}, 512 * 1024, 9);
        settings().CacheDeleteOnUnload = c.onUnload;
        settings().CacheDeleteBySize = c.bySize;
        settings().CacheDeleteSize = 2;
        settings().CacheDeleteByDate = c.byDate;
        settings().CacheDeleteInterval = c.interval;
        CleanCacheOnExit(project);
        EXPECT_FALSE(QFileInfo::exists(TempCacheFolder()));
        EXPECT_EQ(files(project).size(), c.left);
    }
}

TEST_F(CacheFilesTest, ConfirmationAsksBeforeDeletingEverything) {
    ScopedFakePorts ports;
    const QString folder = path(u"c"_s);
    make(folder, {u"1_a_C4_100_0123abcd.wav"_s, u"keep.txt"_s});
    ports.messageBox.answers.enqueue(MsgResult::Cancel);
    ConfirmDeleteCache(folder);
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.lastText(), u"キャッシュファイルを全て削除します。"_s);
    EXPECT_EQ(ports.messageBox.shown.back().buttons, MsgButtons::OKCancel);
    EXPECT_EQ(ports.messageBox.shown.back().icon, MsgIcon::Question);
    EXPECT_EQ(files(folder).size(), 2);
    ports.messageBox.answers.enqueue(MsgResult::OK);
    ConfirmDeleteCache(folder);
    EXPECT_EQ(files(folder), QStringList({u"keep.txt"_s}));
}

}  // namespace
