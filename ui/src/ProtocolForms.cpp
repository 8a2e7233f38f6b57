/*
 * Provides two dialogs and installs the commands that open them into the menu returned by
 * ViewMenu. LaboratoryForm edits laboratory settings: SetLaboratory fills its fields, Laboratory
 * reads them back with whitespace tidied, and accept either shows the refusal message or saves to
 * the settings file before closing. ProtocolsForm shows a read-only table built from protocol list
 * rows. InstallProtocolCommands creates both actions, and it enables the protocols action only
 * while a project is open, checking this each time the menu is about to show.
 */
#include "ui/ProtocolForms.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ProtocolNumber.h"
#include "storage/IniFile.h"
#include "storage/MainDataModuleUnit.h"
#include "storage/ProtocolRegister.h"
#include "ui/CommandErrors.h"
#include "ui/MessageBoxes.h"
#include "ui/ViewMenu.h"

namespace zemvalkorta {

namespace {

// Utf8 trims and collapses whitespace, so "  a  b " is read as "a b".
QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }
std::string Utf8(const QLineEdit* edit) { return edit->text().simplified().toStdString(); }

// StateColumn is the column drawn in red when a row has a non-empty State; MaximumColumnWidth caps
// each column in pixels after it is sized to its contents.
constexpr int StateColumn = 1;
constexpr int MaximumColumnWidth = 220;

}  // namespace

