#pragma once

// The lab that issues test protocols ("Лаборатория...") and the register of
// the protocols issued ("Выданные протоколы"), and the commands that open them.

#include <QDialog>
#include <filesystem>
#include <vector>

#include "storage/LaboratorySettings.h"
#include "storage/ProtocolListing.h"

class QLineEdit;
class QTableWidget;
class QWidget;

namespace zemvalkorta {

class TMainDataModule;

class LaboratoryForm : public QDialog {
    Q_OBJECT
public:
    // Apply keeps the settings in the file and closes the dialog; a refused
    // text or a file that cannot be written is said, and the dialog stays
    // open with everything entered.
    LaboratoryForm(std::filesystem::path settingsFile, QWidget* parent = nullptr);

    void SetLaboratory(const LaboratorySettings& laboratory);
    LaboratorySettings Laboratory() const;
    QLineEdit* NameEdit() const { return name_; }

    void accept() override;

private:
    std::filesystem::path settingsFile_;
    QLineEdit* name_;
    QLineEdit* address_;
    QLineEdit* certificateNumber_;
    QLineEdit* certificateDate_;
    QLineEdit* headName_;
    QLineEdit* numberPattern_;
};

class ProtocolsForm : public QDialog {
    Q_OBJECT
public:
    explicit ProtocolsForm(const std::vector<ProtocolListRow>& rows, QWidget* parent = nullptr);
    QTableWidget* ProtocolGrid() const { return grid_; }

private:
    QTableWidget* grid_;
};

// "Лаборатория..." after "Оператор..." and "Выданные протоколы" in the "Вид" menu.
void InstallProtocolCommands(QWidget* window, TMainDataModule& data, const QString& settingsPath);

}  // namespace zemvalkorta
