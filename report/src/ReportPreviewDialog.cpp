/*
 * Shows report pages in a modal window, two pages to a row, and lets the user zoom, print or save
 * them as PDF or as one JPEG file per page. ReportPageView sizes itself from its zoom and page
 * count, and paints only the pages that fall in the exposed area, each through RenderReportPage;
 * the dialog hosts it in a scroll area. While fitting_ is set, every viewport resize recomputes a
 * zoom that fits two pages across, and the zoom buttons clear the flag. Printing and saving pass a
 * ReportOutput to issuer_ when one is set, otherwise they run its write callback directly, and
 * then repaint the view.
 */
#include "report/ReportPreviewDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/RussianPlural.h"
#include "report/FileDialogColumns.h"
#include "report/ReportRenderer.h"

namespace zemvalkorta {

namespace {

// Pixel gap around and between pages. A row holds three gaps across (left, middle, right), and
// SetZoom and TwoPageZoom both count them that way.
constexpr int PageGap = 12;
// Zoom in multiplies by this and zoom out divides by it, so one step each way returns to the same
// zoom unless a clamp intervened.
constexpr double ZoomStep = 1.25;
constexpr double MinimumZoom = 0.1;
constexpr double MaximumZoom = 6.0;

// Progress for work over many pages; cancelling stops after the current page.
ReportProgress ProgressOf(QProgressDialog& dialog) {
    // The callback keeps a reference to dialog and is valid only while that dialog lives. The
    // maximum is reset on each call to follow whatever total the exporter reports. processEvents
    // lets the dialog repaint and its Cancel button react during the synchronous export, and a
    // false return tells the exporter to stop.
    return [&dialog](std::size_t done, std::size_t total) {
        dialog.setMaximum(static_cast<int>(total));
        dialog.setValue(static_cast<int>(done));
        QApplication::processEvents();
        return !dialog.wasCanceled();
    };
}

void ShowIssueFailure(QWidget* parent, const std::exception& error) {
    // The exception text follows the fixed first line, read as UTF-8.
    QMessageBox::critical(parent, QStringLiteral("ZEMVALKORTA-1.0"),
                          QStringLiteral("Протокол не выдан.\n") + QString::fromUtf8(error.what()));
}

}  // namespace

ReportPageView::ReportPageView(const std::vector<ReportPage>& pages, QWidget* parent) : QWidget(parent), pages_(pages) {
    // Sizes the widget from the initial zoom_ so the scroll area has the right extent before any
    // fit.
    SetZoom(zoom_);
}

double ReportPageView::TwoPageZoom(int width) {
    // Solves 2·paper·zoom + 3·PageGap = width. For example, a 1036 px width with paper 1000 units
    // wide gives (1036 − 36) / 2000 = 0.5, which is then clamped to 0.1–6.0.
    return std::clamp((width - 3.0 * PageGap) / (2.0 * ReportPaperSize().width()), MinimumZoom, MaximumZoom);
}

void ReportPageView::SetZoom(double zoom) {
    zoom_ = std::clamp(zoom, MinimumZoom, MaximumZoom);
    const QSizeF paper = ReportPaperSize() * zoom_;
    // Rounds up to whole rows: 3 pages give 2 rows, and 0 pages give 0, leaving a height of one
    // gap.
    const int rows = static_cast<int>((pages_.size() + 1) / 2);
    // A fixed size makes the scroll area scroll instead of squeezing the pages. Page sizes are
    // rounded up exactly as in PageRect, so every page rectangle lies inside the widget.
    setFixedSize(static_cast<int>(std::ceil(2 * paper.width())) + 3 * PageGap,
                 rows * (static_cast<int>(std::ceil(paper.height())) + PageGap) + PageGap);
    update();
}

QRect ReportPageView::PageRect(int index) const {
    const QSizeF paper = ReportPaperSize() * zoom_;
    const int width = static_cast<int>(std::ceil(paper.width()));
    const int height = static_cast<int>(std::ceil(paper.height()));
    // Even indices go in the left column and odd ones in the right; index 3 lands in row 1, right
    // column.
    return QRect(PageGap + (index % 2) * (width + PageGap), PageGap + (index / 2) * (height + PageGap), width, height);
}

void ReportPageView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Dark));
    const int count = static_cast<int>(pages_.size());
    for (int index = 0; index < count; ++index) {
        const QRect page = PageRect(index);
        // Only pages that meet the exposed area are rendered.
        if (!page.intersects(event->rect())) continue;
        painter.fillRect(page.translated(3, 3), Qt::black);
        painter.fillRect(page, Qt::white);
        painter.save();
        painter.setClipRect(page);
        // After the translate and scale, one template unit maps to zoom_ pixels, matching the
        // paper size SetZoom used. save and restore keep this clip and transform from reaching the
        // next page.
        painter.translate(page.topLeft());
        painter.scale(zoom_, zoom_);
        RenderReportPage(painter, pages_[static_cast<std::size_t>(index)], index + 1, count);
        painter.restore();
    }
}

