#include "platform/ui/QtMessageBox.h"

#include "platform/MessageText.h"
#include "platform/ui/DialogOwner.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QScreen>
#include <QList>
#include <QMessageBox>
#include <QTextLayout>
#include <QTextOption>

namespace tova {

namespace {

// The height `line` takes in `font` when wrapped at `width`, as the box draws it: each part of it in
// the font that draws it (a character the font lacks is drawn in a fallback font, which may have taller
// lines), wrapped at words, or anywhere in a word longer than the width.
qreal drawnHeight(const QString& line, const QFont& font, qreal width) {
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLeadingIncluded(true);
        row.setLineWidth(width);
        height += row.height();
    }
    layout.endLayout();
    return height;
}

// The bounded text cut further, from its end, until its lines as the box wraps and draws them fit the
// height the screen leaves for them: lines of wide characters wrap into several rows on a small screen.
QString fitToScreen(const QString& text, const QFont& font, const QRect& screen) {
    // A box whose text needs wrapping is at least half the screen wide, or 500 pixels on a wide
    // screen; its text is measured at that width less its icon and margins, the narrowest the box
    // wraps it (a wider box takes fewer rows).
    const qreal width = qMax(100, qMin(screen.width() / 2, 500) - 120);
    const qreal allowed = qMax(3 * QFontMetricsF(font).lineSpacing(), qreal(screen.height() - 220));
    const QString more = QStringLiteral("…");
    const qreal moreHeight = drawnHeight(more, font, width);
    const QStringList lines = text.split(u'\n');
    QList<qreal> above{0};  // above[i]: the height of the lines before line i
    for (const QString& line : lines) {
        above << above.last() + drawnHeight(line, font, width);
        if (above.last() <= allowed) continue;
        // The lines that leave room for the mark of the cut below them (at least the first line).
        qsizetype kept = above.size() - 2;
        while (kept > 1 && above[kept] + moreHeight > allowed) --kept;
        return (lines.mid(0, qMax<qsizetype>(1, kept)) << more).join(u'\n');
    }
    return text;
}

// Not the application's display name: the window system would append that to every window's title.
QString& storedProgramTitle() {
    static QString title;
    return title;
}
}  // namespace

QString QtMessageBox::programTitle() {
    const QString& t = storedProgramTitle();
    return t.isEmpty() ? QApplication::applicationName() : t;
}

void QtMessageBox::setProgramTitle(const QString& title) { storedProgramTitle() = title; }

MsgResult QtMessageBox::show(const MessageRequest& r) {
    QMessageBox box(dialogOwner());
    box.setWindowTitle(r.title.isEmpty() ? programTitle() : r.title);
    // Never a box past the screen: the text is bounded (an outsized line or list of lines is cut), and
    // shown as plain text, so nothing in it is taken for markup.
    box.setTextFormat(Qt::PlainText);
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const QString bounded = BoundedMessageText(r.text);
    // Measured in the font of the label that shows the text (a style may give it a font of its own).
    const QLabel* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QFont font = label ? label->font() : box.font();
    box.setText(screen ? fitToScreen(bounded, font, screen->availableGeometry()) : bounded);
    switch (r.icon) {
        case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
        case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MsgIcon::None:
            // A Yes/No question that names no icon (the save question) still shows the question mark.
            if (r.buttons == MsgButtons::YesNo || r.buttons == MsgButtons::YesNoCancel) box.setIcon(QMessageBox::Question);
            break;
    }
    struct B { QMessageBox::StandardButton qt; MsgResult res; };
    QList<B> buttons;
    switch (r.buttons) {
        case MsgButtons::OK: buttons = {{QMessageBox::Ok, MsgResult::OK}}; break;
        case MsgButtons::OKCancel: buttons = {{QMessageBox::Ok, MsgResult::OK}, {QMessageBox::Cancel, MsgResult::Cancel}}; break;
        case MsgButtons::AbortRetryIgnore:
            buttons = {{QMessageBox::Abort, MsgResult::Abort}, {QMessageBox::Retry, MsgResult::Retry}, {QMessageBox::Ignore, MsgResult::Ignore}};
            break;
        case MsgButtons::YesNoCancel:
            buttons = {{QMessageBox::Yes, MsgResult::Yes}, {QMessageBox::No, MsgResult::No}, {QMessageBox::Cancel, MsgResult::Cancel}};
            break;
        case MsgButtons::YesNo: buttons = {{QMessageBox::Yes, MsgResult::Yes}, {QMessageBox::No, MsgResult::No}}; break;
        case MsgButtons::RetryCancel: buttons = {{QMessageBox::Retry, MsgResult::Retry}, {QMessageBox::Cancel, MsgResult::Cancel}}; break;
    }
    QMessageBox::StandardButtons all;
    for (const B& b : buttons) all |= b.qt;
    box.setStandardButtons(all);
    box.setDefaultButton(buttons.value(qBound(0, r.defaultButton, int(buttons.size()) - 1)).qt);
    int answer = box.exec();
    for (const B& b : buttons)
        if (answer == b.qt) return b.res;
    // Closed by its frame: the cancel-like answer.
    if (r.buttons == MsgButtons::YesNo) return MsgResult::No;
    if (r.buttons == MsgButtons::OK) return MsgResult::OK;
    return MsgResult::Cancel;
}

}  // namespace tova
