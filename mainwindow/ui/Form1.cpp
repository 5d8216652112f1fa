/*
 * Builds the main window and connects it to the program's logic. It lays out the tool band, the
 * song area (ruler Picture4, keyboard strip Picture3, roll Picture2, scroll bars), the menus from
 * MenuTree and a four-panel status bar, then creates the MainWindow logic and the RenderBinding,
 * and wires the controls to commands. Controls are found by object name plus an optional "index"
 * property, so several widgets or actions sharing a name form an array. control() resolves such
 * names, and the view methods (value, text, visible, enabled and their setters) act on whatever it
 * finds. Menu items and tool-band buttons run through runCommand into the command registry, and
 * every menu refreshes enabled states from the registry's predicates just before it opens.
 */
#include "mainwindow/ui/Form1.h"

#include "core/WindowRegistry.h"
#include "core/ui/CaptionFit.h"
#include "core/ui/Twips.h"
#include "commands/NotAvailable.h"
#include "mainwindow/MainWindowCommands.h"
#include "mainwindow/MenuTree.h"
#include "commands/NoteEditPort.h"
#include "mainwindow/PlaybackPort.h"
#include "render/ui/frmOtoReport.h"
#include "mainwindow/ui/Dialog.h"
#include "mainwindow/ui/PictureBox.h"
#include "mainwindow/ui/RenderBinding.h"
#include "render/PlaybackCommands.h"
#include "render/RenderCommands.h"
#include "mainwindow/ui/ToolIcons.h"
#include "mainwindow/ui/frmSplash.h"
#include "platform/EventGuard.h"
#include "platform/FileSystem.h"
#include "platform/Ports.h"
#include "core/ui/WidgetPlacement.h"
#include "core/ui/frmEditBox.h"
#include "core/Settings.h"

#include <QFrame>
#include <QKeyEvent>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTimer>

#include <cmath>

