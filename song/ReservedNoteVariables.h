#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace tova {

// A note option whose key begins with "@" sets a batch variable of the same name for that note. The
// readers (project, append, plug-in reply, opened batch) keep every such option as it stands, whatever
// its name; the one rule below decides which of them the render carries, and the note property
// dialog refuses a typed option the render would refuse.
//
// The render carries every name the batch line "@set name=value" sets as it stands: the batch runner
// takes the whole text before the first "=" as the name, blanks, commas, "!" and brackets included. A
// name may not be empty, begin with a blank (the line would set the name without it), hold "%" (it
// would expand), a double quote (the runner refuses it), "=" or a control character (it would break
// the line), nor half of a character beyond the basic plane. Names are compared without regard
// to the case of ASCII letters alone, by the function the batch runner compares its variables with
// (platform/lean/VariableName.h): a letter of another script (a dotless "ı") never turns a name of the
// note's own into one of the render's.
//
// Some names must never be set by a note, because the render batch, its per-note batch or the batch
// runner use the variable as a program, a batch or a path (a note could otherwise run any program or
// delete any file), or because a program reads it from its environment to find code or files: `tool`,
// `vorsa`, `helper`, `output`, `oto`, `cachedir`, `temp`, the runner's `PATH`, `TMP`, `TMPDIR` and
// `HOME`, and the loader's and C library's variables (`LD_*`, `GCONV_PATH`, `LOCPATH`, `NLSPATH`,
// `GLIBC_TUNABLES`, `MALLOC_*`, ...). (The batch runner hands no batch variable to the programs it
// starts; these stay refused all the same.) Every other name (`flag`, `vel`, a name of the user's own)
// stays a note's to set. An option the render cannot carry is left out of the render (the song keeps
// it) and named in the render's finish message.

// Whether a batch variable name (without the "@") is one the render carries as it stands (above).
bool IsNoteVariableName(QStringView name);

// Whether a batch variable name (without the "@") is one a note must not set.
bool IsReservedNoteVariable(QStringView name);

// What keeps an option from setting a variable of the note when the song renders.
enum class NoteVariableFault {
    None,       // not an "@" option, or one that sets a variable of the note's own
    Malformed,  // no "=", or a name IsNoteVariableName refuses
    Reserved,   // a name the note must not set
};

// The fault of an option key ("@name") read from a line that had an "=" (`hasEquals`) or not.
NoteVariableFault NoteVariableKeyFault(QStringView key, bool hasEquals);
// The fault of a whole option entry ("@name=value", "@name").
NoteVariableFault NoteVariableEntryFault(QStringView entry);

// Why the render does not carry an option, by its key ("@name"), in words that follow "オプション「@name」は"
// (empty for an option the render carries).
QString NoteVariableFaultReason(const QString& key);

// The line a reader adds to its load message for an option it kept that the render will not carry,
// by its key ("@name").
QString UnrenderedNoteVariableProblem(const QString& key);
// Whether a load-message line (as a reader gives it, perhaps with a line number before it or a count of
// notes after it) is one of those: it says of something kept, not of something left out.
bool IsUnrenderedNoteVariableProblem(const QString& line);

}  // namespace tova
