// The batch runner's kept folder listings answer as the file-system layer does, from one read of a
// folder, and follow the changes the runner tells them of.
#include "platform/lean/Files.h"
#include "support/TestSupport.h"
#include "tools/batrun/FolderListings.h"
#include "tools/batrun/LargePageAllocator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tova {
namespace {

std::string utf8(const QString& s) { return QFile::encodeName(s).toStdString(); }

TEST(FolderListings, AnswerAsTheFileSystemLayerDoes) {
    QTemporaryDir tmp;
    const QString root = tmp.path();
    for (const char* name : {"/Cache/12_a_C4.wav", "/Cache/12_A_D4.WAV", "/Cache/123_i.wav", "/Cache/.hidden.wav",
                             "/Cache/音.wav", "/Cache/Sub/x.wav", "/Cache/name", "/Cache/7_\u212A.wav" /* Kelvin sign */,
                             "/Cache/8_\uFF21.wav" /* full-width A */, "/Cache/9 b-c.wav", "/Cache/012_a.wav",
                             "/Cache/12a.wav", "/Cache/\uFF11\uFF12_b.wav" /* full-width digits */})
        test::writeFile(root + name, "x");
    FolderListings listings;
    const struct {
        const char* path;
    } paths[] = {{"/cache/12_A_C4.wav"}, {"\\CACHE\\sub\\X.WAV"}, {"/Cache/missing.wav"}, {"/cache/音.WAV"},
                 {"/CACHE/.HIDDEN.wav"}, {"/Cache/12_a_C4.wav"}, {"/cache/7_k.WAV"}, {"/cache/8_\uFF41.wav"},
                 {"/cache/9 B-C.wav"}, {"/cache/9 BC.wav"}, {"/cache/12_a_c4"}, {"/cache/012_A.WAV"},
                 {"/cache/12A.WAV"}, {"/cache/\uFF11\uFF12_B.wav"}, {"/cache/12_B.wav"}};
    for (const auto& p : paths) {
        SCOPED_TRACE(p.path);
        EXPECT_EQ(listings.resolve(utf8(root + p.path)), lean::Files::resolve(utf8(root + p.path)));
    }
    const struct {
        const char* pattern;
        bool withFolders;
    } patterns[] = {{"12_*.wav", false}, {"12_A*", false}, {"*.*", true}, {"*", false}, {"1?_*", false},
                    {"name.", false},    {"SUB", true},    {"音*", false}, {"7_K*", false}, {"8_\uFF41*", false},
                    {"9 B-*", false},    {"9*c.wav", false}, {"k*", false}, {"\u212A*", false},
                    {"12*", false},      {"12A*", false},   {"012_*", false}, {"1*2_*", false},
                    {"12?A*", false},    {"\uFF11*", false}};
    for (const auto& p : patterns) {
        SCOPED_TRACE(p.pattern);
        EXPECT_EQ(listings.list(utf8(root + "/CACHE"), p.pattern, p.withFolders),
                  lean::Files::list(utf8(root + "/CACHE"), p.pattern, p.withFolders));
    }
}

TEST(FolderListings, FollowTheChangesTheyAreTold) {
    QTemporaryDir tmp;
    const std::string folder = utf8(tmp.path());
    test::writeFile(tmp.filePath("1_a.wav"), "x");
    FolderListings listings;
    EXPECT_EQ(listings.list(folder, "*.wav", false), (std::vector<std::string>{"1_a.wav"}));

    // A note told of but not (yet) on disk is not reported; once there it is, in any letter case.
    listings.added(folder + "/2_b.wav");
    EXPECT_EQ(listings.list(folder, "2_*.wav", false), std::vector<std::string>{});
    EXPECT_EQ(listings.resolve(folder + "/2_B.WAV"), folder + "/2_B.WAV");
    test::writeFile(tmp.filePath("2_b.wav"), "x");
    EXPECT_EQ(listings.list(folder, "2_*.wav", false), (std::vector<std::string>{"2_b.wav"}));
    EXPECT_EQ(listings.resolve(folder + "/2_B.WAV"), folder + "/2_b.wav");

    ASSERT_TRUE(QFile::remove(tmp.filePath("1_a.wav")));
    listings.removed(folder + "/1_a.wav");
    EXPECT_EQ(listings.list(folder, "1_*", false), std::vector<std::string>{});

    // What others make is seen once the folder is read anew.
    test::writeFile(tmp.filePath("3_c.wav"), "x");
    EXPECT_EQ(listings.list(folder, "3_*", false), std::vector<std::string>{});
    listings.forget(folder);
    EXPECT_EQ(listings.list(folder, "3_*", false), (std::vector<std::string>{"3_c.wav"}));
}

// A long run of files made and deleted, each told: after every step the listing answers as the folder
// read anew does, whichever name goes (the first read, the last told, one just made, one told made
// before it came, names that differ only in letter case) and however many there are.
TEST(FolderListings, FollowALongRunOfChangesAsTheFolderReadAnew) {
    QTemporaryDir tmp;
    const std::string folder = utf8(tmp.path());
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back(std::to_string(i % 150) + (i < 150 ? "_a.wav" : "_A.WAV"));
    std::vector<std::string> there;
    for (int i = 0; i < 200; ++i) {
        test::writeFile(tmp.filePath(QString::fromStdString(names[std::size_t(i)])), "x");
        there.push_back(names[std::size_t(i)]);
    }
    FolderListings listings;
    ASSERT_EQ(listings.list(folder, "*", false), lean::Files::list(folder, "*", false));
    std::uint32_t seed = 7;
    auto next = [&seed](std::size_t n) {
        seed = seed * 1103515245u + 12345u;
        return std::size_t((seed >> 8) % n);
    };
    std::string toldEarly;  // told made, not yet on disk
    for (int step = 0; step < 1500; ++step) {
        const std::string name = names[next(names.size())];
        const std::string path = folder + "/" + name;
        const auto at = std::find(there.begin(), there.end(), name);
        if (at != there.end()) {
            ASSERT_TRUE(QFile::remove(QString::fromStdString(path)));
            there.erase(at);
            listings.removed(path);
        } else if (toldEarly.empty() && step % 7 == 0) {
            listings.added(path);
            toldEarly = name;
        } else {
            test::writeFile(QString::fromStdString(path), "x");
            there.push_back(name);
            listings.added(path);
        }
        if (!toldEarly.empty() && step % 7 == 3) {
            if (std::find(there.begin(), there.end(), toldEarly) == there.end()) {
                test::writeFile(QString::fromStdString(folder + "/" + toldEarly), "x");
                there.push_back(toldEarly);
            }
            toldEarly.clear();
        }
        SCOPED_TRACE("step " + std::to_string(step) + ": " + name);
        ASSERT_EQ(listings.list(folder, "*", false), lean::Files::list(folder, "*", false));
        ASSERT_EQ(listings.list(folder, name.substr(0, name.find('_') + 1) + "*", false),
                  lean::Files::list(folder, name.substr(0, name.find('_') + 1) + "*", false));
        for (const std::string& probe : {name, names[(next(names.size()))]}) {
            std::string upper = probe;
            for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
            ASSERT_EQ(listings.resolve(folder + "/" + upper), lean::Files::resolve(folder + "/" + upper));
        }
    }
}

// Names of other spellings (capitals, a Kelvin sign, full-width letters and digits, leading zeros)
// made and removed once the listing looks names up by their leading digits and by its table of places:
// each look-up answers as the folder read anew does, whether the name it finds was read or told.
TEST(FolderListings, OtherSpellingsToldMadeOrRemovedAreFoundAsTheFolderReadAnew) {
    QTemporaryDir tmp;
    const std::string folder = utf8(tmp.path());
    for (int i = 0; i < 40; ++i) test::writeFile(tmp.filePath(QString::number(i) + QStringLiteral("_a.wav")), "x");
    FolderListings listings;
    // Enough changes told for the table of places, and a look-up by digits for the groups.
    for (int i = 20; i < 40; ++i) {
        const QString name = QString::number(i) + QStringLiteral("_a.wav");
        ASSERT_TRUE(QFile::remove(tmp.filePath(name)));
        listings.removed(folder + "/" + utf8(name));
    }
    ASSERT_EQ(listings.list(folder, "7_*", false), lean::Files::list(folder, "7_*", false));

    const struct {
        const char* what;
        const char* made;     // told made and written ("" none)
        const char* removed;  // removed and told ("" none)
        const char* asked;    // a name looked up, and the start of a pattern
    } steps[] = {
        {"capitals beside the name read", "7_A.WAV", "", "7_a.wav"},
        {"the name read removed: the capitals answer", "", "7_a.wav", "7_a.wav"},
        {"a Kelvin sign", "7_\u212A.wav", "", "7_k.WAV"},
        {"the capitals removed", "", "7_A.WAV", "7_a.wav"},
        {"full-width letters", "8_\uFF21.wav", "", "8_\uFF41.WAV"},
        {"full-width digits are no digits", "\uFF18_a.wav", "", "\uFF18_A.wav"},
        {"leading zeros are other digits", "008_a.wav", "", "8_a.wav"},
        {"a name removed told made again in other capitals", "25_A.wav", "", "25_a.WAV"},
        {"the Kelvin sign removed", "", "7_\u212A.wav", "7_K.wav"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        if (*s.made) {
            test::writeFile(tmp.filePath(QString::fromUtf8(s.made)), "x");
            listings.added(folder + "/" + s.made);
        }
        if (*s.removed) {
            ASSERT_TRUE(QFile::remove(tmp.filePath(QString::fromUtf8(s.removed))));
            listings.removed(folder + "/" + s.removed);
        }
        for (const std::string name : {std::string(s.asked), std::string(*s.made ? s.made : s.removed)}) {
            EXPECT_EQ(listings.resolve(folder + "/" + name), lean::Files::resolve(folder + "/" + name)) << name;
            const std::string pattern = name.substr(0, name.find('_') + 1) + "*";
            EXPECT_EQ(listings.list(folder, pattern, false), lean::Files::list(folder, pattern, false)) << pattern;
        }
        EXPECT_EQ(listings.list(folder, "*", false), lean::Files::list(folder, "*", false));
    }
}

// A listing's memory, grown from a few bytes past several large pages: each block, small or mapped on
// its own, holds what was written when it is copied into the next and given back.
TEST(LargePageAllocator, BlocksSmallAndLargeHoldWhatIsWritten) {
    std::vector<std::uint32_t, LargePageAllocator<std::uint32_t>> numbers;
    for (std::uint32_t i = 0; i < 3'000'000; ++i) numbers.push_back(i * 2654435761u);
    bool same = true;
    for (std::uint32_t i = 0; i < numbers.size(); ++i) same = same && numbers[i] == i * 2654435761u;
    EXPECT_TRUE(same);
    std::basic_string<char, std::char_traits<char>, LargePageAllocator<char>> text;
    text.reserve(5 << 20);
    for (int i = 0; i < 200'000; ++i) text += std::to_string(i);
    EXPECT_EQ(std::string_view(text).substr(0, 12), "012345678910");
    EXPECT_EQ(std::string_view(text).substr(text.size() - 6), "199999");
}

// A folder is read once however its path is written (with or without closing "/"), and a change told
// under one spelling is seen under the others.
TEST(FolderListings, ReadAFolderOnceUnderEverySpelling) {
    QTemporaryDir tmp;
    const std::string folder = utf8(tmp.path());
    test::writeFile(tmp.filePath("1_a.wav"), "x");
    int reads = 0;
    FolderListings listings([&reads](const std::string&) { ++reads; });
    for (const std::string& spelling : {folder, folder + "/", folder + "//"}) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(listings.list(spelling, "1_*.wav", false), (std::vector<std::string>{"1_a.wav"}));
        EXPECT_EQ(listings.resolve(spelling + "/1_A.WAV"), folder + "/1_a.wav");
    }
    EXPECT_EQ(reads, 1);
    ASSERT_TRUE(QFile::remove(tmp.filePath("1_a.wav")));
    listings.removed(folder + "//1_a.wav");
    EXPECT_EQ(listings.list(folder + "/", "1_*", false), std::vector<std::string>{});
}

}  // namespace
}  // namespace tova
