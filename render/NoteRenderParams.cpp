/*
 * Reads and writes the per-note render values kept in a note's extension string, a TAB-separated
 * text whose sixth field holds the options, and fits envelopes to a note's length. The tempo
 * functions share usableTempo, so a tempo that is zero, negative or not a number never replaces
 * the one in force. The parse functions find each value after the first occurrence of its key in
 * the option field.
 */
#include "render/NoteRenderParams.h"

#include "core/DefaultEnvelope.h"
#include "platform/Vb.h"
#include "song/LyricText.h"
#include "song/NoteExtension.h"
#include "song/Song.h"

#include <QStringList>

#include <cmath>

namespace tova {
namespace {

const QString kTempoKey = QStringLiteral("tempo");

// The tempo of a `tempo` option text, or false when the option is absent or gives no usable tempo.
bool usableTempo(const QString& text, float& tempo) {
    if (text.isEmpty()) return false;
    const double v = Vb::Val(text);
    // The negated comparison also turns away a NaN, along with 0 and negatives.
    if (!(v > 0)) return false;
    tempo = float(v);
    return true;
}

// Whole number nearest to v, halves to even.
double roundEven(double v) { return std::nearbyint(v); }

QString numberText(double v) { return Vb::DoubleText(v); }

// The value text after the first occurrence of `key` in an option list, or a null text.
QString afterKey(const QString& options, const QString& key) {
    const qsizetype p = options.indexOf(key);
    return p < 0 ? QString() : options.mid(p + key.size());
}

}  // namespace

void FindTempoAt(const NoteArrays& notes, float projectTempo, qint32 index, float& tempo) {
    tempo = projectTempo;
    if (index > notes.lastNote()) return;
    // Each later usable tempo overwrites the one before, so the last one at or before index wins:
    // tempo 100 at note 2 and 0 at note 5 leave 100 at note 7.
    for (qint32 j = 0; j <= index; ++j) usableTempo(GetNoteOption(notes.NoteExt.value(j), kTempoKey), tempo);
}

void FindTempoAt(const Song& song, qint32 index, float& tempo) { FindTempoAt(song, song.Tempo, index, tempo); }

void GetNoteTempo(const NoteArrays& notes, qint32 index, float& tempo) {
    if (index < 0 || index > notes.lastNote()) return;
    usableTempo(GetNoteOption(notes.NoteExt.value(index), kTempoKey), tempo);
}

void ParseTempoField(const QString& ext, float& tempo, bool& found) {
    found = false;
    const QStringList f = ext.split(u'\t');
    if (f.size() < 6) return;
    const QString value = afterKey(f[5], QStringLiteral("tempo="));
    if (value.isNull()) return;
    const double v = Vb::Val(value);
    // Unlike the timing functions, a tempo that is present but unusable still sets found, and is
    // drawn as 120.
    tempo = v > 0 ? float(v) : 120.0f;
    found = true;
}

void ParseNoteParamFields(const QString& ext, float& tempo, float& stp, QString& env) {
    const QStringList f = ext.split(u'\t');
    if (f.size() < 6) return;
    const QString& options = f[5];
    const QString tempoText = afterKey(options, QStringLiteral("tempo="));
    if (!tempoText.isNull()) {
        const double v = Vb::Val(tempoText);
        if (v > 0) tempo = float(v);
    }
    stp = 0;
    const QString stpText = afterKey(options, QStringLiteral("stp="));
    if (!stpText.isNull()) stp = float(Vb::Val(stpText));
    const QString envText = afterKey(options, QStringLiteral("env="));
    if (!envText.isNull()) {
        const qsizetype end = envText.indexOf(OptionSeparator());
        env = end < 0 ? envText : envText.left(end);
    }
}

void SetNoteParamFields(QString& ext, float tempo, float stp, const QString& env) {
    QStringList entries;
    // A tempo of 120.5 is written "tempo=120.50"; a value of zero or an empty env leaves its entry
    // out.
    if (tempo != 0) entries << QStringLiteral("tempo=") + Vb::Format(double(tempo), QStringLiteral("0.00"));
    if (stp != 0) entries << QStringLiteral("stp=") + Vb::SingleText(stp);
    if (!env.isEmpty()) entries << QStringLiteral("env=") + env;
    QStringList fields = ext.split(u'\t');
    // Resizing pads a short string with empty fields, so the option field always exists, and cuts
    // any fields past ExtFieldCount.
    fields.resize(ExtFieldCount);
    fields[ExtOptions] = entries.join(OptionSeparator());
    ext = fields.join(u'\t');
}

void ParseLengthQ(QString& pitches, float tempo) {
    const qsizetype q = pitches.indexOf(u'Q');
    if (q < 0) return;
    // Cut to hundredths as the text is built: 123.456 is written 123.45.
    const float hundredths = float(Vb::Int(tempo * 100.0f));
    QString out = pitches.left(q + 1) + Vb::SingleText(hundredths / 100.0f);
    const qsizetype blank = pitches.indexOf(u' ');
    if (blank >= 0) out += pitches.mid(blank);
    pitches = out;
}

void NormalizeEnvelope(QString& env, int32_t length) {
    QStringList v = env.split(u' ');
    // With fewer than seven values, the first two given go to places 1 and 2. Every other place,
    // and places 1 and 2 when they are empty, takes the default envelope's value; "5 35" keeps 5
    // and 35.
    if (v.size() < 7) {
        const QStringList given = v;
        v = QStringList(7);
        if (given.size() > 0) v[1] = given[0];
        if (given.size() > 1) v[2] = given[1];
        // The rest, and p1 and p2 when not given, are those of the default envelope.
        const QStringList& d = DefaultEnvelopeValues();
        for (int k : {0, 3, 4, 5, 6}) v[k] = d[k];
        for (int k : {1, 2})
            if (v[k].isEmpty()) v[k] = d[k];
    }
    for (int k = 0; k < 3; ++k)
        if (Vb::Val(v[k]) < 0) v[k] = QStringLiteral("0");

    const double L = length;
    const bool longForm = v.size() > 7;
    // The time values: p1, p2, p3, and in the long form p4, p5 (places 9 and 10).
    QList<int> times{0, 1, 2};
    if (longForm) {
        v.resize(11);
        if (v[7].isEmpty()) v[7] = QStringLiteral("%");
        for (int k : {8, 9})
            if (Vb::Val(v[k]) < 0) v[k] = QStringLiteral("0");
        times << 8 << 9;
    }
    double sum = 0;
    for (int k : times) sum += Vb::Val(v[k]);
    // Rounded half to even: a sum of 12.5 counts as 12, and 13.5 as 14.
    const double total = roundEven(sum);
    if (total > L) {
        auto shortSound = [&](const QString& p2, const QString& p3) {
            v[0] = QStringLiteral("0");
            v[1] = p2;
            v[2] = p3;
            if (longForm) v[8] = v[9] = v[10] = QString();
        };
        // Example: for L = 9 the times become 0, 4 and 4 (Int of 4.5), and for L = 50 they become
        // 0, 5 and 22.
        if (L <= 10) {
            const QString half = numberText(Vb::Int(L / 2));
            shortSound(half, half);
        } else if (L <= 15) {
            shortSound(QStringLiteral("5"), QStringLiteral("5"));
        } else if (L <= 75) {
            shortSound(QStringLiteral("5"), numberText(Vb::Int((L - 5) / 2)));
        } else if (Vb::Val(v[2]) > total - L) {
            v[2] = numberText(Vb::Val(v[2]) - (total - L));
        } else {
            for (int k : times) v[k] = numberText(Vb::Int(Vb::Val(v[k]) * L / total));
        }
    }
    env = TrimBlanks(v.join(u' '));
}

}  // namespace tova
