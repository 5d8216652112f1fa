#include "exchange/SongImport.h"

#include "core/MessageTable.h"
#include "exchange/FileOpenDispatch.h"
#include "exchange/ProjectWindow.h"
#include "exchange/ReadProblemsMessage.h"
#include "exchange/RenderBatchReader.h"
#include "exchange/TrackChooserPort.h"
#include "exchange/VoiceBankAccess.h"
#include "exchange/midi/SmfReader.h"
#include "exchange/vsq/VsqReader.h"
#include "platform/PathText.h"
#include "platform/Ports.h"
#include "platform/Vb.h"
#include "song/FileLengths.h"
#include "song/ProjectFile.h"
#include "song/Song.h"

namespace tova {

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString tempoText(float tempo) { return Vb::Format(double(tempo), QStringLiteral("0.00")); }

// The file name's extension in lower case with its dot; empty when the name has none.
QString extensionOf(const QString& path) {
    const QString name = path.mid(PathText::lastSeparator(path) + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

// Standard MIDI files go by these names (".kar" karaoke files are MIDI files with lyrics).
bool isSmfExtension(const QString& ext) {
    return ext == u".mid" || ext == u".midi" || ext == u".kar" || ext == u".smf";
}

// Whether a note from `first` on is sung (not a rest).
// The row the track chooser opens on: the first entry that holds notes, so that OK imports something;
// -1 (none chosen) when no entry does.
qint32 firstTrackWithNotes(const QList<qint32>& noteCounts) {
    for (qsizetype i = 0; i < noteCounts.size(); ++i)
        if (noteCounts[i] > 0) return qint32(i);
    return -1;
}

bool hasSungNote(const NoteArrays& notes, qint32 first) {
    for (qint32 i = first; i < notes.noteCount(); ++i)
        if (!IsRestLyric(notes.Lyrics[i])) return true;
    return false;
}

}  // namespace

SongImport::SongImport(ProjectWindow& window, VoiceBankAccess& voices, TrackChooserPort& chooser)
    : window_(window), voices_(voices), chooser_(chooser) {}

void SongImport::showFormatMessage() {
    Ports::msgBox(GetMessage(QStringLiteral("ファイル形式が正しくありません")), MsgButtons::OK);
}

void SongImport::showNothingMessage() {
    Ports::msgBox(GetMessage(QStringLiteral("読み込める音符がありませんでした")), MsgButtons::OK);
}

void SongImport::ImportMidiOrVsq(const QString& path) {
    QString base = path.mid(PathText::lastSeparator(path) + 1);
    QString ext;
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot >= 0) {
        ext = base.mid(dot).toLower();
        base = base.left(dot);
    }
    // The file is read before the open song is closed: a file that cannot be read, a track choice not
    // made and a track without notes leave the song as it was.
    NoteArrays notes;
    float tempo = 120.0f;
    bool read = false;
    QStringList problems;
    if (isSmfExtension(ext)) {
        qint32 count = 0;
        read = readSmfTrack(path, ext, notes, count, tempo, problems);
    } else if (ext == u".vsq") {
        read = readVsqTrack(path, notes, tempo, problems);
    } else {
        showFormatMessage();
    }
    if (!read) return;
    if (!hasSungNote(notes, 0)) {
        // A file read without a note to sing (the conductor track chosen, a part without notes or of
        // rests only).
        showNothingMessage();
        return;
    }
    window_.NewProject();
    Song& song = window_.song();
    if (!song.VoiceDir.isEmpty()) {
        voices_.LoadOtoIni(song.VoiceDir);
        voices_.LoadPrefixMap(song.VoiceDir);
    }
    static_cast<NoteArrays&>(song) = std::move(notes);
    window_.SetTempoText(tempoText(tempo));
    song.Tempo = tempo;
    song.ProjectName = base;
    song.OutFile = base;
    FileOpenDispatch(window_, voices_).ShowVoiceInfo();
    window_.DrawBackground();
    window_.DrawNotes();
    song.SetModified(true);
    ShowReadProblems(path, problems);
}

bool SongImport::readSmfTrack(const QString& path, const QString& ext, NoteArrays& into, qint32& count,
                              float& tempo, QStringList& problems) {
    QList<qint32> noteCounts;
    const QStringList tracks = ListSmfTracks(path, &noteCounts);
    if (tracks.isEmpty()) {
        showFormatMessage();
        return false;
    }
    const qint32 track = ext == u".wsq" ? 2 : chooser_.SelectTrack(tracks, firstTrackWithNotes(noteCounts));
    if (track <= 0) return false;
    // The reader leaves the arrays as they were unless the whole track was read.
    // The notes of the older project form ".wsq" take their tempos as a project's notes do.
    const NoteTempoRule rule = ext == u".wsq" ? NoteTempoRule::AsProject : NoteTempoRule::AsImport;
    const qint32 from = count;
    if (tova::ImportSmfTrack(path, qint16(qMin(track, 32767)), count, tempo, into, &problems, rule) < 0) {
        showFormatMessage();
        return false;
    }
    // An entry longer than a project file holds (an hour-long rest) is cut into entries it holds, so the
    // song saves as it plays.
    count += SplitUnsavableLengths(into, from, &problems);
    return true;
}

bool SongImport::ImportSmfTrack(const QString& path, const QString& ext) {
    Song& song = window_.song();
    qint32 count = song.noteCount();
    float tempo = song.Tempo;
    QStringList problems;
    if (!readSmfTrack(path, ext, song, count, tempo, problems)) return false;
    window_.SetTempoText(tempoText(tempo));
    song.Tempo = tempo;
    ShowReadProblems(path, problems);
    return true;
}

bool SongImport::ImportVsqTrack(const QString& path) {
    Song& song = window_.song();
    float tempo = song.Tempo;
    QStringList problems;
    if (!readVsqTrack(path, song, tempo, problems)) return false;
    window_.SetTempoText(tempoText(tempo));
    song.Tempo = tempo;
    ShowReadProblems(path, problems);
    return true;
}

bool SongImport::readVsqTrack(const QString& path, NoteArrays& into, float& tempo, QStringList& problems) {
    const QStringList tracks = ListSmfTracks(path);
    if (tracks.isEmpty()) {
        showFormatMessage();
        return false;
    }
    // A VSQ file keeps its notes in the sequence text of its voice tracks, which hold no note events: the
    // chooser opens on the first voice track (the second entry; the first is the master track).
    const qint32 track = tracks.size() <= 2 ? 2 : chooser_.SelectTrack(tracks, 1);
    if (track <= 0) return false;
    qint16 chosen = qint16(qMin(track, 32767));
    if (ReadVsqFile(path, tempo, into, chosen, &problems) <= 0) {
        showFormatMessage();
        return false;
    }
    SplitUnsavableLengths(into, 0, &problems);
    return true;
}

namespace {

// The window a render batch is read through for append-load: a song of its own that starts with the
// open song's settings (the reader takes the voice folder, the project flags and the tempo in force
// from it) and no notes, so that the reading touches nothing of the open song. The tempo box's text
// the reader sets is kept for the open song's box.
class AppendReadWindow : public ProjectWindow {
public:
    explicit AppendReadWindow(const Song& open) { song_.setProjectSettings(open.projectSettings()); }
    Song& song() override { return song_; }
    void NewProject() override {}
    void SetTempoText(const QString& text) override { tempoText = text; }
    void UpdateTempoStatus(float) override {}
    void SetMode2Box(bool) override {}
    void DrawBackground() override {}
    void DrawNotes() override {}
    void mnProjSetting_Click() override {}
    void ShowVoiceName(const QString&) override {}
    void ShowVoicePicture(const QString&) override {}

