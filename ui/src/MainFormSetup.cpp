// Start-up of the main window: commands, menu, toolbar, pages and status bar.

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

#include "core/MeasureEdits.h"
#include "device/USB.h"
#include "storage/MainDataModuleUnit.h"
#include "ui/Application.h"
#include "ui/BlobTextEdit.h"
#include "ui/CommandErrors.h"
#include "ui/CommandIcons.h"
#include "ui/GridSizing.h"
#include "ui/Hints.h"
#include "ui/HistoryForm.h"
#include "ui/IntegrityBar.h"
#include "ui/MainForm.h"
#include "ui/MeasureListModel.h"
#include "ui/MessageBoxes.h"
#include "ui/ProjectCheckProgress.h"
#include "ui/ProtocolForms.h"
#include "ui/RecordNavigator.h"
#include "ui/ResultGridTexts.h"
#include "ui/SteadySplitter.h"

namespace zemvalkorta {
namespace {

// Builds a read-only grid: no headers, no editing, no selection and no focus. Every cell gets its
// item here, so the later item(row, column)->setText calls in ClearStringGrids and ShowResult
// never meet a null item.
QTableWidget* MakeTextGrid(QWidget* parent, int rows, int columns) {
    auto* grid = new QTableWidget(rows, columns, parent);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    // A panel narrower than the columns scrolls them into view; the rows always show.
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A zero minimum lets a column be set to width 0, which CreateGridPanel uses to hide each
    // grid's last column.
    grid->horizontalHeader()->setMinimumSectionSize(0);
    // The rows follow the font with 19 pixels as the least: a font 13 pixels high gives 19, one 17
    // high gives 21.
    grid->verticalHeader()->setDefaultSectionSize(std::max(19, grid->fontMetrics().height() + 4));
    grid->setWordWrap(false);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) grid->setItem(row, column, new QTableWidgetItem());
    return grid;
}

// Label cells take the palette's button brush, which sets them apart from the value cells.
void MarkFixed(QTableWidgetItem* item) { item->setBackground(QApplication::palette().button()); }

// Used when the constructor is given an empty settings path.
QString SettingsFileBesideProgram() { return QString::fromStdString(SettingsFilePath().string()); }

// The groups one after the other, each followed by a separator (what QMenu::addSeparator and
// QToolBar::addSeparator add).
void AddGroups(QWidget* container, std::initializer_list<QList<QAction*>> groups) {
    for (const QList<QAction*>& group : groups) {
        container->addActions(group);
        // The separator belongs to the container, so it is deleted with it; the last group gets
        // one as well.
        auto* separator = new QAction(container);
        separator->setSeparator(true);
        container->addAction(separator);
    }
}

}  // namespace

