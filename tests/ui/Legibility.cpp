/*
 * Checks whether every visible text in a window has the room its font needs, and reports each text
 * that does not. IllegibleTexts walks the window and all of its descendant widgets and hands each
 * visible, non-empty widget to the checker for its kind: labels, buttons, combo boxes, tab bars,
 * headers, table views or graphics views. Every checker appends human-readable faults to one
 * shared list. The room a text needs comes from font metrics, and the room it has comes from
 * widget sizes and style sub-element rectangles. The result therefore depends on the font, style
 * and size in effect when it is called.
 */
#include "Legibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>

namespace zemvalkorta::testing {
namespace {

// The single-character ellipsis, U+2026, kept apart from three full stops.
constexpr QChar Ellipsis(0x2026);

// A fault names the widget by its class and, when set, its object name, for example "QLabel
// title".
QString Name(const QWidget* widget) {
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) name += QLatin1Char(' ') + widget->objectName();
    return name;
}

// What the user reads: the mnemonic marker is not drawn.
QString Shown(QString text) { return text.remove(QLatin1Char('&')); }

// The width of a multi-line text is that of its widest line. An empty text gives 0, because split
// still yields one empty line.
int TextWidth(const QFontMetrics& metrics, const QString& text) {
    int width = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) width = std::max(width, metrics.horizontalAdvance(line));
    return width;
}

// Empty labels and labels that show a pixmap are skipped. The room is the contents rectangle less
// the label's margin on every side. A word-wrapped label can only fail on height. Its width stays
// 0, and heightForWidth gives the whole label height, so subtracting the part outside the room
// (label height less room height) leaves what the text alone needs. Rich text is laid out by a
// QTextDocument in the label's font with no document margin. Plain text needs its widest line and
// one font height per line: two lines at height 15 need 30.
void CheckLabel(const QLabel* label, QStringList& faults) {
    if (label->text().isEmpty() || !label->pixmap().isNull()) return;
    const QRect room =
        label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    QSize needed;
    if (label->wordWrap()) {
        needed = QSize(0, label->heightForWidth(label->width()) - (label->height() - room.height()));
    } else if (Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(label->text());
        needed = document.size().toSize();
    } else {
        const QFontMetrics metrics = label->fontMetrics();
        const QString text = Shown(label->text());
        needed = QSize(TextWidth(metrics, text), metrics.height() * int(text.count(QLatin1Char('\n')) + 1));
    }
    if (needed.width() > room.width() || needed.height() > room.height())
        faults << QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
                      .arg(Name(label), label->text())
                      .arg(needed.width())
                      .arg(needed.height())
                      .arg(room.width())
                      .arg(room.height());
}

// The needed width is the shown text's widest line, plus the icon where one is drawn beside the
// text. The room depends on the kind of button. Check boxes and radio buttons get the style's
// contents rectangle beside the indicator. A tool button that shows only its icon is skipped. Any
// other tool button gets its width less two frame widths and 4 pixels, and it adds the icon width
// unless it shows text only. Push buttons add the icon width and 4, and get the style's
// push-button contents rectangle. Any button shorter than one line of its font also fails.
void CheckButton(const QAbstractButton* button, QStringList& faults) {
    const QString text = Shown(button->text());
    if (text.isEmpty()) return;
    const QFontMetrics metrics = button->fontMetrics();
    const QStyle* style = button->style();
    int room = 0;
    int needed = TextWidth(metrics, text);
    if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button)) {
        QStyleOptionButton option;
        option.initFrom(button);
        // The style gets the text with its '&' kept, as the button itself would pass it.
        option.text = button->text();
        const bool box = qobject_cast<const QCheckBox*>(button) != nullptr;
        room =
            style->subElementRect(box ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, button)
                .width();
    } else if (auto* tool = qobject_cast<const QToolButton*>(button)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()) return;
        if (tool->toolButtonStyle() != Qt::ToolButtonTextOnly) needed += tool->iconSize().width();
        room = tool->width() - 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tool) - 4;
    } else {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
        room = style->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    }
    if (needed > room || metrics.height() > button->height())
        faults << QStringLiteral("%1 \"%2\": needs %3, has %4").arg(Name(button), text).arg(needed).arg(room);
}

