#include "song/ReservedNoteVariables.h"

#include "platform/lean/VariableName.h"

#include <QChar>

namespace tova {

namespace {

std::u16string_view view(QStringView s) { return {reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size())}; }

}  // namespace

bool IsNoteVariableName(QStringView name) {
    if (name.isEmpty()) return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name.at(i).unicode();
        if (QChar::isSurrogate(c)) {
            // A character beyond the basic plane is a pair; half of one is no character.
            if (!QChar::isHighSurrogate(c) || i + 1 >= name.size() || !name.at(i + 1).isLowSurrogate()) return false;
            c = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            ++i;
        }
        if (c == U'_' || c == U'-' || c == U'.') continue;
        switch (QChar::category(c)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Number_DecimalDigit: continue;
        default: return false;
        }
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
    return QStringLiteral("「@名前=値」の形でないか、名前に文字、数字、「_」「-」「.」以外の文字があるため");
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
