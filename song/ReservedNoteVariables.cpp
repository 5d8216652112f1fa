#include "song/ReservedNoteVariables.h"

#include "platform/lean/VariableName.h"

#include <QChar>

namespace tova {

namespace {

std::u16string_view view(QStringView s) { return {reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size())}; }

}  // namespace

bool IsNoteVariableName(QStringView name) {
    if (name.isEmpty()) return false;
    // "@set" and the name stand apart by blanks, which the batch runner skips: a name that began with
    // one would set the variable named without it (" tool" would set "tool").
    if (name.front() == u' ' || name.front() == u'\t') return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (QChar::isSurrogate(c)) {
            // A character beyond the basic plane is a pair; half of one is no character.
            if (!QChar::isHighSurrogate(c) || i + 1 >= name.size() || !name.at(i + 1).isLowSurrogate()) return false;
            ++i;
            continue;
        }
        // A control character would break the line; "%" would expand as a variable; the runner refuses
        // a double quote in a name; "=" would end it.
        if (c < 0x20 || c == 0x7F || c == u'%' || c == u'"' || c == u'=') return false;
    }
    return true;
}

bool IsReservedNoteVariable(QStringView name) {
    // The render batch's own programs, batches and paths.
    static const char16_t* const exact[] = {
        u"tool", u"vorsa", u"helper", u"output", u"oto", u"cachedir", u"temp",
        // The batch runner's program search and temporary folders.
        u"PATH", u"PATHEXT", u"COMSPEC", u"TMP", u"TMPDIR", u"HOME",
        // What the loader and the C library read from the environment of a started program.
        u"GCONV_PATH", u"LOCPATH", u"NLSPATH", u"HOSTALIASES", u"RESOLV_HOST_CONF", u"TZDIR", u"IFS",
        u"ENV", u"BASH_ENV"};
    const std::u16string_view n = view(name);
    for (const char16_t* e : exact)
        if (lean::sameVariableName(n, e)) return true;
    for (const char16_t* prefix : {u"LD_", u"GLIBC_", u"MALLOC_"})
        if (lean::variableNameStartsWith(n, prefix)) return true;
    return false;
}

NoteVariableFault NoteVariableKeyFault(QStringView key, bool hasEquals) {
    if (!key.startsWith(u'@')) return NoteVariableFault::None;
    const QStringView name = key.mid(1);
    // A reserved name is said as such, with or without its "=".
    if (IsReservedNoteVariable(name)) return NoteVariableFault::Reserved;
    if (!hasEquals || !IsNoteVariableName(name)) return NoteVariableFault::Malformed;
    return NoteVariableFault::None;
}

NoteVariableFault NoteVariableEntryFault(QStringView entry) {
    const qsizetype eq = entry.indexOf(u'=');
    return NoteVariableKeyFault(eq < 0 ? entry : entry.left(eq), eq >= 0);
}

QString NoteVariableFaultReason(const QString& key) {
    if (!key.startsWith(u'@')) return QString();
    if (IsReservedNoteVariable(QStringView(key).mid(1))) return QStringLiteral("描画に使うプログラムやファイルの名前を変えるため");
    return QStringLiteral("「@名前=値」の形でないか、名前が空か空白で始まるか、名前に「%」「\"」や制御文字があるため");
}

namespace {
const QString& keptOptionEnd() {
    static const QString end = QStringLiteral("、描画では使えません（オプションはそのまま残しました）。");
    return end;
}
}  // namespace

QString UnrenderedNoteVariableProblem(const QString& key) {
    return QStringLiteral("オプション「%1」は%2").arg(key, NoteVariableFaultReason(key)) + keptOptionEnd();
}

bool IsUnrenderedNoteVariableProblem(const QString& line) {
    return line.contains(QStringLiteral("オプション「")) && line.contains(keptOptionEnd());
}

}  // namespace tova
