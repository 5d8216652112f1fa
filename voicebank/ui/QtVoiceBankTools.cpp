/*
 * Connects the voice-bank tools to the manager's window in the running program. beginRun opens the
 * progress panel over that window and disables its commands, advance moves the bar, and endRun
 * enables the commands again before closing the panel. The window is asked for again on each call,
 * and beginRun and setControlsEnabled do nothing when the function answers null.
 */
#include "voicebank/ui/QtVoiceBankTools.h"

#include "core/ProgressPanel.h"
#include "core/ui/EmbeddedProgress.h"
#include "voicebank/ui/frmEditFreqList.h"
#include "voicebank/ui/frmFreqGen.h"
#include "voicebank/ui/frmOtoEdit.h"
#include "voicebank/ui/frmVoicesetManager.h"

#include <QApplication>
#include <QMenu>
#include <QProgressBar>
#include <QTableView>

namespace tova {

// Without a given Tool2Calls, tool_ refers to the member programTool_. set_ is built from tool_
// and this view, so it depends on the members staying declared in this order.
QtVoiceBankTools::QtVoiceBankTools(std::function<frmVoicesetManager*()> window, Tool2Calls* tool)
    : window_(std::move(window)), tool_(tool ? *tool : programTool_), set_(tool_, *this) {}

void QtVoiceBankTools::setControlsEnabled(bool on) {
    frmVoicesetManager* w = window_();
    if (!w) return;
    EnableCommandButtons(w, on);
    w->ListView1->setEnabled(on);
    for (QMenu* m : {w->mnFile, w->mnSettei, w->mnTools}) m->menuAction()->setEnabled(on);
}

void QtVoiceBankTools::beginRun(int count) {
    frmVoicesetManager* w = window_();
    if (!w) return;
    BeginProgress(w->ProgressBar1, w->Picture1, 0, count, 200, w);
    setControlsEnabled(false);
    // Lets the panel and the disabled controls be shown before the run goes on with its first
    // sample.
    QApplication::processEvents();
}

void QtVoiceBankTools::advance(int done) {
    SetProgressValue(done);
    QApplication::processEvents();
}

void QtVoiceBankTools::endRun() {
    setControlsEnabled(true);
    EndProgress();
}

void QtVoiceBankTools::showFreqGenerator(const QString& voiceFolder) { frmFreqGen::ShowDialog(voiceFolder, tool_); }

bool QtVoiceBankTools::loadFreqFile(const QString& samplePath, const QString& bankFolder) {
    return frmEditFreqList::LoadFreqFile(samplePath, window_(), bankFolder);
}

int QtVoiceBankTools::editEntry(VoiceBankManager& manager, int) { return frmOtoEdit::EditEntry(manager, tool_, window_()); }

}  // namespace tova
