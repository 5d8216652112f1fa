/*
 * Edits the five timing values of the voice-bank manager's selected sample by dragging handles
 * over its waveform or spectrum. Begin binds the manager and folders and loads the row's wave and
 * values. Positions are held in units of 1/44100 s whatever the file's rate: rateFactor maps file
 * samples to units and zoom gives units per pixel, which markerX and valueAt apply in opposite
 * directions. Releasing a handle writes the changed values into the row at once and deletes the
 * sample's cached renderings. Redraw returns drawing operations, first building the spectrum cache
 * when needed through a progress callback that can stop it.
 */
#include "voicebank/TimingEditor.h"

#include "core/FileHelpers.h"
#include "core/Mci.h"
#include "core/MessageTable.h"
#include "core/Processes.h"
#include "core/WaveFiles.h"
#include "core/clsIniFile.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "platform/Ports.h"
#include "platform/Vb.h"
#include "render/CacheFiles.h"
#include "voicebank/FreqTableCommands.h"
#include "voicebank/OtoIniFiles.h"
#include "voicebank/SpectrumAnalysis.h"
#include "voicebank/Tool2Calls.h"
#include "voicebank/VoiceBankManager.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace tova {
namespace {

// Timing values are kept in units of 1/44100 s. msText rounds them to whole milliseconds, half up:
// 2205 units give 50 ms and 4410 give 100 ms.
constexpr double kMsPerUnit = 1000.0 / 44100.0;
constexpr double kUnitsPerMs = 44100 * 0.001;

QString msText(double v) { return QString::number(qint64(std::floor(v * kMsPerUnit + 0.5))); }

TimingDrawOp box(double x1, double y1, double x2, double y2, std::uint32_t colour) {
    TimingDrawOp op;
    op.kind = TimingDrawOp::Box;
    // normalized() lets regions be given with reversed corners, as when the cutoff marker lies
    // left of the consonant marker.
    op.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    op.colour = colour;
    return op;
}

TimingDrawOp line(double x1, double y1, double x2, double y2, std::uint32_t colour) {
    TimingDrawOp op;
    op.kind = TimingDrawOp::Line;
    op.from = {x1, y1};
    op.to = {x2, y2};
    op.colour = colour;
    return op;
}

// Each scheme is one ordering of the byte weights 65536, 256 and 1, so each of SpectrumColour's
// three ramps lands in a different byte under each scheme; colourScheme picks the index 0..5.
const std::array<std::array<std::uint32_t, 3>, 6> kSchemes{{
    {65536, 256, 1}, {65536, 1, 256}, {256, 65536, 1}, {256, 1, 65536}, {1, 256, 65536}, {1, 65536, 256}}};

clsIniFile settingsFile() {
    clsIniFile ini;
    ini.setName(QStringLiteral("geneditor"));
    return ini;
}

}  // namespace

// Indexed by Marker for hint texts, in the order of value: offset, consonant, cutoff,
// pre-utterance, overlap.
const std::array<QString, 5> TimingEditor::kHandleTexts{QStringLiteral("左ブランク(Top of Data)"), QStringLiteral("固定範囲"),
                                                        QStringLiteral("右ブランク(End of Data)"),
                                                        QStringLiteral("先行発声(Top of Note)"), QStringLiteral("Overlap")};
const std::array<QString, 6> TimingEditor::kColourNames{QStringLiteral("氷晶"), QStringLiteral("紫陽花"), QStringLiteral("翡翠"),
                                                        QStringLiteral("草原"), QStringLiteral("火炎"), QStringLiteral("紅玉")};

int TimingEditor::selectedRow() const {
    // No manager, or a row outside the manager's list, reads as no row (-1).
    if (!manager || manager->selectedRow < 0 || manager->selectedRow >= manager->rows.size()) return -1;
    return manager->selectedRow;
}

