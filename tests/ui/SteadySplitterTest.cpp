/*
 * Checks SteadySplitter on a vertical splitter that holds a tab widget above a label. Switching
 * tab pages must send no layout request to the top window, and a widget whose minimum height grows
 * must get that height with both widgets still stacked inside the splitter. LayoutRequests counts
 * QEvent::LayoutRequest on the window through an event filter, and Window builds and shows the
 * widgets at 400 by 300. Any Qt warning gathered during a test fails it in cleanup.
 */
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include "UiTestSupport.h"
#include "ui/SteadySplitter.h"

using namespace zemvalkorta;

namespace {

// Counts the layout requests that reach a widget.
class LayoutRequests : public QObject {
public:
    // Only events after this call are counted; returning false lets each event go on to the
    // widget.
    explicit LayoutRequests(QWidget* widget) { widget->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) ++Count;
        return false;
    }
};

// A window holding a splitter of a tab widget with two pages and a label.
struct Window {
    QWidget Top;
    QSplitter* Splitter = new QSplitter(Qt::Vertical);
    QTabWidget* Pages = new QTabWidget;
    QLabel* Label = new QLabel(QStringLiteral("Комментарий:"));
    Window() {
        auto* layout = new QVBoxLayout(&Top);
        layout->addWidget(Splitter);
        Pages->addTab(new QLabel(QStringLiteral("1")), QStringLiteral("Канал 1"));
        Pages->addTab(new QLabel(QStringLiteral("2")), QStringLiteral("Канал 2"));
        Splitter->addWidget(Pages);
        Splitter->addWidget(Label);
        new SteadySplitter(Splitter);
        Top.resize(400, 300);
        Top.show();
    }
};

}  // namespace

class SteadySplitterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { testing::InstallWarningCollector(); }
    void cleanup() {
        const QString warnings = testing::TakeWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }

    void anotherPageInFrontLeavesTheWindowsLayoutAlone() {
        Window window;
        QVERIFY(QTest::qWaitForWindowExposed(&window.Top));
        // Layout requests left from showing the window are handled here, before the counter is
        // installed.
        QCoreApplication::processEvents();
        const LayoutRequests requests(&window.Top);
        // The pages change three times and end on page 1, so each switch is a real change of page.
        for (int page : {1, 0, 1}) {
            window.Pages->setCurrentIndex(page);
            QCoreApplication::processEvents();
        }
        QCOMPARE(requests.Count, 0);
        QCOMPARE(window.Pages->currentIndex(), 1);
    }

    void aWidgetAskingForMoreRoomIsGivenIt() {
        Window window;
        QVERIFY(QTest::qWaitForWindowExposed(&window.Top));
        QCoreApplication::processEvents();
        // The splitter takes the room from the other widget: side by side, within it.
        const auto laidOut = [&window] {
            // The tab widget must end above the label's top, and the label must end within the
            // splitter's height.
            return window.Pages->geometry().bottom() < window.Label->geometry().top() &&
                   window.Label->geometry().bottom() < window.Splitter->height();
        };
        window.Label->setMinimumHeight(200);
        QCoreApplication::processEvents();
        QVERIFY(window.Label->height() >= 200);
        QVERIFY(laidOut());
        // The label's minimum is dropped first, so the 220 pixels asked for by the tabs can be
        // taken from the label.
        window.Label->setMinimumHeight(0);
        window.Pages->setMinimumHeight(220);
        QCoreApplication::processEvents();
        QVERIFY(window.Pages->height() >= 220);
        QVERIFY(laidOut());
    }
};

QTEST_MAIN(SteadySplitterTest)
#include "SteadySplitterTest.moc"
