/*
 * Turns a range of the song's notes into the render batch and its per-note helper batch.
 * GetRenderFileNames picks the cache folder and batch path from the project path, then hands the
 * whole song to WriteRenderBatch. WriteRenderBatch plans every note with RenderNotePlanner,
 * optionally records missing samples, checks all values, and only then deletes old helper batches
 * and builds the batch text in memory. It writes both files through writeFile. ToolLengthText and
 * TickLengthSpec make the length argument of each tool 1 call. The CacheEnable, OnlyConcat and
 * OldTime settings choose between the text variants.
 */
#include "render/RenderBatch.h"

#include "core/DefaultEnvelope.h"
#include "core/FileHelpers.h"
#include "core/Processes.h"
#include "core/Settings.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/FileReplace.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "platform/Vb.h"
#include "render/AliasLookup.h"
#include "render/MissingSampleMarks.h"
#include "render/MissingSamples.h"
#include "render/RenderNotePlanner.h"
#include "render/RenderValueCheck.h"
#include "song/ProjectPaths.h"
#include "song/Song.h"
#include "song/SongHost.h"

#include <QFile>


#include <vector>

namespace tova {

namespace {

QString plain(float v) { return Vb::SingleText(v); }
// At least one and at most four decimals: 3 gives "3.0" and 12.345678 gives "12.3457".
QString ms4(double v) { return Vb::Format(v, QStringLiteral("0.0###")); }

// The batch text in the making: lines joined with CR LF.
class BatchText {
public:
    // Every line, the last included, ends in CR LF; a call without text adds an empty line.
    void line(const QString& text = QString()) {
        text_ += text;
        text_ += QStringLiteral("\r\n");
    }
    const QString& text() const { return text_; }

private:
    QString text_;
};

// Open failure raises FileError with code 75; a failed write or commit raises IoError, so a
// half-written file is not committed.
void writeFile(const QString& path, const QString& text) {
    ReplacingFile file(path);
    if (!file.isOpen()) throw FileError(file.errorText(), 75);
    if (!file.write(Cp932::encodeMarked(text)) || !file.commit()) throw IoError(file.errorText());
}

// The three variants of the per-note batch.
QString helperText() {
    // The helper's arguments follow the call order of the render batch's "call %helper%" line: %1
    // sample, %2 note name, %3 length, %4 pre-utterance, %5 offset, %6 required, %7 consonant, %8
    // cutoff, %9 note index.
    BatchText h;
    const Settings& s = settings();
    const QString vorsa = QStringLiteral("@\"%vorsa%\" %1 %temp% %2 %vel% %flag% %5 %6 %7 %8 %params%");
    const QString tool = QStringLiteral("@\"%tool%\" \"%output%\" %temp% %stp% %3 %env%");
    // OnlyConcat skips tool 2 and appends the raw sample from offset %5 for length %3.
    if (s.OnlyConcat) {
        h.line(QStringLiteral("@\"%tool%\" \"%output%\" %1 %5 %3 %env%"));
    } else if (s.CacheEnable) {
        // With the cache, a rendering already at %temp% skips tool 2. Otherwise older cache files
        // of the same note index ("%9_*.wav") are deleted before tool 2 writes the new one.
        h.line(QStringLiteral("@if exist %temp% goto A"));
        h.line(QStringLiteral("@if exist \"%cachedir%\\%9_*.wav\" del \"%cachedir%\\%9_*.wav\""));
        h.line(vorsa);
        h.line(QStringLiteral(":A"));
        h.line(tool);
    } else {
        // Without the cache every note renders into the same temp$$$.wav, so tool 2 always runs.
        h.line(QStringLiteral("@set temp=\"temp$$$.wav\""));
        h.line(vorsa);
        h.line(tool);
    }
    return h.text();
}

}  // namespace

QString TickLengthSpec(int64_t fileTicks, float tempo, double correction) {
    return QString::number(fileTicks) + u'@' + Vb::Format(double(tempo), QStringLiteral("0.00#")) +
           Vb::Format(correction, QStringLiteral("+.0##;-.0##"));
}

QString ToolLengthText(const RenderNotePlan& n, bool oldTime) {
    // Rest, old time: length 500, toolShift 0, nextPre 60, nextOvl 20 give "460.0". In the tick
    // form the correction is 20 - 60, giving "-40.0".
    if (n.rest)
        return oldTime ? ms4(double(n.length) + double(n.toolShift) - double(n.nextPre) + double(n.nextOvl))
                       : TickLengthSpec(n.fileTicks, n.tempo, double(n.nextOvl) - double(n.nextPre));
    if (!n.patch.isEmpty() || n.direct || oldTime) return ms4(n.sounding + double(n.toolShift));
    // A sung note with pre 80, nextPre 60 and nextOvl 20 gets correction +40, written "+40.0".
    return TickLengthSpec(n.fileTicks, n.tempo, double(n.pre) - double(n.nextPre) + double(n.nextOvl));
}

void GetRenderFileNames(Song& song, QString& path, MissingSampleMarks* marks, MissingSamples* missing) {
    if (path.isEmpty()) {
        song.CacheDir = CacheFolderFor(PathText::join(TempFolder, QStringLiteral("temp")));
        path = PathText::join(TempFolder, QStringLiteral("temp.bat"));
    } else {
        // Lowered so that ".TVX" or ".Bat" select the same case as their lower-case spelling.
        const QString extension = PathText::extension(path).toLower();
        if (extension == u".wsq" || extension == u".tvx") {
            song.CacheDir = CacheFolderFor(PathText::withoutExtension(path));
            path = PathText::join(TempFolder, QStringLiteral("temp.bat"));
        } else if (extension == u".bat") {
            song.CacheDir = CacheFolderFor(PathText::withoutExtension(path));
        } else {
            song.CacheDir = CacheFolderFor(path);
            path += QStringLiteral(".bat");
        }
    }
    if (song.ProjectName.isEmpty()) {
        song.ProjectName = PathText::filePart(song.ProjectPath);
        if (song.host()) song.host()->UpdateCaption();
    }
    if (PathText::extension(song.OutFile).compare(QStringLiteral(".wav"), Qt::CaseInsensitive) != 0)
        song.OutFile += QStringLiteral(".wav");
    // The whole song: notes 0 to the last, named after the project.
    WriteRenderBatch(song, song.ProjectName, path, 0, song.noteCount() - 1, song.OutFile, marks, missing);
}

void WriteRenderBatch(Song& song, const QString& projectName, const QString& batchPath, int32_t first, int32_t last,
                      QString& outputName, MissingSampleMarks* marks, MissingSamples* missing) {
    if (first == -1 && last == -1) return;
    if (first > song.lastNote()) return;
    // Any other range starting before the first note names notes that do not exist.
    if (first < 0) throw InvalidCallError();
    const Settings& s = settings();

    LoadPrefixMap(song.VoiceDir);

    // These start at the values the batch header sets (env DefaultEnvelope, flag ProjectFlags, stp
    // 0). A note writes a set line for them only when its value differs from the one in force.
    QString lastEnv = DefaultEnvelope();
    QString lastFlags = song.ProjectFlags;
    float lastStp = 0;

    // File names: the per-note batch beside the render batch.
    const QString folder = PathText::folderPart(batchPath);
    const QString base = PathText::baseName(batchPath);
    const QString helperName = base + QStringLiteral("_helper.bat");
    // Without a song cache folder, one named after the batch's base name in the temporary folder
    // is used.
    const QString cacheDir =
        song.CacheDir.isEmpty() ? CacheFolderFor(PathText::join(TempFolder, base)) : song.CacheDir;
    if (outputName.isEmpty()) outputName = base + QStringLiteral(".wav");

    // Every note is worked out and every value checked before a file is touched: a value that would
    // break its batch line refuses the whole render.
    RenderNotePlanner planner(song, first, marks);
    std::vector<RenderNotePlan> plans;
    const qint32 lastIndex = song.lastNote();
    // Planned in index order from `first`, the planner's start; a `last` past the song's end stops
    // at its last note.
    for (qint32 i = first; i <= last && i <= lastIndex; ++i) plans.push_back(planner.Plan(i));
    if (missing) {
        // Cleared on every call, so the list only holds this range's notes.
        missing->clear();
        for (const RenderNotePlan& plan : plans) missing->add(song, plan);
    }
    CheckRenderValues({projectName, song.VoiceDir, song.Tool1, song.Tool2, outputName, cacheDir, helperName,
                       song.ProjectFlags},
                      plans);

    // The per-note batch's older copies go first.
    for (const QString& name : FileSystem::list(folder, base + QStringLiteral("_helper*.bat"), false)) {
        // A helper whose short path cannot be obtained is left in place.
        const QString shortPath = GetShortPath(PathText::join(folder, name));
        if (!shortPath.isEmpty()) QFile::remove(shortPath);
    }

    // Opened first, so a folder that cannot take the file fails before anything else changes.
    // (a new file beside it, dropped at once: a batch that stands is not touched).
    {
        ReplacingFile probe(batchPath);
        if (!probe.isOpen()) throw FileError(probe.errorText(), 75);
    }

    // The text is assembled whole in memory; the disk is written only after the loop, or in the
    // handler below.
    BatchText b;
    try {
        b.line(QStringLiteral("@rem project=") + projectName);
        b.line(QStringLiteral("@set tempo=") + plain(song.Tempo));
        b.line(QStringLiteral("@set samples=44100"));
        b.line(QStringLiteral("@set oto=") + song.VoiceDir);
        b.line(QStringLiteral("@set tool=") + song.Tool1);
        b.line(QStringLiteral("@set vorsa=") + song.Tool2);
        b.line(QStringLiteral("@set output=") + outputName);
        b.line(QStringLiteral("@set helper=") + helperName);
        b.line(QStringLiteral("@set cachedir=") + cacheDir);
        b.line(QStringLiteral("@set flag=\"") + song.ProjectFlags + u'"');
        b.line(QStringLiteral("@set env=") + DefaultEnvelope());
        b.line(QStringLiteral("@set stp=0"));
        b.line();
        // Deletes the output and its two parts, so a partial result from an earlier run is not
        // mistaken for this one.
        b.line(QStringLiteral("@del \"%output%\""));
        // Parts left by an aborted run would otherwise be appended to.
        b.line(QStringLiteral("@del \"%output%.whd\""));
        b.line(QStringLiteral("@del \"%output%.dat\""));
        // The helper's cache renderings and its "if exist" test both need this folder.
        if (s.CacheEnable) b.line(QStringLiteral("@mkdir \"%cachedir%\""));
        b.line();

        for (const RenderNotePlan& n : plans) {
            const qint32 i = n.index;
            if (n.rest) {
                if (n.tempo != n.tempoBefore) b.line(QStringLiteral("@set tempo=") + plain(n.tempo));
                // A rest appends R.wav from the voice folder with offset 0 for the rest's length;
                // tempo is reset only when it changes at the rest.
                b.line(QStringLiteral("\"%tool%\" \"%output%\" \"%oto%\\R.wav\" 0 ") + ToolLengthText(n, s.OldTime) +
                       QStringLiteral(" 0 0"));
                continue;
            }

            // Lines before the tool call.
            b.line(QStringLiteral("@set params=") + n.intensity + u' ' + n.modulation + u' ' + n.pitchText);
            if (n.flags != lastFlags) {
                b.line(QStringLiteral("@set flag=\"") + n.flags + u'"');
                lastFlags = n.flags;
            }
            if (n.tempo != n.tempoBefore) b.line(QStringLiteral("@set tempo=") + plain(n.tempo));
            // An envelope line is skipped only when the note has no positive overlap and the same
            // envelope. lastEnv follows every sung note either way.
            if (!(n.ovl <= 0 && n.env == lastEnv)) b.line(QStringLiteral("@set env=") + n.env);
            lastEnv = n.env;
            if (n.stp != lastStp) {
                b.line(QStringLiteral("@set stp=") + plain(n.stp));
                lastStp = n.stp;
            }
            b.line(QStringLiteral("@set vel=") + plain(n.velocity));
            // The cache file name is per note; the helper reuses it when it exists.
            if (s.CacheEnable) b.line(QStringLiteral("@set temp=\"%cachedir%\\") + n.cacheFileName + u'"');
            if (!n.expression.isEmpty()) b.line(QStringLiteral("@set expression=") + n.expression);
            for (const QString& entry : n.userVariables) b.line(QStringLiteral("@set ") + entry.mid(1));

            // The tool call.
            const QString lengthText = ToolLengthText(n, s.OldTime);
            // A patch sample is called by its path from the project path. A direct sample starts
            // at its offset plus stp. Any other note goes through the helper with the nine
            // arguments it expects.
            if (!n.patch.isEmpty()) {
                b.line(QStringLiteral("@\"%tool%\" \"%output%\" \"") + n.patchPath(song.ProjectPath) + QStringLiteral("\" %stp% ") +
                       lengthText + QStringLiteral(" %env%"));
            } else if (n.direct) {
                b.line(QStringLiteral("@\"%tool%\" \"%output%\" \"%oto%\\") + n.name + n.sampleExt +
                       QStringLiteral("\" ") + ms4(double(n.stp) + n.offset) + u' ' + lengthText + QStringLiteral(" %env%"));
            } else {
                b.line(QStringLiteral("call %helper% \"%oto%\\") + n.name + n.sampleExt + QStringLiteral("\" ") +
                       n.noteName + u' ' + lengthText + u' ' + plain(n.pre) + u' ' + ms4(n.offset) + u' ' + plain(n.required) +
                       u' ' + ms4(n.consonant) + u' ' + ms4(n.cutoff) + u' ' + QString::number(i));
            }

            // Lines after the call: the note's own variables are cleared.
            if (!n.expression.isEmpty()) b.line(QStringLiteral("@set expression="));
            for (const QString& entry : n.userVariables)
                b.line(QStringLiteral("@set ") + entry.mid(1).section(u'=', 0, 0) + u'=');
        }

        b.line();
        if (!s.CacheEnable) {
            // Only the non-cache variant leaves this shared temporary rendering behind.
            b.line(QStringLiteral("@del temp$$$.wav"));
            b.line();
        }
        // The parts are joined only when both exist. A binary copy puts the header part before the
        // data part into the output, and then the parts are removed.
        b.line(QStringLiteral("@if not exist \"%output%.whd\" goto E"));
        b.line(QStringLiteral("@if not exist \"%output%.dat\" goto E"));
        b.line(QStringLiteral("copy /Y \"%output%.whd\" /B + \"%output%.dat\" /B \"%output%\""));
        b.line(QStringLiteral("del \"%output%.whd\""));
        b.line(QStringLiteral("del \"%output%.dat\""));
        b.line(QStringLiteral(":E"));
    } catch (...) {
        // What was written so far stays on disk; the failure goes on to the caller.
        try {
            // A failure of this partial write is swallowed, so the caller sees the original
            // exception.
            writeFile(batchPath, b.text());
        } catch (...) {
        }
        throw;
    }
    writeFile(batchPath, b.text());
    // The helper is written after the render batch; its text depends only on the settings.
    writeFile(PathText::join(folder, helperName), helperText());

    if (SongHost* host = song.host()) {
        host->DrawBackground();
        host->DrawNotes();
    }
}

}  // namespace tova