namespace tova {

namespace {

// The style of the menus that list what the song or the folders hold (labels, named regions, plug-ins,
// recent files, a sample's aliases): such a list can be longer than the screen. Laid out in columns,
// the items past the screen's edge could be reached neither by the pointer nor by the keys; with this
// style a list longer than the screen stays one column that scrolls (arrows at its ends, the wheel,
// the arrow keys and End), as long menus do on the desktop the program comes from. A list that fits
// the screen looks and works as before.
class ScrollingListStyle : public QProxyStyle {
public:
    // The proxy wraps a new instance of the application's current style, so the menus look as
    // before apart from the scrolling hint.
    ScrollingListStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // A non-zero SH_Menu_Scrollable makes a menu taller than the screen scroll in one column
        // instead of being split into columns.
        if (hint == SH_Menu_Scrollable) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    // Gives a menu the style, and makes it forget how far it was scrolled each time it closes: a list
    // left scrolled to its end opened again as a submenu with no height, off the screen.
    void take(QMenu* menu) {
        menu->setStyle(this);
        menu->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            // Only menus that this style was given are reset; the filter sees other objects only
            // through installEventFilter calls made in take.
            if (auto* menu = qobject_cast<QMenu*>(watched); menu && menu->style() == this) {
                // A menu takes a new scroll state, at the start of the list, with a change of style.
                menu->setStyle(QApplication::style());
                menu->setStyle(this);
            }
        }
        // The Hide event is always passed on and never consumed, so the menu closes normally.
        return QProxyStyle::eventFilter(watched, event);
    }
};

// Converts twips to pixels at 15 twips per pixel, rounding down; for example, 375 twips gives 25
// px and 389 also gives 25.
int px(double twips) { return int(std::floor(twips / 15.0)); }

// Each field is rounded down on its own, so a rectangle's right edge can differ by a pixel from
// the converted sum of left and width.
QRect pxRect(const TwipRect& r) { return QRect(px(r.left), px(r.top), px(r.width), px(r.height)); }

QPushButton* addButton(QWidget* parent, const QString& name, const QString& tip, int left, int top, int w = 375,
                       int h = 315) {
    // Default size 375×315 twips; NoFocus keeps the keyboard focus where it was when the button is
    // clicked.
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setIcon(ToolIcons::icon(name));
    b->setGeometry(Twips::rect(left, top, w, h));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A check box drawn as a toggle button (its caption or picture in a frame that looks pressed when checked).
QCheckBox* addToggle(QWidget* parent, const QString& name, const QString& caption, const QString& tip, int left,
                     int top, int w = 375, int h = 315) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setToolTip(tip);
    // A toggle with no caption shows the tool icon of the same name instead.
    if (caption.isEmpty()) c->setIcon(ToolIcons::icon(name));
    c->setGeometry(Twips::rect(left, top, w, h));
    c->setFocusPolicy(Qt::NoFocus);
    // The zero-size indicator hides the check mark, so only the frame and its background show the
    // checked state.
    c->setStyleSheet(QStringLiteral(
        "QCheckBox { border: 1px solid #8a94a6; border-radius: 2px; background: #f4f6fa; padding-left: 1px; spacing: 0px; }"
        "QCheckBox:checked { background: #b9c8e4; border-color: #3d5a99; }"
        "QCheckBox:disabled { color: #9aa0aa; }"
        "QCheckBox::indicator { width: 0px; height: 0px; }"));
    return c;
}

QLabel* addLabel(QWidget* parent, const QString& name, const QString& caption, int left, int top, int w = 600,
                 int h = 240) {
    // Default size 600×240 twips, converted by Twips::rect.
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setGeometry(Twips::rect(left, top, w, h));
    return l;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------

Form1::Form1(const MainWindowPorts& ports, QWidget* parent) : QMainWindow(parent), window_(this) {
    // The name "Form1" is also resolved directly by control(), which returns the window itself.
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ＴＯＶＡ"));
    placement_ = std::make_unique<WidgetPlacement>(this);

    central_ = new QWidget(this);
    // The central widget gets an empty name so lookups by name never return it.
    central_->setObjectName(QString());
    QFont small = central_->font();
    // Children created later inherit this 11-pixel font from the central widget.
    small.setPixelSize(11);
    central_->setFont(small);
    setCentralWidget(central_);
    buildToolBand(central_);
    buildSongArea(central_);
    buildRollControls();
    buildMenus();
    buildStatusBar();

    // Hidden helpers other procedures use: the sorting list of the cache clean-up and the receivers of
    // the MIDI devices' messages.
    auto* lstSort = new QListWidget(central_);
    lstSort->setObjectName(QStringLiteral("lstSort"));
    // A sorting, hidden list that other procedures use only as a sorter.
    lstSort->setSortingEnabled(true);
    lstSort->hide();
    for (const char* name : {"txtMidiCallback1", "txtMidiCallback2"}) {
        auto* t = new QLineEdit(central_);
        t->setObjectName(QString::fromLatin1(name));
        t->hide();
    }
    tmrPlaying_ = new QTimer(this);
    tmrPlaying_->setObjectName(QStringLiteral("tmrPlaying"));
    // 32 ms between ticks; the timer is not started here.
    tmrPlaying_->setInterval(32);
    tmrMidiNote_ = new QTimer(this);
    tmrMidiNote_->setObjectName(QStringLiteral("tmrMidiNote"));

    // The logic is created only after every widget exists, because it receives this window as its
    // view. Until then logic_ is null, which buildSongArea relies on to pick a fallback scroll
    // state.
    logic_ = std::make_unique<MainWindow>(*this, ports);
    render_ = std::make_unique<RenderBinding>(*this, *logic_, ports.mci);
    // A playback port handed in through the ports takes precedence; otherwise the render binding
    // serves as playback.
    if (!logic_->ports().playback) logic_->ports().playback = render_.get();
    logic_->ports().rendering = &render_->commands();
    logic_->ports().playing = &render_->playback();
    logic_->ports().progress = &render_->Progress();
    // Wiring comes after logic_ and render_ exist, since the connected lambdas dereference logic_.
    wireHandlers();
    wireRollInput();
    central_->installEventFilter(this);
    resize(Twips::size(14160, 8700));
    fitToolBand();
    // Registered here and removed in the destructor.
    WindowRegistry::add(&window_);
    setOtoLoadHost(this);
}

Form1::~Form1() {
    // The oto-load host is cleared only if it still points at this window, so another window that
    // took it over keeps it.
    if (otoLoadHost() == this) setOtoLoadHost(nullptr);
    WindowRegistry::remove(&window_);
    // splash_ is a guarded pointer, so it is deleted here only if closeSplash has not already
    // cleared it.
    if (splash_) delete splash_.data();
    // render_ goes first because it was built with a reference to *logic_ and must not outlive it.
    render_.reset();
    logic_.reset();
}

void Form1::fitToolBand() {
    // The tool band's captions and list entries at the font in use. The client area gets its size only
    // when the window is first shown: the fit sees it at least at the design size.
    const QSize design = Twips::size(14160, 8700);
    // The central widget only grows here, never shrinks, so fitting at start-up sees at least the
    // design size.
    central_->resize(std::max(central_->width(), design.width()), std::max(central_->height(), design.height()));
    CaptionFit::apply(central_);
}

bool Form1::start(const QString& commandLine) {
    MainWindow::StartResult result = MainWindow::StartResult::Run;
    // Start-up traps its own failures unless DebugMode is on; the guard catches what is left.
    EventGuard::runHandler([&] { result = logic_->Form_Load(commandLine); });
    // False tells the caller to end the program without showing the window.
    if (result == MainWindow::StartResult::EndProgram) return false;
    fitToolBand();
    // The playback timer starts with a play (SetPlayTimerEnabled): idle, nothing wakes the window.
    return true;
}

void Form1::buildToolBand(QWidget* band) {
    auto* Image2 = new QLabel(band);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(ToolIcons::bandPicture());
    Image2->setScaledContents(true);
    Image2->setGeometry(Twips::rect(0, 0, 14040, 780));

    auto* Image1 = new QLabel(band);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(Twips::rect(60, 60, 675, 675));
    Image1->setFrameShape(QFrame::Box);
    Image1->setScaledContents(true);
    Image1->setStyleSheet(QStringLiteral("QLabel { background: #fdfdfd; border: 1px solid #8a94a6; }"));
    Image1->installEventFilter(this);

    // Top row.
    addLabel(band, QStringLiteral("Label1"), QStringLiteral("Tempo"), 840, 120);
    auto* txtTempo = new QLineEdit(band);
    txtTempo->setObjectName(QStringLiteral("txtTempo"));
    txtTempo->setGeometry(Twips::rect(1440, 60, 615, 300));
    txtTempo->setReadOnly(true);
    txtTempo->setFocusPolicy(Qt::NoFocus);
    txtTempo->setStyleSheet(QStringLiteral("QLineEdit { padding: 0px; }"));
    txtTempo->setProperty("widestText", QStringLiteral("000.00"));  // tempos are shown with two decimals
    addLabel(band, QStringLiteral("Label2"), QStringLiteral("Quantize"), 2100, 120, 720);
    auto* cmbQuntize = new QComboBox(band);
    cmbQuntize->setObjectName(QStringLiteral("cmbQuntize"));
    cmbQuntize->setGeometry(Twips::rect(2820, 60, 1455, 300));
    // Item data is the snap in ticks, with 1920 for a quarter note; for example, L16 gives 1920 /
    // 4 = 480, and "（なし）" carries 0.
    const struct { const char16_t* caption; int ticks; } snaps[] = {
        {u"L64 64分音符", 120}, {u"L48 3連32分", 160}, {u"L32 32分音符", 240}, {u"L24 3連16分", 320},
        {u"L16 16分音符", 480}, {u"L12 3連8分", 640}, {u"L8  8分音符", 960}, {u"L6  3連4分", 1280},
        {u"L4  4分音符", 1920}, {u"（なし）", 0}, {u"L192 (10 Ticks)", 40}, {u"L128 (15 Ticks)", 60},
        {u"L96 (20 Ticks)", 80},
    };
    // itemData() reads these tick values back by entry.
    for (const auto& s : snaps) cmbQuntize->addItem(QString::fromUtf16(s.caption), s.ticks);
    addLabel(band, QStringLiteral("Label3"), QStringLiteral("Length"), 4320, 120, 540);
    auto* Combo1 = new QComboBox(band);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setGeometry(Twips::rect(4860, 60, 1455, 300));
    // Note lengths use the same tick scale, so L2 gives 2 × 1920 = 3840.
    const struct { const char16_t* caption; int ticks; } lengths[] = {
        {u"L2  ２分音符", 3840}, {u"L3  ３連２分", 2560}, {u"L4  ４分音符", 1920}, {u"L6  ３連４分", 1280},
        {u"L8  ８分音符", 960}, {u"L12 ３連８分", 640}, {u"L16 16分音符", 480}, {u"L24 ３連16分", 320},
        {u"L32 32分音符", 240}, {u"L48 ３連32分", 160}, {u"L64 64分音符", 120},
    };
    for (const auto& l : lengths) Combo1->addItem(QString::fromUtf16(l.caption), l.ticks);

    for (int i = 0; i < 2; ++i) {
        auto* o = new QRadioButton(band);
        // Both buttons share the name "optMode" and differ by their "index" property, so
        // control("optMode", i) finds each one. Sharing a parent makes them mutually exclusive.
        o->setObjectName(QStringLiteral("optMode"));
        o->setProperty("index", i);
        o->setIcon(ToolIcons::icon(QStringLiteral("optMode%1").arg(i)));
        o->setToolTip(i == 0 ? QStringLiteral("選択ツール") : QStringLiteral("描画ツール"));
        o->setGeometry(Twips::rect(i == 0 ? 6420 : 6840, 60, 375, 315));
        o->setFocusPolicy(Qt::NoFocus);
        o->setStyleSheet(QStringLiteral(
            "QRadioButton { border: 1px solid #8a94a6; border-radius: 2px; background: #f4f6fa; padding-left: 2px; }"
            "QRadioButton:checked { background: #b9c8e4; border-color: #3d5a99; }"
            "QRadioButton::indicator { width: 0px; height: 0px; }"));
        // The first tool (index 0) starts checked.
        if (i == 0) o->setChecked(true);
    }
    addButton(band, QStringLiteral("cmdZoomIn"), QStringLiteral("拡大"), 7440, 60);
    addButton(band, QStringLiteral("cmdZoomOut"), QStringLiteral("縮小"), 7860, 60);
    addButton(band, QStringLiteral("cmdGoTop"), QStringLiteral("先頭へ移動"), 8400, 60);
    addButton(band, QStringLiteral("cmdGoEnd"), QStringLiteral("最後へ移動"), 8820, 60);
    addButton(band, QStringLiteral("cmdNoteTop"), QStringLiteral("先頭の音符へ移動"), 9240, 60);
    addButton(band, QStringLiteral("cmdNoteLast"), QStringLiteral("最後の音符へ移動"), 9660, 60);
    addToggle(band, QStringLiteral("chkAutoPitchMode2"), QStringLiteral("Mode2"), QStringLiteral("自動ピッチモードを切り替えます"),
              10140, 60, 735);
    addToggle(band, QStringLiteral("chkTraceMode"), QStringLiteral("Trace"), QStringLiteral("トレースモード"), 10920, 60, 675)
        ->hide();
    auto* cmdRender = new QPushButton(QStringLiteral("Render"), band);
    cmdRender->setObjectName(QStringLiteral("cmdRender"));
    cmdRender->setToolTip(QStringLiteral("ピッチ曲線をレンダリングします"));
    cmdRender->setGeometry(Twips::rect(11640, 60, 735, 315));
    cmdRender->setFocusPolicy(Qt::NoFocus);
    cmdRender->hide();

    // Second row.
    addLabel(band, QStringLiteral("Label4"), QStringLiteral("Lyric"), 840, 480);
    auto* Text2 = new QLineEdit(band);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setToolTip(QStringLiteral("歌詞入力欄"));
    Text2->setGeometry(Twips::rect(1440, 420, 4935, 300));
    addButton(band, QStringLiteral("cmdLyricRepl"), QStringLiteral("歌詞を置換"), 6420, 420);
    addButton(band, QStringLiteral("cmdLyricIns"), QStringLiteral("歌詞で挿入"), 6840, 420);
    addButton(band, QStringLiteral("cmdInsR"), QStringLiteral("Rを挿入"), 7260, 420);
    addButton(band, QStringLiteral("btnPlay"), QStringLiteral("選択部分を再生"), 7920, 420);
    addButton(band, QStringLiteral("btnPause"), QStringLiteral("一時停止"), 8340, 420);
    addButton(band, QStringLiteral("btnStop"), QStringLiteral("停止"), 8760, 420);
    addLabel(band, QStringLiteral("Label5"), QStringLiteral("MIDI"), 9420, 480, 480);
    // The MIDI-in toggle starts disabled, as does the sync-scroll toggle below.
    addToggle(band, QStringLiteral("chkMidiIn"), QString(), QStringLiteral("MIDI音符入力"), 9900, 420)->setEnabled(false);
    addToggle(band, QStringLiteral("chkMidiCnn"), QString(), QStringLiteral("MIDI IN 接続"), 10320, 420);
    addToggle(band, QStringLiteral("chkMidiMon"), QString(), QStringLiteral("MIDI OUT モニタ"), 10740, 420);
    addToggle(band, QStringLiteral("chkSyncScroll"), QString(), QStringLiteral("Auto Scroll with MTC or MIDI Clock"), 11280, 420)
        ->setEnabled(false);
    addButton(band, QStringLiteral("cmdAcceptAutoCorrect"), QStringLiteral("パラメータ自動調整を適用"), 11880, 420, 315, 315);
    addButton(band, QStringLiteral("cmdCrossFadeEnv"), QStringLiteral("クロスフェードのエンベロープをp2とp3で設定"), 12240, 420,
              315, 315);
    addButton(band, QStringLiteral("cmdCrossFadeEnv2"), QStringLiteral("クロスフェードのエンベロープをp1とp4で設定"), 12600, 420,
              315, 315);
    addButton(band, QStringLiteral("cmdCorrectCrossFade"), QStringLiteral("クロスフェード最適化"), 12960, 420, 315, 315);
    addButton(band, QStringLiteral("cmdResetEnvelop"), QStringLiteral("選択範囲のエンベロープをリセットします"), 13320, 420, 315,
              315);
}

void Form1::buildSongArea(QWidget* area) {
    // A default WindowLayout gives the design geometry; applyLayout later moves the same controls
    // to the current layout.
    const WindowLayout design;
    auto* lblVoice = new QLabel(QStringLiteral("デフォルト"), area);
    lblVoice->setObjectName(QStringLiteral("lblVoice"));
    lblVoice->setGeometry(pxRect(design.lblVoice));
    lblVoice->setAlignment(Qt::AlignCenter);
    lblVoice->setStyleSheet(QStringLiteral("QLabel { background: #e8ecf3; border: 1px solid #b4bccb; }"));

    Picture4_ = new PictureBox(area);
    Picture4_->setObjectName(QStringLiteral("Picture4"));
    Picture4_->setGeometry(pxRect(design.Picture4));
    Picture3_ = new PictureBox(area);
    Picture3_->setObjectName(QStringLiteral("Picture3"));
    Picture3_->setGeometry(pxRect(design.Picture3));
    Picture2_ = new PictureBox(area);
    Picture2_->setObjectName(QStringLiteral("Picture2"));
    Picture2_->setGeometry(pxRect(design.Picture2));

    auto* lblTone = new QLabel(Picture3_);
    lblTone->setObjectName(QStringLiteral("lblTone"));
    lblTone->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTone->setStyleSheet(QStringLiteral("QLabel { background: #ffffe0; color: black; }"));
    // The tone label sits inside the keyboard strip and stays hidden until something shows it.
    lblTone->hide();

    Line3_ = new QWidget(Picture2_);
    Line3_->setObjectName(QStringLiteral("Line3"));
    Line3_->setStyleSheet(QStringLiteral("background: #e03030;"));
    Line3_->setGeometry(0, 0, 1, px(design.Line3Y2));
    // Line3 is a 1-pixel-wide red widget inside the roll, hidden until shown; applyLayout sets its
    // vertical span later.
    Line3_->hide();

    VScroll1_ = new QScrollBar(Qt::Vertical, area);
    VScroll1_->setObjectName(QStringLiteral("VScroll1"));
    VScroll1_->setGeometry(pxRect(design.VScroll1));
    HScroll1_ = new QScrollBar(Qt::Horizontal, area);
    HScroll1_->setObjectName(QStringLiteral("HScroll1"));
    HScroll1_->setGeometry(pxRect(design.HScroll1));
    // logic_ is still null when this runs from the constructor, so the literal fallback state is
    // applied.
    setScrollBar(QStringLiteral("VScroll1"), logic_ ? logic_->VScroll1 : ScrollBarState{1, 0, 1, 12, 1});
    setScrollBar(QStringLiteral("HScroll1"), ScrollBarState{0, 0, 0, 4, 1});

    auto* small = new QPushButton(QStringLiteral("-"), area);
    small->setObjectName(QStringLiteral("cmdHeightSmall"));
    small->setGeometry(pxRect(design.cmdHeightSmall));
    small->setFocusPolicy(Qt::NoFocus);
    auto* large = new QPushButton(QStringLiteral("+"), area);
    large->setObjectName(QStringLiteral("cmdHeightLarge"));
    large->setGeometry(pxRect(design.cmdHeightLarge));
    large->setFocusPolicy(Qt::NoFocus);
    addToggle(area, QStringLiteral("chkView"), QStringLiteral("P"), QString(), int(design.chkView.left),
              int(design.chkView.top), 255, 255);
    addToggle(area, QStringLiteral("chkCurve"), QStringLiteral("～"), QString(), int(design.chkCurve.left),
              int(design.chkCurve.top), 255, 255);
}

void Form1::buildMenus() {
    // Maps names to the menus built so far. An entry's parent must come before it in
    // MenuTree::entries(), or menus.value returns null for it.
    QHash<QString, QMenu*> menus;
    for (const MenuEntry& e : MenuTree::entries()) {
        if (e.isTopLevel()) {
            auto* m = new QMenu(e.caption, this);
            m->setObjectName(e.name);
            // A hidden top-level menu is kept off the menu bar but stays a named child, so
            // popupMenu can still find it.
            if (!e.hidden) menuBar()->addMenu(m);
            menus.insert(e.name, m);
            continue;
        }
        QMenu* parent = menus.value(e.parent);
        if (e.submenu) {
            auto* m = new QMenu(e.caption, parent);
            m->setObjectName(e.name);
            parent->addMenu(m);
            // A submenu's enabled and visible flags live on its menuAction, which is also what
            // actionOf() returns for it.
            m->menuAction()->setEnabled(!e.disabled);
            m->menuAction()->setVisible(!e.hidden);
            menus.insert(e.name, m);
            continue;
        }
        auto* a = new QAction(parent);
        a->setObjectName(e.name);
        // A separator carries no text: a style may draw a separator's text beside its line.
        if (e.isSeparator()) a->setSeparator(true);
        else a->setText(e.caption);
        if (!e.shortcut.isEmpty()) a->setShortcut(QKeySequence(e.shortcut, QKeySequence::PortableText));
        a->setEnabled(!e.disabled);
        a->setVisible(!e.hidden);
        // An array element starts at index 0 and opens its menuArrays_ entry; loadMenuElements
        // adds the higher indices.
        if (e.arrayElement) {
            a->setProperty("index", 0);
            menuArrays_.insert(e.name, {QPointer<QAction>(a)});
        }
        parent->addAction(a);
    }
    for (const char* name : {"mnMeasure4", "mnMeasure3", "mnShowCurve", "mnCurve0", "mnCurve1", "mnCurve2", "mnCurve3"})
        controlAs<QAction>(QString::fromLatin1(name))->setCheckable(true);
    // The menus that hold a list filled at run time scroll when the list is longer than the screen.
    auto* lists = new ScrollingListStyle;
    // Parented to the window so the style lives as long as the menus that use it.
    lists->setParent(this);
    for (const MenuEntry& e : MenuTree::entries())
        if (QMenu* m = e.arrayElement ? menus.value(e.parent) : nullptr) lists->take(m);
}

void Form1::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    // Minimum widths in pixels; only the third panel (stretch 1) takes the remaining width.
    const int widths[4] = {150, 150, 260, 40};
    for (int i = 0; i < 4; ++i) {
        panels_[i] = new QLabel(bar);
        panels_[i]->setObjectName(QString());
        panels_[i]->setMinimumWidth(widths[i]);
        panels_[i]->setFrameShape(QFrame::StyledPanel);
        bar->addPermanentWidget(panels_[i], i == 2 ? 1 : 0);
    }
}

// ---------------------------------------------------------------------------------------------------
// Handlers

void Form1::handle(const std::function<void()>& handler) { EventGuard::runHandler(handler); }

namespace {
// The feature a control stands for, as the not-available message names it: a menu item's caption
// without its access key and dots, a button's tool tip.
QString featureOf(QObject* o, const QString& name) {
    QString text;
    // Actions supply their text; other widgets supply their tool tip, and a button without a tip
    // falls back to its caption.
    if (auto* a = qobject_cast<QAction*>(o)) text = a->text();
    else if (auto* w = qobject_cast<QWidget*>(o)) text = w->toolTip();
    if (text.isEmpty())
        if (auto* b = qobject_cast<QAbstractButton*>(o)) text = b->text();
    // Removes a "(&X)" access key, a lone "&", and a trailing "..." or "…"; for example,
    // "Open(&O)..." becomes "Open". An empty result falls back to the control's name.
    static const QRegularExpression accessKey(QStringLiteral("\\(&.\\)|&|\\.\\.\\.$|…$"));
    text = text.remove(accessKey).trimmed();
    return text.isEmpty() ? name : text;
}
}  // namespace

void Form1::runCommand(const QString& control, int index, QObject* source) {
    handle([&] {
        // A name the registry cannot run produces the not-available message instead of doing
        // nothing.
        if (!registry_.run(control, *logic_, index)) ReportNotAvailable(featureOf(source, control));
    });
    // States are refreshed after every command, whether it ran, failed or was unavailable.
    refreshCommandStates();
}

void Form1::refreshCommandStates() {
    for (const QString& name : registry_.names()) {
        if (!registry_.hasPredicate(name)) continue;
        bool on = true;
        // A predicate that throws leaves its control's enabled state unchanged.
        if (!EventGuard::runHandler([&] { on = registry_.enabled(name, *logic_); })) continue;
        setEnabled(name, on);
        // Every alias that resolves to this command follows its enabled state.
        for (const QString& alias : registry_.aliases())
            if (registry_.resolve(alias) == name) setEnabled(alias, on);
    }
}

void Form1::connectMenuItem(QAction* a) {
    // Elements of a control array may start as separators and become items later.
    if (!a || a->menu() || a->objectName().isEmpty()) return;
    connect(a, &QAction::triggered, this, [this, a](bool checked) {
        if (a->isSeparator()) return;
        if (a->isCheckable()) {
            // The command decides the check mark from its state before the click.
            QSignalBlocker block(a);
            // Qt toggles a checkable action before emitting triggered. This puts the old state
            // back with signals blocked, so the command sees the state from before the click and
            // sets the check mark itself.
            a->setChecked(!checked);
        }
        const QVariant index = a->property("index");
        // An action outside any array passes -1 as its index.
        runCommand(a->objectName(), index.isValid() ? index.toInt() : -1, a);
    });
}

void Form1::connectToolBand(QAbstractButton* b) {
    const QString name = b->objectName();
    // Toolbar buttons give the roll the keyboard focus after their command; switches and the reset of
    // envelopes do not.
    const bool focusRoll = qobject_cast<QPushButton*>(b) && name != u"cmdResetEnvelop";
    connect(b, &QAbstractButton::clicked, this, [this, b, name, focusRoll] {
        const QVariant index = b->property("index");
        runCommand(name, index.isValid() ? index.toInt() : -1, b);
        if (focusRoll) Picture2_->setFocus();
    });
}

QStringList Form1::commandControls() const {
    QStringList names;
    // Elements of an array share one name, so each name is listed once.
    for (QAction* a : findChildren<QAction*>())
        if (!a->isSeparator() && !a->menu() && !a->objectName().isEmpty() && !names.contains(a->objectName()))
            names << a->objectName();
    for (QAbstractButton* b : central_->findChildren<QAbstractButton*>())
        if (!b->objectName().isEmpty() && !names.contains(b->objectName())) names << b->objectName();
    return names;
}

void Form1::onScrollBar(QScrollBar* bar, ScrollBarState MainWindow::*state, void (MainWindow::*change)()) {
    connect(bar, &QScrollBar::valueChanged, this, [this, state, change](int v) {
        MainWindow& w = *logic_;
        // The new value is stored in MainWindow before its change handler runs; a value equal to
        // the stored one triggers nothing.
        if ((w.*state).Value == v) return;
        (w.*state).Value = v;
        handle([&w, change] { (w.*change)(); });
    });
}

void Form1::closeEvent(QCloseEvent* event) {
    MainWindow* w = logic_.get();
    bool keep = false;
    // Without a project-files port the window always closes; a true answer from Form_Unload
    // cancels the close. If Form_Unload throws, keep stays false and the window closes.
    if (ProjectFilesPort* files = w->ports().projectFiles) handle([&] { keep = files->Form_Unload(*w); });
    if (keep)
        event->ignore();
    else
        event->accept();
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag carrying URLs is accepted on entry; the drop itself keeps only local files and
    // ignores a drop with none.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    FilesDropped(files);
}

void Form1::FilesDropped(const QStringList& files) {
    MainWindow* w = logic_.get();
    ProjectFilesPort* port = w->ports().projectFiles;
    if (!port) return;
    // A failure leaves the state reached so far; the window is usable again in any case.
    if (!EventGuard::runHandler([&] { port->Form_OLEDragDrop(*w, files); })) setEnabled(QStringLiteral("Form1"), true);
}

void Form1::wireHandlers() {
    MainWindow* w = logic_.get();
    onScrollBar(HScroll1_, &MainWindow::HScroll1, &MainWindow::HScroll1_Change);
    onScrollBar(VScroll1_, &MainWindow::VScroll1, &MainWindow::VScroll1_Change);

    // Every command through the registry: each menu item of the tree, each control of the tool band.
    registerProgramCommands(registry_);
    // Quit ends the program once the unload has completed.
    registry_.add(QStringLiteral("mnQuit"), [this](EditContext&) {
        // close() returns true only when closeEvent accepted, that is, when Form_Unload did not
        // keep the window.
        if (close()) QCoreApplication::quit();
    });
    // Only actions present now are connected; elements loaded later are connected by
    // loadMenuElements.
    for (QAction* a : findChildren<QAction*>()) connectMenuItem(a);
    // Every menu, submenus included, refreshes enabled states just before it opens.
    for (QMenu* m : findChildren<QMenu*>()) connect(m, &QMenu::aboutToShow, this, [this] { refreshCommandStates(); });
    for (QAbstractButton* b : central_->findChildren<QAbstractButton*>())
        if (!b->objectName().isEmpty()) connectToolBand(b);
    if (auto* c = controlAs<QComboBox>(QStringLiteral("Combo1")))
        connect(c, &QComboBox::activated, this, [this, c] { runCommand(QStringLiteral("Combo1"), -1, c); });
    // lblVoice and Image1 (filtered in buildToolBand) run their commands on mouse release, in
    // eventFilter.
    if (QObject* voice = control(QStringLiteral("lblVoice"))) voice->installEventFilter(this);
    setAcceptDrops(true);

    connect(tmrPlaying_, &QTimer::timeout, this, [this, w] {
        // The playback port is looked up at each tick, so a port set after wiring is still used.
        if (PlaybackPort* p = w->ports().playback) handle([p, w] { p->tmrPlaying_Timer(*w); });
    });
    connect(tmrMidiNote_, &QTimer::timeout, this, [this, w] {
        if (PlaybackPort* p = w->ports().playback) handle([p, w] { p->tmrMidiNote_Timer(*w); });
    });
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    // Roll-control handling comes first and consumes an event by returning true.
    if (filterRollControls(watched, event)) return true;
    if (watched == central_ && event->type() == QEvent::Resize) {
        // Resizes of the central widget call Form_Resize but are not consumed.
        handle([this] { logic_->Form_Resize(); });
    } else if (event->type() == QEvent::MouseButtonRelease &&
               (watched == control(QStringLiteral("lblVoice")) || watched == control(QStringLiteral("Image1")))) {
        runCommand(watched->objectName(), -1, watched);
        // The release is consumed, so the label does not also handle it.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------
// MainWindowView

QObject* Form1::control(const QString& name, int index) const {
    if (name == u"Form1") return const_cast<Form1*>(this);
    if (const auto array = menuArrays_.constFind(name); array != menuArrays_.cend()) {
        // A menu control array addressed without an index means its first element.
        const qsizetype i = std::max(index, 0);
        return i < array->size() ? array->at(i).data() : nullptr;
    }
    const QList<QObject*> found = findChildren<QObject*>(name);
    for (QObject* o : found) {
        const QVariant p = o->property("index");
        // A negative index matches only an object without an "index" property; a non-negative
        // index needs an equal property.
        if (index < 0 ? !p.isValid() : (p.isValid() && p.toInt() == index)) return o;
    }
    // A control array addressed without an index means its first element.
    if (index < 0)
        for (QObject* o : found)
            if (o->property("index").toInt() == 0) return o;
    return nullptr;
}

PictureBox* Form1::pictureBox(const QString& name) const { return qobject_cast<PictureBox*>(control(name)); }

namespace {
QAction* actionOf(QObject* o) {
    // A submenu is answered by its menuAction, so it is checked, shown and enabled like an item.
    if (auto* m = qobject_cast<QMenu*>(o)) return m->menuAction();
    return qobject_cast<QAction*>(o);
}
}  // namespace

int Form1::value(const QString& name, int index) const {
    QObject* o = control(name, index);
    // Check boxes, radio buttons and actions give 1 or 0, a combo box gives its current index, and
    // an unknown name gives 0.
    if (auto* c = qobject_cast<QCheckBox*>(o)) return c->isChecked() ? 1 : 0;
    if (auto* r = qobject_cast<QRadioButton*>(o)) return r->isChecked() ? 1 : 0;
    if (auto* cb = qobject_cast<QComboBox*>(o)) return cb->currentIndex();
    if (QAction* a = actionOf(o)) return a->isChecked() ? 1 : 0;
    return 0;
}

void Form1::setValue(const QString& name, int value, int index) {
    QObject* o = control(name, index);
    if (!o) return;
    // Signals are blocked so that setting a value from code runs no command. The action gets its
    // own blocker because actionOf of a menu is a different object from o.
    QSignalBlocker block(o);
    if (auto* c = qobject_cast<QCheckBox*>(o)) c->setChecked(value != 0);
    else if (auto* r = qobject_cast<QRadioButton*>(o)) r->setChecked(value != 0);
    else if (auto* cb = qobject_cast<QComboBox*>(o)) cb->setCurrentIndex(value);
    else if (QAction* a = actionOf(o)) {
        QSignalBlocker blockAction(a);
        a->setChecked(value != 0);
    }
}

bool Form1::visible(const QString& name, int index) const {
    QObject* o = control(name, index);
    if (QAction* a = actionOf(o)) return a->isVisible();
    // isHidden reports the widget's own flag, so a control counts as visible even while its window
    // is not yet shown.
    if (auto* w = qobject_cast<QWidget*>(o)) return !w->isHidden();
    return false;
}

void Form1::setVisible(const QString& name, bool on, int index) {
    QObject* o = control(name, index);
    if (QAction* a = actionOf(o)) a->setVisible(on);
    else if (auto* w = qobject_cast<QWidget*>(o)) w->setVisible(on);
}

bool Form1::enabled(const QString& name, int index) const {
    QObject* o = control(name, index);
    if (QAction* a = actionOf(o)) return a->isEnabled();
    // WA_Disabled is the widget's own flag, not one inherited from a disabled parent.
    if (auto* w = qobject_cast<QWidget*>(o)) return !w->testAttribute(Qt::WA_Disabled);
    return false;
}

void Form1::setEnabled(const QString& name, bool on, int index) {
    QObject* o = control(name, index);
    if (QAction* a = actionOf(o)) a->setEnabled(on);
    else if (auto* w = qobject_cast<QWidget*>(o)) w->setEnabled(on);
}

QString Form1::text(const QString& name, int index) const {
    QObject* o = control(name, index);
    if (auto* m = qobject_cast<QMenu*>(o)) return m->title();
    // A separator reads as "-", the same convention setText uses to make one.
    if (auto* a = qobject_cast<QAction*>(o)) return a->isSeparator() ? QStringLiteral("-") : a->text();
    if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(o)) return e->text();
    if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
    if (auto* cb = qobject_cast<QComboBox*>(o)) return cb->currentText();
    return QString();
}

void Form1::setText(const QString& name, const QString& text, int index) {
    QObject* o = control(name, index);
    if (!o) return;
    QSignalBlocker block(o);
    if (auto* m = qobject_cast<QMenu*>(o)) m->setTitle(text);
    else if (auto* a = qobject_cast<QAction*>(o)) {
        // A menu item whose caption is "-" draws a separator line; another caption makes it an item again
        // (the loaded elements of the recent-file list start as copies of the separator element 0).
        // The separator itself carries no text.
        a->setSeparator(text == u"-");
        a->setText(a->isSeparator() ? QString() : text);
    } else if (auto* l = qobject_cast<QLabel*>(o)) l->setText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(o)) e->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(o)) b->setText(text);
}

