/*
 * Tests the report dialogs and the command that chains them. The kind form is checked for its
 * texts, the way kind values map to the radio buttons, its fixed size, its default button and
 * closing on Escape. The preview dialog is checked for its two-page layout and zoom steps, for
 * saving pages as JPEG or PDF, and for how a ReportIssuer can accept or refuse a save.
 * PrintReportActionExecute opens modal dialogs, so AnswerDialogs schedules timers beforehand that
 * act on whichever modal widget is active, as an operator would.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>

#include "ReportSamples.h"
#include "report/PrintReportAction.h"
#include "report/ReportPreviewDialog.h"
#include "report/SelectReportTypeUnit.h"

namespace zemvalkorta {
namespace {

TEST(SelectReportType, OffersBothKindsAndStartsWithTheCurrentRecord) {
    TSelectReportTypeForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Выбор типа отчёта"));
    EXPECT_EQ(form.CurrentRecordRadioButton()->text(), QStringLiteral("Включить в отчёт только текущую запись"));
    EXPECT_EQ(form.AllRecordsRadioButton()->text(), QStringLiteral("Включить в отчёт все записи проекта"));
    EXPECT_EQ(form.GetReportKind(), 0);
    // Any value other than 0, here 5, selects the all-records button, and GetReportKind then reads
    // back 1.
    form.SetReportKind(5);
    EXPECT_EQ(form.GetReportKind(), 1);
    EXPECT_TRUE(form.AllRecordsRadioButton()->isChecked());
    EXPECT_FALSE(form.CurrentRecordRadioButton()->isChecked());
    form.SetReportKind(0);
    EXPECT_EQ(form.GetReportKind(), 0);
    EXPECT_GE(form.width(), 270);
    // Equal minimum and maximum sizes are how the fixed size shows up.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());  // fixed size

    QPushButton* apply = nullptr;
    // The button is found by its caption. Being the default is what lets Enter apply the dialog.
    for (QPushButton* button : form.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Применить")) apply = button;
    ASSERT_NE(apply, nullptr);
    EXPECT_TRUE(apply->isDefault());
    // exec() blocks, so the Escape press is queued on a zero-delay timer and only runs once the
    // dialog's own event loop is going. Escape makes exec return Rejected.
    QTimer::singleShot(0, &form, [&form] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&form, &escape);
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
}

// rows is declared before report, so it is already built when the constructor body passes it to
// the ReportJob that fills report. The job itself is local and gone once construction ends.
struct Pages {
    explicit Pages(std::vector<std::optional<TMeasureResult>> list, int scope = CurrentRecordReport)
        : rows(std::move(list)) {
        ReportJob job(rows, ReportOptions{});
        job.Build(report, scope);
    }
    MeasureListRows rows;
    CompositeReport report;
};

TEST(ReportPreview, OpensAtTwoPagesSideBySideAndZooms) {
    Pages pages(samples::Rows({samples::Measure(7, 1)}));
    // A single measurement gives three pages, enough to show two side by side and a third below
    // them.
    ASSERT_EQ(pages.report.Pages().size(), 3u);
    ReportPreviewDialog preview(pages.report.Pages());
    preview.show();
    QApplication::processEvents();
    const QSize screen = preview.screen()->availableGeometry().size();
    EXPECT_LE(preview.width(), screen.width());  // a small screen shows the whole window
    EXPECT_LE(preview.height(), screen.height());
    ReportPageView* view = preview.PageView();
    const QRect first = view->PageRect(0);
    const QRect second = view->PageRect(1);
    EXPECT_EQ(first.top(), second.top());
    EXPECT_GT(second.left(), first.right());
    const QWidget* viewport = preview.findChild<QScrollArea*>()->viewport();
    EXPECT_LE(second.right(), viewport->width());
    // Fitting two pages means the second page's right edge falls within the viewport yet past
    // three quarters of its width.
    EXPECT_GT(second.right(), viewport->width() * 3 / 4);  // the two pages fill the width
    EXPECT_GT(view->PageRect(2).top(), first.bottom());

    const double fitted = view->Zoom();
    preview.ZoomIn();
    EXPECT_GT(view->Zoom(), fitted);
    // ShowTwoPages brings the zoom back exactly to the fitted value after a ZoomIn.
    preview.ShowTwoPages();
    EXPECT_DOUBLE_EQ(view->Zoom(), fitted);
    preview.ZoomOut();
    EXPECT_LT(view->Zoom(), fitted);

    // The first page is grabbed and its pixels with gray below 128 are counted. More than 50 shows
    // that the table was drawn.
    const QImage shot = view->grab(view->PageRect(0)).toImage();
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 128;
    EXPECT_GT(dark, 50);  // the table page is drawn, not left blank
}

TEST(ReportPreview, SavesPicturesByDefaultAndPdfOnRequest) {
    Pages pages(samples::Rows({samples::Measure(3, 16)}));
    ReportPreviewDialog preview(pages.report.Pages());
    QTemporaryDir folder;
    // JPEG saves write one file per page with the page number appended to the base name; PDF saves
    // write a single file with .pdf appended. The label names the saved files and the folder in
    // native separators.
    ASSERT_TRUE(preview.SaveReport(folder.filePath("report"), JpegFilter));
    EXPECT_EQ(QDir(folder.path()).entryList({"*.jpg"}, QDir::Files), (QStringList{"report_1.jpg", "report_2.jpg"}));
    // Under the pages: the files by name, and where they went.
    EXPECT_EQ(
        preview.SavedFilesLabel()->text(),
        QString("Сохранено 2 файла в %1: report_1.jpg, report_2.jpg").arg(QDir::toNativeSeparators(folder.path())));
    ASSERT_TRUE(preview.SaveReport(folder.filePath("report"), PdfFilter));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("report.pdf")));
    EXPECT_EQ(preview.SavedFilesLabel()->text(),
              QString("Сохранено 1 файл в %1: report.pdf").arg(QDir::toNativeSeparators(folder.path())));
    // A folder that does not exist makes SaveReport return false rather than throw.
    EXPECT_FALSE(preview.SaveReport("/nonexistent/folder/report.pdf", PdfFilter));
}

// An issuer whose register refuses after the output was written, or takes it.
class RecordingIssuer : public ReportIssuer {
public:
    explicit RecordingIssuer(bool refuse) : refuse_(refuse) {}
    // pdf is recorded before writing, so the test can see which PDF path, if any, the dialog
    // passed in. A refusing issuer writes the output, discards it again and then throws, which
    // mimics a register failing after the files already exist.
    bool Issue(const ReportOutput& output) override {
        pdf = output.PdfFile;
        if (!output.Write()) return false;
        if (refuse_) {
            output.Discard();
            throw std::runtime_error("the register cannot be written");
        }
        return true;
    }
    std::optional<QString> pdf;

private:
    bool refuse_;
};

TEST(ReportPreview, SavingAProtocolIssuesItAndAFailedIssueLeavesNoFile) {
    Pages pages(samples::Rows({samples::Measure(3, 16)}));
    ReportPreviewDialog preview(pages.report.Pages());
    QTemporaryDir folder;
    RecordingIssuer taken(false);
    preview.SetIssuer(&taken);
    // When the issuer accepts, the dialog's save goes through Issue and the PDF stays at the
    // requested path.
    ASSERT_TRUE(preview.SaveReport(folder.filePath("issued"), PdfFilter));
    EXPECT_EQ(taken.pdf, folder.filePath("issued.pdf"));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("issued.pdf")));

    RecordingIssuer refused(true);
    preview.SetIssuer(&refused);
    // The issuer's exception reaches the caller of SaveReport, and Discard has already removed the
    // PDF.
    EXPECT_THROW(preview.SaveReport(folder.filePath("refused"), PdfFilter), std::runtime_error);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("refused.pdf")));
    EXPECT_THROW(preview.SaveReport(folder.filePath("refused"), JpegFilter), std::runtime_error);
    // The last call, a JPEG save, gives the issuer no PDF path. The check below shows that no
    // refused file is left from either save.
    EXPECT_FALSE(refused.pdf.has_value());
    EXPECT_TRUE(QDir(folder.path()).entryList({"refused*"}, QDir::Files).isEmpty());
}

// Answers the modal dialogs of the report command as an operator would.
void AnswerDialogs(bool apply, int kind, int* previews) {
    // The timers capture by value, so kind, apply and the previews pointer are copied. The int
    // that previews points at must still exist when the timers fire, 50 ms and then another 50 ms
    // later. If the active modal widget is not the kind form, nothing is answered.
    QTimer::singleShot(50, [=] {
        auto* form = qobject_cast<TSelectReportTypeForm*>(QApplication::activeModalWidget());
        if (form == nullptr) return;
        form->SetReportKind(kind);
        if (!apply) {
            form->reject();
            return;
        }
        form->accept();
        // The preview is only shown after the form is accepted, so a second timer waits for it,
        // counts it and closes it.
        QTimer::singleShot(50, [=] {
            if (auto* preview = qobject_cast<ReportPreviewDialog*>(QApplication::activeModalWidget())) {
                ++*previews;
                preview->accept();
            }
        });
    });
}

TEST(PrintReportAction, RunsTheDialogThenThePreview) {
    // The second argument, 1, is the row the rows start on, and the last check confirms that
    // running the command leaves it there.
    MeasureListRows rows(samples::Rows({samples::Measure(7, 1), samples::Measure(2, 2)}), 1);
    int scope = -1;
    int previews = 0;
    AnswerDialogs(true, 1, &previews);
    // The chosen kind is written back into scope, here 1 for all records, and one preview is
    // shown.
    EXPECT_TRUE(PrintReportActionExecute(nullptr, rows, ReportOptions{}, scope));
    EXPECT_EQ(scope, 1);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(rows.Current(), 1);

    AnswerDialogs(false, 1, &previews);
    // A rejected form returns false and shows no preview.
    EXPECT_FALSE(PrintReportActionExecute(nullptr, rows, ReportOptions{}, scope));
    EXPECT_EQ(scope, 1);  // kept whatever closed the dialog
    EXPECT_EQ(previews, 1);

    MeasureListRows standardOnly(samples::Rows({samples::Measure(2, 2)}));
    AnswerDialogs(true, 1, &previews);  // every record, none with a concrete specimen: nothing shown
    EXPECT_FALSE(PrintReportActionExecute(nullptr, standardOnly, ReportOptions{}, scope));
    EXPECT_EQ(previews, 1);
}

}  // namespace
}  // namespace zemvalkorta