// settingsPath_ is set in the initialiser list because LoadSettings, the first step, reads it.
// currentSettings_ and storedPlacement_ must be loaded before the commands, status bar and
// placement that are built from them.
TMainForm::TMainForm(TMainDataModule& dataModule, QString settingsPath, QWidget* parent)
    : QMainWindow(parent),
      data_(dataModule),
      settingsPath_(settingsPath.isEmpty() ? SettingsFileBesideProgram() : std::move(settingsPath)) {
    LoadSettings();
    SetProjectName(QString());
    // Stays empty when CreateProjectsDirectory cannot make the folder; that method fills it only
    // on success.
    projectsPath_.clear();
    CreateProjectsDirectory();
    // data_ calls back here whenever it wants the current measurement shown; the destructor clears
    // this so data_ keeps no call into a destroyed window.
    data_.OnShowResult = [this](CachedDataSet&, bool selectFirstChannel) { ShowResult(selectFirstChannel); };
    // Starting the history of an older project digests every stored image:
    // it is done beside the window once the project shows (StartHistoryCheck).
    data_.History().SetStartDeferred(true);
    // The project check runs with a progress window owned by this form and shares checkCancel_
    // with it.
    data_.SetFileCheck([this](const std::string& path, std::chrono::milliseconds limit) {
        return CheckProjectWithProgress(this, path, limit, checkCancel_);
    });
    // A command-line call on the project is over within moments; a program
    // that keeps it is named in the refusal.
    data_.SetProjectLockWait(std::chrono::seconds(3));

    // The actions must exist before the menus and tool bar that list them, and before
    // CreateDataPage, which attaches DeleteMeasureAction to the list. CreateGraphicArea links the
    // pattern check box to ShowStandartPatternAction, so that action must exist too.
    CreateActions();
    CreateMenus();
    CreateToolBar();

    MainPageControl = new QTabWidget(this);
    DescriptionPage = new QWidget(MainPageControl);
    auto* descriptionLayout = new QVBoxLayout(DescriptionPage);
    descriptionLayout->setContentsMargins(0, 0, 0, 0);
    // The description editor reads and writes the project description through data_ and posts its
    // changes through the same object.
    DescriptionMemo = new BlobTextEdit(
        data_.DescriptionDataSet(), [this] { return data_.ProjectDescription(); },
        [this](const std::string& text) { data_.SetProjectDescription(text); }, [this] { data_.PostChanges(); },
        DescriptionPage);
    // The checker hands each text to StoredTextRefusal, which judges it under the description's
    // name.
    DescriptionMemo->SetChecker(
        [](const std::string& text) { return StoredTextRefusal(text, ProjectDescriptionName); });
    descriptionLayout->addWidget(DescriptionMemo);
    // Built before the history commands are installed, because they are handed MainDBGrid, which
    // this creates.
    DataPage = CreateDataPage();
    InstallHistoryCommands(this, data_, settingsPath_, MainDBGrid);
    InstallProtocolCommands(this, data_, settingsPath_);
    MainPageControl->addTab(DescriptionPage, QStringLiteral("Описание"));
    MainPageControl->addTab(DataPage, QStringLiteral("Данные"));
    setCentralWidget(MainPageControl);
    // The pages stay hidden until a project is shown.
    MainPageControl->hide();

    tettaStripHasData_ = false;
    // Comes after LoadSettings because the legend squares take their colours from
    // currentSettings_.
    CreateStatusBar();
    CreateFrostGraphics();
    UsbInit();
    // Needs the graph actions and the pattern check box made above, and the settings loaded first.
    ApplySettingsToCommands();
    // The chart editing controls start disabled.
    for (QWidget* control :
         std::initializer_list<QWidget*>{StandartPatternCheckBox, StretchButton, CompressButton, UndoScaleButton})
        control->setEnabled(false);

    CreatePageShortcuts();
    // The default size comes first, so the first start has one before RestorePlacement centres the
    // window. RestorePlacement then replaces it with the kept geometry, clamped to the 720 by 560
    // minimum.
    resize(720, 572);
    setMinimumSize(720, 560);
    RestorePlacement();
    // Fits the grid columns and heights once the window has its size.
    GridPanelResize();
    installEventFilter(this);
    // aboutToBlock fires each time the event loop is about to wait, so UpdateActions refreshes the
    // commands after every batch of events.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TMainForm::UpdateActions);
}

// Detaches the comment editor and clears both callbacks handed to data_, so the data module, which
// outlives this window, calls nothing in it afterwards.
TMainForm::~TMainForm() {
    if (CommentMemo != nullptr) CommentMemo->Detach();
    data_.OnShowResult = nullptr;
    data_.SetFileCheck(nullptr);
}