int Form1::itemData(const QString& name, int entry) const {
    auto* cb = controlAs<QComboBox>(name);
    // An unknown name gives 0.
    return cb ? cb->itemData(entry).toInt() : 0;
}

int Form1::menuArrayUpper(const QString& name) const {
    if (const auto array = menuArrays_.constFind(name); array != menuArrays_.cend()) {
        // Gives the highest index whose element still exists, or -1 when all are gone.
        for (qsizetype i = array->size() - 1; i >= 0; --i)
            if (array->at(i)) return int(i);
        return -1;
    }
    int upper = -1;
    // For widget arrays, the upper bound is the largest "index" property among children of that
    // name.
    for (QAction* a : findChildren<QAction*>(name)) {
        const QVariant p = a->property("index");
        if (p.isValid()) upper = std::max(upper, p.toInt());
    }
    return upper;
}

void Form1::loadMenuElement(const QString& name, int index) { loadMenuElements(name, index, index); }

void Form1::loadMenuElements(const QString& name, int from, int to) {
    auto* first = controlAs<QAction>(name, 0);
    // Element 0 serves as the template and tells which menu the new elements go into; without it
    // nothing is loaded.
    if (!first) return;
    auto* menu = qobject_cast<QMenu*>(first->parent());
    if (!menu) return;
    // The new elements go after the highest element that still exists.
    QAction* last = controlAs<QAction>(name, menuArrayUpper(name));
    // A hidden action reports itself disabled: a new element takes element 0's own enabled state, not
    // the one its hiding gives it (a recent-file entry loaded while the placeholder is hidden stayed grey).
    const bool hidden = !first->isVisible();
    if (hidden) first->setVisible(true);
    const bool enabled = first->isEnabled();
    if (hidden) first->setVisible(false);
    QList<QAction*> made;
    for (int index = from; index <= to; ++index) {
        // Indices already present are skipped, so loading the same range twice creates nothing
        // new.
        if (control(name, index)) continue;  // already loaded
        auto* a = new QAction(menu);
        a->setObjectName(name);
        a->setProperty("index", index);
        a->setText(first->text());
        a->setSeparator(first->isSeparator());
        a->setEnabled(enabled);
        a->setVisible(!hidden);
        made << a;
        if (const auto array = menuArrays_.find(name); array != menuArrays_.end()) {
            // The array grows to hold the new index; skipped slots stay null.
            if (array->size() <= index) array->resize(index + 1);
            (*array)[index] = a;
        }
    }
    if (made.isEmpty()) return;
    // The new elements go in from the last one back, each before the one placed just before, so that
    // the menu finds each place at once instead of past every element loaded so far.
    if (last == first) {
        // Element 0 alone: the new elements go in front of it, where the menu's list grows without
        // moving what follows, and element 0 then moves in front of them.
        QAction* before = first;
        for (auto it = made.crbegin(); it != made.crend(); ++it) {
            menu->insertAction(before, *it);
            before = *it;
        }
        // insertAction moves an action that is already in the menu. For example, loading 1 and 2
        // gives [a2, first], then [a1, a2, first], then [first, a1, a2].
        menu->insertAction(before, first);
    } else {
        QAction* before = nullptr;
        {
            // An array ends its menu or stands near its end: its last element is looked for from the
            // end. The copy of the menu's list goes before the insertions, which would otherwise copy
            // the whole list once for every element.
            const QList<QAction*> actions = menu->actions();
            const qsizetype at = actions.lastIndexOf(last);
            // When the last element is the menu's final action, before stays null and the inserts
            // append.
            if (at >= 0 && at + 1 < actions.size()) before = actions[at + 1];
        }
        for (auto it = made.crbegin(); it != made.crend(); ++it) {
            menu->insertAction(before, *it);  // no action after it: appended
            before = *it;
        }
    }
    // Connected only after insertion, so the click wiring covers each new element.
    for (QAction* a : made) connectMenuItem(a);
}

