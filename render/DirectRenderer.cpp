#include "render/DirectRenderer.h"

#include "core/FileHelpers.h"
#include "core/Processes.h"
#include "core/Settings.h"
#include "core/WaveFiles.h"
#include "platform/EventGuard.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "platform/SystemPaths.h"
#include "render/AliasLookup.h"
#include "render/CacheFiles.h"
#include "render/CacheFolderLookup.h"
#include "render/FreqTableCallback.h"
#include "render/LibraryToolRoad.h"
#include "render/ProgramToolRoad.h"
#include "render/RenderBatch.h"
#include "render/RenderLeftovers.h"
#include "render/RenderNotePlanner.h"
#include "render/RenderNotePlan.h"
#include "render/RenderProgress.h"
#include "render/RenderReuse.h"
#include "render/RenderValueCheck.h"
#include "render/RenderWindow.h"
#include "platform/lean/Files.h"
#include "platform/lean/WorkerThreads.h"
#include "render/ToolLibraries.h"
#include "render/ToolTrust.h"
#include "song/ProjectPaths.h"
#include "song/Song.h"
#include "tools/catena/CatenaCarry.h"
#include "tools/catena/CatenaParts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>

#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

namespace tova {
namespace {

constexpr int kSlideMs = 200;
// A re-render with the cache on appends only the pieces that changed, taking the rest from the
// previous output (see render/RenderReuse.h).
constexpr bool kReuseOutput = true;
constexpr std::chrono::milliseconds kEventInterval{10};

// A folder text without separator or drive mark is relative.
bool isRelative(const QString& path) { return !path.contains(u'/') && !path.contains(u'\\') && !path.contains(u':'); }

void removeFile(const QString& path) { QFile::remove(FileSystem::resolve(path)); }

// What tool 1 keeps of an output while it is built: its two parts (see tools/catena/CatenaParts.h).
QStringList partsOf(const QString& output) {
    QStringList parts;
    for (const char* suffix : CatenaParts::PartSuffixes) parts << output + QLatin1StringView(suffix);
    return parts;
}

// Removes tool 1's parts of an output, and what its program form kept of their end in its own folder
// (see tools/catena/CatenaCarry.h).
void removeParts(const QString& output) {
    const QStringList parts = partsOf(output);
    CatenaCarry::forget(QFile::encodeName(FileSystem::resolve(parts[1])).toStdString());
    for (const QString& part : parts) removeFile(part);
}

// The carry tool 1's library keeps for the end of the parts of `output` (NaN when it cannot tell).
double freshCarry(const QString& output) {
    std::int64_t frames = 0;
    double carry = 0;
    return ToolLibraries::instance().CatenaOutputEnd(output, frames, carry) == 0 ? carry : std::nan("");
}

// An empty file at `path` as written (in place of one there): a failure is met at the first append.
void makeEmpty(const QString& path) {
    (void)lean::Files::writeAtomically(QFile::encodeName(path).toStdString(), std::string_view(), nullptr, false);
}

}  // namespace

// One append of tool 1, as appendNote makes it for a note.
struct DirectRenderer::Piece {
    enum Kind { Rest, Patch, Direct, Note } kind = Rest;
    QString input;
    float stp = 0;
    double offset = 0;
    QString length;
    QString envelope;
};

// A note on its way to the output: planned, perhaps being rendered by a worker, appended in turn.
struct DirectRenderer::Pending {
    RenderNotePlan plan;
    QString noteFile;        // the rendered note to append ("" when the note needs no rendering)
    bool ownNoteFile = false;  // a temporary note file of this note alone, deleted once appended
    std::future<void> job;   // the worker's rendering, when one renders it
};

// What one render works with.
struct DirectRenderer::Run {
    std::unique_ptr<ToolRoad> road;
    QString output;
    QString folder;       // of the path argument
    QString cacheFolder;
    QString tempNoteFile;  // the note file while the render cache is off
    std::unique_ptr<lean::WorkerThreads> workers;  // notes rendered side by side (roads that allow it)
    std::deque<Pending> pending;             // in song order
    std::vector<RenderNotePlan> plans;       // every note of the range, worked out before anything is touched
    // The notes' cache files: whether a note's rendering is there (in any letter case), and its older
    // renderings, deleted before the note renders again; and where the render's own files stand (its
    // record, a reuse's parts). A name there as written is one look; the folder is read at most once,
    // and only its names of the render's notes and of its own files are kept (see
    // render/CacheFolderLookup.h).
    CacheFolderLookup cacheLookup;
    bool hasCacheFile(const QString& name) { return cacheLookup.has(name); }
    // Where tool 1 appends: the output's parts, or with a reuse the temporary parts of the pieces
    // appended afresh.
    QString appendTarget;
    QString recordName;                          // the render record's (see render/RenderReuse.h)
    QString recordPlace;                         // where it was found, or is to be written
    // With a reuse, whether the temporary parts were made (only when a piece is appended afresh).
    bool partsMade = false;
    QStringList keys;                            // each note's piece key (with the render cache on)
    QHash<QString, QString> inputStamps;         // size and time of the inputs that are no cache files
    std::optional<RenderReuse::Reuse> reuse;     // the pieces appended afresh, when the old output is reused
    RenderReuse::OldOutput oldOutput;