bool TimingEditor::Begin(VoiceBankManager& m, const QString& voice, const QString& cache) {
    manager = &m;
    voiceFolder = voice;
    cacheFolder = cache;
    // With no row, result is 0 and nothing loads; otherwise result starts at -1.
    if (selectedRow() < 0) {
        result = 0;
        return false;
    }
    viewLeft = 0;
    zoom = 2.0;
    result = -1;
    modified = false;
    // One zero sample and one zero pitch point stand until LoadWave replaces them, which it does
    // not do when the file is missing or unreadable.
    samples = {0};
    pitchCurve = {0};
    LoadWave(selectedRow());
    return true;
}

void TimingEditor::Form_Load() {
    // loading keeps HScroll1_Change from moving the view while settings are applied.
    loading = true;
    clsIniFile ini = settingsFile();
    // A Load result of 0 is taken as no saved settings, so the defaults apply.
    if (ini.Load() == 0) {
        sldLevel = 1;
        range = 160;
        colourScheme = 0;
        noCache = false;
    } else {
        sldLevel = std::clamp(int(Vb::Val(ini.Item(QStringLiteral("speclevel")))), -3, 3);
        range = int(Vb::Val(ini.Item(QStringLiteral("speczoom"))));
        // Only 128 and 256 are kept; any other stored range becomes 160, as in SetRange.
        if (range != 128 && range != 256) range = 160;
        colourScheme = std::clamp(int(Vb::Val(ini.Item(QStringLiteral("speccolor")))), 0, 5);
        noCache = Vb::Val(ini.Item(QStringLiteral("specnocache"))) == 1;
    }
    // Slider values -3..3 give a divisor of 0.125..8 for spectrum values, so each step halves or
    // doubles the brightness.
    spectrumLevel = std::pow(2.0, sldLevel);
    SetScheme(colourScheme);
    loading = false;
    ScrollRange();
    ScrollToSample();
}

void TimingEditor::Form_Unload() {
    clsIniFile ini = settingsFile();
    // The file is loaded first so the four keys are set on its present contents before saving.
    ini.Load();
    ini.setValue(QStringLiteral("speclevel"), QString::number(sldLevel));
    ini.setValue(QStringLiteral("speczoom"), QString::number(range));
    ini.setValue(QStringLiteral("speccolor"), QString::number(colourScheme));
    ini.setValue(QStringLiteral("specnocache"), noCache ? QStringLiteral("1") : QStringLiteral("0"));
    if (!ini.Save()) Ports::msgBox(ini.lastError(), MsgButtons::OK, MsgIcon::Exclamation);
}

