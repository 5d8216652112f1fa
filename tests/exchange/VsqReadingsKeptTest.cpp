// Every reading of these VSQ files stays what it was, to the character: each row reads the file (under
// the default settings and under the mode-2 pitch setting) and compares a digest of all it read (every
// element's length, lyric, note number and extension string, the tempo and what the reading said) with
// the digest the reader gave before its work was bounded by the file's size. The files hold what
// multiplied the reader's work: lyric records that rename elements again and again, many bend lists
// over elements in and out of order, records that share one event, rests cut at tempo changes.
#include "core/Settings.h"
#include "exchange/vsq/VsqReader.h"
#include "exchange/vsq/VsqWriter.h"
#include "MadeSongs.h"
#include "NoteFixtures.h"
#include "ReadingDigest.h"
#include "SmfFixtures.h"
#include "VsqFixtures.h"

#include <gtest/gtest.h>

using namespace tova;
using namespace tova::test::smf;

namespace {

// What reading the file's first voice track gives, as one digest.
std::string readingDigest(const QByteArray& data, bool mode2) {
    DefaultSettings defaults;
    if (mode2) {
        useMode2Pitch(settings());
        settings().DefaultEnv = QStringLiteral("0 5 35 0 100 100 0");
    }
    test::ReadingDigest digest;
    Bytes in(data);
    float tempo = 133;
    qint16 track = 2;
    NoteArrays notes;
    QStringList problems;
    const qint32 result = ReadVsqFile(in, tempo, notes, track, &problems);
    digest.add(QStringLiteral("%1 %2 %3").arg(result).arg(track).arg(double(tempo), 0, 'g', 9));
    digest.add(problems.join(u'\n'));
    digest.add(notes, qMax(result, 0));
    return digest.result();
}

QByteArray record(int id, int length, const QByteArray& handle, const QByteArray& more = QByteArray()) {
    return "[ID#" + QByteArray::number(id).rightJustified(4, '0') + "]\nType=Anote\nLength=" + QByteArray::number(length) +
           "\nNote#=60\nDynamics=64\n" + more + "LyricHandle=" + handle + "\n";
}

// Records whose lyric handles are renamed again and again: to themselves, along chains, to a lyric
// other elements have (whose groups then go together), after an element that had the name was
// overwritten, before and after records that take the name anew.
QByteArray renamedLyrics() {
    QByteArray t = "[EventList]\n0=ID#0001\n480=ID#0002\n960=ID#0003\n1440=ID#0004\n1920=ID#0005\n2400=ID#0006\n"
                   "2880=ID#0007\n3000=ID#0008\n3100=EOS\n";
    t += record(1, 480, "h#0001") + record(2, 480, "h#0002") + record(3, 480, "h#0001");
    t += "[h#0001]\nL0=h#0001\nL0=h#0002\n[h#0002]\nL0=\"\xe3\x82\x89\",\"4 a\",0.000000,64,0,0\nL0=h#0009\n";
    t += record(4, 0, "h#0003") + record(4, 480, "h#0002") + record(5, 480, "h#0009");
    t += "[h#0003]\nL0=x\n[h#0009]\nL0=h#0002\n[h#0002]\nL0=\"a\",\"a\"\n";
    t += record(6, 120, "h#0006", "Type=Singer\n") + record(7, 120, "h#0007");
    t += "[h#0007]\nL0=b c\n[h#0006]\nL0=b c\n[h#0007]\nL0=\"n\",\"n\"\n" + record(8, 60, "h#0010");
    t += "[h#0010]\nL0=\"b" + QByteArray(1, '\0') + "c\",\"p M\"\n";
    return t;
}

// Elements out of the order of their ticks, notes of no length, depths of 0 and of many values, and
// bend lists before any record, empty, with points below every start, on an element's start, on the
// next element's start and past the last.
QByteArray bendLists() {
    QByteArray t = "[PitchBendBPList]\n0=5\n10=6\n[EventList]\n0=ID#0001\n960=ID#0002\n480=ID#0003\n1920=ID#0004\n"
                   "1440=ID#0005\n2400=ID#0006\n4000=EOS\n";
    t += record(1, 240, "h#1", "PMBendDepth=2\n") + record(2, 480, "h#2", "PMBendDepth=0\n");
    t += "[PitchBendBPList]\n-5=1\n0=100\n120=200\n240=-300\n960=400\n1000=500\n";
    t += record(3, 480, "h#3", "PMBendDepth=12\n") + record(4, 0, "h#4", "PMBendDepth=1\n");
    t += "[PitchBendBPList]\n";
    t += "[PitchBendBPList]\n480=1\n500=2\n960=3\n1920=4\n1930=5\n1440=6\n9999=7\n";
    t += record(4, 480, "h#4", "PMBendDepth=3\n") + record(5, 240, "h#5", "PMBendDepth=5\n") +
         record(6, 480, "h#6", "PMBendDepth=8\n");
    t += "[PitchBendBPList]\n0=7\n1=8\n1440=9\n1441=10\n1920=11\n2000=12\n2400=13\n2500=-14\n3000=15\n";
    t += "[PitchBendBPList]\n2400=1\n2600=2\n";
    return t;
}

// Records that share one event, each with a rest after it, and rests cut at tempo changes of the master
// track, one within a tick of the rest's start.
QByteArray sharedEventsAndCutRests() {
    QByteArray t = "[EventList]\n0=ID#0001\n960=ID#0002\n9600=EOS\n";
    for (int i = 0; i < 5; ++i) t += record(1, 60 + 10 * i, "h#" + QByteArray::number(i));
    t += record(2, 480, "h#9", "Dynamics=100\n");
    Track master;
    master.name("Master Track").tempo(500000).tempo(400000, 1441).tempo(300000, 2000).tempo(600000, 10).end();
    return vsqFile({t}, master);
}

}  // namespace

