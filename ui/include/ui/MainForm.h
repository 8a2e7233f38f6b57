#pragma once

// The main window: project commands, the measurement list, the result grids,
// the channel chart pages, the theta strip's place and the device commands.

#include <QMainWindow>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/MeasureResult.h"
#include "storage/ReadOnlyProject.h"
#include "storage/Settings.h"
#include "storage/WindowPlacement.h"
#include "ui/Colors.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QTableView;
class QTableWidget;
class QToolButton;
class QWidget;

namespace zemvalkorta {

class TMainDataModule;
class MeasureListModel;
class HistoryCheck;
class IntegrityBar;
struct IntegrityReport;
struct RowDigestList;
class BlobTextEdit;
class TRecordNavigator;
class ChannelChart;
class ChannelChartView;
class TettaPaintBox;
struct GraphicColours;
enum class CurveScaling;

// The three conditions the enabling rules are made of.
struct ProjectCondition {
    bool Open = false;
    bool Changed = false;
    bool Rows = false;
};

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // `settingsPath` empty: the settings file of the installation.
    explicit TMainForm(TMainDataModule& dataModule, QString settingsPath = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Opens the project named on the command line, as the open command would;
    // nothing once the window has closed.
    void OpenProjectAtStart(const QString& path);
    // A project is being opened: its file is checked, with the event loop
    // running. Every command but Exit waits meanwhile, and a close waits for
    // the open to end, which it hurries by cancelling the check.
    bool IsOpeningProject() const { return openingProject_; }

    // The window's contract with the graph and report code.
    void ShowResult(bool selectFirstChannel);
    void ClearGraphics();
    // The report's off-screen chart (three series) and its clearing.
    ChannelChart* ReportGraphicChart() const { return reportChart_.get(); }
    void ClearReportGraphics();
    void ClearTettaPaintBox();
    // The stretch, compress and undo-scaling buttons.
    void EditGraphicSpeedButtonClick(CurveScaling scaling);
    void ClearStringGrids();
    void SetProjectName(const QString& fileName);
    QString GetProjectName() const { return projectFileName_; }
    QString GetProjectsPath() const { return projectsPath_; }
    bool ProjectCloseQuery();
    // One pass over every enabling rule; runs whenever the program becomes idle.
    void UpdateActions();
    const MainSettings& Settings() const { return currentSettings_; }
    // How a project is found not writable, and so opened for reading (tests
    // stand in for the file system's answer).
    void SetWritableCheck(WritableCheck check) { writableCheck_ = std::move(check); }
    // What the last command wrote where (`what`, " → ", the file), in the
    // status bar's first panel whenever no hint stands there; a path too long
    // for the panel loses its middle, never the file's name.
    void ShowCommandResult(const QString& what, const QString& file);
    const QString& CommandResult() const { return commandResult_; }
    // Opens one of "Последние проекты"; a file that is gone leaves the list with a message.
    void OpenRecentProject(const QString& path);
    const std::vector<std::string>& RecentProjects() const { return recentProjects_; }
    TMainDataModule& DataModule() { return data_; }

    // Commands (the QAction of each runs its handler).
    QAction* CreateNewProjectAction;
    QAction* OpenProjectAction;
    QAction* SaveProjectAction;
    QAction* CloseProjectAction;
    QAction* CancelChangesAction;
    QAction* DeleteAllAction;
    QAction* ReadFromDeviceAction;
    QAction* PrintReportAction;
    QAction* ExportAction;
    QAction* ExportSummaryAction;
    QAction* FrostResistanceTableAction;
    QAction* ScreenShotAction;
    QAction* ExitAction;
    std::array<QAction*, 6> GraphicTypeActions{};
    QAction* ShowStandartPatternAction;
    QAction* ColorsAction;
    QAction* AboutAction;
    QAction* DeleteMeasureAction;  // Delete: the current measurement, cached like the navigator's
    QMenu* RecentProjectsMenu = nullptr;

    // Controls the tests and the graph code reach.
    QTabWidget* MainPageControl;
    QWidget* DescriptionPage;
    QWidget* DataPage;
    BlobTextEdit* DescriptionMemo;
    QTableView* MainDBGrid;
    QTableWidget* ParamStringGrid;
    QTableWidget* DetailsStringGrid;
    QWidget* GridPanel;
    TRecordNavigator* Navigator;
    QTabWidget* GraphicPageControl;
    std::array<QWidget*, ChannelCount> ChannelPages{};
    QWidget* GraphEditPanel;
    QToolButton* UndoScaleButton;
    QToolButton* StretchButton;
    QToolButton* CompressButton;
    QCheckBox* StandartPatternCheckBox;
    BlobTextEdit* CommentMemo;
    QWidget* TettaStripArea;  // the theta strip goes here
    std::array<ChannelChartView*, ChannelCount> ChannelChartViews{};
    TettaPaintBox* TettaStrip = nullptr;
    std::array<QFrame*, 4> LegendSquares{};
    QLabel* HintPanel;
    QLabel* LegendPanel;
    QLabel* SparePanel;
    QSplitter* MainSplitter = nullptr;     // the list and grids on the left, the charts on the right
    QSplitter* CommentSplitter = nullptr;  // the channel pages above the comment panel
    QSplitter* ListSplitter = nullptr;     // the measurement list above the grids

    // Handlers.
    void CreateNewProjectActionExecute();
    void OpenProjectActionExecute();
    void SaveProjectActionExecute();
    void CloseProjectActionExecute();
    void CancelChangesActionExecute();
    void DeleteAllActionExecute();
    void ReadFromDeviceActionExecute();
    void PrintReportActionExecute();
    void ExportActionExecute();
    void ExportSummaryActionExecute();
    void FrostResistanceTableActionExecute();
    void ScreenShotActionExecute();
    void ColorsActionExecute();
    void AboutActionExecute();
    void GraphicTypeActionExecute(int graphicType);
    void DetailsStringGridMouseUp(Qt::MouseButton button, QPoint position);
    void ParamStringGridMouseUp(Qt::MouseButton button);
    void DetailsStringGridMouseMove(QPoint position);
    void GridPanelResize();
    // The list's splitter gives the grids their height, or what the list's chosen height leaves them.
    void FitListSplitter();
    void StatusBarResize();
    int HintPanelRoom(bool spareShown) const;

Q_SIGNALS:
    // The operator kept the window open when asked to save (Cancel), or saving failed.
    void CloseDeclined();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    // The project commands in their groups, as the menu and the tool bar show them.
    void AddProjectCommands(QWidget* container);
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    QWidget* CreateDataPage();
    QWidget* CreateGridPanel();
    QWidget* CreateGraphicArea();
    void CreateFrostGraphics();
    void CreatePageShortcuts();
    // Ctrl+Tab and Ctrl+PgDn go to the next channel page, with Shift or PgUp to the one before.
    void MoveChannelPage(int step);
    // The current row of the list stays selected and scrolled into view.
    void KeepCurrentRowShown();
    int RightPartMinimumWidth() const;
    int RightPartInitialWidth() const;
    GraphicColours CurrentGraphicColours() const;
    void ClearFrostGraphics();
    void DrawFrostGraphics(const TMeasureResult& measure);
    void ShowTettaStrip(const TMeasureResult& measure);
    void CreateProjectsDirectory();
    void LoadSettings();
    void SaveSettings();
    WindowPlacement CurrentPlacement() const;
    // Size, position and splitters as the last run left them; the initial layout when none is stored.
    void RestorePlacement();
    void ApplySettingsToCommands();
    void PaintLegendSquare(int index, ColorValue color);
    void FillProjectPages(bool visible);
    void ShowOpenedProject(const QString& fileName);
    // The records' check against their history runs beside the window after
    // an open (MainFormIntegrity.cpp); it stops before the project closes.
    void StartHistoryCheck();
    // The history of a project that had none begins once the window shows it.
    void StartHistoryWith(const RowDigestList& digests);
    void ShowHistoryFindings(const IntegrityReport& report);
    void CloseProjectFile();
    // "12.02.2024 № 7" of the measurement with the key, empty when not listed.
    QString MeasureNameOf(std::int64_t pk) const;
    // Opens the project or tells the operator why it cannot be opened.
    bool OpenProjectFile(const QString& path);
    bool CloseCurrentProjectFirst();
    void FocusMeasureList();
    // Writes the text typed into the description and comment fields into their rows.
    void PostEditors();
    void HandleHint(const QString& hint);
    // The last command's result as the first panel's width lets it show.
    QString FittedCommandResult() const;
    void ShowFittedCommandResult();
    // The project's name, "только чтение" for a project opened for reading,
    // and "*" while it holds unsaved changes.
    void UpdateTitle();
    void RememberProject(const QString& path);
    void ForgetProject(const QString& path);
    void SaveRecentProjects();
    void FillRecentProjectsMenu();
    void DeleteMeasureActionExecute();
    ProjectCondition Condition() const;

    TMainDataModule& data_;
    MeasureListModel* measureListModel_ = nullptr;
    HistoryCheck* historyCheck_ = nullptr;
    IntegrityBar* integrityBar_ = nullptr;
    MainSettings currentSettings_;
    QString settingsPath_;
    QString projectFileName_;
    QString projectsPath_;
    bool tettaStripHasData_ = false;
    std::shared_ptr<ChannelChart> reportChart_;  // shared: the deleter is fixed where it is made
    // The form's established field for the chosen report kind (keeps its name).
    int ReportScope = 0;          // NOLINT(readability-identifier-naming)
    bool settingsSaved_ = false;  // the window has closed
    bool openingProject_ = false;
    bool closeAfterOpening_ = false;
    std::atomic<bool> checkCancel_{false};  // the running check's "Отмена"
    std::optional<WindowPlacement> storedPlacement_;
    int listWanted_ = 0;          // the list's height the operator chose with its splitter; 0: what the grids leave
    int detailsValueWidth_ = 90;  // the least width of a value column of the specimen grid
    WritableCheck writableCheck_ = MayWritePath;
    QString commandResult_;
    QString commandResultWhat_;
    QString commandResultFile_;
    QString shownCommandResult_;  // what the panel shows of it, while it does
    std::vector<std::string> recentProjects_;
};

}  // namespace zemvalkorta
