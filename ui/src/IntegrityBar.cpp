#include "ui/IntegrityBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "ui/MessageBoxes.h"

namespace zemvalkorta {

IntegrityBar::IntegrityBar(QWidget* parent) : QFrame(parent), text_(new QLabel(this)) {
    setObjectName(QStringLiteral("IntegrityBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, QColor(255, 236, 179));
    colors.setColor(QPalette::WindowText, Qt::black);
    setPalette(colors);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    auto* icon = new QLabel(this);
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side));
    icon->setAlignment(Qt::AlignTop);
    text_->setWordWrap(true);
    auto* details = new QPushButton(QStringLiteral("Подробнее…"), this);
    details->setObjectName(QStringLiteral("IntegrityDetails"));
    layout->addWidget(icon);
    layout->addWidget(text_, 1);
    layout->addWidget(details, 0, Qt::AlignTop);
    connect(details, &QPushButton::clicked, this, [this] {
        ShowMessage(window(), text_->text(), MessageIcon::Warning, MessageButtons::Ok, ApplicationTitle,
                    lines_.join(QLatin1Char('\n')));
    });
    hide();
}

void IntegrityBar::ShowFindings(const QString& summary, const QStringList& lines) {
    text_->setText(summary);
    lines_ = lines;
    show();
}

}  // namespace zemvalkorta