namespace {

// Wide enough for two pages side by side, but never larger than the screen
// it opens on, with room left for the window manager's frame and title bar.
QSize PreviewSize(const QWidget* parent) {
    const QSize wanted(1100, 560);
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return wanted;
    constexpr int FrameWidth = 16, FrameHeight = 48;
    // boundedTo limits each side separately. An available 1024×600 area gives min(1100, 1008) by
    // min(560, 552), that is 1008×552.
    return wanted.boundedTo(screen->availableGeometry().size() - QSize(FrameWidth, FrameHeight));
}

}  // namespace

ReportPreviewDialog::ReportPreviewDialog(const std::vector<ReportPage>& pages, QWidget* parent)
    : QDialog(parent, Qt::Window),
      pages_(pages),
      scrollArea_(new QScrollArea),
      view_(new ReportPageView(pages)),
      savedFiles_(new QLabel) {
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    setModal(true);
    auto* toolBar = new QToolBar;
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar->addAction(QStringLiteral("Увеличить"), this, &ReportPreviewDialog::ZoomIn);
    toolBar->addAction(QStringLiteral("Уменьшить"), this, &ReportPreviewDialog::ZoomOut);
    toolBar->addAction(QStringLiteral("Две страницы"), this, &ReportPreviewDialog::ShowTwoPages);
    toolBar->addSeparator();
    toolBar->addAction(QStringLiteral("Печать"), this, &ReportPreviewDialog::Print);
    toolBar->addAction(QStringLiteral("Сохранить"), this, &ReportPreviewDialog::Save);
    toolBar->addSeparator();
    toolBar->addAction(QStringLiteral("Закрыть"), this, &QDialog::accept);

    scrollArea_->setWidget(view_);
    scrollArea_->setAlignment(Qt::AlignHCenter);
    scrollArea_->setBackgroundRole(QPalette::Dark);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(scrollArea_);
    savedFiles_->setWordWrap(true);
    savedFiles_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    savedFiles_->setContentsMargins(6, 3, 6, 3);
    savedFiles_->hide();
    layout->addWidget(savedFiles_);
    // The filter watches the viewport because its width, not the dialog's, drives the two-page
    // fit.
    scrollArea_->viewport()->installEventFilter(this);
    resize(PreviewSize(parent));
    // Starts in fit mode, so later viewport resizes keep refitting.
    ShowTwoPages();
}

void ReportPreviewDialog::ZoomIn() {
    // Clearing fitting_ keeps a chosen zoom when the window is later resized.
    fitting_ = false;
    view_->SetZoom(view_->Zoom() * ZoomStep);
}

void ReportPreviewDialog::ZoomOut() {
    fitting_ = false;
    view_->SetZoom(view_->Zoom() / ZoomStep);
}

void ReportPreviewDialog::ShowTwoPages() {
    fitting_ = true;
    // The vertical bar's width is subtracted even while the bar is hidden, so the fit still leaves
    // room for it once the content overflows vertically.
    const int scrollBar = scrollArea_->verticalScrollBar()->sizeHint().width();
    view_->SetZoom(ReportPageView::TwoPageZoom(scrollArea_->viewport()->width() - scrollBar));
}

// The viewport gets its final width only once the dialog is laid out and
// shown, so the two-page fit follows the viewport rather than the dialog.
bool ReportPreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    // The event is handed on, not consumed, so the viewport still handles its own resize.
    if (watched == scrollArea_->viewport() && event->type() == QEvent::Resize && fitting_) ShowTwoPages();
    return QDialog::eventFilter(watched, event);
}

