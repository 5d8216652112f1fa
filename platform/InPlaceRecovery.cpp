#include "platform/InPlaceRecovery.h"

#include "platform/Ports.h"
#include "platform/SystemErrorText.h"
#include "platform/lean/InPlaceJournal.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace tova {
namespace {

using namespace Qt::StringLiterals;

using Settled = lean::InPlaceJournal::Settled;

QString decoded(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

QString InterruptedSaveMessage(const std::vector<Settled>& settled) {
    // Each file's words once (the files of a set settled through several of its files), with the settle
    // they came from.
    QStringList lines;
    std::vector<std::size_t> from;
    // What a settle put off does once it can look at the file: it finishes only a save that stopped part
    // way and whose file is still as the save left it.
    const QString later = u"、保存が途中まで書き込んだままであれば最後まで書き込み、そうでなければ今のままにします。"_s;
    const QString gone = u"\n中断された保存の控えもなくなっています。"_s;
    for (const Settled& s : settled) {
        const QString path = decoded(s.path);
        // Where the content the save meant to write is now, for the user to take.
        const QString kept = s.kept.empty() ? QString() : u"「"_s + decoded(s.kept) + u"」"_s;
        const QString where = u"\n保存しようとした内容は"_s + kept + u"にあります。"_s;
        // Where a file left as it is has the content the save meant to write: put aside for the user, or
        // still where the save kept it when it could not be put aside.
        const QString aside = s.asideError == 0 ? u"\n保存しようとした内容は"_s + kept + u"に残してあります。"_s
                                                : u"\n保存しようとした内容を置くフォルダ「"_s + decoded(s.keptFolder) +
                                                      u"」に移せませんでした。"_s + SystemErrorText(s.asideError) +
                                                      u"\n内容は"_s + kept + u"に残してあります。"_s;
        switch (s.kind) {
        case Settled::Kind::Finished:
            lines << path + u": 中断された保存を最後まで書き込みました。"_s;
            break;
        case Settled::Kind::Changed:
            lines << path + u": 保存が中断された後に変更されているため、そのままにしました。"_s + (kept.isEmpty() ? QString() : aside);
            break;
        case Settled::Kind::Failed:
            lines << path + u": 中断された保存を最後まで書き込めませんでした。"_s + SystemErrorText(s.errorNumber);
            break;
        case Settled::Kind::Missing:
            // Another file at its name (a backup put there, the file saved moved elsewhere or gone): the
            // file saved is the one meant, wherever the user opens it.
            if (s.errorNumber == EEXIST)
                lines << path + u": 保存が中断された後に別のファイルに置き換えられているため、書き込んでいません。"_s +
                             (kept.isEmpty() ? gone : u"\n元のファイルを開いたときに"_s + later + where);
            else
                lines << path + u": 保存が中断された後にファイルが見つからないため、書き込んでいません。"_s +
                             (kept.isEmpty() ? gone : u"\nファイルを開いたときに"_s + later + where);
            break;
        case Settled::Kind::Old:
            lines << path + u": 保存が中断される前の内容のままのため、そのままにしました。"_s + aside;
            break;
        case Settled::Kind::Waiting:
            lines << path + u": ファイルのあるフォルダが見つからないため、中断された保存を書き込めません。"_s +
                         (kept.isEmpty() ? gone : u"\nフォルダが戻ったときに"_s + later + where);
            break;
        case Settled::Kind::Lost:
            lines << path + u": 中断された保存の控えがなくなっているため、最後まで書き込めませんでした。\nファイルは途中まで書き込まれたままです。"_s;
            break;
        case Settled::Kind::Unlocked:
            lines << path + u": ファイルのロックが使えないため、中断された保存に手を付けていません。"_s +
                         (kept.isEmpty() ? gone : u"\nロックが使えるようになったときに"_s + later + where);
            break;
        case Settled::Kind::Replaced:
            lines << path + u": 同じファイルを新たに保存するため、中断された保存は書き込んでいません。"_s + (kept.isEmpty() ? gone : aside);
            break;
        case Settled::Kind::Unreadable:
            lines << path + u": 中断された保存の記録を読めません。\nどのファイルの保存かわからないため、どのファイルにも手を付けていません。"_s + aside;
            break;
        }
        // The same content of the same file told by two settles (the note of a save's settle, and its record
        // settled again where the kept folder refused the content): once, with why it was refused.
        for (std::size_t k = 0; k < from.size() && lines.size() > qsizetype(from.size()); ++k) {
            const Settled& earlier = settled[from[k]];
            if (s.kept.empty() || earlier.path != s.path || earlier.kept != s.kept) continue;
            if (s.asideError != 0 && earlier.asideError == 0) {
                lines[qsizetype(k)] = lines.last();
                from[k] = std::size_t(&s - settled.data());
            }
            lines.removeLast();
        }
        if (lines.size() > qsizetype(from.size()) && lines.indexOf(lines.last()) != lines.size() - 1) lines.removeLast();
        if (lines.size() > qsizetype(from.size())) from.push_back(std::size_t(&s - settled.data()));
    }
    // Many stopped saves (records left over years): the first files, then how many more and where their
    // contents are, so that the message stays one to read.
    constexpr qsizetype kShown = 10;
    QString rest;
    if (lines.size() > kShown) {
        // Every folder the rest's contents are in (put aside in the kept folder, or still in the journal
        // folder where a file waits for its folder or was not found, which is said once), each a line.
        QStringList folders;
        for (std::size_t i = std::size_t(kShown); i < from.size(); ++i) {
            const std::string& kept = settled[from[i]].kept;
            if (kept.empty()) continue;
            const QString folder = decoded(kept.substr(0, kept.rfind('/')));
            if (!folders.contains(folder)) folders << folder;
        }
        rest = u"ほかに%1件の中断された保存があります。"_s.arg(lines.size() - kShown);
        if (folders.size() == 1) rest += u"保存しようとした内容は「"_s + folders[0] + u"」にあります。"_s;
        if (folders.size() > 1) rest += u"保存しようとした内容は次のフォルダにあります。\n「"_s + folders.join(u"」\n「"_s) + u"」"_s;
        lines.resize(kShown);
    }
    if (!rest.isEmpty()) lines << rest;
    // What is put in the kept folder stays there until the user removes it.
    for (const Settled& s : settled) {
        const std::size_t slash = s.kept.rfind('/');
        const bool aside = s.kind == Settled::Kind::Old || s.kind == Settled::Kind::Changed ||
                           s.kind == Settled::Kind::Replaced || s.kind == Settled::Kind::Unreadable;
        if (aside && slash != std::string::npos && s.kept.substr(0, slash).ends_with("/kept")) {
            lines << u"「"_s + decoded(s.kept.substr(0, slash)) + u"」に置いた内容は、要らなくなったら削除してかまいません。"_s;
            break;
        }
    }
    return lines.join(u'\n');
}

namespace {

// Tells the lines in one message box, each once (the files of a set settled through several of its
// files); once they have been shown, the records kept until the user was told where the contents are go.
void tell(const std::vector<Settled>& settled) {
    const QString text = InterruptedSaveMessage(settled);
    if (text.isEmpty()) return;
    try {
        Ports::msgBox(text, MsgButtons::OK, MsgIcon::Exclamation);
    } catch (...) {
        // No message box (a program without windows): the words go to the error output.
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
    lean::InPlaceJournal::acknowledge(settled);
}

}  // namespace

void SettleInterruptedSave(const QString& path) { SettleInterruptedSavesOf({path}); }

void SettleInterruptedSavesOf(const QStringList& paths) {
    std::vector<Settled> settled;
    for (const QString& path : paths)
        for (Settled& s : lean::InPlaceJournal::settle(QFile::encodeName(path).toStdString())) settled.push_back(std::move(s));
    tell(settled);
}

void SettleInterruptedSaves() { tell(lean::InPlaceJournal::settleAll()); }

}  // namespace tova
