#include "voicebank/OtoIniFiles.h"

#include "core/FileHelpers.h"
#include "core/WaveFiles.h"
#include "core/MessageTable.h"
#include "platform/Cp932.h"
#include "platform/Cp932Lines.h"
#include "platform/Errors.h"
#include "platform/FileReplace.h"
#include "platform/FileSetCommit.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "platform/Ports.h"
#include "platform/Vb.h"
#include "render/OtoIni.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <numeric>

#include <cmath>
#include <limits>
#include <memory>

namespace tova {
namespace {

const QString kOtoIni = QStringLiteral("oto.ini");

// The sample files of a folder: its ".wav" files, or its ".aiff" files when it has none.
QStringList sampleFiles(const QString& folder) {
    return FileSystem::listFirstOf(folder, QStringLiteral("*.wav"), QStringLiteral("*.aiff"));
}

// The key under which a sample name is compared with the names of other entries: letter case and the
// kind of separator do not matter (the file-system layer opens such names alike).
QString nameKey(const QString& name) { return PathText::toSlashes(name).toLower(); }

// One oto.ini into the entries; `prefix` goes before every file name. The files of the bank read so
// far and this one must stay within what one bank may hold together.
void readOtoFile(const QString& path, const QString& prefix, OtoReadResult& out, const QString& bank) {
    KeptTextFile file = KeptTextFile::read(path, kOtoIniBounds);
    OtoBankTally tally(bank);
    tally.add(out.bankBytes, out.bankLines);
    if (!tally.add(file.original.size(), file.lines.size())) throw FileError(tally.refusal(), 7);
    out.bankBytes += file.original.size();
    out.bankLines += file.lines.size();
    const int index = int(out.files.size());
    QString entry;
    for (qsizetype i = 0; i < file.lines.size(); ++i) {
        const QString& line = file.lines[i].text;
        if (!OtoLineEntry(line, prefix, entry)) continue;
        out.entries << entry;
        out.origins << OtoOrigin{index, int(i), line.left(line.indexOf(u'='))};
    }
    out.files << std::move(file);
}

void listInstead(const QString& folder, const QString& prefix, OtoReadResult& out) {
    QSet<QString> named;
    for (const QString& e : out.entries) named.insert(nameKey(e.left(e.indexOf(u'\t'))));
    for (const QString& f : sampleFiles(folder)) {
        if (named.contains(nameKey(prefix + f))) continue;
        out.entries << prefix + f + u'\t';
        out.origins << OtoOrigin{};
    }
}

bool isAbsoluteName(const QString& name) {
    return name.startsWith(u'/') || name.startsWith(u'\\') || name.contains(u':');
}

bool hasParentStep(const QString& name) {
    for (const QString& part : PathText::toSlashes(name).split(u'/'))
        if (part == u"..") return true;
    return false;
}

// The overlap a row without one is saved with: half the rounded pre-utterance.
QString defaultOverlap(const QString& preutterance) {
    const double rounded = std::nearbyint(Vb::Val(preutterance));  // the default rounding: halves to even
    constexpr double kLimit = 9.0e18;
    if (!(std::fabs(rounded) < kLimit)) return Vb::DoubleText(std::trunc(rounded / 2));
    return QString::number(static_cast<qint64>(rounded) / 2);
}

// The alias of the line a row was read from as the line holds it, when it holds a TAB the row shows as
// U+2409 (OtoEntryFields); empty otherwise.
QStringView aliasWithTabs(QStringView line) {
    const QStringView rest = line.mid(line.indexOf(u'=') + 1);
    return OtoAliasHoldsTabs(rest) ? rest.left(rest.indexOf(u',')) : QStringView();
}

// The line of an entry: the name as its file writes it, "=", the six values and any fields after them.
// A U+2409 of the alias stands for a TAB where the alias of the row's own line (`read`, aliasWithTabs)
// holds a TAB at that place, and is written as the TAB; any other is the character itself.
QString entryLine(const QString& name, const SampleRow& row, const QStringList& extra = {}, QStringView read = {}) {
    QString line = name;
    line += u'=';
    const qsizetype start = line.size();
    line += row.item(1);
    for (qsizetype k = 0; k < read.size() && start + k < line.size(); ++k)
        if (read[k] == u'\t' && line[start + k] == QChar(0x2409)) line[start + k] = u'\t';
    for (int n = 2; n <= 6; ++n) {
        line += u',';
        line += row.item(n);
    }
    for (const QString& e : extra) line += u',' + e;
    return line;
}

// Why a line cannot be written (empty when it can): a text that would break it, or characters its file
// cannot hold.
QString lineRefusal(const SampleRow& row, const QString& name, const QString& line, const KeptTextFile& file) {
    bool breaksLine = name.contains(u'=');
    for (int n = 1; n <= 6; ++n) breaksLine = breaksLine || row.item(n).contains(u',') || row.item(n).contains(u'=');
    breaksLine = breaksLine || line.contains(u'\r') || line.contains(u'\n');
    if (breaksLine)  // read back, such a line would be skipped or its values shifted
        return GetMessage(QStringLiteral("「{1}」の設定に「=」「,」または改行が含まれています。保存を中止しました。"),
                          MessageArg::userText(row.text));
    if (!file.canHold(line))
        return GetMessage(QStringLiteral("「{1}」の設定にはoto.iniに書けない文字が含まれています。保存を中止しました。"),
                          MessageArg::userText(row.text));
    return QString();
}

bool hasValues(const SampleRow& row) {
    for (int n = 1; n <= 6; ++n)
        if (!row.item(n).isEmpty()) return true;
    return false;
}

void fillOverlap(SampleRow& row) {
    if (row.item(6).isEmpty() && !row.item(5).isEmpty()) row.item(6) = defaultOverlap(row.item(5));
}

// Why a file that did not decode cleanly when it was read is not written.
QString uncleanFile(const QString& path) {
    return GetMessage(QStringLiteral("{1}は読み込んだときに文字化けがありました。上書きすると内容が失われるため、保存を中止しました。"), path);
}

OtoSaveResult refused(const QString& message) {
    OtoSaveResult r;
    r.status = OtoSaveResult::Refused;
    r.message = message;
    return r;
}

// A row's full name as its file writes it: a TAB in the name part of its line stands as U+2409 in the
// row (OtoEntryFile), the line's own name holds the TAB.
QString fullNameAsWritten(const SampleRow& row) {
    const OtoOrigin& o = row.origin;
    if (o.file < 0 || !o.name.contains(u'\t')) return row.text;
    const QString shown = OtoEntryFile(o.name);
    return row.text.endsWith(shown) ? row.text.chopped(shown.size()) + o.name : row.text;
}

// Every row into one new file under its full name; `read` are the files the rows were read from, `own`
// the path of the bank's own oto.ini, whose encoding and line ends the new file takes (a new file's,
// code page 932 and CR LF, when the bank has none).
OtoSaveResult saveAllRowsTo(QList<SampleRow>& rows, const QString& target, const QList<KeptTextFile>& read,
                            const QString& own) {
    QList<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const OtoOrigin& x = rows[a].origin;
        const OtoOrigin& y = rows[b].origin;
        const bool xr = x.line >= 0, yr = y.line >= 0;
        if (xr != yr) return xr;
        if (!xr) return false;
        return x.file != y.file ? x.file < y.file : x.line < y.line;
    });
    KeptTextFile file;
    file.path = target;
    for (const KeptTextFile& f : read)
        if (PathText::toSlashes(f.path) == PathText::toSlashes(own)) file = KeptTextFile::newLike(target, f);
    for (const int i : order) {
        SampleRow& row = rows[i];
        fillOverlap(row);
        const QString name = fullNameAsWritten(row);
        const OtoOrigin& o = row.origin;
        const bool fromLine = o.file >= 0 && o.file < read.size() && o.line >= 0 && o.line < read[o.file].lines.size();
        const QStringView alias = fromLine ? aliasWithTabs(read[o.file].lines[o.line].text) : QStringView();
        const QString line = entryLine(name, row, {}, alias);
        // Bytes of its line that did not decode would be written as the replacement character.
        if (fromLine && !read[o.file].lines[o.line].clean && line.contains(QChar::ReplacementCharacter))
            return refused(uncleanFile(read[o.file].path));
        const QString why = lineRefusal(row, name, line, file);
        if (!why.isEmpty()) return refused(why);
        file.append(line);
    }
    file.keepReadingAsWritten();  // a new file: every line decoded cleanly
    QString reason;
    if (!ReplaceFile(target, file.bytes(), &reason))
        return refused(GetMessage(QStringLiteral("{1}を保存できませんでした。"), target) + u'\n' + reason);
    OtoSaveResult r;
    r.written << target;
    return r;
}

}  // namespace