void TMainForm::CreateActions() {
    // icon is either a ready QIcon, used as it is, or a standard pixmap id turned into an icon by
    // CommandIcon. The branch is chosen at compile time from the argument's type. A null hint sets
    // no hint. The handler goes through ConnectCommand like every command here.
    auto make = [this](const char* caption, const char* hint, auto icon, auto handler) {
        QIcon picture;
        if constexpr (std::is_same_v<decltype(icon), QIcon>)
            picture = icon;
        else
            picture = CommandIcon(style(), icon);
        auto* action = new QAction(picture, QString::fromUtf8(caption), this);
        if (hint) SetHint(action, QString::fromUtf8(hint));
        ConnectCommand(action, &QAction::triggered, this, handler);
        return action;
    };
    CreateNewProjectAction = make("&Создать", "Создать|Создать новый проект", QStyle::SP_FileIcon,
                                  &TMainForm::CreateNewProjectActionExecute);
    CreateNewProjectAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    OpenProjectAction =
        make("&Открыть", "Открыть|Открыть проект", QStyle::SP_DialogOpenButton, &TMainForm::OpenProjectActionExecute);
    OpenProjectAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    SaveProjectAction = make("Сохр&анить", "Сохранить|Сохранить проект", QStyle::SP_DialogSaveButton,
                             &TMainForm::SaveProjectActionExecute);
    // Saving answers to two key sequences.
    SaveProjectAction->setShortcuts({QKeySequence(QStringLiteral("Ctrl+S")), QKeySequence(QStringLiteral("Ctrl+R"))});
    CloseProjectAction =
        make("&Закрыть", "Закрыть|Закрыть проект", QStyle::SP_DialogCloseButton, &TMainForm::CloseProjectActionExecute);
    CancelChangesAction = make("Отменить &изменения", "Отменить изменения|Отменить изменения в проекте",
                               QStyle::SP_DialogResetButton, &TMainForm::CancelChangesActionExecute);
    DeleteAllAction = make("&Удалить всё", "Удалить всё|Удалить всё из проекта", QStyle::SP_TrashIcon,
                           &TMainForm::DeleteAllActionExecute);
    ReadFromDeviceAction = make("С&читать из прибора", "Считать|Считать из прибора", QStyle::SP_ArrowDown,
                                &TMainForm::ReadFromDeviceActionExecute);
    PrintReportAction = make("Отч&ёт", "Создать отчёт|Создание и печать отчёта", ReportCommandIcon(),
                             &TMainForm::PrintReportActionExecute);
    ExportAction = make("&Экспорт", "Экспорт данных|Экспортировать данные в .txt", ExportCommandIcon(),
                        &TMainForm::ExportActionExecute);
    ExportSummaryAction =
        make("Экспорт сво&дки...", "Экспорт сводки|Экспортировать результаты всех измерений в .csv или .xlsx",
             QStyle::SP_FileDialogDetailedView, &TMainForm::ExportSummaryActionExecute);
    FrostResistanceTableAction =
        make("&Таблица морозостойкостей", "Таблица морозостойкостей|Просмотр таблицы морозостойкостей",
             QStyle::SP_FileDialogListView, &TMainForm::FrostResistanceTableActionExecute);
    ScreenShotAction = make("Сни&мок экрана", "Снимок экрана|Снимок экрана прибора", QStyle::SP_ComputerIcon,
                            &TMainForm::ScreenShotActionExecute);
    // Exit closes the window itself, so it takes the same path as closing from the frame.
    ExitAction = make("&Выход", "Выход|Завершение приложения", QStyle::SP_DialogCancelButton, &QWidget::close);
    ExitAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    // Ctrl+P: the report, whose kind dialog offers the current measurement first.
    PrintReportAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    // Delete removes the current measurement while the list has the focus (the
    // text fields keep the key for their text); "Отменить изменения" brings it back.
    DeleteMeasureAction = new QAction(QStringLiteral("Удалить измерение"), this);
    // WidgetShortcut limits the key to the widget the action is added to, MainDBGrid in
    // CreateDataPage; a text field with the focus keeps Delete for itself.
    DeleteMeasureAction->setShortcut(QKeySequence(QKeySequence::Delete));
    DeleteMeasureAction->setShortcutContext(Qt::WidgetShortcut);
    ConnectCommand(DeleteMeasureAction, &QAction::triggered, this, &TMainForm::DeleteMeasureActionExecute);
    ColorsAction =
        make("&Цвета графиков...", "Цвета|Установить цвета", QStyle::SP_DesktopIcon, &TMainForm::ColorsActionExecute);
    AboutAction = make("&О программе", nullptr, QStyle::SP_MessageBoxInformation, &TMainForm::AboutActionExecute);

    // An index 0 to 5 is the graph type passed to GraphicTypeActionExecute and kept as
    // FrostGraphicType. The menu texts use "d" and the button texts use "Δ" for the same six
    // graphs.
    static const std::array<const char*, 6> captions{"V(t)", "T(t)", "dT(t)", "V(T)", "V(dT)", "dV(t)"};
    static const std::array<const char*, 6> buttonCaptions{"V(t)", "T(t)", "ΔT(t)", "V(T)", "V(ΔT)", "ΔV(t)"};
    auto* group = new QActionGroup(this);
    // Exclusive, so checking one graph type unchecks the other five.
    group->setExclusive(true);
    for (int type = 0; type < 6; ++type) {
        auto* action = new QAction(QString::fromUtf8(captions[std::size_t(type)]), group);
        action->setIconText(QString::fromUtf8(buttonCaptions[std::size_t(type)]));
        action->setCheckable(true);
        ConnectCommand(action, &QAction::triggered, this, [this, type] { GraphicTypeActionExecute(type); });
        GraphicTypeActions[std::size_t(type)] = action;
    }
    // A default only; ApplySettingsToCommands later checks the type kept in the settings.
    GraphicTypeActions[0]->setChecked(true);

    ShowStandartPatternAction = new QAction(QStringLiteral("Эталонный образец"), this);
    ShowStandartPatternAction->setCheckable(true);
    SetHint(ShowStandartPatternAction, QStringLiteral("|Показать стандарный образец"));
    // Keeps the choice in the settings and redraws without moving to another channel page.
    ConnectCommand(ShowStandartPatternAction, &QAction::triggered, this, [this](bool checked) {
        currentSettings_.ShowStandartPattern = checked;
        ShowResult(false);
    });
}