    QString tempoText;  // empty while the reader set none

private:
    Song song_;
};

}  // namespace

bool SongImport::readAppendedFile(const QString& path, NoteArrays& into, float& tempo, QString& tempoBoxText) {
    const QString ext = extensionOf(path);
    if (ext == u".tvx") {
        // A project's settings (tempo included) are not taken, and nothing is said of them; what the
        // reader refused, cut or held in the notes is said, as when the project is opened.
        qint32 index = 0;
        QStringList problems;
        ReadProjectNotes(path, index, into, &problems);
        ShowReadProblems(path, problems);
        return true;
    }
    if (isSmfExtension(ext) || ext == u".wsq" || ext == u".vsq") {
        qint32 count = 0;
        QStringList problems;
        const bool read = ext == u".vsq" ? readVsqTrack(path, into, tempo, problems)
                                         : readSmfTrack(path, ext, into, count, tempo, problems);
        if (read) tempoBoxText = tempoText(tempo);
        ShowReadProblems(path, problems);
        return read;
    }
    AppendReadWindow scratch(window_.song());
    const bool read = RenderBatchReader(scratch, voices_).AppendBatchNotes(path);
    // A batch that fails part-way keeps the notes it read before the failure.
    static_cast<NoteArrays&>(into) = std::move(static_cast<NoteArrays&>(scratch.song()));
    tempo = scratch.song().Tempo;
    tempoBoxText = scratch.tempoText;
    return read;
}

void SongImport::AppendLoadFile(const QString& path) {
    Song& song = window_.song();
    // The file is read apart from the song: only what it brings to sing reaches the song.
    NoteArrays added;
    float tempo = song.Tempo;
    QString tempoBoxText;
    const bool read = readAppendedFile(path, added, tempo, tempoBoxText);
    // A project, an older project or a render batch brings its entries as they stand, rests included
    // (a spacer with its tempo and label); a MIDI or VSQ track brings notes only when it has a note to
    // sing (its rests are only the gaps before its notes).
    const QString ext = extensionOf(path);
    const bool entriesAsTheyStand = ext != u".vsq" && !isSmfExtension(ext);
    if (entriesAsTheyStand ? added.noteCount() == 0 : !hasSungNote(added, 0)) {
        if (read) {
            // A file read without anything to append (a track without notes or of rests only, the
            // conductor track chosen, a project or batch without notes) says so, as the import does,
            // and leaves the open song as it was: no tempo, no step, no change of the modified flag.
            showNothingMessage();
            return;
        }
        // A file that could not be read, or a track choice not made: the song is redrawn and marked
        // modified, as after any append.
        window_.DrawBackground();
        window_.DrawNotes();
        song.SetModified(true);
        return;
    }

    const qint32 first = song.noteCount();
    const float tempoBefore = song.Tempo;
    if (!tempoBoxText.isEmpty()) window_.SetTempoText(tempoBoxText);
    song.Tempo = tempo;
    song.resizeNotes(first + added.noteCount());
    for (qint32 i = 0; i < added.noteCount(); ++i) {
        song.Lengths[first + i] = added.Lengths[i];
        song.Lyrics[first + i] = std::move(added.Lyrics[i]);
        song.NoteNums[first + i] = added.NoteNums[i];
        song.NoteExt[first + i] = std::move(added.NoteExt[i]);
    }
    const qint32 last = song.noteCount() - 1;
    QString undo = QStringLiteral("DEL\t") + QString::number(first) + u'\t' + QString::number(last);
    QString redo;
    for (qint32 i = first; i <= last; ++i) redo += CrLf + song.SerializeNote(QStringLiteral("INS"), i);
    // The file's tempo replaced the project's: undoing the step brings the old tempo back.
    if (song.Tempo != tempoBefore) {
        undo += CrLf + Song::TempoRecordLine(tempoBefore);
        redo += CrLf + Song::TempoRecordLine(song.Tempo);
    }
    song.PushUndoRecord(undo, redo, GetMessage(QStringLiteral("追加で読込")));
    song.SelStart = first;
    song.SelEnd = last;
    window_.DrawBackground();
    window_.DrawNotes();
    song.SetModified(true);
}

}  // namespace tova
