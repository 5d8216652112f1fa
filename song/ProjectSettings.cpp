#include "song/ProjectSettings.h"

#include "platform/Vb.h"

#include <algorithm>
#include <cmath>

namespace tova {

float HeldTempo(double tempo, float otherwise) {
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

double TempoAsRead(double found, QString* problem, QStringView name) {
    if (std::isnan(found) || found == 0) return 0;
    const double used = std::clamp(found, double(MinTempo), double(MaxTempo));
    // A tempo event can state 512 only as 511.998 or 512.002: that is 512 written, nothing to say.
    if (problem && !(std::fabs(found - used) < 0.005))
        *problem = QStringLiteral("%1の値%2が範囲外のため、%3として読み込みました。")
                       .arg(name, shownTempo(found), Vb::DoubleText(used));
    return used;
}

double TempoAsRead(double found, QStringList* problems, QStringView name) {
    QString problem;
    const double used = TempoAsRead(found, &problem, name);
    if (problems && !problem.isEmpty() && problems->size() < MaxTempoProblems && !problems->contains(problem))
        *problems << problem;
    return used;
}

}  // namespace tova
