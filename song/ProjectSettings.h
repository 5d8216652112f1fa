#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tova {

// What a reader keeps of one settings value (a name or a path): far beyond any real path, and a bound
// on what a damaged or hostile file can make the program hold and show.
inline constexpr qsizetype ProjectValueLimit = 4096;

// The tempos a song takes (beats per minute): those of the tempo boxes. Typed tempos outside them are
// asked again, and a tempo an import brings is held to them.
inline constexpr float MinTempo = 10.0f;
inline constexpr float MaxTempo = 512.0f;
// A tempo held to MinTempo..MaxTempo; a value that is no number gives `otherwise`.
float HeldTempo(double tempo, float otherwise);
// A tempo that a file gives (a project's or a note's, a MIDI or VSQ tempo, a render batch's tempo
// line), as every reader takes it: 0 stands for no tempo and stays 0 (the reader then keeps what it
// keeps without one: 120 for a song, no change for a note); any other value beyond MinTempo..MaxTempo
// (a value that is no number counts as none) is held to the nearer bound. When the tempo used differs
// from the one found in the two decimals that tempos are written with, `problem` receives the message
// naming `name`, the value found and the value used; otherwise it is left as it is.
double TempoAsRead(double found, QString* problem = nullptr, QStringView name = u"テンポ");
// The same, the message added to `problems` unless it is there already (a file may state one tempo
// many times), and no more than MaxTempoProblems of them.
double TempoAsRead(double found, QStringList* problems, QStringView name = u"テンポ");
inline constexpr qsizetype MaxTempoProblems = 20;

// The settings section of a project file, as written and as read.
struct ProjectSettings {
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
