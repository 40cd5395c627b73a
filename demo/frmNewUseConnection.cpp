/*
 * Builds a small modal dialog with two exclusive choices and stores the choice in
 * modGlobalVar::bNewConnection as soon as a button is switched on, not when OK is pressed. OK only
 * accepts the dialog, so the caller has to look at the exec() result before it uses the flag. The
 * flag must be false when the dialog opens, since accepting the preset first choice writes
 * nothing.
 */
#include "frmNewUseConnection.h"

#include "DialogFrame.h"
#include "modGlobalVar.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmNewUseConnection::frmNewUseConnection(QWidget* owner)
    : QDialog(owner, kFixedDialogFlags)
{
    setObjectName(QStringLiteral("frmNewUseConnection"));
    setWindowTitle(QStringLiteral(" DB Connection"));
    setModal(true);

    fraOptions = new QGroupBox(QStringLiteral("Options"), this);
    fraOptions->setObjectName(QStringLiteral("fraOptions"));
    auto* options = new QVBoxLayout(fraOptions);
    const QString captions[2] = {QStringLiteral("&Existing Connection"), QStringLiteral("&New Connection")};
    for (int i = 0; i < 2; ++i) {
        optConnection[i] = new QRadioButton(captions[i], fraOptions);
        optConnection[i]->setObjectName(QStringLiteral("optConnection%1").arg(i));
        options->addWidget(optConnection[i]);
    }
    optConnection[0]->setChecked(true);

    cmdQueryOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdQueryOK->setObjectName(QStringLiteral("cmdQueryOK"));
    cmdQueryOK->setDefault(true);

    layOutOptionsDialog(this, fraOptions, cmdQueryOK);

    // Connected after the preset above, so building the dialog does not touch the flag. One change
    // of choice emits toggled twice; the button going off is ignored.
    for (int i = 0; i < 2; ++i)
        connect(optConnection[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optConnection_Click(i);
        });
    connect(cmdQueryOK, &QPushButton::clicked, this, [this] { cmdQueryOK_Click(); });
}

void frmNewUseConnection::optConnection_Click(int Index)
{
    modGlobalVar::bNewConnection = Index == 1;
}

void frmNewUseConnection::cmdQueryOK_Click()
{
    accept();
}
