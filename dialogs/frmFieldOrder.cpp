/*
 * Builds the window for ordering, deleting and editing query entries and leaves the decisions to
 * its presenter. User actions are passed to run() with the presenter handler to call; pull() reads
 * back the list and the check box, and push() writes captions, lists and enabled states to the
 * widgets. The presenter gets its callback for the calculated-field dialog before it loads, and
 * the window is shown from the loaded state.
 */
#include "dialogs/frmFieldOrder.h"

#include "dialogs/EditingDialogs.h"
#include "dialogs/Pictures.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using dialogs::named;

namespace {

// One fixed size for all picture buttons, so they line up across the two frames.
QPushButton* pictureButton(QWidget* parent, const QString& name, const QIcon& icon)
{
    auto* b = named<QPushButton>(parent, name);
    b->setIcon(icon);
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(40, 34);
    return b;
}

} // namespace

frmFieldOrder::frmFieldOrder(QWidget* opener)
    : EditingDialog(opener, frmFieldOrderPresenter::kDesignCaption)
{
    setObjectName(QStringLiteral("frmFieldOrder"));
    fraOrder = named<QGroupBox>(this, QStringLiteral("fraOrder"));
    lstFields = named<QListWidget>(fraOrder, QStringLiteral("lstFields"));
    lstFields->setMinimumSize(300, 200);
    lblAlias = named<QLabel>(fraOrder, QStringLiteral("lblAlias"));
    txtAlias = named<QLineEdit>(fraOrder, QStringLiteral("txtAlias"));
    // The alias is for reading only. No frame, no focus and the window's own colour as background
    // make the box look like a label.
    txtAlias->setReadOnly(true);
    txtAlias->setFrame(false);
    txtAlias->setFocusPolicy(Qt::NoFocus);
    QPalette dialogColour = txtAlias->palette();
    dialogColour.setColor(QPalette::Base, dialogColour.color(QPalette::Window));
    txtAlias->setPalette(dialogColour);

    fraMove = named<QGroupBox>(fraOrder, QStringLiteral("fraMove"));
    // The array index is the direction that cmdUpDown_Click receives: 0 moves up, 1 moves down.
    cmdUpDown[0] = pictureButton(fraMove, QStringLiteral("cmdUpDown0"), dialogs::pictures::moveUp());
    cmdUpDown[1] = pictureButton(fraMove, QStringLiteral("cmdUpDown1"), dialogs::pictures::moveDown());
    auto* move = new QVBoxLayout(fraMove);
    move->addWidget(cmdUpDown[0], 0, Qt::AlignHCenter);
    move->addWidget(cmdUpDown[1], 0, Qt::AlignHCenter);

    Frame1 = named<QGroupBox>(fraOrder, QStringLiteral("Frame1"));
    cmdDelete = pictureButton(Frame1, QStringLiteral("cmdDelete"), dialogs::pictures::removeField());
    chkOutput = named<QCheckBox>(Frame1, QStringLiteral("chkOutput"));
    cmdEdit = pictureButton(Frame1, QStringLiteral("cmdEdit"), dialogs::pictures::editField());
    auto* options = new QVBoxLayout(Frame1);
    options->addWidget(cmdDelete, 0, Qt::AlignHCenter);
    options->addWidget(chkOutput, 0, Qt::AlignHCenter);
    options->addWidget(cmdEdit, 0, Qt::AlignHCenter);

    // The presenter marks this list invisible; it holds the alias belonging to each line of
    // lstFields for calculated fields.
    lstAlias = named<QListWidget>(this, QStringLiteral("lstAlias"));
    cmdCancel = named<QPushButton>(this, QStringLiteral("cmdCancel"));
    cmdOK = named<QPushButton>(this, QStringLiteral("cmdOK"));

    auto* aliasRow = new QHBoxLayout();
    aliasRow->addWidget(lblAlias);
    aliasRow->addWidget(txtAlias, 1);
    auto* left = new QVBoxLayout();
    left->addWidget(lstFields, 1);
    left->addLayout(aliasRow);
    auto* right = new QVBoxLayout();
    right->addWidget(fraMove);
    right->addWidget(Frame1);
    right->addStretch(1);
    auto* inside = new QHBoxLayout(fraOrder);
    inside->addLayout(left, 1);
    inside->addLayout(right);
    auto* bottom = new QHBoxLayout();
    bottom->addWidget(lstAlias);
    bottom->addStretch(1);
    bottom->addWidget(cmdCancel);
    bottom->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(fraOrder, 1);
    layout->addLayout(bottom);

    wireListClick(lstFields, [this] { m_presenter.lstFields_Click(); });
    // clicked rather than toggled: push() sets the check by code, which emits no clicked signal,
    // so the handler does not run a second time.
    connect(chkOutput, &QCheckBox::clicked, this, [this] { run([this] { m_presenter.chkOutput_Click(); }); });
    for (int i = 0; i < 2; ++i)
        connect(cmdUpDown[i], &QPushButton::clicked, this,
                [this, i] { run([this, i] { m_presenter.cmdUpDown_Click(i); }); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { run([this] { m_presenter.cmdDelete_Click(); }); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { run([this] { m_presenter.cmdEdit_Click(); }); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { run([this] { m_presenter.cmdOK_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { run([this] { m_presenter.cmdCancel_Click(); }); });

    // The call has to return only after that dialog is closed, because cmdEdit_Click reads its
    // result from the globals right afterwards.
    m_presenter.showCalcFields = [this] { dialogs::showCalcFields(this); };
    // A load that fails still leaves a window, showing whatever was filled in up to then.
    try {
        m_presenter.Form_Load();
    } catch (...) {
    }
    showState();
    finishLayout();
}

void frmFieldOrder::pull()
{
    auto& p = m_presenter;
    // Only the list and the check box are read back; the alias box is read-only, and the remaining
    // widgets are buttons, labels, frames and the hidden list.
    readList(lstFields, p.lstFields);
    p.chkOutput.value = chkOutput->isChecked() ? 1 : 0;
}

void frmFieldOrder::push()
{
    auto& p = m_presenter;
    // The title depends on the kind of entries, which is known only after the presenter has
    // loaded.
    setWindowTitle(p.caption);
    applyCaption(fraOrder, p.fraOrder);
    applyList(lstFields, p.lstFields, m_fieldsSeen);
    applyCaption(lblAlias, p.lblAlias);
    applyText(txtAlias, p.txtAlias);
    applyCaption(fraMove, p.fraMove);
    for (int i = 0; i < 2; ++i)
        applyControl(cmdUpDown[i], p.cmdUpDown[i]);
    applyCaption(Frame1, p.Frame1);
    applyControl(cmdDelete, p.cmdDelete);
    applyCaption(chkOutput, p.chkOutput);
    // The presenter's value is a number; only 1 shows as checked.
    chkOutput->setChecked(p.chkOutput.value == 1);
    applyControl(cmdEdit, p.cmdEdit);
    applyList(lstAlias, p.lstAlias, m_aliasSeen);
    applyCaption(cmdCancel, p.cmdCancel);
    applyCaption(cmdOK, p.cmdOK);
}