void Form1::unloadMenuElement(const QString& name, int index) {
    if (index < 1) return;  // element 0 exists for the life of the window
    // Deleting the action removes it from its menu and nulls the guarded pointer in menuArrays_.
    if (QAction* a = controlAs<QAction>(name, index)) delete a;
    if (const auto array = menuArrays_.find(name); array != menuArrays_.end()) {
        while (array->size() > 1 && !array->last()) array->removeLast();
    }
}

QString Form1::popupMenu(const QString& menuName, int* chosenIndex) {
    auto* menu = controlAs<QMenu>(menuName);
    // Set to -1 up front so every return path leaves a defined index.
    if (chosenIndex) *chosenIndex = -1;
    if (!menu) return QString();
    QAction* chosen = nullptr;
    // The triggered connection exists only while the popup runs and is removed before this
    // returns.
    const QMetaObject::Connection c = connect(menu, &QMenu::triggered, this, [&chosen](QAction* a) { chosen = a; });
    const QString name = Ports::popupMenu().popup(menu, QCursor::pos());
    disconnect(c);
    // The action's own triggered signal has already run its command through connectMenuItem; this
    // only reports the choice.
    if (chosen) {
        if (chosenIndex) *chosenIndex = chosen->property("index").isValid() ? chosen->property("index").toInt() : -1;
        return chosen->objectName();
    }
    if (!name.isEmpty()) {
        // A port that answers without the menu (a scripted one) chose the item all the same: its
        // command runs as after a real choice.
        auto* a = controlAs<QAction>(name);
        if (chosenIndex) *chosenIndex = a && a->property("index").isValid() ? a->property("index").toInt() : -1;
        if (a) a->trigger();
    }
    return name;
}

