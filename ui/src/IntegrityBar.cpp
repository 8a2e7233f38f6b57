/*
 * A warning strip that stays hidden until ShowFindings gives it a summary and the lines of
 * findings. It shows a warning icon, the wrapped summary, and a button under them that opens a
 * warning box listing the stored lines. ShowFindings must run before the button is useful, since
 * the box reads lines_.
 */
#include "ui/IntegrityBar.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "ui/IntegrityTexts.h"
#include "ui/MessageBoxes.h"

namespace zemvalkorta {

IntegrityBar::IntegrityBar(QWidget* parent) : QFrame(parent), text_(new QLabel(this)) {
    setObjectName(QStringLiteral("IntegrityBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette colors = palette();
    // The colors are fixed rather than taken from the style, so the strip stays a pale warning
    // yellow with black text on any theme.
    colors.setColor(QPalette::Window, QColor(255, 236, 179));
    colors.setColor(QPalette::WindowText, Qt::black);
    setPalette(colors);
    // The button under the sentence: the list's pane is narrow.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    auto* icon = new QLabel(this);
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side));
    icon->setAlignment(Qt::AlignTop);
    text_->setWordWrap(true);
    auto* details = new QPushButton(QStringLiteral("Подробнее…"), this);
    details->setObjectName(QStringLiteral("IntegrityDetails"));
    layout->addWidget(icon, 0, 0);
    layout->addWidget(text_, 0, 1);
    layout->addWidget(details, 1, 1, Qt::AlignRight);
    layout->setColumnStretch(1, 1);
    connect(details, &QPushButton::clicked, this, [this] {
        // The first findings in the box itself, every one behind its details.
        constexpr qsizetype Shown = 12;
        // For example, with 30 lines the box shows the explanation and the first 12 lines, then "…
        // и ещё 18". All 30 lines go into the box's details text.
        QString text = IntegrityExplanationRu() + QStringLiteral("\n\n") + lines_.mid(0, Shown).join(QLatin1Char('\n'));
        if (lines_.size() > Shown) text += QStringLiteral("\n… и ещё %1").arg(lines_.size() - Shown);
        ShowMessage(window(), text, MessageIcon::Warning, MessageButtons::Ok, ApplicationTitle,
                    lines_.join(QLatin1Char('\n')));
    });
    // The bar starts hidden; only ShowFindings shows it.
    hide();
}

void IntegrityBar::ShowFindings(const QString& summary, const QStringList& lines) {
    // A second call replaces both the summary and the lines rather than adding to them.
    text_->setText(summary);
    lines_ = lines;
    show();
}

}  // namespace zemvalkorta
