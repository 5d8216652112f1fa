#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "platform/lean/Cp932Text.h"

namespace tova {

// What a reader keeps of one settings value (a name or a path): far beyond any real path, and a bound
// on what a damaged or hostile file can make the program hold and show.
inline constexpr qsizetype ProjectValueLimit = 4096;

// The tempos the tempo boxes take (beats per minute); a typed tempo outside them is asked again.
inline constexpr float MinTempo = 10.0f;
inline constexpr float MaxTempo = 512.0f;
// A tempo held to MinTempo..MaxTempo; a value that is no number gives `otherwise`.
float HeldTempo(double tempo, float otherwise);

// The tempos a project file carries for a note: those that, rounded to a whole number (halves to
// even), lie in LowestFileTempo..HighestFileTempo. A tempo event of a MIDI file states at least 3.58,
// which rounds to 4; a tempo below 0.005 would be written "0.00" and read back as none.
inline constexpr double LowestFileTempo = 4.0;
inline constexpr double HighestFileTempo = 600.0;
bool ReadableTempo(double tempo);

// A tempo that an import gives (a MIDI or VSQ tempo, a MIDI note text's tempo, a render batch's tempo
// line, a plug-in's reply): 0 stands for no tempo and stays 0 (the reader then keeps what it keeps
// without one), as does a value that is no number. A tempo a project carries (ReadableTempo) is taken
// as found; only one beyond is held to the nearer of LowestFileTempo and HighestFileTempo, and then
// `problem` receives the message naming `name`, the value found and the value used; otherwise it is
// left as it is.
double TempoAsRead(double found, QString* problem = nullptr, QStringView name = u"テンポ");
// The same, the message added to `problems` unless it is there already (a file may state one tempo
// many times), and no more than MaxTempoProblems of them.
double TempoAsRead(double found, QStringList* problems, QStringView name = u"テンポ");
// How a reader takes a note's tempo: as a project file's (AsProject: kept as found when a project can
// carry it, ReadableTempo, else not used) or as an import's (AsImport: as TempoAsRead gives it).
enum class NoteTempoRule { AsProject, AsImport };
// A note's tempo as `rule` takes it: 0 (none, the tempo in force stays) for 0 or a value that is no
// number; under AsProject a tempo a project cannot carry is not used (0) and `problems` says so, naming
// `name` and the value found; under AsImport as TempoAsRead. A message is added once, and no more than
// MaxTempoProblems of them.
double NoteTempoAsRead(double found, NoteTempoRule rule, QStringList* problems, QStringView name = u"テンポ");
// The song's tempo as a project file (or the older project form's tempo line) gives it, from the text
// of its value: taken as read (its leading number). 0 is none, and so is a text that is no number,
// which `problem` then says (the caller keeps `none` instead). A tempo no song can be sung at (below
// 0, beyond a single-precision number) gives 120, and `problem` says so.
double SongTempoAsRead(const QString& text, QString* problem, QStringView name, double none);
inline constexpr qsizetype MaxTempoProblems = 20;

// The settings section of a project file, as written and as read.
struct ProjectSettings {
    // The encoding the file was read in, which it is written back in (a new project: code page 932).
    lean::TextEncoding Encoding = lean::TextEncoding::Cp932;
    QString ProjectName;
    QString VoiceDir;
    QString OutFile;
    QString CacheDir;
    QString Tool1;
    QString Tool2;
    QString Flags;
    float Tempo = 120.0f;
    bool Mode2 = false;
};

}  // namespace tova
