/*
 * Builds the modal dialog that asks for a typed query path or for a search, and passes the answer
 * on through modGlobalVar. The option is stored the moment it changes, the path only when OK is
 * clicked, so after a cancel the option may already have changed. OK starts disabled because the
 * preset option needs a path first.
 */
#include "frmOpenQuery.h"

#include "DialogFrame.h"
#include "modGlobalVar.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

frmOpenQuery::frmOpenQuery(QWidget* owner)
    : QDialog(owner, kFixedDialogFlags)
{
    setObjectName(QStringLiteral("frmOpenQuery"));
    setWindowTitle(QStringLiteral(" Query-Options"));
    setModal(true);

    fraOptions = new QGroupBox(QStringLiteral("Options"), this);
    fraOptions->setObjectName(QStringLiteral("fraOptions"));
    auto* options = new QGridLayout(fraOptions);
    const QString captions[2] = {QStringLiteral("&Query Name"), QStringLiteral("&Locate Query")};
    for (int i = 0; i < 2; ++i) {
        optQueryOpen[i] = new QRadioButton(captions[i], fraOptions);
        optQueryOpen[i]->setObjectName(QStringLiteral("optQueryOpen%1").arg(i));
        options->addWidget(optQueryOpen[i], i, 0);
    }
    optQueryOpen[0]->setChecked(true);
    txtQueryName = new QLineEdit(fraOptions);
    txtQueryName->setObjectName(QStringLiteral("txtQueryName"));
    txtQueryName->setMinimumWidth(220);
    options->addWidget(txtQueryName, 0, 1);

    cmdQueryOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdQueryOK->setObjectName(QStringLiteral("cmdQueryOK"));
    cmdQueryOK->setDefault(true);
    cmdQueryOK->setEnabled(false);

    layOutOptionsDialog(this, fraOptions, cmdQueryOK);

    // Connected after the preset, so iQueryOpenOption keeps its old value until the user changes
    // the choice; it has to be 0 when the dialog opens.
    for (int i = 0; i < 2; ++i)
        connect(optQueryOpen[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optQueryOpen_Click(i);
        });
    connect(txtQueryName, &QLineEdit::textChanged, this, [this] { txtQueryName_Change(); });
    connect(cmdQueryOK, &QPushButton::clicked, this, [this] { cmdQueryOK_Click(); });
}

void frmOpenQuery::optQueryOpen_Click(int Index)
{
    modGlobalVar::iQueryOpenOption = static_cast<qint16>(Index);
    // The order matters here: enabled first, OK would be switched off again by clearing a typed
    // path.
    if (Index != 0) {
        txtQueryName->setText(QString());   // its change handling disables OK
        cmdQueryOK->setEnabled(true);
    } else {
        txtQueryName->setEnabled(true);
        cmdQueryOK->setEnabled(false);
    }
}

void frmOpenQuery::txtQueryName_Change()
{
    cmdQueryOK->setEnabled(!txtQueryName->text().isEmpty());
}

void frmOpenQuery::cmdQueryOK_Click()
{
    // Stored before accept(), so the path is in place when exec() returns. Any option but 0 gives
    // an empty path, whatever the box holds.
    modGlobalVar::sOpenQueryName = modGlobalVar::iQueryOpenOption != 0 ? QString() : txtQueryName->text();
    accept();
}