// Shared by the menu and the tool bar, so both list the same five groups in the same order, each
// ended by a separator.
void TMainForm::AddProjectCommands(QWidget* container) {
    AddGroups(container, {{CreateNewProjectAction, OpenProjectAction},
                          {SaveProjectAction, CloseProjectAction},
                          {CancelChangesAction, DeleteAllAction},
                          {ReadFromDeviceAction, PrintReportAction, ExportAction},
                          {FrostResistanceTableAction, ScreenShotAction}});
}

void TMainForm::CreateMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
    AddProjectCommands(file);
    // Right after the export, in the menu only: the tool bar keeps the commands of every measurement.
    const QList<QAction*> fileActions = file->actions();
    // The action after ExportAction is the separator that ends its group, so inserting before it
    // puts the summary export last in that group.
    file->insertAction(fileActions.value(fileActions.indexOf(ExportAction) + 1), ExportSummaryAction);
    RecentProjectsMenu = file->addMenu(QStringLiteral("Последние &проекты"));
    file->addSeparator();
    file->addAction(ExitAction);
    menuBar()->addMenu(QStringLiteral("&Вид"))->addAction(ColorsAction);
    // The same action also sits in the "Файл" menu and on the tool bar; it is enabled or disabled
    // in all of them at once.
    menuBar()->addMenu(QStringLiteral("&Связь"))->addAction(ReadFromDeviceAction);
    menuBar()->addMenu(QStringLiteral("&Помощь"))->addAction(AboutAction);
    // Run only now because FillRecentProjectsMenu does nothing while RecentProjectsMenu is null.
    FillRecentProjectsMenu();
}

void TMainForm::CreateToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("Команды"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Small icons, as the 22-pixel graph buttons beside them: a taller bar would take the rows the
    // measurement list needs at the window's initial height.
    bar->setIconSize(QSize(16, 16));
    AddProjectCommands(bar);
    // After the project commands come one text button for each graph action; checking a button
    // checks its action.
    for (QAction* action : GraphicTypeActions) {
        auto* button = new QToolButton(bar);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // 40 by 22 at the least; a wider font widens a button to its caption.
        button->setMinimumSize(40, 22);
        bar->addWidget(button);
    }
}