OtoReadResult ReadOtoIni(const QString& voiceFolder, const QString& selector) {
    OtoReadResult out;
    const bool reload = selector == u"RELOAD";
    const QString path = reload ? PathText::join(voiceFolder, kOtoIni) : selector;
    if (!FileExists(path)) listInstead(PathText::folderPart(path), QString(), out);
    else readOtoFile(path, QString(), out, voiceFolder);
    if (reload) ReadOtoSubFolders(voiceFolder, out);
    return out;
}

void ReadOtoSubFolders(const QString& voiceFolder, OtoReadResult& out) {
    QStringList files, folders;
    ListFolder(voiceFolder, files, folders);
    for (const QString& d : folders) {
        const QString sub = PathText::join(voiceFolder, d);
        const QString ini = PathText::join(sub, kOtoIni);
        if (FileExists(ini)) readOtoFile(ini, d + u'\\', out, voiceFolder);
        else listInstead(sub, d + u'\\', out);
    }
}

OtoSaveResult SaveOtoIni(QList<SampleRow>& rows, const QString& base, const QString& target,
                         const QList<KeptTextFile>& read) {
    OtoSaveResult result;
    if (base.isEmpty()) {
        result.status = OtoSaveResult::NoFolder;
        return result;
    }
    const QString defaultPath = PathText::join(base, kOtoIni);
    const QString mainPath = target.isEmpty() ? defaultPath : target;
    if (PathText::toSlashes(mainPath) != PathText::toSlashes(defaultPath))
        return saveAllRowsTo(rows, mainPath, read, defaultPath);

    QList<KeptTextFile> files = read;
    QList<QSet<qsizetype>> kept(files.size());  // per file: the lines whose entry still has its row
    struct Replace {
        int file;
        qsizetype line;
        QString text;
        int row;
    };
    QList<Replace> replaces;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        SampleRow& row = rows[r];
        const OtoOrigin& o = row.origin;
        if (o.line < 0 || o.file < 0 || o.file >= files.size() || o.line >= files[o.file].lines.size()) continue;
        kept[o.file].insert(o.line);
        const KeptTextFile::Line& line = files[o.file].lines[o.line];
        const qsizetype eq = line.text.indexOf(u'=');
        // The line's fields as the list read them (OtoEntryFields; missing fields are empty): a row
        // holding those values leaves its line as it is.
        const QStringList fields = OtoEntryFields(QStringView(line.text).mid(eq + 1)).split(u'\t');
        bool same = true;
        for (int n = 1; n <= 6 && same; ++n) same = fields.value(n - 1) == row.item(n);
        if (same) continue;
        if (!line.clean) return refused(uncleanFile(files[o.file].path));
        fillOverlap(row);
        const QString text = entryLine(o.name, row, fields.mid(6), aliasWithTabs(line.text));
        const QString why = lineRefusal(row, o.name, text, files[o.file]);
        if (!why.isEmpty()) return refused(why);
        replaces.append({o.file, o.line, text, int(r)});
    }
    for (const Replace& r : replaces) files[r.file].setLine(r.line, r.text);
    bool inPlace = true;  // no line removed or added
    // The lines of entries whose rows were removed go; lines that gave no entry stay.
    for (qsizetype f = 0; f < files.size(); ++f)
        for (qsizetype i = files[f].lines.size() - 1; i >= 0; --i) {
            const QString& text = files[f].lines[i].text;
            const qsizetype eq = text.indexOf(u'=');
            // A lone "=" gives an empty entry, which the list shows no row for.
            if (eq >= 0 && text.indexOf(u'=', eq + 1) < 0 && text != u"=" && !kept[f].contains(i)) {
                files[f].removeLine(i);
                inPlace = false;
            }
        }

    // Rows no line gave, appended to their files.
    const auto fileOf = [&](const QString& path) {
        const QString resolved = FileSystem::resolve(path);
        for (qsizetype f = 0; f < files.size(); ++f)
            if (FileSystem::resolve(files[f].path) == resolved) return int(f);
        files << KeptTextFile::read(path, kOtoIniBounds);
        return int(files.size() - 1);
    };
    for (SampleRow& row : rows) {
        const OtoOrigin& o = row.origin;
        if (o.line >= 0 && o.file >= 0 && o.file < read.size()) continue;
        int file = -1;
        QString name = row.text;
        if (o.file >= 0 && o.file < read.size()) {
            file = o.file;
            name = o.name;
        } else {
            if (!hasValues(row)) continue;  // a sample found in the folder and left without settings
            const qsizetype sep = PathText::toSlashes(name).indexOf(u'/');
            if (sep > 0) {
                const QString folder = name.left(sep);
                if (!isAbsoluteName(folder) && folder != u".." && folder != u"." &&
                    FileSystem::isFolder(PathText::join(base, folder))) {
                    file = fileOf(PathText::join(PathText::join(base, folder), kOtoIni));
                    name = name.mid(sep + 1);
                }
            }
            if (file < 0) file = fileOf(defaultPath);
        }
        fillOverlap(row);
        const QString text = entryLine(name, row);
        const QString why = lineRefusal(row, name, text, files[file]);
        if (!why.isEmpty()) return refused(why);
        files[file].append(text);
        inPlace = false;
    }

    for (KeptTextFile& f : files)
        if (f.edited && !f.keepReadingAsWritten()) return refused(uncleanFile(f.path));

    RecoverOtoSave(base);  // a set another save left half done is settled before the disk is compared
    // Only the files an edit reached are put together and compared; every other one keeps the bytes it
    // was read with.
    QList<const KeptTextFile*> changed;
    for (const KeptTextFile& f : files)
        if (f.edited && f.changed()) changed << &f;
    for (const KeptTextFile* f : changed)
        if (!MayOverwrite(*f)) return refused(QString());
    if (!changed.isEmpty()) {
        FileSetCommit set(OtoSaveJournal(base));
        for (const KeptTextFile* f : changed) set.add(FileSystem::resolve(f->path), f->bytes());
        QString error;
        if (!set.commit(&error))
            return refused(GetMessage(QStringLiteral("{1}を保存できませんでした。"), defaultPath) + u'\n' + error);
        for (const KeptTextFile* f : changed) result.written << f->path;
    }
    if (inPlace) {
        // Every file now holds what its lines give, and every row's line stands where it stood.
        for (KeptTextFile& f : files)
            if (f.edited) {
                f.original = f.bytes();
                f.existed = true;
                f.edited = false;
            }
        result.inPlace = true;
        result.files = std::move(files);
        for (const Replace& r : replaces) result.rewritten << r.row;
    }
    return result;
}

