/*
 * Lays out the criteria keypad and wires it to a presenter that holds the text, the caret and the
 * outcome. Each button hands the matching presenter handler to run(); pull() reads the text box
 * into the presenter's state and push() writes that state back. The constructor makes all widgets
 * first, then loads the presenter, and only after that shows the state, since loading fetches the
 * opening criteria.
 */
#include "dialogs/frmCriteriaBuilder.h"

#include "platform/forms/AccessKeys.h"
#include "platform/forms/RichTextBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSizePolicy>
#include <QVBoxLayout>

namespace {

// From this an insert button gets a height of 26 and a width of at least 36.
constexpr int kKey = 30;   // a keypad button's side, in pixels

} // namespace

frmCriteriaBuilder::frmCriteriaBuilder(QWidget* opener)
    : EditingDialog(opener, frmCriteriaBuilderPresenter::kCaption)
{
    setObjectName(QStringLiteral("frmCriteriaBuilder"));
    txtCriteria = new forms::RichTextBox(this);
    txtCriteria->setObjectName(QStringLiteral("txtCriteria"));
    // Criteria are plain text, so pasted formatting is not taken over.
    txtCriteria->setAcceptRichText(false);
    // The rows of buttons give the window its size; the text box fills what they leave.
    txtCriteria->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    const auto& table = frmCriteriaBuilderPresenter::insertButtons();
    for (int i = 0; i < frmCriteriaBuilderPresenter::kInsertButtons; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(table[size_t(i)].name));
        forms::setCaption(b, QString::fromLatin1(table[size_t(i)].text));
        // The caption must be set before this, as the width is measured from it: short captions
        // stay at 36, longer ones such as BETWEEN get their text width plus 16.
        b->setFixedSize(qMax(kKey + 6, b->fontMetrics().horizontalAdvance(b->text()) + 16), kKey - 4);
        insertButton[size_t(i)] = b;
        // i is captured by value, so each button keeps its own index into the table.
        connect(b, &QPushButton::clicked, this, [this, i] { run([this, i] { m_presenter.insertButton_Click(i); }); });
    }
    // Index 10 is the "." key, enlarged because a point is hard to see. Its fixed size was set
    // above and does not grow with the font.
    QFont bigBold = insertButton[10]->font();
    bigBold.setBold(true);
    bigBold.setPointSizeF(bigBold.pointSizeF() * 1.5);
    insertButton[10]->setFont(bigBold);

    auto makeButton = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        forms::setCaption(b, QString::fromLatin1(caption));
        return b;
    };
    cmdDelete = makeButton("cmdDelete", "C&lear");
    cmdCriteriaOK = makeButton("cmdCriteriaOK", "&OK");
    cmdCriteriaCancel = makeButton("cmdCriteriaCancel", "&Cancel");
    connect(cmdDelete, &QPushButton::clicked, this, [this] { run([this] { m_presenter.cmdDelete_Click(); }); });
    connect(cmdCriteriaOK, &QPushButton::clicked, this, [this] { run([this] { m_presenter.cmdCriteriaOK_Click(); }); });
    connect(cmdCriteriaCancel, &QPushButton::clicked, this,
            [this] { run([this] { m_presenter.cmdCriteriaCancel_Click(); }); });

    // Left: the text box over the two rows of operators and keywords.
    auto* left = new QVBoxLayout();
    left->setSpacing(4);
    left->addWidget(txtCriteria, 1);
    // Takes indexes into insertButtons(), so the order on screen is independent of the table's
    // order.
    auto row = [this](std::initializer_list<int> buttons) {
        auto* h = new QHBoxLayout();
        h->setSpacing(4);
        for (int i : buttons)
            h->addWidget(insertButton[size_t(i)]);
        return h;
    };
    left->addLayout(row({12, 13, 14, 15, 16, 17, 22}));   // = > < >= <= <> BETWEEN
    left->addLayout(row({23, 18, 19, 20, 11, 21}));       // LIKE % * ? ' AND

    // Right: the digits, then "0" and ".", Clear, OK over Cancel.
    auto* pad = new QGridLayout();
    pad->setSpacing(4);
    // Three digits to a row: 5 lands in row 4 / 3 = 1, column 4 % 3 = 1.
    for (int d = 1; d <= 9; ++d)
        pad->addWidget(insertButton[size_t(d)], (d - 1) / 3, (d - 1) % 3);
    pad->addWidget(insertButton[0], 3, 0);
    pad->addWidget(insertButton[10], 3, 1);
    pad->addWidget(cmdDelete, 4, 0, 1, 3);
    pad->addWidget(cmdCriteriaOK, 5, 0, 1, 3);
    pad->addWidget(cmdCriteriaCancel, 6, 0, 1, 3);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addLayout(left, 1);
    layout->addLayout(pad);

    m_presenter.Form_Load();
    showState();
    finishLayout();
    txtCriteria->setFocus(Qt::OtherFocusReason);
}

void frmCriteriaBuilder::pull()
{
    // The presenter inserts into its own copy of the text, so typed characters have to reach that
    // copy or they would be missing from the result.
    readText(txtCriteria, m_presenter.txtCriteria);
}

void frmCriteriaBuilder::push()
{
    applyText(txtCriteria, m_presenter.txtCriteria);
}