QWidget* TMainForm::CreateGridPanel() {
    GridPanel = new QWidget;
    auto* layout = new QVBoxLayout(GridPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // Three columns: labels, values, and a third kept at width 0.
    ParamStringGrid = MakeTextGrid(GridPanel, ParamGridRowCount, 3);
    ParamStringGrid->setColumnWidth(2, 0);
    for (int row = 0; row < ParamGridRowCount; ++row) {
        ParamStringGrid->item(row, 0)->setText(ParamRowLabel(row));
        MarkFixed(ParamStringGrid->item(row, 0));
    }
    // The label column is 110 pixels or its widest label, whichever is more.
    ParamStringGrid->setColumnWidth(0, std::max(110, TextColumnWidth(ParamStringGrid, 0)));
    SetHint(ParamStringGrid, QStringLiteral("|Щёлкните левой кнопкой мыши для изменения общих параметров"));

    // Row 0 holds the column headings and column 0 the row labels; columns 1 to 3 take values, and
    // column 4 is kept at width 0.
    DetailsStringGrid = MakeTextGrid(GridPanel, DetailsGridRowCount, 5);
    DetailsStringGrid->setColumnWidth(4, 0);
    for (int column = 0; column < 5; ++column) {
        DetailsStringGrid->item(0, column)->setText(DetailsHeaderText(column));
        MarkFixed(DetailsStringGrid->item(0, column));
    }
    for (int row = 1; row < DetailsGridRowCount; ++row) {
        DetailsStringGrid->item(row, 0)->setText(DetailsRowLabel(row));
        MarkFixed(DetailsStringGrid->item(row, 0));
    }
    DetailsStringGrid->setColumnWidth(0, std::max(110, TextColumnWidth(DetailsStringGrid, 0)));
    // A value column holds at most a text like "-1000,00E-03"; the original 90 pixels are the least.
    detailsValueWidth_ = std::max({90, TextColumnWidth(DetailsStringGrid, 1),
                                   CellTextWidth(DetailsStringGrid, QStringLiteral("-1000,00E-03")),
                                   CellTextWidth(DetailsStringGrid, QStringLiteral("-8,88E-188"))});
    for (int column = 1; column < 4; ++column) DetailsStringGrid->setColumnWidth(column, detailsValueWidth_);
    SetHint(DetailsStringGrid, QStringLiteral("|Щёлкните левой кнопкой мыши для изменения параметров образца"));
    // Mouse tracking lets moves with no button held reach the filter, which is what hover over the
    // details grid needs.
    DetailsStringGrid->viewport()->setMouseTracking(true);
    // The window's eventFilter receives these viewports' and the panel's events.
    ParamStringGrid->viewport()->installEventFilter(this);
    DetailsStringGrid->viewport()->installEventFilter(this);
    GridPanel->installEventFilter(this);

    layout->addWidget(ParamStringGrid);
    layout->addWidget(DetailsStringGrid);
    return GridPanel;
}

// Builds the right part: a vertical splitter with the channel pages above and the measurement
// comment below. It becomes CommentSplitter in CreateDataPage.
QWidget* TMainForm::CreateGraphicArea() {
    auto* right = new QSplitter(Qt::Vertical);
    right->setChildrenCollapsible(false);

    GraphicPageControl = new QTabWidget;
    for (int channel = 0; channel < ChannelCount; ++channel) {
        // Each page's chart fills it; the graph code puts its chart into this layout.
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        ChannelPages[std::size_t(channel)] = page;
        GraphicPageControl->addTab(page, QStringLiteral("Канал %1").arg(channel + 1));
    }
    GraphEditPanel = new QWidget;
    auto* editLayout = new QHBoxLayout(GraphEditPanel);
    editLayout->setContentsMargins(0, 0, 0, 0);
    editLayout->setSpacing(2);
    auto makeButton = [this](QStyle::StandardPixmap icon, const char* hint) {
        auto* button = new QToolButton(GraphEditPanel);
        button->setIcon(style()->standardIcon(icon));
        button->setAutoRaise(true);
        SetHint(button, QString::fromUtf8(hint));
        return button;
    };
    UndoScaleButton = makeButton(QStyle::SP_BrowserReload, "Отменить|Отменить сжатие/растяжение графика");
    StretchButton = makeButton(QStyle::SP_ArrowUp, "Растянуть|Растянуть график");
    CompressButton = makeButton(QStyle::SP_ArrowDown, "Сжать|Сжать график");
    StandartPatternCheckBox = new QCheckBox(QStringLiteral("Стандартный образец"), GraphEditPanel);
    SetHint(StandartPatternCheckBox, QStringLiteral("|Показать стандарный образец"));
    // The two connections keep the box and the action in step. A click triggers the action, which
    // flips its state and runs its handler; the action's toggle then sets the box. setChecked does
    // not emit clicked, so the pair does not loop.
    connect(StandartPatternCheckBox, &QCheckBox::clicked, ShowStandartPatternAction, &QAction::trigger);
    connect(ShowStandartPatternAction, &QAction::toggled, StandartPatternCheckBox, &QCheckBox::setChecked);
    for (QWidget* control :
         std::initializer_list<QWidget*>{UndoScaleButton, StretchButton, CompressButton, StandartPatternCheckBox})
        editLayout->addWidget(control);
    GraphicPageControl->setCornerWidget(GraphEditPanel, Qt::TopRightCorner);
    // All three tabs show beside the editing panel: the tab bar never scrolls, and the right part
    // is never narrower than tabs and panel together.
    GraphicPageControl->tabBar()->setUsesScrollButtons(false);
    GraphicPageControl->tabBar()->setElideMode(Qt::ElideNone);
    GraphicPageControl->tabBar()->setExpanding(false);

    auto* commentPanel = new QWidget;
    auto* commentLayout = new QVBoxLayout(commentPanel);
    commentLayout->setContentsMargins(0, 0, 0, 0);
    commentLayout->addWidget(new QLabel(QStringLiteral("Комментарий:"), commentPanel));
    // Bound to the result rows, so it edits the comment of the current measurement.
    CommentMemo = new BlobTextEdit(
        data_.ResultDataSet(), [this] { return data_.MeasureComment(); },
        [this](const std::string& text) { data_.SetMeasureComment(text); }, [this] { data_.PostChanges(); },
        commentPanel);
    CommentMemo->SetChecker([](const std::string& text) { return StoredTextRefusal(text, MeasureCommentName); });
    commentLayout->addWidget(CommentMemo);

    // 50 pixels is also the least comment height RestorePlacement will bring back.
    GraphicPageControl->setMinimumHeight(50);
    commentPanel->setMinimumHeight(50);
    right->addWidget(GraphicPageControl);
    right->addWidget(commentPanel);
    // Extra height goes to the charts; the comment panel keeps its size.
    right->setStretchFactor(0, 1);
    right->setStretchFactor(1, 0);
    right->setSizes({300, 169});
    // Keeps every tab and the editing panel in view; see RightPartMinimumWidth.
    right->setMinimumWidth(RightPartMinimumWidth());
    new SteadySplitter(right);
    return right;
}

QWidget* TMainForm::CreateDataPage() {
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);

    auto* splitter = new QSplitter(Qt::Horizontal, page);
    splitter->setChildrenCollapsible(false);
    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(2);

    // The list shows the result rows of data_.
    measureListModel_ = new MeasureListModel(data_.ResultDataSet(), this);
    MainDBGrid = new QTableView(left);
    MainDBGrid->setModel(measureListModel_);
    MainDBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    MainDBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    MainDBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the next control; the arrows move within the list.
    MainDBGrid->setTabKeyNavigation(false);
    MainDBGrid->addAction(DeleteMeasureAction);
    // The 18-pixel row height is also counted in the list's minimum height below.
    MainDBGrid->verticalHeader()->setDefaultSectionSize(18);
    // Its handle moves at every step through the list: on a background of its
    // own it is drawn alone, not over the window, the pages and their frames.
    MainDBGrid->verticalScrollBar()->setAutoFillBackground(true);
    MainDBGrid->verticalHeader()->setFixedWidth(12);
    // At least its header and one row, so that the current row can always be seen.
    MainDBGrid->setMinimumHeight(MainDBGrid->horizontalHeader()->sizeHint().height() + 18 +
                                 2 * MainDBGrid->frameWidth() +
                                 MainDBGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Each column as wide as its texts, whatever the list's width: a wider list leaves room after them.
    MainDBGrid->horizontalHeader()->setStretchLastSection(false);
    // Each column is as wide as its sample text plus 12, its least width, or its header's hint,
    // whichever is most. Column 0 is the date and column 2 the number.
    static const std::array<std::pair<const char*, int>, 3> widest{
        {{"00.00.0000", 80}, {"00:00:00", 70}, {"00000", 0}}};
    for (int column = 0; column < 3; ++column) {
        const auto& [sample, least] = widest[std::size_t(column)];
        const int text = MainDBGrid->fontMetrics().horizontalAdvance(QString::fromLatin1(sample)) + 12;
        MainDBGrid->setColumnWidth(column,
                                   std::max({least, text, MainDBGrid->horizontalHeader()->sectionSizeHint(column)}));
    }
    // The list is 0-based and the data set's RecNo is 1-based, so row 4 becomes RecNo 5. The check
    // skips a SetRecNo that would change nothing.
    ConnectCommand(MainDBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex& current) {
                       CachedDataSet& rows = data_.ResultDataSet();
                       if (current.isValid() && rows.IsActive() && rows.RecNo() != current.row() + 1)
                           rows.SetRecNo(current.row() + 1);
                   });
    // Moves the list to the row the model reports. The current index is set only when it differs,
    // so the handler above does not answer with a move of its own.
    ConnectCommand(measureListModel_, &MeasureListModel::CurrentRowMoved, this, [this](int row) {
        const QModelIndex target = measureListModel_->index(row, 0);
        if (MainDBGrid->currentIndex().row() != row) MainDBGrid->setCurrentIndex(target);
        KeepCurrentRowShown();
        if (Navigator) Navigator->UpdateButtons();
    });
    // A click on the list's empty part clears the selection; the current row keeps its highlight.
    connect(MainDBGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { KeepCurrentRowShown(); });

    // The navigator works on the same result rows; before it acts, its callback posts the editors
    // and then data_'s changes.
    Navigator = new TRecordNavigator(
        data_.ResultDataSet(),
        [this] {
            PostEditors();
            data_.PostChanges();
        },
        left);

    // The list over the grids, behind a splitter: the grids scroll when the list is given their room.
    ListSplitter = new QSplitter(Qt::Vertical, left);
    ListSplitter->setChildrenCollapsible(false);
    // The grids sit in a scroll area with no horizontal bar, which gives them vertical scrolling
    // when the splitter leaves them less than their height. Its least height is two grid rows.
    auto* gridArea = new QScrollArea;
    gridArea->setFrameShape(QFrame::NoFrame);
    gridArea->setFocusPolicy(Qt::NoFocus);
    gridArea->setWidgetResizable(true);
    gridArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridArea->setWidget(CreateGridPanel());
    gridArea->setMinimumHeight(ParamStringGrid->verticalHeader()->defaultSectionSize() * 2);
    ListSplitter->addWidget(MainDBGrid);
    ListSplitter->addWidget(gridArea);
    ListSplitter->setStretchFactor(0, 1);
    ListSplitter->setStretchFactor(1, 0);
    // listWanted_ is 0 when the grids got at least their whole height; otherwise it keeps the list
    // height the operator chose. FitListSplitter uses it, and CurrentPlacement stores it.
    connect(ListSplitter, &QSplitter::splitterMoved, this, [this] {
        // The grids made whole again: the list takes only what they leave.
        const QList<int> sizes = ListSplitter->sizes();
        listWanted_ = sizes.value(1) >= GridPanel->minimumSizeHint().height() ? 0 : sizes.value(0);
    });
    ListSplitter->installEventFilter(this);
    integrityBar_ = new IntegrityBar(left);
    leftLayout->addWidget(integrityBar_);
    leftLayout->addWidget(ListSplitter, 1);
    leftLayout->addWidget(Navigator);

    QWidget* right = CreateGraphicArea();
    splitter->addWidget(left);
    splitter->addWidget(right);
    // A wider window widens the charts; the list and grids keep their width.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // Fits the 720-pixel default width: with a right part of 456 the left part gets 264.
    splitter->setSizes({720 - RightPartInitialWidth(), RightPartInitialWidth()});
    MainSplitter = splitter;
    new SteadySplitter(splitter);
    // The right part is the vertical splitter CreateGraphicArea returned, so the cast holds.
    CommentSplitter = static_cast<QSplitter*>(right);

    TettaStripArea = new QWidget(page);
    // The strip under both parts is kept 27 pixels high.
    TettaStripArea->setFixedHeight(27);
    auto* stripLayout = new QVBoxLayout(TettaStripArea);
    stripLayout->setContentsMargins(0, 0, 0, 0);

    pageLayout->addWidget(splitter, 1);
    pageLayout->addWidget(TettaStripArea);
    return page;
}