void ListFolder(const QString& folder, QStringList& files, QStringList& folders) {
    // One listing tells files from folders by the folder's own records, without looking at each entry.
    files.clear();
    folders.clear();
    for (const FileSystem::Entry& e : FileSystem::listEntries(folder)) (e.folder ? folders : files) << e.name;
}

QString SampleFilePath(const QString& voiceFolder, const QString& name) {
    if (name.isEmpty() || isAbsoluteName(name) || hasParentStep(name)) return QString();
    return PathText::join(voiceFolder, name);
}

QString FrqFilePath(const QString& samplePath) {
    QString p = samplePath + QStringLiteral(".frq");
    if (p.endsWith(QStringLiteral(".wav.frq"))) p.replace(p.size() - 8, 8, QStringLiteral("_wav.frq"));
    return p;
}

QString FrqMark(const QString& voiceFolder, const QString& name, const QString& none) {
    const QString sample = SampleFilePath(voiceFolder, name);
    if (sample.isEmpty()) return none;
    // The table the tools read for the row: a row may list "a.wav" for "A.WAV" (FrqTableOf).
    return FileSystem::isFile(FrqTableOf(sample)) ? QStringLiteral("○") : none;
}

FrqMarks::Folder& FrqMarks::folderOf(const QString& sub, bool inSub) {
    QHash<QString, Folder>& folders = inSub ? subTables_ : topTables_;
    auto it = folders.find(sub);
    if (it != folders.end()) return *it;
    Folder f;
    f.path = folder_;
    if (inSub) f.path = PathText::join(folder_, sub);
    else if (PathText::isSeparator(folder_.back())) f.path.chop(1);
    const QList<QStringList> found =
        FileSystem::listEach(f.path, {QStringLiteral("*.frq"), QStringLiteral("*.wav"), QStringLiteral("*.aiff")});
    for (const QString& n : found[0]) f.tables.insert(n.toLower());
    for (const QString& n : found[1]) f.samples.insert(n.toLower());
    f.sampleFiles = found[1].isEmpty() ? found[2] : found[1];
    return *folders.insert(sub, std::move(f));
}

