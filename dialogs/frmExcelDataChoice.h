#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QGroupBox;
class QPushButton;
class QRadioButton;

// The choice between the rows and a pivot table for the export of the
// older spreadsheet version, without widgets. OK runs the export with the
// choice while the dialog is still up; any failure of it is skipped (the
// export reports its own).
class frmExcelDataChoicePresenter {
public:
    using ExportQuery = std::function<void(const QString& choice)>;
    explicit frmExcelDataChoicePresenter(ExportQuery exportQuery) : m_exportQuery(std::move(exportQuery)) {}

    void Form_Load();
    void optDataChoice_Click(int Index);
    void cmdOK_Click();
    void cmdCancel_Click();

    const QString& choice() const { return m_choice; }
    bool unloaded() const { return m_unloaded; }
    bool exported() const { return m_exported; }

private:
    ExportQuery m_exportQuery;
    QString m_choice;
    bool m_unloaded = false;
    bool m_exported = false;
};

// The Qt dialog: " Export Query Results", fixed size, centred on its owner.
// The close box cancels.
class frmExcelDataChoice : public QDialog {
    Q_OBJECT
public:
    frmExcelDataChoice(frmExcelDataChoicePresenter::ExportQuery exportQuery, QWidget* owner = nullptr);

    frmExcelDataChoicePresenter& presenter() { return m_presenter; }
    // Centres the dialog on its owner's window and shows it modally.
    void showModal();

    QGroupBox* fraChoice = nullptr;
    QRadioButton* optDataChoice[2] = {};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Escape and the close box.
    void reject() override;

private:
    void finishIfUnloaded();
    frmExcelDataChoicePresenter m_presenter;
};

namespace dialogs {
// Shows frmExcelDataChoice modally over owner.
void showExcelDataChoice(const frmExcelDataChoicePresenter::ExportQuery& exportQuery, QWidget* owner);
}