RollCanvas& Form1::picture(const QString& name) {
    if (name == u"Picture3") return *Picture3_;
    if (name == u"Picture4") return *Picture4_;
    // Any name other than Picture3 or Picture4 gives the roll.
    return *Picture2_;
}

void Form1::refreshPictures() {
    Picture2_->update();
    Picture3_->update();
    Picture4_->update();
}

void Form1::setPictureColors(const QString& name, int32_t fore, int32_t back) {
    if (PictureBox* p = pictureBox(name)) p->setColors(fore, back);
    else if (auto* l = controlAs<QLabel>(name))
        l->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(PictureBox::rgb(fore).name()));
}

void Form1::setMousePointer(const QString& name, int kind) {
    auto* w = controlAs<QWidget>(name);
    if (!w) return;
    switch (kind) {
    case 2: w->setCursor(Qt::CrossCursor); break;
    case 7: w->setCursor(Qt::SizeVerCursor); break;
    case 9: w->setCursor(Qt::SizeHorCursor); break;
    case 99: w->setCursor(Qt::CrossCursor); break;
    // Kinds other than 2, 7, 9 and 99 fall back to the arrow pointer.
    default: w->setCursor(Qt::ArrowCursor); break;
    }
}

void Form1::runNamedCommand(const QString& name, int index) {
    // Unlike runCommand, this runs with no exception guard and no refresh of command states
    // afterwards.
    if (!registry_.run(name, *logic_, index)) ReportNotAvailable(featureOf(control(name, index), name));
}

