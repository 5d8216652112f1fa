// The windows of the prefix.map editor, the suffix dialog and the sample picker (offscreen): their
// controls reach the models, and the results reach the files and the song.
#include "VoiceBankFixture.h"

#include "voicebank/ui/QtPrefixMapEditor.h"
#include "voicebank/ui/QtSamplePicker.h"
#include "voicebank/ui/QtSuffixBroker.h"
#include "voicebank/ui/frmFromList.h"
#include "voicebank/ui/frmPrefixmap.h"
#include "voicebank/ui/frmSurffixBroker.h"

#include "commands/FakeEditContext.h"
#include "core/Processes.h"
#include "core/Settings.h"
#include "platform/FakePorts.h"
#include "platform/SystemPaths.h"
#include "render/OtoIni.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include <gtest/gtest.h>

using namespace tova;
using namespace tova::test;
using namespace Qt::StringLiterals;

namespace {

// Runs `inside` on the shown modal window of type W once the event loop runs; closes it if the step
// did not.
template <typename W>
void whenShown(const std::function<void(W&)>& inside) {
    // The timer fires only once ShowDialog has entered its modal loop, so it must be set before
    // that call; the loop blocks until the window closes.
    QTimer::singleShot(0, [inside] {
        // Takes the first visible top-level window of type W; a hidden window of the same type
        // left from an earlier step is passed over.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<W*>(top); w && w->isVisible()) {
                // Waiting until the window is exposed lets the synthetic clicks and key presses
                // land on real geometry.
                EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
                inside(*w);
                // Rejecting a window the step left open ends the modal loop, so a failed step
                // cannot hang the test.
                if (w->isVisible()) w->reject();
                return;
            }
        ADD_FAILURE() << "no window shown";
    });
}

// Clicks the centre of a row's first cell, with Ctrl when asked, which adds the row to the
// selection instead of replacing it.
void clickRow(QAbstractItemView* view, int row, bool ctrl = false) {
    const QModelIndex index = view->model()->index(row, 0);
    // Scrolling first keeps the visual rectangle inside the viewport, so the click hits the row.
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, ctrl ? Qt::ControlModifier : Qt::NoModifier, at);
}

TEST(PrefixMapWindow, RowsAreEditedThroughTheControlsAndOkWritesTheFile) {
    ScopedFakePorts ports;
    BankFolder bank;
    // Three prefix.map rows of key, prefix and suffix separated by tabs; only D4 has a suffix.
    bank.oto(u"prefix.map"_s, u"C4\ta\t\r\nD4\tb\t強\r\nE4\t\t\r\n"_s);
    {
        // The scoped window is checked, captured and destroyed before the editor opens its own, so
        // whenShown finds only the editor's window.
        frmPrefixmap w;
        w.Load(bank.root());
        w.show();
        EXPECT_EQ(w.windowTitle(), u"PrefixMapエディタ"_s);
        EXPECT_EQ(w.ListView1->headerItem()->text(1), u"前"_s);
        EXPECT_EQ(w.ListView1->topLevelItemCount(), 3);
        savePng(&w, u"frmPrefixmap"_s);
    }
    QtPrefixMapEditor editor;
    whenShown<frmPrefixmap>([](frmPrefixmap& w) {
        clickRow(w.ListView1, 0);
        EXPECT_EQ(w.txtKey->text(), u"C4"_s);
        EXPECT_EQ(w.txtPrefix->text(), u"a"_s);
        clickRow(w.ListView1, 1, true);  // two rows: no name, no shared prefix
        EXPECT_EQ(w.txtKey->text(), QString());
        EXPECT_EQ(w.txtPrefix->text(), QString());
        QTest::keyClicks(w.txtSuffix, "x");
        // Set writes every box to both selected rows, so the empty prefix box replaces a and b as
        // well as adding the suffix x.
        w.cmdSet->click();
        EXPECT_EQ(w.ListView1->topLevelItem(1)->text(2), u"x"_s);
        w.cmdOK->click();
    });
    EXPECT_TRUE(editor.ShowDialog(bank.root(), nullptr));
    // C4 and D4 have lost their prefixes and gained x; E4 was not selected and keeps its empty
    // values.
    EXPECT_EQ(bank.bytes(u"prefix.map"_s), Cp932::encode(u"C4\t\tx\r\nD4\t\tx\r\nE4\t\t\r\n"_s));

    // The close box after an edit: False, nothing written.
    const QByteArray saved = bank.bytes(u"prefix.map"_s);
    whenShown<frmPrefixmap>([](frmPrefixmap& w) {
        w.cmdSelAll->click();
        w.cmdClear->click();
        EXPECT_EQ(w.ListView1->topLevelItem(0)->text(2), QString());
        w.cmdReload->click();  // the file's rows again
        EXPECT_EQ(w.ListView1->topLevelItem(0)->text(2), u"x"_s);
        w.cmdClear->click();
        w.close();
    });
    // Reload brought back the file's x, but the second Clear emptied it again; closing with the
    // close box then returns false and writes nothing.
    EXPECT_FALSE(editor.ShowDialog(bank.root(), nullptr));
    EXPECT_EQ(bank.bytes(u"prefix.map"_s), saved);
    // Closing an edited list this way shows no question.
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
}

