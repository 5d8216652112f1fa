// A render's one lookup of its cache folder: its own files (record, a reuse's parts) are found where
// the file-system layer finds them, with the folder read at most once and not at all for a name there
// as written.
#include "platform/FileSystem.h"
#include "render/CacheFolderLookup.h"
#include "support/FolderLooks.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tova::test {
namespace {

TEST(CacheFolderLookup, TheRendersOwnFilesAreFoundWhereTheFileSystemLayerFindsThem) {
    const struct {
        const char* what;
        QStringList laid;   // files in the folder ("@name": a link to nothing)
        const char* asked;  // an own name of the render
        int looks;          // at the folder's entries
        const char* found;  // the name found ("": as asked)
    } rows[] = {
        {"as written", {"temp.render", "1_a_C4_500_0123abcd.wav"}, "temp.render", 0, ""},
        {"in capitals", {"TEMP.render", "1_a_C4_500_0123abcd.wav"}, "temp.render", 1, "TEMP.render"},
        {"as written beside another spelling", {"temp.render", "TEMP.render"}, "temp.render", 0, ""},
        {"two other spellings: the first in byte order", {"Temp.render", "TEMP.RENDER"}, "temp.render", 1, "TEMP.RENDER"},
        {"none", {"1_a_C4_500_0123abcd.wav", "temp.wav"}, "temp.render", 1, ""},
        {"a Kelvin sign", {"\u212A.render"}, "k.render", 1, "\u212A.render"},
        {"a full-width letter", {"\uFF21.wav.reuse.dat"}, "\uFF41.wav.reuse.dat", 1, "\uFF21.wav.reuse.dat"},
        {"names of other notes in kana", {"1_\u3042_C4_500_0123abcd.wav", "2_\u304B_D4_500_0123abcd.wav"}, "temp.render", 1, ""},
        {"a link to nothing in another spelling", {"@TEMP.render"}, "temp.render", 1, "TEMP.render"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        QTemporaryDir tmp;
        const QString folder = tmp.path();
        for (const QString& name : r.laid)
            if (name.startsWith(u'@'))
                ASSERT_TRUE(QFile::link(folder + QStringLiteral("/gone"), folder + u'/' + name.mid(1)));
            else
                writeFile(folder + u'/' + name, "x");
        const QString asked = QString::fromUtf8(r.asked);
        FolderLooks looks(folder);
        ASSERT_TRUE(looks.watching());
        CacheFolderLookup lookup(folder, 0, 9, {asked});
        const QString placed = lookup.placeOf(asked);
        EXPECT_EQ(looks.take(), r.looks);
        EXPECT_EQ(placed, FileSystem::resolve(folder + u'/' + asked));
        EXPECT_EQ(placed, folder + u'/' + (*r.found ? QString::fromUtf8(r.found) : asked));
    }
}

// Past what a look at the folder finds: the folder is read once for the notes and the own files
// together; an own file found as written keeps its place after the render removed it (it writes the
// file there again), and one found in another spelling and removed is then made as written.
TEST(CacheFolderLookup, OneReadingARenderAndAPlaceKeptForANameFoundAsWritten) {
    QTemporaryDir tmp;
    const QString folder = tmp.path();
    writeFile(folder + QStringLiteral("/out.render"), "x");
    writeFile(folder + QStringLiteral("/OUT.WAV.REUSE.DAT"), "x");
    writeFile(folder + QStringLiteral("/3_A_C4_500_0123abcd.wav"), "x");
    FolderLooks looks(folder);
    ASSERT_TRUE(looks.watching());
    CacheFolderLookup lookup(folder, 3, 5, {QStringLiteral("out.render"), QStringLiteral("out.wav.reuse.dat")});

    const QString record = folder + QStringLiteral("/out.render");
    EXPECT_EQ(lookup.placeOf(QStringLiteral("out.render")), record);
    EXPECT_EQ(looks.take(), 0);
    ASSERT_TRUE(QFile::remove(record));
    EXPECT_EQ(lookup.placeOf(QStringLiteral("out.render")), record);
    EXPECT_EQ(looks.take(), 0);

    EXPECT_TRUE(lookup.has(QStringLiteral("3_a_C4_500_0123abcd.wav")));
    EXPECT_FALSE(lookup.has(QStringLiteral("4_a_C4_500_0123abcd.wav")));
    const QString part = folder + QStringLiteral("/OUT.WAV.REUSE.DAT");
    EXPECT_EQ(lookup.placeOf(QStringLiteral("out.wav.reuse.dat")), part);
    ASSERT_TRUE(QFile::remove(part));
    EXPECT_EQ(lookup.placeOf(QStringLiteral("out.wav.reuse.dat")), folder + QStringLiteral("/out.wav.reuse.dat"));
    EXPECT_EQ(looks.take(), 1);
}

}  // namespace
}  // namespace tova::test