void TimingEditor::LoadWave(int row) {
    if (!manager || row < 0 || row >= manager->rows.size()) return;
    const SampleRow& r = manager->rows[row];
    if (r.text.isEmpty()) return;
    const QString path = SampleFilePath(voiceFolder, r.text);
    // When SafeDir yields nothing, the caption is emptied but the previous wave and values stay
    // loaded.
    const QString found = path.isEmpty() ? QString() : SafeDir(path);
    captionText = found;
    if (found.isEmpty()) return;
    wavePath = path;
    if (!r.item(1).isEmpty()) captionText += QStringLiteral(" \"") + r.item(1) + u'"';
    WaveHeader h;
    QVector<std::int16_t> s;
    ReadWaveFile(h, s, path);
    // A header without a rate or a frame size has no readable sound: nothing of it is taken.
    if (h.samplesPerSec <= 0 || h.blockAlign <= 0 || h.channels <= 0) {
        Ports::msgBox(GetMessage(QStringLiteral("{1}を読み込めませんでした。"), found), MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    header = h;
    samples = std::move(s);
    // A new wave may sit in a bank that takes files, so an earlier NotWritable result is
    // forgotten.
    cacheUnwritable_ = false;
    FrqHeader fh;
    QVector<double> frames;
    pitchCurve.clear();
    if (ReadFrqFile(fh, frames, path)) {
        const double a = fh.averageFreq;
        for (int i = 0; i < fh.frameCount; ++i) {
            // Only every other entry, frames[2*i], is read as the frame's frequency.
            const double f = frames[2 * i];
            // Each point is log2 of the frequency over the table's average, in octaves: 440 Hz
            // over 220 gives 1. Zero, 55 Hz or no average gives 0, which drawWaveform leaves
            // undrawn.
            pitchCurve << ((f > 0 && f != 55.0 && a > 0) ? std::log(f / a) / std::log(2.0) : 0.0);
        }
    }
    // A 22050 Hz file gives 2, so each file sample spans two units.
    rateFactor = 44100.0 / header.samplesPerSec;
    // Sub-items 2..6 hold milliseconds; "100" becomes 4410 units.
    for (int n = 0; n < 5; ++n) value[n] = Vb::Val(r.item(n + 2)) * 0.001 * 44100;
    // The loaded copy lets StoreEntryFields rewrite only the texts of values that changed, so the
    // others stay exactly as read.
    loadedValue_ = value;
    modified = false;
    // The number of frames in the data is multiplied by rateFactor: 88200 bytes with blockAlign 2
    // at 44100 Hz give 44100 units, one second.
    total = double(header.dataSize) / header.blockAlign * rateFactor;
}

void TimingEditor::ShowEntry() {
    LoadWave(selectedRow());
    ScrollRange();
    if (manager) manager->scrollToSelected = true;
}

void TimingEditor::StoreEntryFields(SampleRow& row) const {
    for (int n = 0; n < 5; ++n)
        if (value[n] != loadedValue_[n]) row.item(n + 2) = msText(value[n]);
}

void TimingEditor::CommitEntry() {
    if (!modified || selectedRow() < 0) return;
    SampleRow& row = manager->rows[selectedRow()];
    StoreEntryFields(row);
    // The manager is marked changed and keyed to this row before ShowParams refreshes its fields.
    manager->ListChanged = true;
    manager->CurrentKey = row.key;
    manager->ShowParams();
    // The renderings are named after the sample without ".wav" (in any letter case).
    QString name = row.text;
    if (name.right(4).compare(QStringLiteral(".wav"), Qt::CaseInsensitive) == 0) name.chop(4);
    DeleteVoiceCacheFiles(cacheFolder, name);
}

double TimingEditor::used() const {
    const double O = value[Offset], K = value[Cutoff];
    // A cutoff of 0 or more is measured back from the end, and a negative one is the length from
    // the offset. Total 44100, offset 4410 and cutoff 8820 give 30870; cutoff -13230 gives 13230.
    return K >= 0 ? total - O - K : -K;
}

double TimingEditor::valueAt(Marker m, double left, int shift) const {
    // The handle's left edge plus 60 pixels, shifted by the view and scaled by zoom, becomes a
    // position in units from the start of the sample.
    const double p = (left + 60 + viewLeft) * zoom;
    const double O = value[Offset], C = value[Consonant], T = total, U = used();
    double v = 0;
    switch (m) {
        case Offset:
            v = std::max(p, 0.0);
            break;
        case Consonant:
            v = std::max(p - O, 0.0);
            break;
        case Cutoff:
            // With shift 1 the cutoff is stored negative, as a length from the offset, limited so
            // that offset plus length reaches total at most.
            if (shift == 1) {
                v = std::min(O - p, 0.0);
                if (O - v >= T) v = O - T;
            } else {
                // Otherwise the cutoff is measured back from the end and may not pass the end of
                // the consonant: total 44100, offset 4410 and consonant 8820 cap it at 30870.
                v = std::max(T - p, 0.0);
                if (v > T - C - O) v = T - C - O;
            }
            break;
        case PreUtterance:
            // Pre-utterance stays within 0..used(). Overlap has only the upper limit and may go
            // negative, before the offset.
            v = std::min(std::max(p - O, 0.0), U);
            break;
        case Overlap:
            v = std::min(p - O, U);
            break;
    }
    return v;
}

double TimingEditor::markerX(Marker m) const {
    // This inverts valueAt's scaling: units are divided by zoom and viewLeft is subtracted.
    const double x0 = value[Offset] / zoom - viewLeft;
    const double xE = total / zoom - viewLeft;
    switch (m) {
        case Offset: return x0;
        case Consonant: return x0 + value[Consonant] / zoom;
        case Cutoff: return value[Cutoff] >= 0 ? xE - value[Cutoff] / zoom : x0 - value[Cutoff] / zoom;
        case PreUtterance: return x0 + value[PreUtterance] / zoom;
        case Overlap: return x0 + value[Overlap] / zoom;
    }
    return x0;
}

QString TimingEditor::hintText(Marker m, double v) const { return kHandleTexts[m] + u' ' + msText(v) + QStringLiteral("ms"); }

QString TimingEditor::dragDown(Marker m, double left, double x) {
    dragging = true;
    dragStartX = x;
    return hintText(m, valueAt(m, left, 0));
}

QString TimingEditor::dragMove(Marker m, double left, double x, double& newLeft) {
    // The handle follows the pointer by its movement since dragDown, and the hint shows the value
    // it would store.
    newLeft = left + x - dragStartX;
    return hintText(m, valueAt(m, newLeft, 0));
}

void TimingEditor::dragUp(Marker m, double left, int shift) {
    // The value is stored and committed only on release. shift decides the cutoff's form here,
    // while moving always shows the form measured from the end.
    value[m] = valueAt(m, left, shift);
    modified = true;
    CommitEntry();
    dragging = false;
}

void TimingEditor::ScrollRange() {
    // Content width in pixels, with 6615 units (0.15 s) added. Each scroll step is 60 pixels and
    // the large change is half the width: total 44100 at zoom 2 and width 800 give 409 steps and a
    // large change of 6.
    const double e = (total + 6615) / zoom;
    if (e <= width) {
        scrollMax = 0;
    } else {
        scrollMax = int(std::min(std::floor((e - width) / 60), 32767.0));
        scrollLargeChange = std::max(1, int(std::floor(width / 120)));
    }
    // Clamped so that a shorter wave or a zoom-out never leaves the old position beyond the end.
    scrollValue = std::clamp(scrollValue, 0, scrollMax);
}

void TimingEditor::HScroll1_Change(int v) {
    if (loading) return;
    scrollValue = std::clamp(v, 0, scrollMax);
    // At position 0 the view begins 4410 units (0.1 s) before the sample, so viewLeft is negative
    // and the grey strip shows the time before the data.
    viewLeft = scrollValue * 60 - 4410 / zoom;
}

void TimingEditor::ScrollToSample() {
    // Chooses the step that puts the offset marker 600 pixels (10 steps) from the left, or as near
    // as the range allows.
    const double v = std::clamp((value[Offset] + 4410) / zoom / 60 - 10, 0.0, double(scrollMax));
    HScroll1_Change(int(v));
}

void TimingEditor::cmdZoomIn() {
    if (zoom <= 0.25) return;
    // zoom is units per pixel. Zooming in goes 8, 7 … 1, then 0.5 and 0.25, and zooming out goes
    // back the same way.
    zoom = zoom <= 1 ? zoom / 2 : zoom - 1;
    ScrollRange();
    // viewLeft is recomputed because ScrollRange may have clamped scrollValue.
    viewLeft = scrollValue * 60 - 4410 / zoom;
}

void TimingEditor::cmdZoomOut() {
    if (zoom >= 8) return;
    zoom = zoom < 1 ? zoom * 2 : zoom + 1;
    ScrollRange();
    viewLeft = scrollValue * 60 - 4410 / zoom;
}

void TimingEditor::step(int delta) {
    if (!manager) return;
    // n is 1-based. A move past either end keeps the selection but still reloads and scrolls.
    const int n = manager->selectedRow + 1 + delta;
    if (n >= 1 && n <= manager->rows.size()) {
        manager->selectRow(n - 1);
        manager->CurrentKey = manager->rows[n - 1].key;
        manager->ShowParams();
    }
    ShowEntry();
    ScrollToSample();
}

void TimingEditor::SetScheme(int index) {
    colourScheme = std::clamp(index, 0, 5);
    weights = kSchemes[colourScheme];
}

// Index 0 shows 128 bins, index 2 shows 256, and any other index shows 160.
void TimingEditor::SetRange(int index) { range = index == 0 ? 128 : index == 2 ? 256 : 160; }

void TimingEditor::SetLevel(int slider) {
    sldLevel = std::clamp(slider, -3, 3);
    spectrumLevel = std::pow(2.0, sldLevel);
}

void TimingEditor::chkNoCache_Click(bool checked) {
    noCache = checked;
    if (checked) StopRequested = -1;  // stops a build that is running
}

void TimingEditor::mnNocache_Click() {
    // Switching caching off stops any build and offers to delete the bank's caches; switching it
    // on asks nothing.
    if (!noCache) {
        chkNoCache_Click(true);
        if (Ports::msgBox(QStringLiteral("キャッシュを削除しますか？"), MsgButtons::OKCancel, MsgIcon::Question) == MsgResult::OK)
            SpectrumCache::DeleteAll(voiceFolder);
    } else {
        chkNoCache_Click(false);
    }
}

void TimingEditor::PlayRange() {
    if (selectedRow() < 0 || !tool) return;
    const QString wave = SampleFilePath(voiceFolder, manager->rows[selectedRow()].text);
    if (wave.isEmpty()) return;
    const QString output = FileSystem::resolve(PathText::join(TempFolder, QStringLiteral("temp.wav")));
    if (QFile::exists(output)) {
        // The earlier piece is closed in the player before it is removed.
        MciClose(GetShortPath(output));
        // A piece left from before is never played in place of this one.
        QFile::remove(output);
    }
    const double O = value[Offset], K = value[Cutoff];
    // This is the same length as used(); a length of 0 or less plays nothing.
    const double length = K < 0 ? -K : total - O - K;
    if (length <= 0) return;
    // The tool gets the wave, the output file, the fixed arguments "100 100 N", then the offset
    // and length in milliseconds.
    const QString command = QuoteString(FreqTableCommands::ToolPath()) + u' ' + QuoteString(FileSystem::resolve(wave)) + u' ' +
                            QuoteString(output) + QStringLiteral(" 100 100 N ") + msText(O) + u' ' + msText(length);
    if (!tool->runWithTimeLimit(command, kPlaybackTimeLimitMs)) {
        Ports::msgBox(GetMessage(QStringLiteral("再生する音を作成できませんでした（{1}秒で打ち切りました）。"),
                                 QString::number(kPlaybackTimeLimitMs / 1000)),
                      MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    // A run that ends in time but writes nothing is not played.
    if (!QFile::exists(output)) return;
    const QString path = GetShortPath(output);
    MciOpen(path);
    MciPlay(path);
}

// ---------------------------------------------------------------------------------------------------
// Drawing

void TimingEditor::BuildSpectrumCache() {
    // Nothing is built while a build runs, while hidden, with caching off, after the bank refused
    // a file, or before a wave with a rate is loaded.
    if (building || !visible || noCache || cacheUnwritable_ || wavePath.isEmpty() || rateFactor == 0) return;
    const std::int64_t rows = SpectrumRowCount(samples.size(), header.channels);
    if (!SpectrumCache::NeedsBuild(wavePath, rows)) return;
    // building makes Redraw return nothing while the progress callback runs, so a redraw cannot
    // start a second build.
    building = true;
    StopRequested = 0;
    if (buildShown) buildShown(true);
    SpectrumCache::Build b = SpectrumCache::Build::Current;
    try {
        b = SpectrumCache::BuildIfNeeded(
            wavePath, samples, header.channels,
            [this](std::int64_t pos, std::int64_t last) {
                // The build stops when the display's progress hook says so or when StopRequested
                // is nonzero, which chkNoCache_Click sets to -1.
                if (buildProgress && buildProgress(pos, last)) return true;
                return StopRequested != 0;
            },
            voiceFolder);
    } catch (...) {
        building = false;
        if (buildShown) buildShown(false);
        throw;
    }
    building = false;
    if (buildShown) buildShown(false);
    // A bank that takes no file is drawn by computing the columns, without trying again.
    if (b == SpectrumCache::Build::NotWritable) cacheUnwritable_ = true;
}

std::uint32_t TimingEditor::SpectrumColour(double v) const {
    // Values 0..767 ramp three bytes in turn: 300 gives 255, 44 and 0, each multiplied by the
    // scheme's weight for its byte.
    const double low = v < 0 ? 0 : v > 255 ? 255 : std::floor(v);
    const double middle = v < 256 ? 0 : v >= 512 ? 255 : Vb::CLng(v - 256);
    const double high = v < 512 ? 0 : v >= 768 ? 255 : Vb::CLng(v - 512);
    return std::uint32_t(low) * weights[0] + std::uint32_t(middle) * weights[1] + std::uint32_t(high) * weights[2];
}

TimingDisplay TimingEditor::Redraw() {
    TimingDisplay out;
    // During a build the display gets an empty list.
    if (building) return out;
    if (spectrumShown) BuildSpectrumCache();
    const double H = height, W = width;
    const double x0 = markerX(Offset), xC = markerX(Consonant), xK = markerX(Cutoff), xP = markerX(PreUtterance),
                 xV = markerX(Overlap), xE = total / zoom - viewLeft;
    // Regions from the left: before the data, before the offset, the consonant, the fixed part
    // between consonant and cutoff (starting 9 pixels down), after the cutoff, and past the end.
    out << box(0, 0, -viewLeft, H, Rgb(192, 192, 192)) << box(-viewLeft, 0, x0, H, Rgb(192, 192, 255))
        << box(x0, 0, xC, H, Rgb(255, 192, 255)) << box(xC, 9, xK, H, Rgb(255, 255, 255)) << box(xK, 0, xE, H, Rgb(192, 192, 255))
        << box(xE, 0, W, H, Rgb(192, 192, 192));
    out << line(0, centre(), W, centre(), Rgb(255, 0, 0));
    if (spectrumShown) {
        drawSpectrum(out);
        out << line(x0, 0, x0, H, Rgb(128, 128, 128)) << line(xK, 0, xK, H, Rgb(128, 128, 128))
            << line(xC, 0, xC, H, Rgb(192, 128, 192));
    } else {
        drawWaveform(out);
    }
    out << line(xV, 0.2 * H, xV, 0.8 * H, Rgb(0, 255, 0)) << line(xP, 0.25 * H, xP, 0.75 * H, Rgb(255, 0, 0));
    // A label is placed every 4410 units (0.1 s) until past the right edge. Labels more than 120
    // pixels off the left are skipped, and each is drawn 90 pixels left of its tick.
    for (int i = 0;; ++i) {
        const double x = i * 4410 / zoom - viewLeft;
        if (x >= W) break;
        if (x > -120) {
            TimingDrawOp t;
            t.kind = TimingDrawOp::Text;
            t.from = {x - 90, 15};
            t.text = Vb::Format(i * 0.1, QStringLiteral("0.0"));
            out << t;
        }
    }
    return out;
}

void TimingEditor::drawWaveform(TimingDisplay& out) const {
    if (rateFactor == 0) return;
    const int ch = header.channels;
    // u is pixels per array element: rateFactor over zoom, shared among the interleaved channels.
    const double u = rateFactor / zoom / std::max(ch, 1);
    // When zoomed in, every frame is drawn; otherwise every fourth, stepping by whole frames so
    // the same channel is always read.
    const int stepSize = zoom < 1 ? std::max(ch, 1) : (ch == 0 ? 4 : 4 * ch);
    const qint64 last = samples.size() - 1;
    // Only the elements in view, plus one step on each side, are drawn, ending at the array's last
    // element.
    const qint64 first = std::max<qint64>(0, std::llround(viewLeft / u - stepSize));
    const qint64 end = std::min<qint64>(last, std::llround((width + viewLeft) / u + stepSize));
    TimingDrawOp wave;
    wave.kind = TimingDrawOp::Polyline;
    wave.colour = Rgb(0, 128, 255);
    wave.points << QPointF(-viewLeft, centre());
    // Full scale, ±32768, spans the whole height around the centre line.
    for (qint64 i = first; i <= end; i += stepSize) wave.points << QPointF(i * u - viewLeft, centre() - samples[i] * height / 65536);
    out << wave;
    for (int j = 1; j < pitchCurve.size(); ++j) {
        // Each pitch point covers 256 file samples; an octave above the average is drawn a full
        // height above the centre.
        const double xa = (j - 1) * 256 * rateFactor / zoom - viewLeft, xb = j * 256 * rateFactor / zoom - viewLeft;
        // Segments that touch an unvoiced (0) point or lie wholly outside the view are skipped.
        if (pitchCurve[j - 1] != 0 && pitchCurve[j] != 0 && xb > 0 && xa < width)
            out << line(xa, centre() - pitchCurve[j - 1] * height, xb, centre() - pitchCurve[j] * height, Rgb(255, 128, 0));
    }
}

void TimingEditor::drawSpectrum(TimingDisplay& out) {
    if (rateFactor == 0) return;
    const int ch = std::max<int>(header.channels, 1);
    const double s = rateFactor / zoom;
    const qint64 last = samples.size() - 1;
    // Frames are 256 file samples apart. fA..fB covers the view and is cut so that the last
    // frame's start stays within the array.
    const qint64 fA = std::max<qint64>(0, Vb::CLng(viewLeft / s / 256));
    qint64 fB = Vb::CLng((width + viewLeft) / s / 256 + 1);
    if (fB * 256 * ch > last) fB = Vb::CLng(double(last) / 256 / ch);
    SpectrumCache cache;
    // The cache is reopened on each draw. When caching is off or the cache is unusable, each
    // column is computed from the samples.
    const bool fromCache = !noCache && cache.open(wavePath, SpectrumRowCount(samples.size(), ch));
    const QVector<double> table = MakeSinTable(kSpectrumWindow);
    for (qint64 f = fA; f <= fB; ++f) {
        const double x = f * 256 * s - viewLeft;
        std::array<double, kSpectrumBins> v{};
        if (fromCache) {
            const auto row = cache.row(f);
            // Cache bytes are turned back into magnitudes and divided by 256 as well as by the
            // level.
            for (int y = 0; y < kSpectrumBins; ++y) v[y] = SpectrumCacheMagnitude(row[y]) / 256 / spectrumLevel;
        } else {
            const auto col = ComputeSpectrumFrame(samples, ch, f * 256, table);
            for (int y = 0; y < kSpectrumBins; ++y) v[y] = col[y] / spectrumLevel;
        }
        for (int y = 0; y < range && y < kSpectrumBins; ++y) {
            // Bin 0 sits at the bottom and bin range at the top, so the shown bins fill the
            // height. Each box is 256 file samples wide and centred on its frame.
            const double ypos = (1 - double(y) / range) * height;
            out << box(x - 128 * s, ypos, x + 128 * s, ypos - height / 128, SpectrumColour(v[y]));
        }
    }
}

}  // namespace tova