void Form1::setScrollBar(const QString& name, const ScrollBarState& s) {
    // The two roll scroll bars are resolved directly through their members, without a name lookup.
    QScrollBar* bar = name == u"HScroll1" ? HScroll1_ : name == u"VScroll1" ? VScroll1_ : controlAs<QScrollBar>(name);
    if (!bar) return;
    // Signals are blocked so that writing the state does not loop back through onScrollBar into
    // the logic.
    QSignalBlocker block(bar);
    bar->setRange(s.low(), s.high());
    // A state whose Min exceeds Max is shown reversed, so the value still grows in the direction
    // the state defines.
    bar->setInvertedAppearance(s.Min > s.Max);
    bar->setInvertedControls(s.Min > s.Max);
    bar->setPageStep(s.LargeChange);
    bar->setSingleStep(s.SmallChange);
    bar->setValue(s.Value);
}

void Form1::applyLayout(const WindowLayout& l) {
    const struct { const char* name; const TwipRect* rect; } placed[] = {
        {"Image2", &l.Image2},     {"lblVoice", &l.lblVoice},       {"Picture4", &l.Picture4},
        {"Picture3", &l.Picture3}, {"Picture2", &l.Picture2},       {"VScroll1", &l.VScroll1},
        {"cmdHeightSmall", &l.cmdHeightSmall}, {"cmdHeightLarge", &l.cmdHeightLarge},
        {"HScroll1", &l.HScroll1}, {"chkView", &l.chkView},         {"chkCurve", &l.chkCurve},
    };
    for (const auto& p : placed)
        if (auto* w = controlAs<QWidget>(QString::fromLatin1(p.name))) w->setGeometry(pxRect(*p.rect));
    // The design lets the ruler cover the voice box's last pixel and with it the name's last letter: the
    // box ends where the ruler begins.
    if (auto* voice = controlAs<QWidget>(QStringLiteral("lblVoice"))) {
        QRect box = pxRect(l.lblVoice);
        // For example, with the ruler's left edge at 200 px, the voice box's right edge is at most
        // 199 px.
        box.setRight(std::min(box.right(), pxRect(l.Picture4).left() - 1));
        voice->setGeometry(box);
    }
    // Line3 keeps its x position; its height is the rounded-down twip span between Line3Y1 and
    // Line3Y2, and a negative span gives 0.
    Line3_->setGeometry(Line3_->x(), px(l.Line3Y1), 1, std::max(0, px(l.Line3Y2 - l.Line3Y1)));
}