QStringList FrqMarks::samples(const QString& subFolder) { return folderOf(subFolder, true).sampleFiles; }

QString FrqMarks::mark(const QString& name, const QString& none) {
    if (folder_.isEmpty()) return markOf(name, none);
    // As markOf finds it, without building the whole path of every row: the table stands in the
    // sample's folder, which the folder part of the name tells, and is named after the sample.
    if (name.isEmpty() || isAbsoluteName(name) || (name.contains(QLatin1String("..")) && hasParentStep(name))) return none;
    const qsizetype sep = PathText::lastSeparator(name);
    const Folder& folder = folderOf(sep < 0 ? QString() : name.left(sep), sep >= 0);
    const QString file = name.mid(sep + 1);
    if (file.right(4).compare(QStringLiteral(".wav"), Qt::CaseInsensitive) != 0)
        return folder.tables.contains((file + QStringLiteral(".frq")).toLower()) ? QStringLiteral("○") : none;
    // Only the spelling of the extension tells the tables apart: "_wav.frq" for ".wav", ".wav.frq" (in
    // any case) for another spelling. The row's own spelling names the table (a bank listing "a.wav"
    // for the file "A.WAV" ships "a_wav.frq"); the other spelling's table is the sample's when the
    // sample is there (made after the file's spelling on disk), as the folder's one listing shows.
    const QString stem = file.left(file.size() - 4).toLower();
    const bool lowerCase = file.endsWith(QStringLiteral(".wav"));
    const QString own = stem + (lowerCase ? QStringLiteral("_wav.frq") : QStringLiteral(".wav.frq"));
    const QString other = stem + (lowerCase ? QStringLiteral(".wav.frq") : QStringLiteral("_wav.frq"));
    if (folder.tables.contains(own)) return QStringLiteral("○");
    if (!folder.tables.contains(other)) return none;
    return folder.has(file) ? QStringLiteral("○") : none;
}