// Every item is measured, not just the current one, against the edit field's width. An item that
// would be cut once chosen is therefore reported even while it is not shown. The editable flag is
// copied because the style can size the edit field differently for an editable box.
void CheckComboBox(const QComboBox* box, QStringList& faults) {
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    const int room =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
    for (int index = 0; index < box->count(); ++index) {
        const QString text = box->itemText(index);
        const int needed = box->fontMetrics().horizontalAdvance(text);
        if (needed > room)
            faults << QStringLiteral("%1 item \"%2\": needs %3, has %4").arg(Name(box), text).arg(needed).arg(room);
    }
}

// Visible scroll buttons mean the tabs do not fit side by side. This is reported once per bar,
// however many buttons show.
void CheckTabBar(const QTabBar* bar, QStringList& faults) {
    for (const QToolButton* scroll : bar->findChildren<QToolButton*>())
        if (scroll->isVisible()) {
            faults << QStringLiteral("%1: needs scroll buttons").arg(Name(bar));
            break;
        }
    for (int index = 0; index < bar->count(); ++index) {
        if (!bar->isTabVisible(index)) continue;
        const QRect tab = bar->tabRect(index);
        const int needed = bar->fontMetrics().horizontalAdvance(Shown(bar->tabText(index)));
        const bool inside = bar->rect().contains(tab);
        // Each visible tab's text needs 8 pixels more than its width, and the tab must lie
        // entirely within the bar.
        if (!inside || needed + 8 > tab.width())
            faults << QStringLiteral("%1 tab \"%2\": needs %3, has %4%5")
                          .arg(Name(bar), bar->tabText(index))
                          .arg(needed + 8)
                          .arg(tab.width())
                          .arg(inside ? QString() : QStringLiteral(", outside the bar"));
    }
}

// Goes through sections by model columns for a horizontal header and by model rows for a vertical
// one. Hidden, zero-size and untitled sections are skipped. Horizontal sections need the title
// width plus the header margin on both sides. Vertical sections need only one font height.
void CheckHeader(const QHeaderView* header, QStringList& faults) {
    const QAbstractItemModel* model = header->model();
    if (!model) return;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int count = header->orientation() == Qt::Horizontal ? model->columnCount() : model->rowCount();
    for (int section = 0; section < count; ++section) {
        if (header->isSectionHidden(section) || header->sectionSize(section) == 0) continue;
        const QString text = model->headerData(section, header->orientation(), Qt::DisplayRole).toString();
        if (text.isEmpty()) continue;
        const QFontMetrics metrics = header->fontMetrics();
        const int needed =
            header->orientation() == Qt::Horizontal ? metrics.horizontalAdvance(text) + 2 * margin : metrics.height();
        if (needed > header->sectionSize(section))
            faults << QStringLiteral("%1 section \"%2\": needs %3, has %4")
                          .arg(Name(header), text)
                          .arg(needed)
                          .arg(header->sectionSize(section));
    }
}