// For example, tabs 210 pixels wide and a panel 150 wide give 368; anything under 350 is raised to
// 350.
int TMainForm::RightPartMinimumWidth() const {
    // The tab bar never scrolls, so its size hint holds every tab.
    const int tabsWidth = GraphicPageControl->tabBar()->sizeHint().width();
    return std::max(350, tabsWidth + GraphEditPanel->sizeHint().width() + 8);
}

// The right part's width at the first start: at least 456, more when the minimum needs it.
int TMainForm::RightPartInitialWidth() const { return std::max(456, RightPartMinimumWidth()); }

// Reselects the current row whenever the selection has lost it, then scrolls so that the row is in
// view. It does nothing when there is no current index.
void TMainForm::KeepCurrentRowShown() {
    const QModelIndex current = MainDBGrid->currentIndex();
    if (!current.isValid()) return;
    QItemSelectionModel* selection = MainDBGrid->selectionModel();
    if (!selection->isRowSelected(current.row(), QModelIndex()))
        selection->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    MainDBGrid->scrollTo(current);
}

void TMainForm::MoveChannelPage(int step) {
    if (!GraphicPageControl->isVisible()) return;
    const int count = GraphicPageControl->count();
    // Adding count before the modulo wraps a step back from the first page: with 3 pages, index 0
    // and step -1 give (0 - 1 + 3) % 3 = 2.
    GraphicPageControl->setCurrentIndex((GraphicPageControl->currentIndex() + step + count) % count);
}

