/*
 * Builds the widgets of the join-type dialog and copies state between them and the presenter,
 * which decides what a click does. The constructor creates and wires the controls, runs Form_Load
 * on the presenter and then shows the resulting state. Clicks go through run() to a presenter
 * handler. pull() carries the option states to the presenter, and push() carries options and
 * captions back to the widgets.
 */
#include "dialogs/frmTableJoinTypes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmTableJoinTypes::frmTableJoinTypes(QWidget* opener)
    : EditingDialog(opener, frmTableJoinTypesPresenter::kCaption)
{
    setObjectName(QStringLiteral("frmTableJoinTypes"));
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Label4 = new QLabel(Frame1);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label1 = new QLabel(Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    auto* grid = new QGridLayout(Frame1);
    // The texts stand beside options 0, 1 and 2 in the order Label4, Label1, Label2; push() uses
    // the same order.
    QLabel* labels[] = {Label4, Label1, Label2};
    for (int i = 0; i < 3; ++i) {
        optJoinType[i] = new QRadioButton(Frame1);
        optJoinType[i]->setObjectName(QStringLiteral("optJoinType%1").arg(i));
        // Qt refuses to uncheck the checked button of an auto-exclusive group, so push() could not
        // show all three options off. The presenter keeps the choice exclusive instead.
        optJoinType[i]->setAutoExclusive(false);
        labels[i]->setWordWrap(true);
        labels[i]->setMinimumWidth(300);
        grid->addWidget(optJoinType[i], i, 0, Qt::AlignTop);
        grid->addWidget(labels[i], i, 1);
        connect(optJoinType[i], &QRadioButton::clicked, this,
                [this, i] { run([this, i] { m_presenter.optJoinType_Click(i); }); });
    }
    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this, [this] { run([this] { m_presenter.cmdOK_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { run([this] { m_presenter.cmdCancel_Click(); }); });

    auto* buttons = new QVBoxLayout();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Frame1, 1);
    layout->addLayout(buttons);

    try {
        // Captions and cleared options must be in the presenter before showState().
        m_presenter.Form_Load();
    } catch (...) {
    }
    showState();
    finishLayout();
}

void frmTableJoinTypes::pull()
{
    for (int i = 0; i < 3; ++i)
        m_presenter.optJoinType[i].value = optJoinType[i]->isChecked();
}

void frmTableJoinTypes::push()
{
    auto& p = m_presenter;
    QLabel* labels[] = {Label4, Label1, Label2};
    const dialogs::ControlState* states[] = {&p.Label4, &p.Label1, &p.Label2};
    for (int i = 0; i < 3; ++i) {
        applyCaption(labels[i], *states[i]);
        // setChecked() emits no clicked signal, so copying the state back does not run
        // optJoinType_Click again.
        optJoinType[i]->setChecked(p.optJoinType[i].value);
    }
    applyCaption(cmdOK, p.cmdOK);
    applyCaption(cmdCancel, p.cmdCancel);
}
