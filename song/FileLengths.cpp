#include "song/FileLengths.h"

#include "platform/Vb.h"
#include "song/NoteExtension.h"

#include <algorithm>
#include <cmath>

namespace tova {

FileLengths::FileLengths(float songTempo, qint64 longest)
    : tempo_(songTempo > 0 ? songTempo : 120.0f), longest_(longest) {}

qint64 FileLengths::next(qint32 length, const QString& ext, bool mayVanish) {
    if (ext.contains(u"tempo=")) {
        const double t = Vb::Val(GetNoteOption(ext, QStringLiteral("tempo")));
        if (t > 0 && float(t) != tempo_) {
            lead_ *= double(float(t)) / double(tempo_);
            tempo_ = float(t);
        }
    }
    if (length < 1) return length / 4;
    const qint64 whole = length / 4;
    qint64 ticks = qint64(std::floor((double(length) - lead_) / 4 + 0.5));
    ticks = std::clamp<qint64>(ticks, mayVanish ? 0 : 1, std::max<qint64>(longest_, whole));
    lead_ += double(ticks * 4 - length);
    return ticks;
}

}  // namespace tova