QString FrqMarks::markOf(const QString& name, const QString& none) {
    const QString sample = SampleFilePath(folder_, name);
    if (sample.isEmpty()) return none;
    const QString table = FileSystem::resolve(FrqTableOf(sample));
    const qsizetype sep = PathText::lastSeparator(table);
    const QString folderPart = table.left(sep);
    auto it = tables_.find(folderPart);
    if (it == tables_.end()) {
        QSet<QString> names;
        for (const QString& n : FileSystem::list(folderPart, QStringLiteral("*.frq"), false)) names.insert(n.toLower());
        it = tables_.insert(folderPart, names);
    }
    return it->contains(table.mid(sep + 1).toLower()) ? QStringLiteral("○") : none;
}

QString RowSortKey(const QString& name) {
    uint code = 0;
    if (!name.isEmpty() && name[0].unicode() < 0x80) {
        code = name[0].unicode();  // the code page keeps ASCII as it is
    } else if (!name.isEmpty()) {
        const qsizetype len = name.size() > 1 && name[0].isHighSurrogate() ? 2 : 1;
        const QByteArray b = Cp932::encode(name.left(len));
        for (const char c : b) code = (code << 8) | uchar(c);
    }
    static const char kHex[] = "0123456789ABCDEF";
    QString key;
    key.reserve(4 + name.size());
    for (int shift = 12; shift >= 0; shift -= 4) key += QLatin1Char(kHex[(code >> shift) & 0xF]);
    return key + name;
}

bool Cp932CanHold(const QString& text) {
    // An unmapped character becomes "?"; byte 3F is never the second byte of a double-byte character,
    // so the text fits exactly when the encoding holds no more "?" than the text.
    const QByteArray b = Cp932::encode(text);
    return b.count('?') == text.count(u'?');
}

}  // namespace tova
