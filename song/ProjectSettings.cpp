/*
 * Reads tempos from project files and imports and holds them to the range each source allows. When
 * a value is changed or dropped, the reason goes into the caller's problem text or list. The list
 * form adds each message only once and stops at MaxTempoProblems.
 */
#include "song/ProjectSettings.h"

#include "platform/Vb.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tova {

float HeldTempo(double tempo, float otherwise) {
    // A NaN gives `otherwise`; any other value is clamped, so 700 gives 512 and 3 gives 10.
    if (std::isnan(tempo)) return otherwise;
    return float(std::clamp(tempo, double(MinTempo), double(MaxTempo)));
}

namespace {

// A tempo as a message shows it: as found, to a single's seven digits (a tempo event's microseconds
// give 600.4023); a value beyond that range in full.
QString shownTempo(double tempo) {
    return std::fabs(tempo) < 1e7 ? Vb::SingleText(float(tempo)) : Vb::DoubleText(tempo);
}

}  // namespace

bool ReadableTempo(double tempo) {
    // For example, 3.5 rounds to 4 and is readable, 600.5 rounds to 600 and is readable, and 600.6
    // rounds to 601 and is not.
    const double whole = std::nearbyint(tempo);  // halves to even, as the file's other numbers
    return whole >= LowestFileTempo && whole <= HighestFileTempo;
}

double TempoAsRead(double found, QString* problem, QStringView name) {
    // Both NaN and 0 give 0 with no message.
    if (std::isnan(found) || found == 0) return 0;
    if (ReadableTempo(found)) return found;
    // For example, 700 is read as 600 and the message says so.
    const double used = std::clamp(found, LowestFileTempo, HighestFileTempo);
    if (problem)
        *problem = QStringLiteral("%1の値%2が範囲外のため、%3として読み込みました。")
                       .arg(name, shownTempo(found), Vb::DoubleText(used));
    return used;
}

double SongTempoAsRead(const QString& text, QString* problem, QStringView name, double none) {
    const double found = Vb::Val(text);
    double parsed = 0;
    // Vb::Val gives 0 both for "0" and for text with no number; TryParse tells the two apart.
    if (found == 0 && !Vb::TryParse(text, parsed)) {
        if (problem)
            *problem = QStringLiteral("%1の値「%2」が数値ではないため、%3として読み込みました。")
                           .arg(name, text.left(40), Vb::DoubleText(none));
        return 0;
    }
    // The negated comparison also catches infinity and NaN, and all of these give 120.
    if (found < 0 || !(found <= double(std::numeric_limits<float>::max()))) {
        if (problem)
            *problem = QStringLiteral("%1の値%2では歌えないため、120として読み込みました。").arg(name, shownTempo(found));
        return 120.0;
    }
    return found;
}

double TempoAsRead(double found, QStringList* problems, QStringView name) {
    QString problem;
    const double used = TempoAsRead(found, &problem, name);
    // A message is added only when one was made, is not already in the list, and the list is under
    // its cap.
    if (problems && !problem.isEmpty() && problems->size() < MaxTempoProblems && !problems->contains(problem))
        *problems << problem;
    return used;
}

double NoteTempoAsRead(double found, NoteTempoRule rule, QStringList* problems, QStringView name) {
    if (rule == NoteTempoRule::AsImport) return TempoAsRead(found, problems, name);
    // Under AsProject, NaN gives 0, and 0 or a readable tempo passes as found; any other value
    // gives 0 and a message.
    if (std::isnan(found) || found == 0 || ReadableTempo(found)) return std::isnan(found) ? 0 : found;
    const QString problem = QStringLiteral("%1の値%2が範囲外のため、読み込みませんでした。").arg(name, shownTempo(found));
    if (problems && problems->size() < MaxTempoProblems && !problems->contains(problem)) *problems << problem;
    return 0;
}

}  // namespace tova
