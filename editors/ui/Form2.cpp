/*
 * Runs the pitch editor as a Qt dialog over a PitchEditor model. The constructor places the
 * widgets at fixed twip positions and routes each widget signal to the model's handler of the same
 * name. Mouse, key and paint events convert pixels to twips and back, so the model works only in
 * twips. refreshFromModel copies the model's scroll, check, combo and tool state back into the
 * widgets without triggering their signals. EditPitchCurve fills the model, shows it modally and
 * reads the pitch text back; ShowPitchEditor builds its arguments from a song note and writes the
 * result into that note's extension string.
 */
#include "editors/ui/Form2.h"

#include "core/FrqHeader.h"
#include "core/WaveFiles.h"
#include "core/ui/Twips.h"
#include "core/ui/frmEditBox.h"
#include "editors/ui/Placed.h"
#include "platform/EventGuard.h"
#include "platform/Ports.h"
#include "song/NoteArrays.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

namespace tova {
namespace {

// Twips per pixel: multiplying a pixel position by it gives twips, and dividing twips by it gives
// pixels.
constexpr double kTwips = Twips::PerPixel;
// Thickness of both scroll bars in twips.
constexpr int kBar = 255;

// A width-0 pen is cosmetic in Qt, so lines stay one pixel wide even though paintEvent scales the
// painter by 1 / kTwips.
QPen cosmetic(QColor c) {
    QPen p(c);
    p.setWidth(0);
    return p;
}

// Button codes the model expects: 1 for left, 2 for right, and 4 for any other button.
int buttonOf(Qt::MouseButton b) { return b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : 4; }

}  // namespace

Form2::Form2(QWidget* owner) : ModelDialogOf(QStringLiteral("Form2"), QStringLiteral("ピッチエディタ"), owner) {
    // Starts at the model's default ScaleWidth x ScaleHeight in twips.
    resize(Twips::size(11970, 4515));
    setFocusPolicy(Qt::StrongFocus);
    const auto label = [this](const char* name, const char* caption, int x, int w) {
        placed<QLabel>(this, name, Twips::rect(x, 120, w, 195), QString::fromLatin1(caption));
    };
    const auto button = [this](const char* name, const QString& caption, QRect r) {
        auto* b = placed<QPushButton>(this, name, r, caption);
        b->setAutoDefault(false);
        // Buttons take no focus, so keys keep reaching keyPressEvent (Delete, Ctrl+C and the rest)
        // after a click.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    label("Label1", "zoom", 120, 495);
    cmdZoomIn = button("cmdZoomIn", QStringLiteral("+"), Twips::rect(600, 60, 315, 255));
    cmdZoomOut = button("cmdZoomOut", QStringLiteral("-"), Twips::rect(960, 60, 315, 255));
    label("Label5", "v-zoom", 1380, 555);
    cmdVZoomIn = button("cmdVZoomIn", QStringLiteral("+"), Twips::rect(1980, 60, 315, 255));
    cmdVZoomOut = button("cmdVZoomOut", QStringLiteral("-"), Twips::rect(2340, 60, 315, 255));
    label("Label4", "tool", 2760, 375);
    cmdStraight = button("cmdStraight", QStringLiteral("／"), Twips::rect(3120, 60, 315, 255));
    cmdCurve = button("cmdCurve", QStringLiteral("∫"), Twips::rect(3480, 60, 315, 255));
    cmdSetZero = button("cmdSetZero", QStringLiteral("0"), Twips::rect(3840, 60, 315, 255));
    label("Label3", "wave", 4260, 435);
    cmdVibrato = button("cmdVibrato", QStringLiteral("<"), Twips::rect(4740, 60, 255, 255));
    cmdVibrato2 = button("cmdVibrato2", QStringLiteral(">"), Twips::rect(5040, 60, 255, 255));
    cboVibrato = placed<QComboBox>(this, "cboVibrato", Twips::rect(5340, 60, 555, 300));
    cboVibrato->addItems(PitchEditor::VibratoAmplitudes);
    cboVibrato->setFocusPolicy(Qt::NoFocus);
    label("Label2", "mode", 6000, 495);
    static const char16_t* const tools[] = {u"・", u"─", u"∧", u"∩", u"∫", u"┴", u"F"};
    // Seven checkable, auto-exclusive tool buttons 360 twips apart; button i sets ToolIndex to i.
    for (int i = 0; i < 7; ++i) {
        auto* b = button("optTool", QString::fromUtf16(tools[i]), Twips::rect(6480 + 360 * i, 60, 315, 255));
        b->setProperty("index", i);
        b->setCheckable(true);
        b->setAutoExclusive(true);
        optTool[size_t(i)] = b;
        connect(b, &QPushButton::clicked, this, [this, i] { handle([&] { model().optTool_Click(i); }); });
    }
    cmdText = button("cmdText", QStringLiteral("T"), Twips::rect(9240, 60, 375, 255));
    Check1 = placed<QCheckBox>(this, "Check1", Twips::rect(9720, 60, 915, 255), QStringLiteral("old data"));
    Check1->setFocusPolicy(Qt::NoFocus);
    // Reset, OK and Cancel are placed at 0,0 here; layOut anchors them to the bottom-right corner.
    cmdReset = button("cmdReset", QStringLiteral("リセット"), Twips::rect(0, 0, 1095, 255));
    cmdOK = button("cmdOK", QStringLiteral("OK"), Twips::rect(0, 0, 1095, 255));
    cmdOK->setDefault(true);
    cmdCancel = button("cmdCancel", QStringLiteral("キャンセル"), Twips::rect(0, 0, 1095, 255));
    HScroll1 = placed<QScrollBar>(this, "HScroll1", Twips::rect(0, 0, 11970, kBar), Qt::Horizontal);
    // Empty range until refreshFromModel applies HScrollMax from the loaded model.
    HScroll1->setRange(0, 0);
    HScroll1->setFocusPolicy(Qt::NoFocus);
    VScroll1 = placed<QScrollBar>(this, "VScroll1", Twips::rect(0, 0, kBar, 4515), Qt::Vertical);
    // Same -12..12 range that the model keeps in VScrollValue.
    VScroll1->setRange(-12, 12);
    VScroll1->setFocusPolicy(Qt::NoFocus);

    const auto click = [this](QPushButton* b, void (PitchEditor::*f)()) {
        connect(b, &QPushButton::clicked, this, [this, f] { handle([&] { (model().*f)(); }); });
    };
    click(cmdZoomIn, &PitchEditor::cmdZoomIn_Click);
    click(cmdZoomOut, &PitchEditor::cmdZoomOut_Click);
    click(cmdVZoomIn, &PitchEditor::cmdVZoomIn_Click);
    click(cmdVZoomOut, &PitchEditor::cmdVZoomOut_Click);
    click(cmdSetZero, &PitchEditor::cmdSetZero_Click);
    click(cmdReset, &PitchEditor::cmdReset_Click);
    click(cmdVibrato, &PitchEditor::cmdVibrato_Click);
    click(cmdVibrato2, &PitchEditor::cmdVibrato2_Click);
    click(cmdOK, &PitchEditor::cmdOK_Click);
    click(cmdCancel, &PitchEditor::cmdCancel_Click);
    // Straight and curve act on the current selection, SelStart to SelEnd.
    connect(cmdStraight, &QPushButton::clicked, this, [this] { handle([&] { model().MakeStraight(model().SelStart, model().SelEnd); }); });
    connect(cmdCurve, &QPushButton::clicked, this, [this] { handle([&] { model().MakeCurve(model().SelStart, model().SelEnd); }); });
    connect(cboVibrato, &QComboBox::activated, this, [this](int i) { handle([&] { model().cboVibrato_Click(i); }); });
    // Not wrapped in handle here, because cmdText_Click opens an edit box between two model calls.
    connect(cmdText, &QPushButton::clicked, this, [this] { cmdText_Click(); });
    connect(Check1, &QCheckBox::clicked, this, [this](bool on) { handle([&] { model().Check1_Click(on); }); });
    connect(HScroll1, &QScrollBar::valueChanged, this, [this](int v) { handle([&] { model().HScroll1_Change(v); }); });
    connect(VScroll1, &QScrollBar::valueChanged, this, [this](int v) {
        // Runs the model handler and then only repaints, instead of going through handle.
        EventGuard::runHandler([&] { model().VScroll1_Change(v); });
        update();
    });
    finishLoad();
}

void Form2::showLoadedModel() {
    // Form_Load must run after load has filled the model; layOut then calls Form_Resize with the
    // real window size.
    handle([&] { model().Form_Load(); });
    setWindowTitle(model().caption());
    layOut();
}

void Form2::layOut() {
    // Window size in twips. With w = 11970, Cancel's left edge is at 10470, OK's at 9270 and
    // Reset's at 8070, each 600 twips above the bottom.
    const double w = width() * kTwips, h = height() * kTwips;
    cmdCancel->move(int((w - 1500) / kTwips), int((h - 600) / kTwips));
    cmdOK->move(int((w - 2700) / kTwips), int((h - 600) / kTwips));
    cmdReset->move(int((w - 3900) / kTwips), int((h - 600) / kTwips));
    HScroll1->setGeometry(0, height() - HScroll1->height(), width(), HScroll1->height());
    // The vertical bar runs down the right edge and stops above the horizontal bar.
    VScroll1->setGeometry(width() - VScroll1->width(), 0, VScroll1->width(), height() - HScroll1->height());
    // The model recomputes its view for the new size before the widgets are refreshed from it.
    EventGuard::runHandler([&] { model().Form_Resize(w, h); });
    refreshFromModel();
}

void Form2::resizeEvent(QResizeEvent* event) {
    ModelDialog::resizeEvent(event);
    layOut();
}

void Form2::refreshFromModel() {
    const PitchEditor& m = model();
    {
        // Signal blockers keep these setValue and setChecked calls from re-entering the model's
        // change handlers.
        const QSignalBlocker block(HScroll1);
        HScroll1->setRange(0, m.HScrollMax);
        HScroll1->setPageStep(m.HScrollLargeChange);
        HScroll1->setValue(m.HScrollValue);
    }
    {
        const QSignalBlocker block(VScroll1);
        VScroll1->setValue(m.VScrollValue);
    }
    {
        const QSignalBlocker block(Check1);
        Check1->setVisible(m.Check1Visible);
        Check1->setChecked(m.Check1);
    }
    {
        const QSignalBlocker block(cboVibrato);
        cboVibrato->setCurrentIndex(m.cboVibrato);
    }
    // Only the button whose index equals ToolIndex is checked.
    for (int i = 0; i < 7; ++i) optTool[size_t(i)]->setChecked(m.ToolIndex == i);
    update();
}

void Form2::paintEvent(QPaintEvent*) {
    const PitchEditor& m = model();
    QPainter p(this);
    // From here on, every coordinate is in twips.
    p.scale(1 / kTwips, 1 / kTwips);
    const double w = m.ScaleWidth, h = m.ScaleHeight;
    for (const PitchBand& b : m.ScaleBands())
        if (b.x2 > b.x1) p.fillRect(QRectF(b.x1, 0, b.x2 - b.x1, h), QColor(b.r, b.g, b.b));
    p.setPen(cosmetic(QColor(128, 192, 255)));
    p.drawPolyline(m.WaveformLine());
    p.setPen(cosmetic(QColor(128, 128, 255)));
    p.drawLine(QLineF(m.NoteStartMarkX(), 0, m.NoteStartMarkX(), h));
    p.setPen(cosmetic(QColor(255, 128, 128)));
    p.drawLine(QLineF(m.NoteEndMarkX(), 0, m.NoteEndMarkX(), h));
    p.setPen(cosmetic(QColor(255, 0, 255)));
    p.drawLine(QLineF(0, m.OriginY, w, m.OriginY));
    p.setPen(cosmetic(QColor(128, 128, 128)));
    // Seven grey lines on each side of the magenta origin line, VZoom * 10 twips apart. With VZoom
    // 45 they are 450 twips apart, and the seventh is 3150 twips from OriginY.
    for (int k = 1; k <= 7; ++k) {
        p.drawLine(QLineF(0, m.OriginY + m.VZoom * 10.0 * k, w, m.OriginY + m.VZoom * 10.0 * k));
        p.drawLine(QLineF(0, m.OriginY - m.VZoom * 10.0 * k, w, m.OriginY - m.VZoom * 10.0 * k));
    }
    p.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF fm(font());
    for (const auto& [x, text] : m.TimeLabels()) {
        // Stops at the first label past the right edge, so no label after it is drawn.
        if (x > w) break;
        p.save();
        // Moves to the label's twip position 360 below the top, then scales back to pixels so the
        // text draws at normal font size; the ascent puts the text's top at that line.
        p.translate(x, 360);
        p.scale(kTwips, kTwips);
        p.drawText(QPointF(0, fm.ascent()), text);
        p.restore();
    }
    // Segments and handles: only those that reach into the window.
    const QPen blue = cosmetic(QColor(0, 0, 255)), red = cosmetic(QColor(255, 0, 0));
    const int outer = m.HandleOuterSize();
    // The loops run over the smaller of the segment and handle counts.
    const int count = int(std::min(m.Segment.size(), m.HandleLeft.size()));
    for (int i = 0; i < count; ++i) {
        if (!m.SegmentVisible[i]) continue;
        const QLineF& s = m.Segment[i];
        // Skips segments lying wholly left or right of the window.
        if (std::max(s.x1(), s.x2()) < 0 || std::min(s.x1(), s.x2()) > w) continue;
        p.setPen(m.IsPointSelected(i) ? red : blue);
        p.drawLine(s);
    }
    for (int i = 0; i < count; ++i) {
        // The grabbed handle is skipped here and drawn enlarged below.
        if (!m.HandleVisible[i] || i == m.GrabbedHandle) continue;
        const double l = m.HandleLeft[i];
        if (l + outer < 0 || l > w) continue;
        p.fillRect(QRectF(l, m.HandleTop[i], outer, outer), m.IsPointSelected(i) ? QColor(255, 0, 0) : QColor(0, 0, 255));
    }
    // The grabbed handle is drawn as a 480 x 240 white box captioned with its point's value;
    // QVector::value gives 0 for an index past the points.
    if (m.GrabbedHandle >= 0 && m.GrabbedHandle < count) {
        const QRectF r(m.HandleLeft[m.GrabbedHandle], m.HandleTop[m.GrabbedHandle], 480, 240);
        p.fillRect(r, Qt::white);
        p.save();
        p.translate(r.topLeft());
        p.scale(kTwips, kTwips);
        p.setPen(QColor(64, 64, 64));
        p.drawText(QRectF(0, 0, r.width() / kTwips, r.height() / kTwips), Qt::AlignCenter,
                   PitchEditor::PointCaption(m.Points.value(m.GrabbedHandle)));
        p.restore();
    }
    if (m.Line1Visible) {
        p.setPen(cosmetic(m.Line1Black ? QColor(0, 0, 0) : QColor(255, 0, 0)));
        p.drawLine(QLineF(m.Line1X, 0, m.Line1X, h));
    }
    if (m.Line2Visible) {
        p.setPen(cosmetic(QColor(255, 0, 255)));
        p.drawLine(QLineF(m.Line2X, 0, m.Line2X, h));
    }
}

int Form2::handleAt(QPointF pixel) const {
    const PitchEditor& m = model();
    const QPointF t = pixel * kTwips;
    const double outer = m.HandleOuterSize() + kTwips;
    const int count = int(std::min(m.HandleLeft.size(), m.HandleVisible.size()));
    // Searched from last to first, so where handles overlap, the one painted last wins. Each hit
    // box is one pixel larger than the drawn handle.
    for (int i = count - 1; i >= 0; --i) {
        if (!m.HandleVisible[i]) continue;
        if (QRectF(m.HandleLeft[i], m.HandleTop[i], outer, outer).contains(t)) return i;
    }
    return -1;
}

void Form2::mousePressEvent(QMouseEvent* event) {
    // Takes focus so that later keys come to this form.
    setFocus();
    const QPointF t = event->position() * kTwips;
    const int i = handleAt(event->position());
    if (i >= 0) {
        // Remembers the handle, so moves and the release go to it even after the pointer leaves
        // it.
        grabbed_ = i;
        // The model receives the pointer relative to the handle's top-left corner, in twips.
        handle([&] { model().lbTone_MouseDown(i, buttonOf(event->button()), t.x() - model().HandleLeft[i], t.y() - model().HandleTop[i]); });
        return;
    }
    // A press off every handle starts a surface drag that the move and release events follow.
    surfaceDrag_ = true;
    handle([&] { model().Form_MouseDown(buttonOf(event->button()), t.x(), t.y()); });
}

void Form2::mouseMoveEvent(QMouseEvent* event) {
    const QPointF t = event->position() * kTwips;
    if (grabbed_ >= 0) {
        const int i = grabbed_;
        // During a handle drag, the model is updated and the window repainted without refreshing
        // the widgets.
        EventGuard::runHandler([&] { model().lbTone_MouseMove(i, t.x() - model().HandleLeft[i], t.y() - model().HandleTop[i]); });
        update();
    } else if (surfaceDrag_) {
        handle([&] { model().Form_MouseMove(t.x(), t.y()); });
    }
}

void Form2::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF t = event->position() * kTwips;
    if (grabbed_ >= 0) {
        // The drag state is cleared before the model handler runs.
        grabbed_ = -1;
        handle([&] { model().lbTone_MouseUp(); });
    } else if (surfaceDrag_) {
        surfaceDrag_ = false;
        handle([&] { model().Form_MouseUp(t.x()); });
    }
}

void Form2::keyPressEvent(QKeyEvent* event) {
    int code = 0;
    if (event->key() == Qt::Key_Delete) code = 46;
    else if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) code = event->key();
    // True only when Ctrl is the one modifier held among Ctrl, Shift and Alt.
    const bool ctrlOnly = (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier;
    if (code != 0) handle([&] { model().Form_KeyDown(code, ctrlOnly, Ports::clipboard()); });
    // Only the first character of a key's text goes to Form_KeyPress. Escape, Return and Enter are
    // left out there, but every key still reaches the base dialog below.
    if (!event->text().isEmpty() && event->key() != Qt::Key_Escape && event->key() != Qt::Key_Return &&
        event->key() != Qt::Key_Enter)
        handle([&] { model().Form_KeyPress(event->text().at(0)); });
    ModelDialog::keyPressEvent(event);
}

void Form2::cmdText_Click() {
    QString before, after;
    // Stops if reading the values fails; the edit box then works on a copy, and the model compares
    // that copy with the original.
    if (!handle([&] { before = model().AllValuesText(); })) return;
    after = before;
    frmEditBox::EditText(after, this);
    handle([&] { model().ApplyValuesText(before, after, Ports::messageBox()); });
}

bool Form2::EditPitchCurve(PitchCurveArgs& args, const PitchWave& sample, qint32 frqFrames, const PitchWave* cache,
                           QWidget* owner) {
    Form2 form(owner);
    form.model().load(args, sample, frqFrames, cache);
    form.showLoadedModel();
    const bool ok = form.showModal();
    // The pitch text changes only on OK and only when the model holds points; otherwise
    // args.pitchText keeps its old value.
    if (ok && !form.model().Points.isEmpty()) args.pitchText = form.model().pitchText();
    return ok;
}

bool Form2::ShowPitchEditor(float tempo, const QString& voiceDir, const QString& cacheWave, qint32 index, NoteArrays& notes,
                            QWidget* owner) {
    PitchCurveArgs args = PitchCurveArgsOfNote(tempo, voiceDir, index, notes);
    const PitchWave sample = ReadPitchWave(args.wavePath);
    qint32 frames = 0;
    // The frequency-table frame count stays 0 when the sample could not be read or its frequency
    // table is missing.
    if (sample.read) {
        FrqHeader header;
        QVector<double> data;
        if (ReadFrqFile(header, data, args.wavePath)) frames = header.frameCount;
    }
    PitchWave cache;
    if (!cacheWave.isEmpty()) cache = ReadPitchWave(cacheWave);
    // The rendered wave is passed only when a path was given; if it fails to read, it arrives as
    // the default one-sample wave with read false.
    if (!EditPitchCurve(args, sample, frames, cacheWave.isEmpty() ? nullptr : &cache, owner)) return false;
    // On OK, the new pitch text replaces field 3 of the note's extension string.
    SetPitchText(notes.NoteExt[index], args.pitchText);
    return true;
}

}  // namespace tova