TEST(VsqReadingsKept, EveryFileReadsAsBefore) {
    struct Row {
        const char* what;
        QByteArray data;
        const char* digest;       // default settings
        const char* mode2Digest;  // the mode-2 pitch setting on
    };
    const QString tempo = QStringLiteral("\t\t\t\t\ttempo=%1");
    const NoteArrays exported = test::notesOf({{"R", 481, 36, {}},
                                               {QStringLiteral("あ "), 481, 48, {}},
                                               {"R", 20, 36, {}},
                                               {QStringLiteral("か, "), 483, 50, {}},
                                               {"R", 36, 36, tempo.arg("90.00")},
                                               {QStringLiteral("ゔ"), 1921, 52, {}},
                                               {QStringLiteral("せ"), 480, 55, tempo.arg("150.00")},
                                               {"R", 960, 36, {}}});
    const Row rows[] = {
        {"a song of the export", VsqFileBytes(120.0f, exported), "3dc4f60f29a3f144ea74", "87fd2fef203ccb5f1268"},
        {"a made song of the export", VsqFileBytes(97.5f, test::madeSong(5, 480, 300)), "fb8b2a766ddd6993b22a", "1e10dbcbb814ffa9d065"},
        {"lyric records that rename again and again", vsqFile({renamedLyrics()}), "b2085f12b85ec59853a5", "528c6508acf404036d18"},
        {"bend lists over elements in and out of order", vsqFile({bendLists()}), "53d460a314e80de89a81", "3865700953963f6a1bea"},
        {"records that share one event, rests cut at tempo changes", sharedEventsAndCutRests(), "5de248ac92e15464c860", "3b1f65394a9e1e7dd952"},
        {"lines ending in CR LF", vsqFile({QByteArray(vsqText({{0, 480, 60, "a"}, {960, 480, 62, "b"}})).replace("\n", "\r\n")}),
         "81fbb71bc56b8dfe311c", "d040c621e9aa8b5e18e0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(readingDigest(r.data, false), r.digest);
        EXPECT_EQ(readingDigest(r.data, true), r.mode2Digest);
    }
}