void Form1::setControlRect(const QString& name, const TwipRect& rect) {
    if (auto* w = controlAs<QWidget>(name)) w->setGeometry(pxRect(rect));
}

// Pixels are converted back to twips at 15 per pixel, the inverse of px().
double Form1::clientWidth() const { return central_->width() * 15.0; }

double Form1::clientHeight() const {
    const QStatusBar* bar = findChild<QStatusBar*>(QStringLiteral("StatusBar1"));
    // The client height includes the status bar while it is shown, because the central widget
    // stops above it.
    return (central_->height() + (bar && !bar->isHidden() ? bar->height() : 0)) * 15.0;
}

double Form1::statusBarHeight() const {
    const QStatusBar* bar = findChild<QStatusBar*>(QStringLiteral("StatusBar1"));
    return bar && !bar->isHidden() ? bar->height() * 15.0 : 0.0;
}

void Form1::setFocusTo(const QString& name) {
    if (auto* w = controlAs<QWidget>(name)) w->setFocus();
}

bool Form1::hasFocus(const QString& name) const {
    auto* w = controlAs<QWidget>(name);
    return w && w->hasFocus();
}

void Form1::setCaption(const QString& text) { setWindowTitle(text); }

void Form1::setStatusText(int panel, const QString& text) {
    // Panels are numbered 1 to 4; any other number is ignored, and statusText returns empty for
    // it.
    if (panel >= 1 && panel <= 4) panels_[panel - 1]->setText(text);
}