// CustomizeWindowHint with only WindowTitleHint gives the window a title but none of the default
// title-bar buttons.
LaboratoryForm::LaboratoryForm(std::filesystem::path settingsFile, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      settingsFile_(std::move(settingsFile)),
      name_(new QLineEdit),
      address_(new QLineEdit),
      certificateNumber_(new QLineEdit),
      certificateDate_(new QLineEdit),
      headName_(new QLineEdit),
      numberPattern_(new QLineEdit) {
    setWindowTitle(QStringLiteral("Лаборатория"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Наименование:"), name_);
    form->addRow(QStringLiteral("Адрес:"), address_);
    form->addRow(QStringLiteral("Аттестат аккредитации №:"), certificateNumber_);
    form->addRow(QStringLiteral("Дата аттестата:"), certificateDate_);
    form->addRow(QStringLiteral("Руководитель:"), headName_);
    form->addRow(QStringLiteral("Шаблон номера протокола:"), numberPattern_);
    certificateDate_->setPlaceholderText(QStringLiteral("дд.мм.гггг"));
    // Each '0' allows but does not require a digit, so a partly typed date passes the mask; blanks
    // are drawn as '_' and are left out of text().
    certificateDate_->setInputMask(QStringLiteral("00.00.0000;_"));
    numberPattern_->setPlaceholderText(Text(std::string(DefaultProtocolNumberPattern)));
    name_->setMinimumWidth(460);
    auto* hint =
        new QLabel(QStringLiteral("{n} — номер протокола в году, {yyyy} — год. Без наименования "
                                  "лаборатории отчёт печатается без титульного листа протокола."));
    hint->setWordWrap(true);

    auto* buttons = new QDialogButtonBox;
    QPushButton* apply = buttons->addButton(QStringLiteral("Применить"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    apply->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addWidget(buttons);
}

void LaboratoryForm::SetLaboratory(const LaboratorySettings& laboratory) {
    name_->setText(Text(laboratory.Name));
    address_->setText(Text(laboratory.Address));
    certificateNumber_->setText(Text(laboratory.CertificateNumber));
    certificateDate_->setText(Text(laboratory.CertificateDate));
    headName_->setText(Text(laboratory.HeadName));
    numberPattern_->setText(Text(laboratory.NumberPattern));
}

LaboratorySettings LaboratoryForm::Laboratory() const {
    // The mask shows its separators even when nothing was typed.
    std::string date = Utf8(certificateDate_);
    // An untouched mask reads as exactly ".." after simplifying, so an absent date is stored as an
    // empty string; a partial entry such as "12.." is kept as typed.
    if (date == "..") date.clear();
    return {Utf8(name_), Utf8(address_), Utf8(certificateNumber_), date, Utf8(headName_), Utf8(numberPattern_)};
}

// Validation runs before saving, and a refusal leaves the dialog open with the values still
// entered. The dialog closes only when RunCommand reports that the save succeeded.
void LaboratoryForm::accept() {
    const LaboratorySettings laboratory = Laboratory();
    if (const auto refusal = LaboratoryRefusal(laboratory)) {
        ShowMessage(this, Text(*refusal), MessageIcon::Error);
        return;
    }
    if (RunCommand(this, [&] { SaveLaboratory(settingsFile_, laboratory); })) QDialog::accept();
}

// Builds one table row per list row and one column per header from ProtocolListHeaders, and fills
// each cell from the row's Cells().
ProtocolsForm::ProtocolsForm(const std::vector<ProtocolListRow>& rows, QWidget* parent)
    : QDialog(parent), grid_(new QTableWidget(this)) {
    setWindowTitle(QStringLiteral("Выданные протоколы"));
    QStringList headers;
    for (const std::string& header : ProtocolListHeaders()) headers << Text(header);
    grid_->setColumnCount(static_cast<int>(headers.size()));
    grid_->setHorizontalHeaderLabels(headers);
    grid_->setRowCount(static_cast<int>(rows.size()));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setWordWrap(true);
    grid_->verticalHeader()->hide();
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const ProtocolListRow& entry = rows[static_cast<std::size_t>(row)];
        const std::vector<std::string> cells = entry.Cells();
        for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
            auto* item = new QTableWidgetItem(Text(cells[static_cast<std::size_t>(column)]));
            // The flags omit ItemIsEditable, which keeps cells read-only alongside NoEditTriggers.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            if (column == StateColumn && !entry.State.empty()) item->setForeground(Qt::red);
            grid_->setItem(row, column, item);
        }
    }
    grid_->horizontalHeader()->setStretchLastSection(true);
    // The columns are sized to their contents first and then capped, so a 350-pixel customer
    // column becomes 220 and wraps. The row heights must be computed after the cap so the wrapped
    // lines fit.
    grid_->resizeColumnsToContents();
    // Long customers and objects wrap rather than push the other columns out of view.
    for (int column = 0; column < grid_->columnCount(); ++column)
        grid_->setColumnWidth(column, std::min(grid_->columnWidth(column), MaximumColumnWidth));
    grid_->resizeRowsToContents();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addWidget(buttons);
    // The default 980×420 is bounded by the available screen area less 16×48, so an 800×400 area
    // gives 784×352.
    QSize size(980, 420);
    if (const QScreen* screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(16, 48));
    resize(size);
}

// QFile::encodeName converts the path to the local file-name encoding before it becomes a
// std::filesystem::path. The lambdas copy settingsFile because this function returns before they
// run. They capture data by reference, so data must outlive the actions.
void InstallProtocolCommands(QWidget* window, TMainDataModule& data, const QString& settingsPath) {
    const std::filesystem::path settingsFile = QFile::encodeName(settingsPath).toStdString();
    auto* laboratory = new QAction(QStringLiteral("&Лаборатория..."), window);
    laboratory->setStatusTip(QStringLiteral("Лаборатория, выдающая протоколы испытаний, и шаблон их номеров"));
    ConnectCommand(laboratory, &QAction::triggered, window, [window, settingsFile] {
        LaboratoryForm form(settingsFile, window);
        // Current settings are loaded from the file each time the form opens, so it never shows
        // stale values.
        form.SetLaboratory(LoadLaboratory(settingsFile));
        form.exec();
    });
    auto* protocols = new QAction(QStringLiteral("&Выданные протоколы"), window);
    protocols->setStatusTip(QStringLiteral("Реестр протоколов испытаний, выданных по измерениям проекта"));
    ConnectCommand(protocols, &QAction::triggered, window, [window, &data] {
        if (!data.IsProjectOpen()) return;
        std::vector<IssuedProtocol> issued;
        // A failed read of the register is reported through RunCommand, and then no dialog opens.
        if (!RunCommand(window, [&] { issued = ProtocolRegister(data.Session()).Protocols(); })) return;
        ProtocolsForm form(ProtocolListRows(issued), window);
        form.exec();
    });
    // The enabled state is refreshed only on aboutToShow, so it reflects whether a project is open
    // at the moment the menu opens.
    if (QMenu* view = ViewMenu(window)) {
        view->addActions({laboratory, protocols});
        ConnectCommand(view, &QMenu::aboutToShow, window,
                       [&data, protocols] { protocols->setEnabled(data.IsProjectOpen()); });
    }
}

}  // namespace zemvalkorta