void TMainForm::CreatePageShortcuts() {
    // Wherever the focus is in the window, as a tab control does while it has the focus itself.
    for (const auto& [keys, step] :
         std::initializer_list<std::pair<QKeySequence, int>>{{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                                             {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                                                             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                                                             {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
        // The shortcuts belong to the window, so with the default context they work wherever the
        // focus is inside it.
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this, delta = step] { MoveChannelPage(delta); });
    }
}

void TMainForm::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    // Panel 0 stretches; the legend and the spare panel are permanent widgets on the right.
    HintPanel = new QLabel(bar);
    LegendPanel = new QLabel(QStringLiteral("     Э        1        2        3"), bar);
    // 125 pixels held the legend in the original 8-point font; wider fonts get the room they need.
    LegendPanel->setFixedWidth(std::max(125, LegendPanel->fontMetrics().horizontalAdvance(LegendPanel->text()) + 12));
    LegendPanel->setFrameShape(QFrame::StyledPanel);
    SparePanel = new QLabel(bar);
    SparePanel->setFixedWidth(150);
    SparePanel->setFrameShape(QFrame::StyledPanel);
    // A long hint must not widen panel 0 over the legend.
    HintPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    HintPanel->setMinimumWidth(0);
    bar->setSizeGripEnabled(false);
    bar->addWidget(HintPanel, 1);
    bar->addPermanentWidget(LegendPanel);
    bar->addPermanentWidget(SparePanel);
    // Each square sits just before its mark; the marks' places follow the panel's font.
    const QString legend = LegendPanel->text();
    const QFontMetrics metrics(LegendPanel->font());
    // Each square is placed from where its mark starts in the legend text.
    const std::array<QChar, 4> marks{QChar(0x042D), QLatin1Char('1'), QLatin1Char('2'), QLatin1Char('3')};
    for (int i = 0; i < 4; ++i) {
        auto* square = new QFrame(LegendPanel);
        const int markX = LegendPanel->contentsMargins().left() +
                          metrics.horizontalAdvance(legend.left(legend.indexOf(marks[std::size_t(i)])));
        // A square stands 15 pixels left of its mark and is 13 pixels wide, so a mark at x 40 gets
        // a square over 25 to 37. It never starts left of 2.
        square->setGeometry(std::max(2, markX - 15), 4, 13, 13);
        square->setAutoFillBackground(true);
        LegendSquares[std::size_t(i)] = square;
    }
    // Square 0 takes the standard pattern's colour; squares 1 onwards take each channel's series
    // colour.
    PaintLegendSquare(0, currentSettings_.StandartSeriesColor);
    for (int channel = 0; channel < ChannelCount; ++channel)
        PaintLegendSquare(channel + 1, currentSettings_.SeriesColor[std::size_t(channel)]);
    bar->installEventFilter(this);
    HintPanel->installEventFilter(this);
}

void TMainForm::PaintLegendSquare(int index, ColorValue color) {
    QPalette palette = LegendSquares[std::size_t(index)]->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    LegendSquares[std::size_t(index)]->setPalette(palette);
}

// For example, a 720-pixel bar, a 125-pixel legend and the 150-pixel spare panel leave 440; with
// the spare panel hidden the room is 590.
int TMainForm::HintPanelRoom(bool spareShown) const {
    // Panel 0 takes the bar's width less the other panels: 280 pixels with their gaps in the first design,
    // more when the legend needs more room in the window's font.
    return statusBar()->width() - (LegendPanel->width() + 5 + (spareShown ? SparePanel->width() : 0));
}

void TMainForm::StatusBarResize() {
    // It clips its text there; the legend squares ride on the legend panel, so they stay in front of their marks.
    HintPanel->setMaximumWidth(std::max(0, HintPanelRoom(SparePanel->isVisibleTo(statusBar()))));
}

void TMainForm::HandleHint(const QString& hint) {
    // The last panel stays empty: a hint too long for panel 0 (a narrow window, a wide font) takes its
    // room rather than being cut.
    const QMargins margins = HintPanel->contentsMargins();
    const int needed = HintPanel->fontMetrics().horizontalAdvance(hint) + margins.left() + margins.right() + 4;
    // The spare panel hides when a hint needs more than the room left beside it. With a room of
    // 440, a hint needing 500 hides it and gets 590.
    SparePanel->setVisible(hint.isEmpty() || needed <= HintPanelRoom(true));
    StatusBarResize();
    // With no hint to show, the panel tells what the last command did.
    if (hint.isEmpty())
        ShowFittedCommandResult();
    else
        HintPanel->setText(hint);
}

void TMainForm::ApplySettingsToCommands() {
    ShowStandartPatternAction->setChecked(currentSettings_.ShowStandartPattern);
    StandartPatternCheckBox->setChecked(currentSettings_.ShowStandartPattern);
    const int type = currentSettings_.FrostGraphicType;
    // A kept type above 5 falls back to type 0, V(t).
    GraphicTypeActions[std::size_t(type <= 5 ? type : 0)]->setChecked(true);
}

void TMainForm::CreateProjectsDirectory() {
    // An empty path from the folder creation means failure: the wanted folder is shown in an
    // error, and projectsPath_ stays as the constructor cleared it.
    const std::filesystem::path folder = zemvalkorta::CreateProjectsDirectory();
    if (folder.empty()) {
        const std::filesystem::path wanted = ProjectsFolderPath();
        ShowErrorMessage(QDir::toNativeSeparators(QString::fromStdString(wanted.string())));
        return;
    }
    // On success the folder is kept with a trailing slash.
    projectsPath_ = QString::fromStdString(folder.string()) + QLatin1Char('/');
}

void TMainForm::SetProjectName(const QString& fileName) {
    // The title is rebuilt at once, so it always names the file held here.
    projectFileName_ = fileName;
    UpdateTitle();
}

}  // namespace zemvalkorta
