/*
 * Lists the samples of a voice folder by alias, plays the one clicked and inserts the one
 * double-clicked into the song being edited. ShowList is called first: it binds the editing
 * context and tempo and, only when the folder differs from the last one, stops any fill in
 * progress and returns true so the caller runs FillList. FillList and the event pump it calls
 * share Abort and a run counter, so a newer fill or a cancel ends an older one. A double-click
 * reads the sample's frequency table to give the inserted note its length and pitch.
 */
#include "voicebank/SamplePicker.h"

#include "commands/CommandFrame.h"
#include "commands/EditContext.h"
#include "commands/InsertCommands.h"
#include "core/MessageTable.h"
#include "core/NoteNames.h"
#include "core/Processes.h"
#include "core/WaveFiles.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "platform/Ports.h"
#include "platform/Vb.h"
#include "render/AliasLookup.h"
#include "render/MciPort.h"
#include "render/OtoIni.h"
#include "song/Song.h"

#include <QFile>

namespace tova {
namespace {

// The reason goes on its own line below the message naming the file.
void reportPlayFailure(const QString& path, const QString& reason) {
    Ports::msgBox(GetMessage(QStringLiteral("{1}を再生できませんでした。"), path) + u'\n' + reason, MsgButtons::OK,
                  MsgIcon::Exclamation);
}

}  // namespace

bool SamplePicker::ShowList(const QString& voiceFolder, EditContext& owner, const std::function<void()>& processEvents) {
    owner_ = &owner;
    const float tempo = owner.editedSong().Tempo;
    // A song tempo of 0 falls back to 120, so the lengths computed in GetItemNoteNum never become
    // zero through the tempo.
    Tempo = tempo == 0.0f ? 120.0f : tempo;
    // The same folder keeps its list, and false tells the caller not to refill it.
    if (voiceFolder == VoiceFolder) return false;
    Abort = true;
    // Pumping events while Abort is set lets a FillList still looping in this event loop see it
    // and return before the folder changes.
    if (processEvents) processEvents();
    VoiceFolder = voiceFolder;
    Abort = false;
    return true;
}

void SamplePicker::FillList(const std::function<void()>& processEvents) {
    // Each fill takes a new run number. A fill re-entered through processEvents raises it, so the
    // older loop sees the mismatch and stops, and only the newest list is built.
    const int run = ++fillRun_;
    items.clear();
    selected = -1;
    const QStringList names = ListVoiceWaves(VoiceFolder);
    for (const QString& name : names) {
        if (processEvents) processEvents();
        if (Abort || run != fillRun_) return;
        items << GetSampleAlias(WithoutSampleExtension(name));
    }
}

// FindOtoAlias may rewrite its argument, hence the copy. An alias with no entry is taken as a file
// name, e.g. "a" becomes "a.wav".
QString SamplePicker::SampleFileOf(const QString& text) {
    QString name = text;
    const QString file = FindOtoAlias(name).value(0);
    return file.isEmpty() ? text + QStringLiteral(".wav") : file;
}

void SamplePicker::GetItemNoteNum(const QString& sampleFile, qint32& length, qint32& noteNum) const {
    FrqHeader header;
    QVector<double> frames;
    ReadFrqFile(header, frames, PathText::join(VoiceFolder, sampleFile));
    // A table whose frame count lies outside the readable range gives no length.
    if (header.averageFreq > 0.0 && header.frameCount >= 1 && header.frameCount <= 4095) {
        // Frames are 256 samples at 44100 Hz. Seconds are turned into beats at Tempo and
        // multiplied by 1920: 172 frames at tempo 120 give 0.9985 s, 1.997 beats and 3834.
        length = Vb::CLng(double(header.frameCount) * 256.0 / 44100.0 * double(Tempo) / 60.0 * 1920.0);
        noteNum = FreqToNoteNum(header.averageFreq);
    } else {
        // length is left as the caller set it.
        noteNum = -1;
    }
}

void SamplePicker::List1_Click() {
    if (selected < 0 || selected >= items.size()) return;
    LastText = items[selected];
    if (chkSilent) return;
    const QString sample = PathText::join(VoiceFolder, SampleFileOf(LastText));
    QString path = GetShortPath(sample);
    if (path.isEmpty()) {
        Ports::msgBox(GetMessage(QStringLiteral("{1} が見つかりません。"), sample), MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    if (path.contains(u'!')) {
        // The multimedia layer is given a copy whose path is free of "!".
        const QString copy = PathText::join(TempFolder, QStringLiteral("temp.wav"));
        // Any earlier copy is closed in the player before it is removed and overwritten.
        mci_.Close(copy);
        const QString target = FileSystem::resolve(copy);
        QFile::remove(target);
        if (!QFile::copy(path, target)) {
            reportPlayFailure(sample, GetMessage(QStringLiteral("{1}を保存できませんでした。"), copy));
            return;
        }
        path = target;
    }
    // Play runs only when Open returned no error text; either text is shown with the sample's
    // path.
    QString failure = mci_.Open(path);
    if (failure.isEmpty()) failure = mci_.Play(path);
    if (!failure.isEmpty()) reportPlayFailure(sample, failure);
}

void SamplePicker::List1_DblClick() {
    if (selected < 0 || selected >= items.size() || !owner_) return;
    LastText = items[selected];
    QString lyric = LastText;
    qint32 length = 0, noteNum = -1;
    GetItemNoteNum(SampleFileOf(lyric), length, noteNum);
    // A missing or unreadable table gives pitch 36.
    if (noteNum < 1) noteNum = 36;
    EditContext& c = *owner_;
    RunEditCommand(c, [&] { InsertTonePub(c, lyric, noteNum, length, chkReplace); });
}

void SamplePicker::CancelButton_Click() {
    // LastText is cleared so no choice remains after a cancel.
    LastText.clear();
    reject();
}

void SamplePicker::cancelRequested() {
    // Clearing VoiceFolder makes the next ShowList differ from it and refill, whatever folder it
    // gets.
    VoiceFolder.clear();
    Abort = true;
    reject();
}

}  // namespace tova