TEST(SuffixBrokerWindow, OkAppliesTheTypedSuffixAndTheCloseBoxChangesNothing) {
    QTemporaryDir program;
    // The temporary program folder receives the broker's settings file and is unset at the end, so
    // later tests do not write there.
    SystemPaths::setProgramFolder(program.path());
    ScopedFakePorts ports;
    {
        frmSurffixBroker w;
        w.show();
        EXPECT_EQ(w.windowTitle(), u"SurffixBroker"_s);
        EXPECT_EQ(w.cboSurffix->count(), 11);
        EXPECT_EQ(w.cboQu->itemText(1), u"+?"_s);
        savePng(&w, u"frmSurffixBroker"_s);
    }
    QtSuffixBroker broker;
    QStringList lyrics{u"a か↑"_s, u"きゃ強"_s, u"R"_s};
    whenShown<frmSurffixBroker>([](frmSurffixBroker& w) {
        w.cboSurffix->setCurrentIndex(2);  // "↓"
        w.cboQu->setCurrentIndex(1);       // "+?"
        w.chkRemovePrefix->setChecked(true);
        w.cmdOK->click();
    });
    // Trace: "a か↑" loses the prefix "a ", its ↑ becomes ↓ and "+?" puts ? in front, giving ?か↓;
    // きゃ強 has 強 replaced the same way; R stays as it was.
    EXPECT_TRUE(broker.ShowDialog(0, 2, lyrics, nullptr));
    EXPECT_EQ(lyrics, (QStringList{u"?か↓"_s, u"?きゃ↓"_s, u"R"_s}));

    // A typed suffix added to the list, then the close box: the lyrics stay, the list is kept.
    whenShown<frmSurffixBroker>([](frmSurffixBroker& w) {
        w.cboSurffix->lineEdit()->clear();
        QTest::keyClicks(w.cboSurffix->lineEdit(), "7");
        w.cmdAdd->click();
        EXPECT_EQ(w.cboSurffix->itemText(w.cboSurffix->count() - 1), u"7"_s);
        w.close();
    });
    EXPECT_FALSE(broker.ShowDialog(0, 2, lyrics, nullptr));
    EXPECT_EQ(lyrics, (QStringList{u"?か↓"_s, u"?きゃ↓"_s, u"R"_s}));
    // The typed suffix 7 is saved at the end of the settings line even though the dialog returned
    // false.
    EXPECT_TRUE(readFile(program.path() + u"/settings/suffixbroker.ini"_s).endsWith(",6,7\r\n"));
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
    SystemPaths::setProgramFolder(QString());
}

struct SamplePickerWindowTest : ::testing::Test {
    BankFolder bank;
    ScopedFakePorts ports;
    LoggingMci mci;
    FakeEditContext c;

    void SetUp() override {
        settings() = Settings{};
        bank.oto(u"oto.ini"_s, u"ka.wav=か,0,0,0,0,0\r\n"_s);
        bank.samples({u"ka.wav"_s, u"sa.wav"_s, u"ta.wav"_s});
        // Only ka.wav gets a frequency table, written at 440 Hz.
        ASSERT_TRUE(writeFrq(bank.path(u"ka.wav"_s), 440.0, 100));
        LoadOtoIni(bank.root());
        // One note with lyric あ, selected, is where the picker inserts.
        c.s.resizeNotes(1);
        c.s.Lyrics = {u"あ"_s};
        c.setSelection(0, 0);
    }
    void TearDown() override {
        ClearOtoTable();
        settings() = Settings{};
    }
};

TEST_F(SamplePickerWindowTest, TheListFillsAfterShowingAndDoubleClicksInsertNotes) {
    QtSamplePicker picker(&mci);
    picker.ShowList(bank.root(), c);
    frmFromList* w = picker.window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    // The list is filled by the window's timer, so it is still empty straight after showing.
    EXPECT_EQ(w->List1->count(), 0);  // filled by the timer, after the window is shown
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->List1->count() == 3; }, 60000));
    // The first item shows the alias か of ka.wav, not its file name.
    EXPECT_EQ(w->List1->item(0)->text(), u"か"_s);
    savePng(w, u"frmFromList"_s);

    clickRow(w->List1, 0);
    // A single click makes two calls to the fake MCI.
    EXPECT_EQ(mci.log.size(), 2);
    QTest::mouseDClick(w->List1->viewport(), Qt::LeftButton, {}, w->List1->visualItemRect(w->List1->item(0)).center());
    // A double click inserts a note before the selected one and moves the selection start to 1.
    ASSERT_EQ(c.s.noteCount(), 2);
    EXPECT_EQ(c.s.Lyrics[0], u"か"_s);
    EXPECT_EQ(c.s.NoteNums[0], 45);
    EXPECT_EQ(c.s.Lengths[0], 2280);
    EXPECT_EQ(c.s.SelStart, 1);

    // Replace mode on the next note, silently.
    w->chkReplace->click();
    w->chkSilent->click();
    mci.log.clear();
    // The signals are emitted directly, so no mouse position is involved.
    emit w->List1->itemClicked(w->List1->item(1));
    emit w->List1->itemDoubleClicked(w->List1->item(1));
    // With replace on, note 1 becomes sa, the stem of sa.wav, which has no oto.ini entry.
    EXPECT_EQ(c.s.Lyrics, (QStringList{u"か"_s, u"sa"_s}));
    // Silent mode makes no MCI calls.
    EXPECT_TRUE(mci.log.isEmpty());

    // "閉じる" hides and keeps the list; the same folder shows it again without a fill.
    w->CancelButton->click();
    EXPECT_FALSE(w->isVisible());
    picker.ShowList(bank.root(), c);
    EXPECT_TRUE(w->isVisible());
    // Reopening on the same folder after a hide does not start the timer; the kept list is reused.
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_EQ(w->List1->count(), 3);
    // The close box: the next opening fills the list again.
    w->close();
    EXPECT_FALSE(w->isVisible());
    picker.ShowList(bank.root(), c);
    // After the close box the timer starts again and refills the list.
    EXPECT_TRUE(w->Timer1->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Timer1->isActive(); }, 60000));
    EXPECT_EQ(w->List1->count(), 3);
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
}

}  // namespace
