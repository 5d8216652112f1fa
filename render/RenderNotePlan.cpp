/*
 * Builds the paths, tool 2 argument list and cache file name of one planned note from its fields
 * and a voice or project folder. The cache name's digest is taken over the same argument list tool
 * 2 receives, so a change to any argument gives the note a new cache name.
 */
#include "render/RenderNotePlan.h"

#include "core/FileHelpers.h"
#include "platform/PathText.h"
#include "platform/Vb.h"
#include "render/CacheFiles.h"

namespace tova {

QString RenderNotePlan::samplePath(const QString& voiceDir) const { return PathText::join(voiceDir, name + sampleExt); }

// Joined with a literal backslash on every platform, unlike samplePath, so the text matches the
// batch's.
QString RenderNotePlan::toolSamplePath(const QString& voiceDir) const { return voiceDir + u'\\' + name + sampleExt; }

QString RenderNotePlan::patchPath(const QString& projectPath) const {
    const QString folder = PathText::folderPart(projectPath);
    // A song never saved has no folder of its own: its patches play silence.
    if (folder.isEmpty() || !PathText::staysInside(patch)) return QStringLiteral("R.wav");
    const QString path = PathText::join(folder, patch);
    // A patch file that is missing falls back to silence, as one outside the folder does.
    return FileExists(path) ? path : QStringLiteral("R.wav");
}

QStringList RenderNotePlan::tool2Arguments(const QString& voiceDir) const {
    // At least one decimal and up to four: 3 gives "3.0", 12.34567 gives "12.3457".
    auto ms4 = [](double v) { return Vb::Format(v, QStringLiteral("0.0###")); };
    return {toolSamplePath(voiceDir),
            noteName,
            Vb::SingleText(velocity),
            u'"' + flags + u'"',
            ms4(offset),
            Vb::SingleText(required),
            ms4(consonant),
            ms4(cutoff),
            intensity,
            modulation,
            pitchText};
}

QString RenderNotePlan::cacheName(const QString& voiceDir) const {
    return CacheFileName(index, name, noteName, required, CacheArgsDigest(tool2Arguments(voiceDir)));
}

}  // namespace tova