void ReportPreviewDialog::Print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(ReportPageLayout());
    // Full-page mode puts the painter origin at the paper edge, as the renderer's zero-margin
    // layout expects.
    printer.setFullPage(true);
    QPrintDialog dialog(&printer, this);
    // Offers only the pages that exist; PrintReport reads the chosen range back from printer.
    dialog.setMinMax(1, static_cast<int>(pages_.size()));
    if (dialog.exec() != QDialog::Accepted) return;
    // The lambda captures printer by reference, so the issuer must run it before Print returns.
    const auto print = [this, &printer] { return PrintReport(pages_, printer); };
    bool printed = false;
    try {
        // Only the write callback is set here, because printing has no PDF path and nothing to
        // discard.
        printed = issuer_ != nullptr ? issuer_->Issue(ReportOutput{print, std::nullopt, {}}) : print();
    } catch (const std::exception& error) {
        ShowIssueFailure(this, error);
        return;
    }
    view_->update();  // an issue wrote its number onto the pages
    if (!printed)
        QMessageBox::critical(this, QStringLiteral("ZEMVALKORTA-1.0"), QStringLiteral("Не удалось начать печать."));
}

void ReportPreviewDialog::Save() {
    QFileDialog dialog(this, QStringLiteral("Сохранить отчёт"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({JpegFilter, PdfFilter});
    FitFileDialogColumns(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString fileName = dialog.selectedFiles().front();
    const QString filter = dialog.selectedNameFilter();
    bool saved = false;
    try {
        saved = SaveReport(fileName, filter);
    } catch (const std::exception& error) {
        ShowIssueFailure(this, error);
        return;
    }
    view_->update();  // an issue wrote its number onto the pages
    // saveCancelled_ suppresses the error when the user pressed Cancel in the progress dialog,
    // since a cancelled export also returns false.
    if (!saved && !saveCancelled_)
        QMessageBox::critical(this, QStringLiteral("ZEMVALKORTA-1.0"),
                              QStringLiteral("Не удалось сохранить отчёт в файл %1.").arg(fileName));
}

bool ReportPreviewDialog::SaveReport(const QString& fileName, const QString& filter) {
    // The chosen filter, not the typed extension, picks the format.
    const bool pdf = filter == PdfFilter;
    QString target = fileName;
    const QString suffix = pdf ? QStringLiteral(".pdf") : QStringLiteral(".jpg");
    // Appends the format's suffix unless it is already present in any case, and JPEG also accepts
    // .jpeg. So report with PDF becomes report.pdf, scan.JPEG with JPEG stays as it is, and a.pdf
    // with JPEG becomes a.pdf.jpg.
    if (!target.endsWith(suffix, Qt::CaseInsensitive) &&
        !(!pdf && target.endsWith(QStringLiteral(".jpeg"), Qt::CaseInsensitive)))
        target += suffix;
    QProgressDialog progress(QStringLiteral("Сохранение отчёта..."), QStringLiteral("Отмена"), 0,
                             static_cast<int>(pages_.size()), this);
    progress.setWindowModality(Qt::WindowModal);
    // The progress window appears only if saving lasts longer than 500 ms.
    progress.setMinimumDuration(500);
    QStringList pictures;
    ReportOutput output;
    // Write, Discard and the progress callback capture locals by reference, so the issuer must
    // call them within Issue, before SaveReport returns.
    output.Write = [&] {
        return pdf ? ExportReportPdf(pages_, target, ProgressOf(progress))
                   : ExportReportJpeg(pages_, target, &pictures, ProgressOf(progress));
    };
    if (pdf) output.PdfFile = target;
    // Removes whatever the write produced. pictures is filled only after every JPEG page has been
    // written.
    output.Discard = [&] {
        if (pdf) QFile::remove(target);
        for (const QString& picture : pictures) QFile::remove(picture);
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool saved = false;
    try {
        saved = issuer_ != nullptr ? issuer_->Issue(output) : output.Write();
    } catch (...) {
        // The wait cursor is restored before the exception passes up to Save, which reports it.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // Recorded after the write so Save can tell a user cancel from a failure.
    saveCancelled_ = progress.wasCanceled();
    if (saved) {
        const QStringList written = pdf ? QStringList{target} : pictures;
        savedFiles_->setText(SavedFilesText(written));
        savedFiles_->show();
    }
    return saved;
}

QString SavedFilesText(const QStringList& files) {
    if (files.isEmpty()) return {};
    QStringList names;
    for (const QString& file : files) names.append(QFileInfo(file).fileName());
    // The folder comes from the first file only. The count phrase comes from CountedNoun, and the
    // file names are joined with commas.
    const QString folder = QDir::toNativeSeparators(QFileInfo(files.first()).absolutePath());
    return QStringLiteral("Сохранено %1 в %2: %3")
        .arg(QString::fromStdString(CountedNoun(files.size(), FileNoun)), folder, names.join(QStringLiteral(", ")));
}

}  // namespace zemvalkorta
