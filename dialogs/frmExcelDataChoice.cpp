/*
 * Asks whether query results go to Excel as raw data or as a pivot table, and runs the export that
 * the caller passed in. The presenter keeps the choice and two flags; after OK or Cancel the
 * dialog calls finishIfUnloaded(), which turns those flags into its result code. The export runs
 * inside cmdOK_Click, before the dialog closes.
 */
#include "dialogs/frmExcelDataChoice.h"

#include "dialogs/EditingDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

void frmExcelDataChoicePresenter::Form_Load()
{
    // Must agree with the radio button checked in the dialog's constructor, because setChecked()
    // emits no clicked signal that would set the choice.
    m_choice = QStringLiteral("Data");
}

void frmExcelDataChoicePresenter::optDataChoice_Click(int Index)
{
    // Any other index leaves the choice as it was.
    if (Index == 0)
        m_choice = QStringLiteral("Pivot");
    else if (Index == 1)
        m_choice = QStringLiteral("Data");
}

void frmExcelDataChoicePresenter::cmdOK_Click()
{
    try {
        if (m_exportQuery) {
            // Set before the call, so an export that throws still counts as exported; without a
            // callback it stays false and the dialog ends as rejected.
            m_exported = true;
            m_exportQuery(m_choice);
        }
    } catch (...) {
    }
    m_unloaded = true;
}

void frmExcelDataChoicePresenter::cmdCancel_Click()
{
    m_unloaded = true;
}

frmExcelDataChoice::frmExcelDataChoice(frmExcelDataChoicePresenter::ExportQuery exportQuery, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint)
    , m_presenter(std::move(exportQuery))
{
    setObjectName(QStringLiteral("frmExcelDataChoice"));
    setWindowTitle(QStringLiteral(" Export Query Results"));
    setModal(true);

    fraChoice = new QGroupBox(QStringLiteral("Export Query Results to Excel"), this);
    fraChoice->setObjectName(QStringLiteral("fraChoice"));
    auto* options = new QVBoxLayout(fraChoice);
    // The position of a caption is the Index that optDataChoice_Click receives.
    const QString captions[2] = {QStringLiteral("Create Pivot Table"), QStringLiteral("Raw Data")};
    for (int i = 0; i < 2; ++i) {
        optDataChoice[i] = new QRadioButton(captions[i], fraChoice);
        optDataChoice[i]->setObjectName(QStringLiteral("optDataChoice%1").arg(i));
        options->addWidget(optDataChoice[i]);
        connect(optDataChoice[i], &QRadioButton::clicked, this, [this, i] { m_presenter.optDataChoice_Click(i); });
    }
    optDataChoice[1]->setChecked(true);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdOK, cmdCancel}) {
        // Neither button becomes the default one that Enter presses.
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
    }
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        m_presenter.cmdOK_Click();
        finishIfUnloaded();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        m_presenter.cmdCancel_Click();
        finishIfUnloaded();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraChoice);
    layout->addLayout(buttons);

    m_presenter.Form_Load();
    adjustSize();
    // At least 300 wide: a hint of 240 by 150 becomes 300 by 150, as the height of 0 never wins.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
}

void frmExcelDataChoice::finishIfUnloaded()
{
    if (m_presenter.unloaded())
        done(m_presenter.exported() ? QDialog::Accepted : QDialog::Rejected);
}

void frmExcelDataChoice::reject()
{
    // The check keeps Cancel from running on a presenter that has already closed.
    if (!m_presenter.unloaded())
        m_presenter.cmdCancel_Click();
    QDialog::reject();
}

void frmExcelDataChoice::showModal()
{
    dialogs::centreOnOpener(this);
    exec();
}

namespace dialogs {

void showExcelDataChoice(const frmExcelDataChoicePresenter::ExportQuery& exportQuery, QWidget* owner)
{
    // The dialog lives only for this call, which returns once it is closed; the choice leaves it
    // through exportQuery alone.
    frmExcelDataChoice dialog(exportQuery, owner);
    dialog.showModal();
}

} // namespace dialogs
