// Making, placing and sizing the setup dialog's controls.
#include "setup/SetupControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVariant>

#include <algorithm>

namespace SetupControls {

void SetPixelFont(QWidget *w, int px)
{
    QFont f = w->font();
    f.setPixelSize(px);
    w->setFont(f);
}

void FitWidths(std::initializer_list<QWidget *> controls, int maxWidth)
{
    QFont f = (*controls.begin())->font();
    int px = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    const auto fits = [&] {
        for (QWidget *w : controls)
            if (w->sizeHint().width() > maxWidth)
                return false;
        return true;
    };
    while (!fits() && px > 9) {
        f.setPixelSize(--px);
        for (QWidget *w : controls)
            w->setFont(f);
    }
    for (QWidget *w : controls)
        w->resize(std::min(w->sizeHint().width(), maxWidth), w->sizeHint().height());
}

void WrapCheckBox(QCheckBox *box, int maxWidth)
{
    const QString caption = box->text().simplified();
    box->setAccessibleName(caption);
    // The indicator and its gap take the same room on every line.
    box->setText(QString());
    const int indicator = box->sizeHint().width();
    const QFontMetrics fm(box->font());
    const auto wrap = [&](int room) {
        QStringList lines;
        for (const QString &word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (!lines.isEmpty() && fm.horizontalAdvance(lines.last() + QLatin1Char(' ') + word) <= room) {
                lines.last() += QLatin1Char(' ') + word;
                continue;
            }
            lines << QString();
            // A caption without spaces (Japanese) breaks between characters.
            for (const QChar c : word) {
                if (!lines.last().isEmpty() && fm.horizontalAdvance(lines.last() + c) > room)
                    lines << QString();
                lines.last() += c;
            }
        }
        return lines;
    };
    // The style may want a few pixels more than the text measures: a line
    // that only just fits is wrapped sooner rather than cut.
    QStringList lines;
    for (int room = maxWidth - indicator;; room -= 4) {
        lines = wrap(room);
        box->setText(lines.join(QLatin1Char('\n')));
        if (box->sizeHint().width() <= maxWidth || room <= fm.averageCharWidth() * 2)
            break;
    }
    // Only as tall as its lines: the page has little room to spare.
    const int tall = std::max(box->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, box),
                              fm.lineSpacing() * int(lines.size()))
                     + 2;
    box->resize(std::min(box->sizeHint().width(), maxWidth), std::min(box->sizeHint().height(), tall));
}

QSpinBox *NewSpinBox(QWidget *parent, const QRect &geometry, int min, int max, int step, int fontPx)
{
    auto *sb = new QSpinBox(parent);
    sb->setGeometry(geometry);
    sb->setRange(min, max);
    sb->setSingleStep(step);
    sb->setAlignment(Qt::AlignCenter);
    if (fontPx > 0)
        SetPixelFont(sb, fontPx);
    return sb;
}

QComboBox *NewComboBox(QWidget *parent, const QRect &geometry)
{
    auto *cb = new QComboBox(parent);
    cb->setGeometry(geometry);
    // The style's own delegate ignores the rows' size hints.
    cb->setItemDelegate(new QStyledItemDelegate(cb));
    return cb;
}

void SetItemHeight(QComboBox *cb, int itemHeight)
{
    for (int i = 0; i < cb->count(); ++i)
        cb->setItemData(i, QSize(0, itemHeight), Qt::SizeHintRole);
}

QLabel *NewLabel(QWidget *parent, const QString &text, int x, int y)
{
    auto *l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

QPushButton *NewButton(QWidget *parent, const QString &text, const QRect &geometry)
{
    auto *b = new QPushButton(text, parent);
    b->setGeometry(geometry);
    b->setAutoDefault(false);
    return b;
}

int SenderTag(QObject *sender)
{
    bool ok = false;
    const int t = sender ? sender->property("Tag").toInt(&ok) : -1;
    return ok ? t : -1;
}

} // namespace SetupControls