QString Form1::statusText(int panel) const { return panel >= 1 && panel <= 4 ? panels_[panel - 1]->text() : QString(); }

// Reads the keyboard state at the moment of the call, not the modifiers of the last event.
bool Form1::shiftHeld() const { return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }

bool Form1::ctrlHeld() const { return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; }

void Form1::setPictureFile(const QString& name, const QString& path) {
    auto* label = controlAs<QLabel>(name);
    if (!label) return;
    // An empty path, or a file that does not load as an image, clears the label.
    const QPixmap pm = path.isEmpty() ? QPixmap() : QPixmap(FileSystem::resolve(path));
    if (pm.isNull())
        label->clear();
    else
        label->setPixmap(pm);
}

bool Form1::setIconFile(const QString& path) {
    const QPixmap pm(path);
    // An image that does not load leaves the current icon unchanged and returns false.
    if (pm.isNull()) return false;
    setWindowIcon(QIcon(pm));
    return true;
}

void Form1::showSplash() {
    // A single splash is created once and reused until closeSplash.
    if (!splash_) splash_ = new frmSplash();
    splash_->show();
}

void Form1::closeSplash() {
    if (splash_) {
        splash_->CloseSplash();
        // The splash is deleted later through the event loop, and the pointer is cleared so the
        // destructor does not delete it again.
        splash_->deleteLater();
        splash_ = nullptr;
    }
}

void Form1::showAboutBox() {
    // The about box runs modally and is destroyed when this returns.
    Dialog about(this);
    about.exec();
}

// Pending events, including other handlers, run inside the caller's call.
void Form1::processEvents() { QCoreApplication::processEvents(); }

QObject* Form1::windowObject(const QString& name) { return control(name); }

MainWindowPlacement* Form1::placement() { return placement_.get(); }

// Oto status messages go to status panel 3.
void Form1::SetOtoStatusText(const QString& text) { setStatusText(3, text); }

void Form1::ShowOtoReport(const QString& report) { frmOtoReport::ShowReport(report, this); }

}  // namespace tova
