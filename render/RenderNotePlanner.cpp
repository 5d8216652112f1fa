#include "render/RenderNotePlanner.h"

#include "core/DefaultEnvelope.h"
#include "core/NoteNames.h"
#include "core/Settings.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "platform/Vb.h"
#include "render/AliasLookup.h"
#include "render/CacheFiles.h"
#include "render/MissingSampleMarks.h"
#include "render/NoteRenderParams.h"
#include "render/NoteTiming.h"
#include "render/RenderBatch.h"
#include "render/RenderValueCheck.h"
#include "song/LyricText.h"
#include "song/NoteExtension.h"
#include "song/PitchCurves.h"
#include "song/PitchText.h"
#include "song/ReservedNoteVariables.h"
#include "song/Song.h"
#include "tools/catena/CatenaLength.h"

#include <cmath>

namespace tova {
namespace {

// The option entries of a note whose key begins with "@", in list order.
QStringList atEntries(const QString& ext) {
    QStringList out;
    const QString options = NoteExtField(ext, ExtOptions);
    if (options.isEmpty()) return out;
    for (const QString& entry : options.split(OptionSeparator())) {
        if (entry.startsWith(u'@')) out << entry;
    }
    return out;
}

// An envelope with its overlap, the eighth value, set to `overlap`.
QString withOverlap(const QString& env, float overlap) {
    QStringList values = env.split(u' ');
    values.resize(11);
    values[7] = Vb::SingleText(overlap);
    while (!values.isEmpty() && values.back().isEmpty()) values.removeLast();
    return values.join(u' ');
}

}  // namespace

bool RenderNotePlanner::sampleExists(const QString& voiceDir, const QString& name, const QString& extension) {
    const QString path = PathText::join(voiceDir, name + extension);
    const auto known = sampleFiles_.constFind(path);
    if (known != sampleFiles_.cend()) return *known;
    const bool exists = FileSystem::isFile(path);
    sampleFiles_.insert(path, exists);
    return exists;
}

QString RenderNotePlanner::spelledExtension(const QString& voiceDir, const QString& name, const QString& extension,
                                            const QString& otoFile) {
    // The record's own spelling when it is this sample's file with the extension in another case. The
    // tools get the sample as oto.ini spells it, as a bank's tables were made by tools given its lines:
    // "a.wav" finds "a_wav.frq" (and a table made now is named so) also where the file is "A.WAV".
    if (otoFile.size() == name.size() + extension.size() && otoFile.startsWith(name) &&
        otoFile.right(extension.size()).compare(extension, Qt::CaseInsensitive) == 0)
        return otoFile.right(extension.size());
    const QString path = PathText::join(voiceDir, name + extension);
    const auto known = spelledExtensions_.constFind(path);
    if (known != spelledExtensions_.cend()) return *known;
    // A sample no record names (the lyric itself): the file-system layer finds "a.wav" as "a.WAV" when
    // only that is there, and the tools get the file as it is spelled on disk, as the frequency-table
    // generator does, which goes by the files on disk.
    const QString onDisk = FileSystem::resolve(path).right(extension.size());
    const QString result = onDisk.compare(extension, Qt::CaseInsensitive) == 0 ? onDisk : extension;
    spelledExtensions_.insert(path, result);
    return result;
}

float RenderNotePlanner::NoteLengthMs(qint32 ticks, float tempo) {
    return float(Vb::Int(double(ticks) / double(tempo) * 31250.0 + 0.5) * 0.001);
}

namespace {

float tempoBefore(const Song& song, qint32 first) {
    float tempo = song.Tempo;
    FindTempoAt(song, song.Tempo, first - 1, tempo);
    return tempo;
}

// The song's lengths as its file holds them in place of its own for as long as it lives.
class FiledLengths {
public:
    FiledLengths(QList<qint32>& song, QList<qint32>& filed) : song_(song), filed_(filed) { song_.swap(filed_); }
    ~FiledLengths() { song_.swap(filed_); }
    FiledLengths(const FiledLengths&) = delete;
    FiledLengths& operator=(const FiledLengths&) = delete;

private:
    QList<qint32>& song_;
    QList<qint32>& filed_;
};

}  // namespace

RenderNotePlanner::RenderNotePlanner(Song& song, qint32 first, MissingSampleMarks* marks)
    : song_(song),
      marks_(marks),
      timing_(song.Tempo),
      tempo_(tempoBefore(song, first)),
      songCarry_(song.Tempo),
      rangeCarry_(tempo_) {
    // The next note's tempo starts as the tempo in force at the first note, its own included.
    nextTempo_ = tempo_;
    GetNoteTempo(song, first, nextTempo_);
    // Shared with the song's own while they are whole file ticks: copied only when one is not.
    fileLengths_ = song.Lengths;
    carryTo(first - 1);
    prevLength_ = first <= 0 ? 0.0f : NoteLengthMs(fileLengths_.at(first - 1), tempo_);
}

void RenderNotePlanner::carryTo(qint32 last) {
    last = qMin(last, song_.lastNote());
    for (; carried_ <= last; ++carried_) {
        const qint32 own = song_.Lengths.at(carried_);
        const qint64 filed = songCarry_.next(own, song_.NoteExt.at(carried_));
        // A length of no whole tick (0 or less) stays as it is: no file holds it, and it moves nothing.
        if (own >= 1 && filed * 4 != own) fileLengths_[carried_] = qint32(filed * 4);
    }
}

RenderNotePlan RenderNotePlanner::Plan(qint32 i) {
    carryTo(i + 2);
    const qint32 own = song_.Lengths.at(i);
    const qint64 toolTicks = rangeCarry_.next(own, song_.NoteExt.at(i));
    RenderNotePlan p;
    {
        const FiledLengths filed(song_.Lengths, fileLengths_);
        p = plan(i);
    }
    p.fileTicks = toolTicks;
    const bool carriedOtherwise = p.ticks >= 1 && toolTicks * 4 != p.ticks;
    if (carriedOtherwise) p.toolShift = NoteLengthMs(qint32(toolTicks * 4), p.tempo) - p.length;
    // A note's pre-utterance and overlap are fitted to the length of the note before as the song's file
    // holds it (a rest's whole length). A render from a later note gives tool 1 that length carried from
    // there, up to a file tick shorter: a rest's piece, its length less the next note's pre-utterance
    // and plus its overlap, may then come out below 0. Tool 1 counts such a length as 0 and leaves the
    // output's end where it was; the next piece, placed its overlap before that end, and every note after
    // it would sound that much late. So that piece's overlap takes what the length could not: it starts
    // where the song places it, as a render from the first note starts it.
    if (!p.rest && shortfall_ > 0) p.env = withOverlap(p.env, p.ovl + shortfall_);
    shortfall_ = 0;
    if (carriedOtherwise) {
        const double toolMs = CatenaLength::milliseconds(ToolLengthText(p, settings().OldTime).toStdString());
        if (toolMs < 0) shortfall_ = float(-toolMs);
    }
    return p;
}

RenderNotePlan RenderNotePlanner::plan(qint32 i) {
    const Settings& s = settings();
    Song& song = song_;
    const qint32 lastIndex = song.lastNote();
    RenderNotePlan p;
    p.index = i;
    p.ticks = song.Lengths.at(i);

    // Running tempo, start point and envelope of the note.
    QString env = DefaultEnvelope();
    float stp = 0;
    p.tempoBefore = tempo_;
    ParseNoteParamFields(song.NoteExt.at(i), tempo_, stp, env);
    GetNoteTempo(song, i + 1, nextTempo_);
    p.tempo = tempo_;
    const float tempo = tempo_;

    const float length = NoteLengthMs(song.Lengths.at(i), tempo);
    float nextPre = 0, nextOvl = 0;
    if (i + 1 <= lastIndex) {
        float nextStp = 0;
        GetNoteStartTime(tempo, song, i + 1, nextPre, nextOvl, nextStp);
        float nextLength = NoteLengthMs(song.Lengths.at(i + 1), nextTempo_);
        if (i + 2 <= lastIndex) {
            // Note i + 2 is fitted to note i + 1, whose length is of the tempo in force there (as
            // note i + 2 is fitted when it is worked out itself).
            float pre2 = 0, ovl2 = 0, stp2 = 0;
            GetNoteStartTime(nextTempo_, song, i + 2, pre2, ovl2, stp2);
            if (ovl2 < pre2) nextLength -= pre2 - ovl2;
        }
        if (nextOvl - nextPre > nextLength) nextOvl = nextPre + nextLength;
    }
    p.length = length;
    p.nextPre = nextPre;
    p.nextOvl = nextOvl;

    const QString lyric = TrimBlanks(song.Lyrics.at(i));
    if (IsRestLyric(lyric)) {
        p.rest = true;
        prevLength_ = length;
        return p;
    }

    // Sample and oto entry.
    QString name = lyric;
    name.remove(u'\r');
    name.remove(u'\n');
    const qint32 noteNum = song.NoteNums.at(i);
    name = ApplyPrefixMap(noteNum, name);
    QStringList oto = FindOtoAlias(name);
    if (s.CheckVoiceFile) {
        if (marks_) marks_->SetMissingSampleMark(i, false);
        if (!sampleExists(song.VoiceDir, name, QStringLiteral(".wav")) &&
            !sampleExists(song.VoiceDir, name, QStringLiteral(".aiff"))) {
            name = song.Lyrics.at(i);
            oto = FindOtoAlias(name);
            if (!sampleExists(song.VoiceDir, name, QStringLiteral(".wav")) &&
                !sampleExists(song.VoiceDir, name, QStringLiteral(".aiff")) && marks_)
                marks_->SetMissingSampleMark(i, true);
        }
    }
    // A name that climbs out of the voice folder or names a rooted path reads no file elsewhere (and
    // has no frequency table written beside one): the note has no sample.
    if (!PathText::staysInside(name)) {
        name.clear();
        oto.clear();
        if (marks_) marks_->SetMissingSampleMark(i, true);
    }
    QString sampleExt = QStringLiteral(".wav");
    if (!sampleExists(song.VoiceDir, name, sampleExt) && sampleExists(song.VoiceDir, name, QStringLiteral(".aiff")))
        sampleExt = QStringLiteral(".aiff");
    p.noSample = name.isEmpty() || !sampleExists(song.VoiceDir, name, sampleExt);
    if (!p.noSample) sampleExt = spelledExtension(song.VoiceDir, name, sampleExt, oto.value(0));
    p.name = name;
    p.sampleExt = sampleExt;

    p.offset = Vb::Val(oto.value(2));
    p.consonant = Vb::Val(oto.value(3));
    p.cutoff = Vb::Val(oto.value(4));
    const QStringList fields = SplitNoteExt(song.NoteExt.at(i));
    p.intensity = fields.at(ExtIntensity).isEmpty() ? QStringLiteral("100") : fields.at(ExtIntensity);
    p.modulation = fields.at(ExtModulation).isEmpty() ? QStringLiteral("100") : fields.at(ExtModulation);
    const QStringList timingParts = fields.at(ExtTiming).split(u':');
    const QString preText = timingParts.value(0), ovlText = timingParts.value(1), velText = timingParts.value(2);
    const float velocity = velText.isEmpty() ? 100.0f : float(Vb::Val(velText));
    float pre = float(Vb::Val(preText.isEmpty() ? oto.value(5) : preText));
    float ovl = float(Vb::Val(ovlText.isEmpty() ? oto.value(6) : ovlText));
    stp = float(Vb::Val(GetNoteOption(song.NoteExt.at(i), QStringLiteral("stp"))));

    const float factor = float(std::pow(2.0, 1.0 - double(velocity) / 100.0));
    pre *= factor;
    ovl *= factor;
    stp *= factor;
    if (prevLength_ > 0 && i > 0) AdjustPreutterance(prevLength_, pre, ovl, stp, IsRestLyric(song.Lyrics.at(i - 1)));

    const float effective = nextOvl < nextPre ? length - nextPre + nextOvl : length;
    if (ovl - pre > effective) ovl = pre + effective;
    prevLength_ = length;

    p.required = float(Vb::Int((double(pre) + length + stp - nextPre + nextOvl) / 50.0 + 1.5) * 50.0);
    p.sounding = double(pre) + double(length) - double(nextPre) + double(nextOvl);
    NormalizeEnvelope(env, int32_t(std::nearbyint(p.sounding)));
    QString pitchField = fields.at(ExtPitches);
    if (pitchField.contains(u'Q')) ParseLengthQ(pitchField, tempo);

    // Pitch curve and expression.
    if (song.Mode2) ComputeNotePitch(i, song, timing_);
    const QString expressionOption = GetNoteOption(song.NoteExt.at(i), QStringLiteral("expression"));
    if (!expressionOption.isEmpty()) {
        p.expression = EncodePitchRun(EncodePitchList(expressionOption));
        SetNoteOption(song.NoteExt[i], QStringLiteral("expression"), QString());
    }
    if (s.Mode2) {
        const QString pitches = GetNoteOption(song.NoteExt.at(i), QStringLiteral("pitches"));
        if (!pitches.isEmpty()) p.pitchText = EncodePitchText(pitches);
        SetNoteOption(song.NoteExt[i], QStringLiteral("pitches"), QString());
    } else {
        p.pitchText = EncodePitchText(pitchField);
    }

    // Flags and the envelope with its overlap marker filled in.
    QString flags = QString(fields.at(ExtFlags)).remove(u' ') + song.ProjectFlags;
    flags.replace(u'E', QStringLiteral("/E"));
    flags.replace(u'e', QStringLiteral("/e"));
    p.flags = flags;
    p.env = ovl != 0 ? withOverlap(env, ovl) : env.replace(u'%', u'0');
    p.velocity = velocity;
    p.pre = pre;
    p.ovl = ovl;
    p.stp = stp;
    p.noteName = NoteNumToName(noteNum);
    // The digest ties the cache file to everything tool 2 is given.
    if (s.CacheEnable)
        p.cacheFileName = p.cacheName(song.VoiceDir);
    // An option the batch cannot carry as a variable of the note's own, for its name or for its value (a
    // character the batch line would expand or break at, as the value check before a render refuses
    // it), is left out of the render only.
    for (const QString& entry : atEntries(song.NoteExt.at(i))) {
        if (NoteVariableEntryFault(entry) != NoteVariableFault::None)
            p.leftOutVariables << entry.section(u'=', 0, 0);
        else if (!UnsafeBatchCharacter(entry.mid(entry.indexOf(u'=') + 1)).isEmpty())
            p.leftOutValueVariables << entry.section(u'=', 0, 0);
        else
            p.userVariables << entry;
    }
    p.patch = GetNoteOption(song.NoteExt.at(i), QStringLiteral("$patch"));
    p.direct = !GetNoteOption(song.NoteExt.at(i), QStringLiteral("$direct")).isEmpty();
    return p;
}

}  // namespace tova
