/*
 * Filters a splitter's layout requests so that it lays out again only when some child's minimum,
 * maximum or hinted size, or its hidden state, differs from the last request that was let through.
 */
#include "ui/SteadySplitter.h"

#include <QEvent>
#include <QSplitter>

namespace zemvalkorta {

SteadySplitter::SteadySplitter(QSplitter* splitter) : QObject(splitter), splitter_(splitter) {
    splitter_->installEventFilter(this);
}

std::vector<SteadySplitter::Asked> SteadySplitter::AskedNow() const {
    std::vector<Asked> asked;
    for (int i = 0; i < splitter_->count(); ++i) {
        const QWidget* widget = splitter_->widget(i);
        asked.push_back({widget->minimumSize(), widget->minimumSizeHint(), widget->maximumSize(), widget->sizeHint(),
                         widget->isHidden()});
    }
    return asked;
}

bool SteadySplitter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != splitter_ || event->type() != QEvent::LayoutRequest) return false;
    std::vector<Asked> asked = AskedNow();
    // Returning true keeps an unchanged request from reaching the splitter, so no relayout
    // happens.
    if (asked == laidOutFor_) return true;
    laidOutFor_ = std::move(asked);
    return false;
}

}  // namespace zemvalkorta