// Checks three things. First, every visible cell's text against its column width and row height.
// Second, whether the widgets around the table cut it off. Third, whether content wider or taller
// than the viewport can be scrolled to. A cell needs its text width plus the focus-frame margin
// and one pixel on each side, in the cell's own font when the model gives one. All model rows are
// checked, including those scrolled out of view.
void CheckTable(const QTableView* table, QStringList& faults) {
    const QAbstractItemModel* model = table->model();
    if (!model) return;
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (table->isRowHidden(row) || table->rowHeight(row) == 0) continue;
        for (int column = 0; column < model->columnCount(); ++column) {
            if (table->isColumnHidden(column) || table->columnWidth(column) == 0) continue;
            const QModelIndex index = model->index(row, column);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty()) continue;
            const QVariant font = index.data(Qt::FontRole);
            // Falls back to the table's font when the model gives no FontRole data.
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : table->font());
            const QSize needed(metrics.horizontalAdvance(text) + 2 * margin, metrics.height());
            if (needed.width() > table->columnWidth(column) || needed.height() > table->rowHeight(row))
                faults << QStringLiteral("%1 cell %2,%3 \"%4\": needs %5x%6, has %7x%8")
                              .arg(Name(table))
                              .arg(row)
                              .arg(column)
                              .arg(text)
                              .arg(needed.width())
                              .arg(needed.height())
                              .arg(table->columnWidth(column))
                              .arg(table->rowHeight(row));
        }
    }
    // A grid its surroundings cut off hides its last rows or its scroll bar, unless it lies in a
    // scroll area that can scroll it into view along the cut.
    QRect seen = table->rect();
    bool scrollsAcross = false;
    bool scrollsDown = false;
    // Walks up to the window and, at each step, moves the visible rectangle into the parent's
    // coordinates and clips it to the parent. A table that is itself a window skips the loop and
    // counts as wholly seen.
    for (const QWidget* widget = table; !widget->isWindow(); widget = widget->parentWidget()) {
        const QWidget* parent = widget->parentWidget();
        // A widget placed in a QScrollArea has the area's viewport as its parent, so the area is
        // the grandparent of that widget.
        const auto* area = qobject_cast<const QScrollArea*>(parent->parentWidget());
        if (area != nullptr && area->viewport() == parent && area->widget() == widget) {
            scrollsAcross = scrollsAcross || area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            scrollsDown = scrollsDown || area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        }
        // The rectangle is carried in the parent's coordinates from here on, ready for the next
        // step up.
        seen = seen.translated(widget->pos()) & parent->rect();
    }
    if ((!scrollsDown && seen.height() < table->height()) || (!scrollsAcross && seen.width() < table->width()))
        faults << QStringLiteral("%1: %2x%3 of its %4x%5 show")
                      .arg(Name(table))
                      .arg(seen.width())
                      .arg(seen.height())
                      .arg(table->width())
                      .arg(table->height());
    // Cells beyond the view must be reachable by scrolling.
    const QSize view = table->viewport()->size();
    // The header lengths are the full width of all columns and the full height of all rows, which
    // may exceed the viewport.
    const int width = table->horizontalHeader()->length();
    const int height = table->verticalHeader()->length();
    if (width > view.width() && table->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        faults << QStringLiteral("%1: columns %2 wide in a view of %3 that cannot scroll")
                      .arg(Name(table))
                      .arg(width)
                      .arg(view.width());
    if (height > view.height() && table->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        faults << QStringLiteral("%1: rows %2 high in a view of %3 that cannot scroll")
                      .arg(Name(table))
                      .arg(height)
                      .arg(view.height());
}

// Looks at every visible item in the view's scene. Only text items give text; any other item
// leaves it empty and never matches. A text containing either the ellipsis sign or three full
// stops counts as cut short.
void CheckScene(const QGraphicsView* view, QStringList& faults) {
    if (!view->scene()) return;
    for (const QGraphicsItem* item : view->scene()->items()) {
        if (!item->isVisible()) continue;
        QString text;
        if (auto* rich = dynamic_cast<const QGraphicsTextItem*>(item))
            text = rich->toPlainText();
        else if (auto* simple = dynamic_cast<const QGraphicsSimpleTextItem*>(item))
            text = simple->text();
        // The chart library cuts a label with three full stops; a cut made elsewhere ends in the ellipsis sign.
        if (text.contains(Ellipsis) || text.contains(QLatin1String("...")))
            faults << QStringLiteral("%1 chart text \"%2\"").arg(Name(view), text);
    }
}

}  // namespace

// Puts the window first, then every descendant found recursively. Hidden widgets and widgets of
// zero width or height are skipped. Each widget gets at most one check, the first kind in the
// chain that it matches. Widgets of any other kind are not checked.
QStringList IllegibleTexts(const QWidget* window) {
    QStringList faults;
    QList<const QWidget*> widgets{window};
    for (const QWidget* child : window->findChildren<QWidget*>()) widgets << child;
    for (const QWidget* widget : widgets) {
        if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0) continue;
        if (auto* label = qobject_cast<const QLabel*>(widget))
            CheckLabel(label, faults);
        else if (auto* button = qobject_cast<const QAbstractButton*>(widget))
            CheckButton(button, faults);
        else if (auto* box = qobject_cast<const QComboBox*>(widget))
            CheckComboBox(box, faults);
        else if (auto* bar = qobject_cast<const QTabBar*>(widget))
            CheckTabBar(bar, faults);
        else if (auto* header = qobject_cast<const QHeaderView*>(widget))
            CheckHeader(header, faults);
        else if (auto* table = qobject_cast<const QTableView*>(widget))
            CheckTable(table, faults);
        else if (auto* view = qobject_cast<const QGraphicsView*>(widget))
            CheckScene(view, faults);
    }
    const QString title = window->windowTitle();
    // The window title goes in front of every fault, so faults from several windows can be told
    // apart in one report.
    for (QString& fault : faults) fault = QStringLiteral("[%1] %2").arg(title, fault);
    return faults;
}

}  // namespace zemvalkorta::testing
