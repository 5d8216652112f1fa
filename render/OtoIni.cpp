#include "render/OtoIni.h"

#include "core/FileHelpers.h"
#include "core/Settings.h"
#include "platform/Errors.h"
#include "platform/FileSetCommit.h"
#include "platform/FileSystem.h"
#include "platform/InPlaceRecovery.h"
#include "platform/PathText.h"
#include "platform/Ports.h"
#include "platform/Vb.h"
#include "platform/lean/InPlaceJournal.h"
#include "render/AliasLookup.h"
#include "platform/Cp932.h"
#include "platform/Cp932Lines.h"
#include "render/OtoLoadHost.h"

#include <QDir>
#include <QFileInfo>

namespace tova {
namespace {

const QString kTab = QStringLiteral("\t");
const QString kCrLf = QStringLiteral("\r\n");

void setStatus(const QString& text) {
    if (OtoLoadHost* host = otoLoadHost()) host->SetOtoStatusText(text);
}

void setEntry(QStringList& table, qsizetype n, const QString& text) {
    if (n < table.size()) table[n] = text;
    else table.append(text);
}

// All names that one directory search returns (the search serves one listing at a time).
QStringList listAll(const QString& pattern, int mask) {
    QStringList names;
    for (QString n = SafeDir(pattern, mask); !n.isEmpty(); n = SafeDir()) names << n;
    return names;
}

// The sub-folders of a folder (and links to folders) in listing order, without "." and "..". Each
// entry's kind is told by the folder's own records, from the one listing; only a link or an entry of a
// kind the records do not tell is looked at. A name that does not lead back to its entry as text is
// judged by the path its text gives, as every other use of the name will find it.
QStringList subFolders(const QString& folder) {
    QStringList out;
    for (const FileSystem::Entry& e : FileSystem::listEntries(folder))
        if (e.plain ? e.folder : FileSystem::isFolder(PathText::join(folder, e.name))) out << e.name;
    return out;
}

bool hasOtoIni(const QString& folder) { return FileExists(PathText::join(folder, QStringLiteral("oto.ini"))); }

// A folder without oto.ini: its ".wav" files, or its ".aiff" files when it has none, each stored as
// `prefix` + name + TAB.
void listSamples(const QString& folder, const QString& prefix, QStringList& table, qsizetype& n) {
    QStringList files = listAll(PathText::join(folder, QStringLiteral("*.wav")), kDirFiles);
    if (files.isEmpty()) files = listAll(PathText::join(folder, QStringLiteral("*.aiff")), kDirFiles);
    for (const QString& f : files) {
        setEntry(table, n, prefix + f + kTab);
        ++n;
    }
}

// One oto.ini into the table and the index; `prefix` is "" for the voice folder's own file and the
// sub-folder name followed by "\" for a sub-folder's. The file is added to the bank's tally before it
// is decoded.
void readOtoFile(const QString& path, const QString& prefix, QStringList& table, clsMap& index, qsizetype& n,
                 QString& report, OtoBankTally& tally) {
    const QByteArray bytes = ReadBoundedTextFile(path, kOtoIniBounds);
    tally.addFile(bytes);
    const QString text = Cp932::decodeMarked(bytes);
    const QList<QStringView> lines = TextLines(text);
    index.reserve(index.Keys().size() + 2 * lines.size());  // at most a file and an alias per line
    // Grown at least twofold, as the index is, so that a bank of many small files does not move the
    // whole table at every file.
    if (table.capacity() < n + lines.size()) table.reserve(qMax(n + lines.size(), 2 * table.capacity()));
    QString entry;
    for (const QStringView line : lines) {
        if (!OtoLineEntry(line, prefix, entry)) continue;
        setEntry(table, n, entry);
        // The file alone (no TAB) is not indexed or checked.
        if (entry.contains(u'\t')) {
            IndexOtoEntry(index, entry, QString::number(n));
            report += CheckOtoEntry(entry);
        }
        ++n;
    }
}

}  // namespace

bool OtoLineEntry(QStringView line, const QString& prefix, QString& entry) {
    // Exactly one "=": file name, then the comma-separated fields.
    const qsizetype eq = line.indexOf(u'=');
    if (line.isEmpty() || eq < 0 || line.indexOf(u'=', eq + 1) >= 0) return false;
    const QStringView rest = line.mid(eq + 1);
    entry.clear();
    entry.reserve(prefix.size() + line.size());
    entry += prefix;
    entry += line.left(eq);
    entry = OtoEntryFile(std::move(entry));
    if (rest.isEmpty()) return true;  // the file alone
    // The entry: file, TAB, the fields with their commas turned into TABs.
    entry += u'\t';
    AppendOtoEntryFields(entry, rest);
    return true;
}

void IndexOtoEntry(clsMap& index, const QString& entry, const QString& number) {
    const qsizetype tab = entry.indexOf(u'\t');
    if (tab < 0) return;
    index.add(entry.left(tab), number);  // the first record of a file keeps the key
    // The alias as the entry holds it (its second field), so that the look-up finds what the table and
    // the manager's row show: "あ<TAB>20,120,..." is the alias "あ", not "あ<TAB>20".
    const QStringView fields = QStringView(entry).mid(tab + 1);
    const qsizetype end = fields.indexOf(u'\t');
    const QStringView alias = end < 0 ? fields : fields.left(end);
    if (alias.isEmpty()) return;
    index.add(alias.toString(), number);  // likewise the first of an alias
    // An alias holding a TAB (U+2409 in the entry) is found also as its line writes it.
    if (alias.contains(QChar(0x2409))) index.add(alias.toString().replace(QChar(0x2409), u'\t'), number);
}

QString OtoEntryFile(QString file) {
    if (file.contains(u'\t')) file.replace(u'\t', QChar(0x2409));
    return file;
}

namespace {

// How well the five values of a reading of a line sit where numbers belong: +1 for each of offset,
// consonant, cutoff, pre-utterance and overlap that holds a number, -1 for each that holds other text
// (an empty or missing value counts 0). `values` is the text after the alias, split at "," and, when
// `tabsSeparate`, at TAB.
int numberFit(QStringView values, bool tabsSeparate) {
    int fit = 0;
    qsizetype from = 0;
    for (int n = 0; n < 5 && from <= values.size(); ++n) {
        qsizetype end = from;
        while (end < values.size() && values[end] != u',' && !(tabsSeparate && values[end] == u'\t')) ++end;
        const QStringView value = values.mid(from, end - from).trimmed();
        if (!value.isEmpty()) fit += Vb::IsNumeric(value.toString()) ? 1 : -1;
        from = end + 1;
    }
    return fit;
}

}  // namespace

bool OtoAliasHoldsTabs(QStringView rest) {
    const qsizetype comma = rest.indexOf(u',');
    if (comma <= 0 || !rest.left(comma).contains(u'\t') || rest.count(u',') < 5) return false;
    // The commas alone give the six fields, and so do the commas and the TABs: the reading whose values
    // hold numbers where numbers belong wins; the TABs of the alias separate fields, as they always
    // did, unless only their being part of the alias puts the values in their places ("き<TAB>タブ,90,...").
    const qsizetype tab = rest.indexOf(u'\t');
    return numberFit(rest.mid(comma + 1), true) > numberFit(rest.mid(tab + 1), true);
}

void AppendOtoEntryFields(QString& entry, QStringView rest) {
    const qsizetype start = entry.size();
    const qsizetype comma = OtoAliasHoldsTabs(rest) ? rest.indexOf(u',') : 0;
    entry += rest;
    QChar* d = entry.data() + start;
    for (qsizetype k = 0; k < rest.size(); ++k) {
        if (d[k] == u',') d[k] = u'\t';
        else if (d[k] == u'\t' && k < comma) d[k] = QChar(0x2409);
    }
}

QString OtoEntryFields(QStringView rest) {
    QString fields;
    AppendOtoEntryFields(fields, rest);
    return fields;
}

QStringList& OtoTable() {
    static QStringList table{QString()};
    return table;
}

clsMap& OtoIndex() {
    static clsMap index;
    return index;
}

bool OtoTableIsEmpty() {
    const QStringList& t = OtoTable();
    return t.isEmpty() || (t.size() == 1 && t[0].isEmpty());
}

void LoadOtoIni(const QString& folder) {
    QStringList& table = OtoTable();
    clsMap& index = OtoIndex();
    table = QStringList{QString()};
    index.Clear();
    qsizetype n = 0;
    QString report;
    // No voice folder: no bank (an empty text would otherwise name the current folder).
    if (folder.isEmpty()) return;

    RecoverOtoSave(folder);
    OtoBankTally tally(folder);
    try {
        setStatus(QStringLiteral("loading oto.ini..."));
        if (!hasOtoIni(folder)) listSamples(folder, QString(), table, n);
        else readOtoFile(PathText::join(folder, QStringLiteral("oto.ini")), QString(), table, index, n, report, tally);

        setStatus(QStringLiteral("search folders..."));
        for (const QString& s : subFolders(folder)) {
            const QString sub = PathText::join(folder, s);
            if (!hasOtoIni(sub)) {
                listSamples(sub, s + u'\\', table, n);
            } else {
                setStatus(QStringLiteral("loading ") + s + QStringLiteral("\\oto.ini..."));
                readOtoFile(PathText::join(sub, QStringLiteral("oto.ini")), s + u'\\', table, index, n, report, tally);
            }
        }
        IndexSampleSpellings(table, index);
    } catch (...) {
        // No half-read bank: a file that could not be read leaves no table at all.
        table = QStringList{QString()};
        index.Clear();
        setStatus(QString());
        throw;
    }
    setStatus(QString());

    if (!report.isEmpty() && !settings().NoOtoReport)
        if (OtoLoadHost* host = otoLoadHost()) host->ShowOtoReport(report);
}

bool OtoBankTally::add(qint64 bytes, qsizetype lines) {
    bytes_ += bytes;
    lines_ += lines;
    return bytes_ <= kOtoBankBounds.bytes && lines_ <= kOtoBankBounds.lines;
}

void OtoBankTally::addFile(const QByteArray& bytes) {
    if (!add(bytes.size(), CountTextLines(bytes))) throw FileError(refusal(), 7);
}

QString OtoBankTally::refusal() const {
    return QStringLiteral("音源「%1」のoto.iniは合わせて大きすぎます（すべてのoto.iniで合わせて%2行、%3 MBまで）。")
        .arg(bank_)
        .arg(kOtoBankBounds.lines)
        .arg(kOtoBankBounds.bytes >> 20);
}

void IndexSampleSpellings(const QStringList& table, clsMap& index) {
    static const QString endings[] = {QStringLiteral(".wav"), QStringLiteral(".aiff")};
    for (qsizetype i = 0; i < table.size(); ++i) {
        const QString& entry = table[i];
        const qsizetype tab = entry.indexOf(u'\t');
        if (tab < 0) continue;  // a file alone: not indexed
        const QStringView file = QStringView(entry).left(tab);
        for (const QString& ending : endings) {
            const qsizetype stem = file.size() - ending.size();
            if (stem <= 0 || file.mid(stem) == ending || file.mid(stem).compare(ending, Qt::CaseInsensitive) != 0)
                continue;
            // Only the record the file's own key stands for: not a later record of the same file, nor a
            // sample listed without oto.ini.
            const QString number = QString::number(i);
            if (index.Value(file.toString()) == number) index.add(file.left(stem).toString() + ending, number);
        }
    }
}

QString OtoSaveJournal(const QString& voiceFolder) {
    return FileSystem::resolve(voiceFolder) + QStringLiteral("/oto.ini.tova-saving");
}

void RecoverOtoSave(const QString& voiceFolder) {
    if (voiceFolder.isEmpty()) return;
    const QString journal = OtoSaveJournal(voiceFolder);
    // The bank's own oto.ini and that of each sub-folder, however its letters are spelled: a save names
    // each file as it is spelled on disk ("Oto.ini", "sub/OTO.INI"), and a sub-folder's oto.ini that is
    // a link to another of the bank by that file's own name, which may lie deeper.
    const QString base = QDir::cleanPath(QFileInfo(journal).absolutePath()) + u'/';
    const auto isBankOtoIni = [&base](const QString& path) {
        if (!path.startsWith(base)) return false;
        const QStringList parts = QStringView(path).mid(base.size()).toString().split(u'/');
        for (qsizetype i = 0; i + 1 < parts.size(); ++i)
            if (parts[i].isEmpty() || parts[i] == u"." || parts[i] == u"..") return false;
        return parts.back().compare(QStringLiteral("oto.ini"), Qt::CaseInsensitive) == 0;
    };
    // A set saved into the files themselves (a folder that takes no new file) is settled from what it
    // kept aside. The bank's files are looked at only while some such save of the user's is unsettled:
    // a bank of thousands of sub-folders costs nothing more to load.
    if (lean::InPlaceJournal::unsettled() && FileSystem::isFolder(voiceFolder)) {
        const QString folder = FileSystem::resolve(voiceFolder);
        const QString otoIni = QStringLiteral("oto.ini");
        QStringList files{FileSystem::resolve(PathText::join(folder, otoIni))};
        for (const QString& s : subFolders(folder)) files << FileSystem::resolve(PathText::join(PathText::join(folder, s), otoIni));
        SettleInterruptedSavesOf(files);
    }
    QStringList left;
    const QStringList ignored = FileSetCommit::Recover(journal, isBankOtoIni, &left);
    if (ignored.isEmpty() && left.isEmpty()) return;
    // Said once: the journal and what it named go with this settling.
    const auto lines = [](const QStringList& names) {
        QString text;
        for (qsizetype i = 0; i < names.size() && i < 20; ++i) text += u'\n' + names[i];
        if (names.size() > 20) text += QStringLiteral("\n…");
        return text;
    };
    QString text = journal;
    // A set of files that changed since a save was killed, or that the user may no longer write, keeps
    // what the user did: no file of the set is replaced.
    if (!left.isEmpty())
        text += u'\n' +
                QStringLiteral("途中で終わったoto.iniの保存は完了させず、どのファイルも今のまま残しました。次のファイルがその後に変更されたか、書き込めないか、音源の外にあるためです。") +
                lines(left);
    // A journal that came with the bank may name any file; only the bank's own oto.ini files were
    // settled.
    if (!ignored.isEmpty()) text += u'\n' + QStringLiteral("音源のoto.ini以外を指す次の行は無視しました。") + lines(ignored);
    Ports::msgBox(text, MsgButtons::OK, MsgIcon::Exclamation);
}

void ClearOtoTable() {
    OtoTable() = QStringList{QString()};
    ResetPrefixMap();
}

QString CheckOtoEntry(const QString& entry) {
    // The first seven fields, as views into the entry (the check runs for every record of a bank).
    QStringView f[7];
    qsizetype count = 0;
    const QStringView all(entry);
    for (qsizetype start = 0; count < 7;) {
        const qsizetype tab = all.indexOf(u'\t', start);
        f[count++] = tab < 0 ? all.mid(start) : all.mid(start, tab - start);
        if (tab < 0) break;
        start = tab + 1;
    }
    if (count < 7) return QString();
    auto line = [&f](const char16_t* label, const char16_t* reason) {
        QString text = QString::fromUtf16(label) + u'"';
        text += f[0];
        return text + u'"' + QString::fromUtf16(reason) + kCrLf;
    };
    if (f[2].isEmpty() && f[3].isEmpty() && f[4].isEmpty() && f[5].isEmpty() && f[6].isEmpty())
        return line(u"情報：", u"は未設定です。");

    auto number = [](QStringView v) { return Vb::Val(QString::fromRawData(v.data(), v.size())); };
    const double consonant = number(f[3]);
    const double pre = number(f[5]);
    const double overlap = number(f[6]);
    QString out;
    if (f[3] == u"0") out += line(u"警告：", u"の固定範囲がゼロです。");
    if (overlap > pre) out += line(u"情報：", u"は先行発声よりオーバーラップが長い。");
    if (pre > consonant) out += line(u"情報：", u"は先行発声が固定範囲の外にあります。");
    return out;
}

QStringList ListVoiceWaves(const QString& folder) {
    QStringList result;
    if (folder.isEmpty()) return result;
    QStringList subs;
    for (const QString& n : listAll(PathText::join(folder, QStringLiteral("*.*")), kDirFolders)) {
        if (n == u"." || n == u"..") continue;
        if (FileSystem::isFolder(PathText::join(folder, n))) {
            subs << n;
            continue;
        }
        const QString lower = n.toLower();
        if (lower.endsWith(QStringLiteral(".wav")) || lower.endsWith(QStringLiteral(".aiff"))) result << n;
    }
    for (const QString& s : subs) {
        const QString sub = PathText::join(folder, s);
        for (const QString& f : listAll(PathText::join(sub, QStringLiteral("*.wav")), kDirFiles)) result << s + u'\\' + f;
        for (const QString& f : listAll(PathText::join(sub, QStringLiteral("*.aiff")), kDirFiles)) result << s + u'\\' + f;
    }
    return result;
}

}  // namespace tova
