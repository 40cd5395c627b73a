/*
 * Builds the calculated-field window and ties it to its presenter, which holds the state and makes
 * the decisions. A user's action goes through run, which reads the widgets with pull, calls the
 * presenter's handler and shows the result with push. The constructor creates and wires the
 * widgets, loads the presenter, shows its state and then fixes the window's size. A control added
 * here needs its line in push, and in pull too if the user can change it.
 */
#include "dialogs/frmCalcFields.h"

#include "dialogs/Pictures.h"
#include "platform/forms/RichTextBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using dialogs::named;

frmCalcFields::frmCalcFields(QWidget* opener)
    : EditingDialog(opener, frmCalcFieldsPresenter::kCaption)
{
    setObjectName(QStringLiteral("frmCalcFields"));
    auto& p = m_presenter;

    Image1 = named<QLabel>(this, "Image1");
    Image1->setPixmap(dialogs::pictures::calculator());
    Label2 = named<QLabel>(this, "Label2");

    fraFunctionType = named<QGroupBox>(this, "fraFunctionType");
    // Text stands first, then Date, Math and Logical, whatever their indexes.
    const int shownOrder[] = {1, 0, 2, 3};
    auto* functions = new QVBoxLayout(fraFunctionType);
    functions->setSpacing(2);
    // The loop variable is the presenter's index, not the position on screen, so
    // optFunctionType[1] is the top button and still reports 1 when clicked.
    for (int i : shownOrder) {
        optFunctionType[i] = named<QRadioButton>(fraFunctionType, "optFunctionType");
        optFunctionType[i]->setObjectName(QStringLiteral("optFunctionType%1").arg(i));
        // Qt refuses to uncheck the checked button of an auto-exclusive group, which would hinder
        // push in setting the four buttons one after another. The presenter keeps them exclusive
        // instead: clicking the checked button unchecks it in Qt, but optFunctionType_Click sets
        // its value again and push restores the mark.
        optFunctionType[i]->setAutoExclusive(false);
        functions->addWidget(optFunctionType[i]);
        // clicked is not emitted by setChecked, so showing the state in push does not run the
        // handler; toggled would.
        connect(optFunctionType[i], &QRadioButton::clicked, this,
                [this, i] { run([this, i] { m_presenter.optFunctionType_Click(i); }); });
    }
    lstFunctions = named<QListWidget>(fraFunctionType, "lstFunctions");
    functions->addWidget(lstFunctions, 1);

    fraFields = named<QGroupBox>(this, "fraFields");
    lstCalcFields = named<QListWidget>(fraFields, "lstCalcFields");
    (new QVBoxLayout(fraFields))->addWidget(lstCalcFields);

    fraOperands = named<QGroupBox>(this, "fraOperands");
    lstOperators = named<QListWidget>(fraOperands, "lstOperators");
    lstOperators->setFixedWidth(48);
    (new QVBoxLayout(fraOperands))->addWidget(lstOperators);

    fraCriteria = named<QGroupBox>(this, "fraCriteria");
    txtCriteria = named<forms::RichTextBox>(fraCriteria, "txtCriteria");
    txtCriteria->setAcceptRichText(false);
    txtCriteria->setFixedHeight(64);
    cmdClear = named<QPushButton>(fraCriteria, "cmdClear");
    auto* criteria = new QHBoxLayout(fraCriteria);
    criteria->addWidget(txtCriteria, 1);
    criteria->addWidget(cmdClear, 0, Qt::AlignTop);

    chkShowField = named<QCheckBox>(this, "chkShowField");
    Label1 = named<QLabel>(this, "Label1");
    txtAlias = named<QLineEdit>(this, "txtAlias");
    cmdCancel = named<QPushButton>(this, "cmdCancel");
    cmdOK = named<QPushButton>(this, "cmdOK");

    for (QListWidget* l : {lstFunctions, lstCalcFields})
        l->setMinimumSize(180, 150);

    wireListClick(lstFunctions, [this] { m_presenter.lstFunctions_Click(); });
    wireListClick(lstCalcFields, [this] { m_presenter.lstCalcFields_Click(); });
    // Qt reports the press of a double click before the double click itself, so the row is current
    // by the time the handler looks at it.
    connect(lstFunctions, &QListWidget::itemDoubleClicked, this,
            [this] { run([this] { m_presenter.lstFunctions_DblClick(); }); });
    connect(lstCalcFields, &QListWidget::itemDoubleClicked, this,
            [this] { run([this] { m_presenter.lstCalcFields_DblClick(); }); });
    connect(lstOperators, &QListWidget::itemDoubleClicked, this,
            [this] { run([this] { m_presenter.lstOperators_DblClick(); }); });
    // textEdited comes from the user's typing and not from setText, so this field needs no
    // isPushing test.
    connect(txtAlias, &QLineEdit::textEdited, this, [this] { run([this] { m_presenter.txtAlias_Change(); }); });
    // QTextEdit has no signal for user edits alone: textChanged also comes when push sets the
    // text. Without the test, showing the state would start another handler, which would read
    // half-updated widgets back into the presenter.
    connect(txtCriteria, &QTextEdit::textChanged, this, [this] {
        if (!isPushing())
            run([this] { m_presenter.txtCriteria_Change(); });
    });
    connect(cmdClear, &QPushButton::clicked, this, [this] { run([this] { m_presenter.cmdClear_Click(); }); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { run([this] { m_presenter.cmdOK_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { run([this] { m_presenter.cmdCancel_Click(); }); });

    auto* top = new QHBoxLayout();
    top->addWidget(Image1);
    top->addWidget(Label2, 1);
    auto* lists = new QHBoxLayout();
    lists->addWidget(fraFunctionType, 1);
    lists->addWidget(fraFields, 1);
    lists->addWidget(fraOperands);
    auto* aliasRow = new QHBoxLayout();
    aliasRow->addWidget(Label1);
    aliasRow->addWidget(txtAlias, 1);
    aliasRow->addSpacing(24);
    aliasRow->addWidget(cmdCancel);
    aliasRow->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(top);
    layout->addLayout(lists, 1);
    layout->addWidget(fraCriteria);
    layout->addWidget(chkShowField);
    layout->addLayout(aliasRow);

    // The load comes after the widgets exist, because showState writes to them, and finishLayout
    // comes last, because the fixed size has to allow for the captions and list contents shown by
    // then.
    p.Form_Load();
    showState();
    finishLayout();
}

// Reads back what the user can change; captions belong to the presenter alone and go one way, in
// push.
void frmCalcFields::pull()
{
    auto& p = m_presenter;
    for (int i = 0; i < 4; ++i)
        p.optFunctionType[i].value = optFunctionType[i]->isChecked();
    readList(lstFunctions, p.lstFunctions);
    readList(lstCalcFields, p.lstCalcFields);
    readList(lstOperators, p.lstOperators);
    readText(txtCriteria, p.txtCriteria);
    readText(txtAlias, p.txtAlias);
    // The presenter holds the box as a number, 1 for ticked and 0 for clear, and compares with 1
    // when it stores the field.
    p.chkShowField.value = chkShowField->isChecked() ? 1 : 0;
}

void frmCalcFields::push()
{
    auto& p = m_presenter;
    applyCaption(Label2, p.Label2);
    applyCaption(fraFunctionType, p.fraFunctionType);
    for (int i = 0; i < 4; ++i) {
        applyCaption(optFunctionType[i], p.optFunctionType[i]);
        optFunctionType[i]->setChecked(p.optFunctionType[i].value);
    }
    // The marker lets applyList leave an unchanged list alone, so that a handler which merely
    // edits the expression does not refill the functions.
    applyList(lstFunctions, p.lstFunctions, m_functionsSeen);
    applyCaption(fraFields, p.fraFields);
    applyList(lstCalcFields, p.lstCalcFields, m_fieldsSeen);
    applyCaption(fraOperands, p.fraOperands);
    applyList(lstOperators, p.lstOperators, m_operatorsSeen);
    applyCaption(fraCriteria, p.fraCriteria);
    applyText(txtCriteria, p.txtCriteria);
    applyCaption(cmdClear, p.cmdClear);
    applyCaption(chkShowField, p.chkShowField);
    chkShowField->setChecked(p.chkShowField.value == 1);
    applyCaption(Label1, p.Label1);
    applyText(txtAlias, p.txtAlias);
    applyCaption(cmdCancel, p.cmdCancel);
    applyCaption(cmdOK, p.cmdOK);
}