    // Waits for every job handed out (their notes' files are then whole), without appending.
    void settle() {
        for (Pending& p : pending)
            if (p.job.valid()) p.job.wait();
    }
    ~Run() { settle(); }
};

DirectRenderer::DirectRenderer(Song& song, RenderWindow& window) : song_(song), window_(window) {}

DirectRenderer::~DirectRenderer() = default;

std::unique_ptr<ToolRoad> DirectRenderer::MakeRoad(bool library) {
    if (library) return std::make_unique<LibraryToolRoad>(&FreqTableCallback);
    return std::make_unique<ProgramToolRoad>(song_.Tool1, song_.Tool2);
}

RenderEnd DirectRenderer::RenderDirect(const QString& projectName, const QString& path, qint32 first, qint32 last,
                                       QString& outputName) {
    Q_UNUSED(projectName);  // the batch's comment line has no counterpart here
    if (first == -1 && last == -1) return RenderEnd::Finished;
    Settings& s = settings();
    RenderProgress& progress = window_.Progress();
    bool stopped = false;
    bool progressStarted = false;
    bool retryFull = false;
    Run run;
    try {
        const QString base = PathText::baseName(path);
        run.folder = PathText::folderPart(path);
        // The output lies beside the path unless its name gives a folder of its own (the tools run in
        // the program folder, which is no place for it).
        if (outputName.isEmpty()) outputName = base + QStringLiteral(".wav");
        if (isRelative(outputName)) outputName = PathText::join(run.folder, outputName);
        run.output = outputName;
        // Any other range starting before the first note names notes that do not exist.
        if (first < 0) throw InvalidCallError();

        // Every note is worked out and every value checked before a file is touched.
        LoadPrefixMap(song_.VoiceDir);
        RenderNotePlanner planner(song_, first, &window_);
        for (qint32 i = first; i <= last && i <= song_.lastNote(); ++i) run.plans.push_back(planner.Plan(i));
        missing_.clear();
        for (const RenderNotePlan& plan : run.plans) missing_.add(song_, plan);
        run.cacheFolder = song_.CacheDir.isEmpty() ? CacheFolderFor(base) : song_.CacheDir;
        if (isRelative(run.cacheFolder)) run.cacheFolder = PathText::join(run.folder, run.cacheFolder);
        CheckRenderValues({projectName, song_.VoiceDir, song_.Tool1, song_.Tool2, run.output, run.cacheFolder, QString(),
                           song_.ProjectFlags},
                          run.plans);

        // The tool programs run only when the user allows them; the libraries are the program's own.
        if (ToolLibraries::FindVorsaLibrary(SystemPaths::programFolder()).isEmpty()) s.UseDLL = false;
        if (!s.UseDLL && !ConfirmProjectTools(song_.Tool1, song_.Tool2)) {
            window_.SetWindowEnabled(true);
            return RenderEnd::Stopped;
        }

        // The render's files in the cache folder are looked up by one lookup, made before any of them
        // (the folder as it is on disk, looked up once: a file is then looked for as written).
        run.recordName = PathText::filePart(RenderReuse::recordPath(run.cacheFolder, run.output));
        const QString partsName = PathText::filePart(run.output) + QStringLiteral(".reuse");
        run.cacheLookup = CacheFolderLookup(FileSystem::resolve(run.cacheFolder), run.plans.empty() ? 0 : run.plans.front().index,
                                            run.plans.empty() ? -1 : run.plans.back().index,
                                            QStringList{run.recordName} + partsOf(partsName));
        // Whether a killed render's parts may stand there, asked before this render's look for its leftovers.
        const bool cacheMayHoldLeftovers = RenderLeftovers::MayHoldLeftovers(run.cacheFolder);

        // The previous output is held open when its record describes it, so that what did not change
        // can be taken from it after its name is gone.
        run.recordPlace = run.cacheLookup.placeOf(run.recordName);
        std::optional<RenderReuse::Record> record;
        if (kReuseOutput && reuseAllowed_ && s.CacheEnable && s.UseDLL) {
            record = RenderReuse::readRecord(run.recordPlace);
            if (record && !run.oldOutput.open(run.output, *record)) record.reset();
        }
        // A stale output and parts left by an aborted run must not survive into this one: whatever
        // fails from here on, no output is taken for this render's (nor a record of one).
        if (FileSystem::exists(run.output)) removeFile(run.output);
        removeParts(run.output);
        QFile::remove(run.recordPlace);
        if (s.CacheEnable && !FileSystem::isFolder(run.cacheFolder)) QDir().mkpath(FileSystem::resolve(run.cacheFolder));
        // Without the cache the one note file lives in the cache folder, or beside the path when that
        // folder does not exist.
        run.tempNoteFile = PathText::join(FileSystem::isFolder(run.cacheFolder) ? run.cacheFolder : run.folder,
                                          QStringLiteral("temp$$$.wav"));
        // Temporary files a killed render left of this render's files.
        RenderLeftovers::RemoveBeforeRender(run.output, {run.folder, run.cacheFolder}, run.cacheFolder);

        run.road = MakeRoad(s.UseDLL);

        const qint32 count = last - first + 1;
        const bool animate = last > first;
        progress.Start(0, qMax(count, 0), kSlideMs, animate);
        progressStarted = true;
        if (animate) window_.SetWindowEnabled(false);
        SetFreqTableWindow(&window_);
        QDir::setCurrent(SystemPaths::programFolder());
        StopRequested = 0;
        SetConcurrentStop(0);
        const unsigned workers = workers_ > 0 ? workers_ : lean::WorkerThreads::cores();
        if (count > 1 && workers > 1) run.workers = std::make_unique<lean::WorkerThreads>(workers);
        run.appendTarget = run.output;
        if (s.CacheEnable) {
            // A note whose cache file is gone is rendered again, as without a record, so it counts as
            // changed (its key in the record, made once it is rendered, is the plain one).
            QStringList compared;
            for (const RenderNotePlan& plan : run.plans) {
                const Piece piece = pieceOf(plan, noteFileOf(run, plan));
                run.keys << pieceKey(run, piece);
                const bool missing = record && piece.kind == Piece::Note && !run.hasCacheFile(plan.cacheFileName);
                compared << (missing ? run.keys.back() + QStringLiteral("\tmissing") : run.keys.back());
            }
            if (record) run.reuse = RenderReuse::findReuse(record->keys, compared);
            // A record whose pieces do not lay out the output it describes (written by another build's
            // arithmetic, or changed by hand) is not taken: the song is rendered whole.
            if (run.reuse && run.reuse->oldTotal != run.oldOutput.dataFrames()) run.reuse.reset();
            if (run.reuse) {
                run.appendTarget = PathText::join(run.cacheFolder, partsName);
                // Parts a killed render left go first (the first of their spellings, as a look by name
                // finds it), looked for only where such can stand: a render that ends removes its own.
                // The parts are made only for pieces appended afresh, empty under their names as
                // written, so that the appends find them so, with the carry of the output's end where
                // they begin: a render again of what did not change looks for none.
                const QStringList parts = partsOf(partsName);
                if (cacheMayHoldLeftovers)
                    for (const QString& part : parts) QFile::remove(run.cacheLookup.placeOf(part));
                if (run.reuse->newEnd > run.reuse->first) {
                    for (const QString& part : parts.first(2)) makeEmpty(PathText::join(run.cacheFolder, part));
                    run.partsMade = true;
                    // The carry lives where tool 1's library keeps it, for the appends to find.
                    if (ToolLibraries::instance().CatenaKeepEnd(run.appendTarget, 0, run.reuse->headCarry) != 0)
                        throw IoError(run.appendTarget + QStringLiteral(".dat"));
                }
            } else {
                run.oldOutput.close();
            }
        }
        // The window's events (the stop link among them) are handled before the first note and then
        // every few milliseconds: a note that is only appended takes far less than a look at them.
        std::optional<std::chrono::steady_clock::time_point> eventsHandled;
        for (std::size_t k = 0; k < run.plans.size(); ++k) {
            // The pieces that did not change are not appended again.
            if (run.reuse && (int(k) < run.reuse->first || int(k) >= run.reuse->newEnd)) continue;
            const RenderNotePlan& plan = run.plans[k];
            const auto now = std::chrono::steady_clock::now();
            if (!eventsHandled || now - *eventsHandled >= kEventInterval) {
                QCoreApplication::processEvents();
                eventsHandled = now;
            }
            SetConcurrentStop(StopRequested);
            if (StopRequested != 0) {
                stopped = true;
                break;
            }
            progress.SetMaximum(count);
            progress.SetStatus(song_.Lyrics.at(plan.index), plan.index - first + 1);
            startNote(run, plan);
            // Append what is ready, and keep no more notes under way than there are workers.
            const std::size_t bound = run.workers ? run.workers->count() : 0;
            while (!run.pending.empty() && (run.pending.size() > bound || isReady(run.pending.front())))
                appendNext(run);
        }
        // The notes under way when a stop came are finished and appended too: they are notes done.
        while (!run.pending.empty()) appendNext(run);

        if (!s.CacheEnable) removeFile(run.tempNoteFile);
        const QStringList parts = partsOf(run.output);
        const QString &whd = parts[0], &dat = parts[1];
        if (run.reuse) {
            // The output once: the old data before the fresh pieces, theirs, and the old data after them.
            const QString freshData = run.partsMade ? run.appendTarget + QStringLiteral(".dat") : QString();
            const auto fresh = run.partsMade ? RenderReuse::stampOf(freshData) : std::nullopt;
            if (stopped) {
                // The notes done so far, as a whole render stopped there leaves them: the old data before
                // the fresh pieces (no later piece reaches back into it) and the fresh pieces appended.
                RenderReuse::Reuse done = *run.reuse;
                done.middleFrames = fresh ? fresh->size / 2 : 0;
                done.oldTailFrom = done.oldTotal;
                done.newTotal = done.headFrames + done.middleFrames;
                run.oldOutput.writeSpliced(done, freshData, run.output);
            } else if ((fresh ? fresh->size : 0) != run.reuse->middleFrames * 2 ||
                       (run.partsMade && freshCarry(run.appendTarget) != run.reuse->middleCarry)) {
                retryFull = true;  // not what the pieces make: render the whole output instead
            } else {
                run.oldOutput.writeSpliced(*run.reuse, freshData, run.output);
            }
            run.oldOutput.closeInBackground();
            if (run.partsMade) removeParts(run.appendTarget);
        } else {
            if (FileSystem::exists(whd) && FileSystem::exists(dat)) ToolLibraries::instance().AppendFiles(whd, dat, run.output);
            removeParts(run.output);
        }
    } catch (const RenderValueError&) {
        // Refused before anything was touched; the caller says why.
        window_.SetWindowEnabled(true);
        throw;
    } catch (...) {
        // Ended by a failure: nothing is joined, and no part is left behind; nor an older output, which
        // would pass for this render's when the failure came before it was removed. The notes still
        // being rendered are let finish first, so that nothing writes after the clean-up.
        run.settle();
        RenderLeftovers::CacheFolderUnclean(run.cacheFolder);  // a tool may have been killed mid-write
        for (const Pending& p : run.pending)
            if (p.ownNoteFile) removeFile(p.noteFile);
        if (!run.output.isEmpty()) {
            removeFile(run.output);
            removeParts(run.output);
        }
        if (run.partsMade) removeParts(run.appendTarget);
        if (!run.recordPlace.isEmpty()) QFile::remove(run.recordPlace);
        SetFreqTableWindow(nullptr);
        if (progressStarted) progress.Finish();
        window_.SetWindowEnabled(true);
        if (EventGuard::debugMode()) throw;
        return RenderEnd::Finished;
    }
    // The record of a finished render, for the next one to reuse its output.
    if (s.CacheEnable && !stopped && !retryFull)
        if (const auto stamp = RenderReuse::stampOf(run.output))
            RenderReuse::writeRecord(run.cacheLookup.placeOf(run.recordName), {run.output, stamp->size, stamp->mtimeNs, run.keys});
    SetFreqTableWindow(nullptr);
    progress.Finish();
    window_.SetWindowEnabled(true);
    if (retryFull) {
        reuseAllowed_ = false;
        struct Allow {
            bool& allowed;
            ~Allow() { allowed = true; }
        } allowAgain{reuseAllowed_};
        return RenderDirect(projectName, path, first, last, outputName);
    }
    return stopped ? RenderEnd::Stopped : RenderEnd::Finished;
}

bool DirectRenderer::isReady(const Pending& p) {
    return !p.job.valid() || p.job.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void DirectRenderer::startNote(Run& run, const RenderNotePlan& n) {
    Pending p;
    p.plan = n;
    if (n.rest || !n.patch.isEmpty() || n.direct) {
        run.pending.push_back(std::move(p));
        return;
    }
    const bool cached = settings().CacheEnable;
    p.noteFile = cached ? PathText::join(run.cacheFolder, n.cacheFileName) : run.tempNoteFile;
    if (cached && run.hasCacheFile(n.cacheFileName)) {
        run.pending.push_back(std::move(p));
        return;
    }
    // The note's older renderings go first, as in the per-note batch.
    if (cached)
        for (const QString& older : run.cacheLookup.renderingsOf(n.index)) QFile::remove(older);
    NoteRenderCall call;
    call.samplePath = n.toolSamplePath(song_.VoiceDir);
    call.noteFile = p.noteFile;
    call.noteName = n.noteName;
    call.velocity = n.velocity;
    call.flags = n.flags;
    call.offset = n.offset;
    call.requiredLength = n.required;
    call.consonant = n.consonant;
    call.cutoff = n.cutoff;
    call.intensity = n.intensity;
    call.modulation = n.modulation;
    call.pitchText = n.pitchText;
    call.tempo = n.tempo;

    // A note whose sample's frequency table is still to be made (or is remade by its flags) renders
    // here, in order, after the notes before it: the table's progress shows in the window and no other
    // note reads the table while it is written.
    const bool makesTable = call.flags.contains(u'G') || !FileSystem::isFile(FrqTableOf(call.samplePath));
    if (run.workers && !makesTable) {
        // Every note under way needs a note file of its own.
        NoteRenderCall own = call;
        if (!cached)
            own.noteFile = PathText::join(PathText::folderPart(run.tempNoteFile),
                                          QStringLiteral("temp$$$%1.wav").arg(n.index));
        if (ToolRoad::RenderJob job = run.road->PrepareRender(own)) {
            p.noteFile = own.noteFile;
            p.ownNoteFile = !cached;
            p.job = run.workers->submit(std::move(job));
            run.pending.push_back(std::move(p));
            return;
        }
    }
    while (!run.pending.empty()) appendNext(run);
    run.road->RenderNote(call);
    run.pending.push_back(std::move(p));
}

void DirectRenderer::appendNext(Run& run) {
    Pending& p = run.pending.front();
    if (p.job.valid()) {
        // The window stays live while the note is finished.
        while (p.job.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            QCoreApplication::processEvents();
        p.job.get();  // a failure of the note renderer goes on from here
    }
    appendNote(run, p);
    if (p.ownNoteFile) removeFile(p.noteFile);
    run.pending.pop_front();
}

QString DirectRenderer::noteFileOf(const Run& run, const RenderNotePlan& n) const {
    if (n.rest || !n.patch.isEmpty() || n.direct) return QString();
    return settings().CacheEnable ? PathText::join(run.cacheFolder, n.cacheFileName) : run.tempNoteFile;
}

DirectRenderer::Piece DirectRenderer::pieceOf(const RenderNotePlan& n, const QString& noteFile) const {
    Piece piece;
    piece.length = ToolLengthText(n, settings().OldTime);  // the render batch's
    piece.stp = n.stp;
    piece.envelope = n.env;
    if (n.rest) {
        piece.input = PathText::join(song_.VoiceDir, QStringLiteral("R.wav"));
        piece.envelope.clear();  // the road's own, without overlap
    } else if (!n.patch.isEmpty()) {
        piece.kind = Piece::Patch;
        piece.input = n.patchPath(song_.ProjectPath);
    } else if (n.direct) {
        piece.kind = Piece::Direct;
        piece.input = n.samplePath(song_.VoiceDir);
        piece.offset = n.offset;
    } else {
        piece.kind = Piece::Note;
        piece.input = noteFile;
    }
    return piece;
}

QString DirectRenderer::pieceKey(Run& run, const Piece& piece) const {
    static const QString kinds[] = {QStringLiteral("rest"), QStringLiteral("patch"), QStringLiteral("direct"),
                                    QStringLiteral("note")};
    // A cache file's name stands for its content; any other input is known by its size and time.
    QString stamp;
    if (piece.kind != Piece::Note) {
        auto at = run.inputStamps.find(piece.input);
        if (at == run.inputStamps.end()) {
            const auto st = RenderReuse::stampOf(piece.input);
            at = run.inputStamps.insert(piece.input, st ? QString::number(st->size) + u' ' + QString::number(st->mtimeNs)
                                                        : QStringLiteral("missing"));
        }
        stamp = *at;
    }
    const QString start = QString::number(double(piece.stp), 'g', 9) + u' ' + QString::number(piece.offset, 'g', 17);
    return RenderReuse::pieceKey(settings().UseDLL ? QStringLiteral("library") : QStringLiteral("program"),
                                 kinds[piece.kind], piece.length, piece.envelope, piece.input, start, stamp);
}

void DirectRenderer::appendNote(Run& run, const Pending& p) {
    const Piece piece = pieceOf(p.plan, p.noteFile);
    ToolRoad& road = *run.road;
    const QString& out = run.appendTarget;
    switch (piece.kind) {
    case Piece::Rest: road.AppendRest(out, piece.input, piece.length); return;
    case Piece::Patch: road.AppendPatch(out, piece.input, piece.stp, piece.length, piece.envelope); return;
    case Piece::Direct: road.AppendDirect(out, piece.input, piece.offset, piece.stp, piece.length, piece.envelope); return;
    case Piece::Note: road.AppendNote(out, piece.input, piece.stp, piece.length, piece.envelope); return;
    }
}

}  // namespace tova
