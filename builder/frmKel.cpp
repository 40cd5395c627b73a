#include "builder/frmKel.h"

#include "builder/JoinGridBinding.h"
#include "builder/CriteriaGridBinding.h"
#include "builder/GridSlotBinding.h"
#include "builder/SortPictures.h"

#include "platform/core/ErrorInfo.h"
#include "platform/forms/ControlBinding.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/LoadedForms.h"
#include "platform/forms/RichTextBox.h"
#include "platform/forms/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kFormName = QStringLiteral("frmKel");

thread_local QPointer<frmKel> t_current;

template <typename Widget>
Widget* make(QWidget* parent, const QString& name)
{
    auto* w = new Widget(parent);
    w->setObjectName(name);
    return w;
}

QPushButton* makeButton(QWidget* parent, const QString& name)
{
    QPushButton* b = make<QPushButton>(parent, name);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

// A control that shares its place with another (the SQL window with the
// criteria grid, the query options with the grid view's buttons) gives up
// its place when hidden.
void collapseWhenHidden(QWidget* w)
{
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(false);
    w->setSizePolicy(policy);
}

QFrame* makeGridPlace(QWidget* parent, const QString& name)
{
    QFrame* place = make<QFrame>(parent, name);
    place->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(place);
    layout->setContentsMargins(0, 0, 0, 0);
    place->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return place;
}

// Borderless, read-only captions beside the criteria grid's rows.
QLineEdit* makeRowCaption(QWidget* parent, const QString& name)
{
    QLineEdit* e = make<QLineEdit>(parent, name);
    e->setFrame(false);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// A list whose entries are short words or phrases ("does not contain")
// that must be read whole: it never narrows below its widest entry so far,
// also when a font or style reaches it after its entries (a host's font
// arrives once the window is made).
class WidenToEntries : public QObject {
public:
    explicit WidenToEntries(QListWidget* list) : QObject(list), m_list(list)
    {
        list->installEventFilter(this);
        connect(list->model(), &QAbstractItemModel::rowsInserted, this, &WidenToEntries::widen);
        connect(list->model(), &QAbstractItemModel::dataChanged, this, &WidenToEntries::widen);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange || e->type() == QEvent::Show)
            widen();
        return false;
    }

private:
    void widen()
    {
        const int entries = m_list->sizeHintForColumn(0);
        if (entries <= 0)
            return;
        const int needed = entries + 2 * m_list->frameWidth() + m_list->verticalScrollBar()->sizeHint().width()
            + 2 * m_list->spacing();
        if (needed > m_list->minimumWidth())
            m_list->setMinimumWidth(needed);
    }

    QListWidget* m_list;
};

void widenToEntries(QListWidget* list)
{
    new WidenToEntries(list);
}

QIcon picture(const QWidget* w, const QString& name)
{
    static const QHash<QString, QStyle::StandardPixmap> pictures = {
        {QStringLiteral("exit"), QStyle::SP_DialogCloseButton},
        {QStringLiteral("lock"), QStyle::SP_DialogNoButton},
        {QStringLiteral("unlock"), QStyle::SP_DialogYesButton},
        {QStringLiteral("addjoin"), QStyle::SP_ArrowRight},
        {QStringLiteral("removejoins"), QStyle::SP_TrashIcon},
        {QStringLiteral("edit"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("calc"), QStyle::SP_FileDialogInfoView},
        {QStringLiteral("run"), QStyle::SP_MediaPlay},
        {QStringLiteral("view"), QStyle::SP_FileDialogListView},
        {QStringLiteral("search"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("commit"), QStyle::SP_DialogApplyButton},
        {QStringLiteral("spreadsheet"), QStyle::SP_DialogSaveButton},
    };
    if (name == QLatin1String("ascending") || name == QLatin1String("descending"))
        return sortPicture(name == QLatin1String("descending"));
    const auto it = pictures.constFind(name);
    return it == pictures.cend() ? QIcon() : w->style()->standardIcon(*it);
}

} // namespace

void SetStatusText(const QString& text)
{
    frmKel* w = frmKel::current();
    if (!w || !w->isLoaded())
        throw core::objectVariableNotSet();
    w->presenter().SetStatusText(text);
}

frmKel* frmKel::current()
{
    return t_current.data();
}

frmKel* frmKel::instance()
{
    if (!t_current)
        t_current = new frmKel();
    return t_current.data();
}

bool frmKel::unloadCurrent()
{
    frmKel* w = current();
    if (!w || !w->isLoaded())
        return true;
    return w->Unload();
}

frmKel::frmKel()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_presenter(*this)
{
    setObjectName(kFormName);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(forms::Twips::toPixelsX(this, kWidthTwips), forms::Twips::toPixelsY(this, kHeightTwips));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(2);

    TabKel = make<QTabWidget>(this, QStringLiteral("TabKel"));
    for (int i = 0; i < 5; ++i) {
        tabPage[i] = make<QWidget>(TabKel, QStringLiteral("tabPage%1").arg(i));
        TabKel->addTab(tabPage[i], state().TabKel.caption(i));
    }
    layout->addWidget(TabKel, 1);

    // The status bar along the bottom edge, the exit button at its right end.
    auto* bottom = new QHBoxLayout();
    bottom->setContentsMargins(0, 0, 0, 0);
    stbOrv = make<QStatusBar>(this, QStringLiteral("stbOrv"));
    stbOrv->setSizeGripEnabled(false);
    bottom->addWidget(stbOrv, 1);
    cmdExit = makeButton(this, QStringLiteral("cmdExit"));
    bottom->addWidget(cmdExit);
    layout->addLayout(bottom);

    buildSelectTables();
    buildBuildJoins();
    buildSelectFields();
    buildBuildQuery();
    buildQueryResults();
    // Labels are caption bars of one line: they never grow downwards.
    for (QLabel* label : findChildren<QLabel*>())
        label->setSizePolicy(label->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    bindWindow();
}

void frmKel::buildSelectTables()
{
    QWidget* page = tabPage[0];
    auto* pageLayout = new QVBoxLayout(page);
    fraTableText = make<QGroupBox>(page, QStringLiteral("fraTableText"));
    pageLayout->addWidget(fraTableText);

    auto* row = new QHBoxLayout(fraTableText);
    auto* left = new QVBoxLayout();
    lblTableFrom = make<QLabel>(fraTableText, QStringLiteral("lblTableFrom"));
    lstPymTableSelection = make<QListWidget>(fraTableText, QStringLiteral("lstPymTableSelection"));
    left->addWidget(lblTableFrom);
    left->addWidget(lstPymTableSelection, 1);

    auto* buttons = new QVBoxLayout();
    buttons->addStretch(1);
    cmdPymTableRight = makeButton(fraTableText, QStringLiteral("cmdPymTableRight"));
    cmdPymTableRightAll = makeButton(fraTableText, QStringLiteral("cmdPymTableRightAll"));
    cmdPymTableLeft = makeButton(fraTableText, QStringLiteral("cmdPymTableLeft"));
    cmdPymTableLeftAll = makeButton(fraTableText, QStringLiteral("cmdPymTableLeftAll"));
    for (QPushButton* b : {cmdPymTableRight, cmdPymTableRightAll, cmdPymTableLeft, cmdPymTableLeftAll}) {
        b->setFixedWidth(forms::Twips::toPixelsX(this, 600));
        buttons->addWidget(b);
    }
    buttons->addStretch(1);

    auto* right = new QVBoxLayout();
    lblTableTo = make<QLabel>(fraTableText, QStringLiteral("lblTableTo"));
    lstPymTableTo = make<QListWidget>(fraTableText, QStringLiteral("lstPymTableTo"));
    right->addWidget(lblTableTo);
    right->addWidget(lstPymTableTo, 1);

    row->addLayout(left, 1);
    row->addLayout(buttons);
    row->addLayout(right, 1);
}

void frmKel::buildBuildJoins()
{
    QWidget* page = tabPage[1];
    auto* pageLayout = new QVBoxLayout(page);
    fraJoins = make<QGroupBox>(page, QStringLiteral("fraJoins"));
    pageLayout->addWidget(fraJoins);

    auto* grid = new QGridLayout(fraJoins);
    lblJoinTableFrom = make<QLabel>(fraJoins, QStringLiteral("lblJoinTableFrom"));
    lblJoinTableTo = make<QLabel>(fraJoins, QStringLiteral("lblJoinTableTo"));
    lblJoinType = make<QLabel>(fraJoins, QStringLiteral("lblJoinType"));
    lblJoinFieldFrom = make<QLabel>(fraJoins, QStringLiteral("lblJoinFieldFrom"));
    lblJoinFieldTo = make<QLabel>(fraJoins, QStringLiteral("lblJoinFieldTo"));
    lblJoins = make<QLabel>(fraJoins, QStringLiteral("lblJoins"));
    for (int i = 0; i < 2; ++i) {
        // Not editable: only a table of the list can be chosen.
        cmbJoinTables[i] = make<QComboBox>(fraJoins, QStringLiteral("cmbJoinTables(%1)").arg(i));
        lstJoinFields[i] = make<QListWidget>(fraJoins, QStringLiteral("lstJoinFields(%1)").arg(i));
    }
    cmbJoinType = make<QComboBox>(fraJoins, QStringLiteral("cmbJoinType"));
    cmdlockTables = makeButton(fraJoins, QStringLiteral("cmdlockTables"));
    cmdAddJoin = makeButton(fraJoins, QStringLiteral("cmdAddJoin"));
    cmdResetJoins = makeButton(fraJoins, QStringLiteral("cmdResetJoins"));
    imgLock = make<QLabel>(fraJoins, QStringLiteral("imgLock"));
    imgUnlock = make<QLabel>(fraJoins, QStringLiteral("imgUnlock"));
    imgLock->setPixmap(picture(this, QStringLiteral("lock")).pixmap(16));
    imgUnlock->setPixmap(picture(this, QStringLiteral("unlock")).pixmap(16));

    grid->addWidget(lblJoinTableFrom, 0, 0);
    grid->addWidget(lblJoinTableTo, 0, 2);
    grid->addWidget(cmbJoinTables[0], 1, 0);
    grid->addWidget(cmdlockTables, 1, 1);
    grid->addWidget(cmbJoinTables[1], 1, 2);
    auto* typeRow = new QHBoxLayout();
    typeRow->addWidget(lblJoinType);
    typeRow->addWidget(cmbJoinType);
    typeRow->addStretch(1);
    typeRow->addWidget(imgLock);
    typeRow->addWidget(imgUnlock);
    grid->addLayout(typeRow, 2, 0, 1, 3);
    grid->addWidget(lblJoinFieldFrom, 3, 0);
    grid->addWidget(lblJoinFieldTo, 3, 2);
    grid->addWidget(lstJoinFields[0], 4, 0);
    auto* joinButtons = new QVBoxLayout();
    joinButtons->addStretch(1);
    joinButtons->addWidget(cmdAddJoin);
    joinButtons->addWidget(cmdResetJoins);
    joinButtons->addStretch(1);
    grid->addLayout(joinButtons, 4, 1);
    grid->addWidget(lstJoinFields[1], 4, 2);
    grid->addWidget(lblJoins, 5, 0, 1, 3);
    dgrJoins = makeGridPlace(fraJoins, QStringLiteral("dgrJoins"));
    dgrJoinsGrid = new forms::DataGrid(dgrJoins);
    dgrJoins->layout()->addWidget(dgrJoinsGrid);
    grid->addWidget(dgrJoins, 6, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);
    grid->setRowStretch(6, 1);

    // Shown over the Compare column of the joins grid, outside any layout,
    // on the tab page so that the frame's edge does not cut it.
    lstJoinCompare = make<QListWidget>(page, QStringLiteral("lstJoinCompare"));
    lstJoinCompare->resize(forms::Twips::toPixelsX(this, 700), forms::Twips::toPixelsY(this, 1300));
    lstJoinCompare->raise();
}

void frmKel::buildSelectFields()
{
    QWidget* page = tabPage[2];
    auto* pageLayout = new QVBoxLayout(page);
    fraFields = make<QGroupBox>(page, QStringLiteral("fraFields"));
    pageLayout->addWidget(fraFields);

    auto* row = new QHBoxLayout(fraFields);
    auto* left = new QVBoxLayout();
    lblFieldFrom = make<QLabel>(fraFields, QStringLiteral("lblFieldFrom"));
    lstPymFieldFrom = make<QListWidget>(fraFields, QStringLiteral("lstPymFieldFrom"));
    left->addWidget(lblFieldFrom);
    left->addWidget(lstPymFieldFrom, 1);

    auto* buttons = new QVBoxLayout();
    buttons->addStretch(1);
    cmdPymFieldRight = makeButton(fraFields, QStringLiteral("cmdPymFieldRight"));
    cmdPymFieldRightAll = makeButton(fraFields, QStringLiteral("cmdPymFieldRightAll"));
    cmdPymFieldLeft = makeButton(fraFields, QStringLiteral("cmdPymFieldLeft"));
    cmdPymFieldLeftAll = makeButton(fraFields, QStringLiteral("cmdPymFieldLeftAll"));
    for (QPushButton* b : {cmdPymFieldRight, cmdPymFieldRightAll, cmdPymFieldLeft, cmdPymFieldLeftAll}) {
        b->setFixedWidth(forms::Twips::toPixelsX(this, 600));
        buttons->addWidget(b);
    }
    buttons->addStretch(1);

    auto* right = new QVBoxLayout();
    lblFieldTo = make<QLabel>(fraFields, QStringLiteral("lblFieldTo"));
    lstPymFieldTo = make<QListWidget>(fraFields, QStringLiteral("lstPymFieldTo"));
    right->addWidget(lblFieldTo);
    right->addWidget(lstPymFieldTo, 1);

    row->addLayout(left, 1);
    row->addLayout(buttons);
    row->addLayout(right, 1);
}

void frmKel::buildBuildQuery()
{
    QWidget* page = tabPage[3];
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(4, 4, 4, 4);

    // The left column: the mode options, the query buttons, the run.
    auto* leftColumn = new QVBoxLayout();
    lblBuildQuery = make<QLabel>(page, QStringLiteral("lblBuildQuery"));
    leftColumn->addWidget(lblBuildQuery);
    fraQueryOptions = make<QGroupBox>(page, QStringLiteral("fraQueryOptions"));
    auto* options = new QGridLayout(fraQueryOptions);
    for (int i = 0; i < 3; ++i)
        optQuery[i] = make<QRadioButton>(fraQueryOptions, QStringLiteral("optQuery(%1)").arg(i));
    cmdEditWhere = makeButton(fraQueryOptions, QStringLiteral("cmdEditWhere"));
    cmdEditGroup = makeButton(fraQueryOptions, QStringLiteral("cmdEditGroup"));
    cmdEditOrder = makeButton(fraQueryOptions, QStringLiteral("cmdEditOrder"));
    cmdCalcField = makeButton(fraQueryOptions, QStringLiteral("cmdCalcField"));
    cmdEditCalcField = makeButton(fraQueryOptions, QStringLiteral("cmdEditCalcField"));
    options->addWidget(optQuery[0], 0, 0);
    options->addWidget(cmdEditWhere, 0, 1);
    options->addWidget(optQuery[1], 1, 0);
    options->addWidget(cmdEditGroup, 1, 1);
    options->addWidget(optQuery[2], 2, 0);
    options->addWidget(cmdEditOrder, 2, 1);
    options->addWidget(cmdCalcField, 3, 0);
    options->addWidget(cmdEditCalcField, 3, 1);
    leftColumn->addWidget(fraQueryOptions);

    fraOpenSave = make<QGroupBox>(page, QStringLiteral("fraOpenSave"));
    auto* openSave = new QVBoxLayout(fraOpenSave);
    cmdSaveQuery = makeButton(fraOpenSave, QStringLiteral("cmdSaveQuery"));
    cmdDeleteQuery = makeButton(fraOpenSave, QStringLiteral("cmdDeleteQuery"));
    cmdResetSQL = makeButton(fraOpenSave, QStringLiteral("cmdResetSQL"));
    openSave->addWidget(cmdSaveQuery);
    openSave->addWidget(cmdDeleteQuery);
    openSave->addWidget(cmdResetSQL);
    leftColumn->addWidget(fraOpenSave);

    fraExecute = make<QGroupBox>(page, QStringLiteral("fraExecute"));
    auto* execute = new QHBoxLayout(fraExecute);
    cmdRunQuery = makeButton(fraExecute, QStringLiteral("cmdRunQuery"));
    cmdCreateView = makeButton(fraExecute, QStringLiteral("cmdCreateView"));
    execute->addWidget(cmdRunQuery);
    execute->addWidget(cmdCreateView);
    execute->addStretch(1);
    leftColumn->addWidget(fraExecute);
    leftColumn->addStretch(1);

    // The right side: the criterion entry above the SQL pane.
    auto* rightColumn = new QVBoxLayout();
    fraBuildQuery = make<QGroupBox>(page, QStringLiteral("fraBuildQuery"));
    auto* entry = new QGridLayout(fraBuildQuery);
    lblSelField = make<QLabel>(fraBuildQuery, QStringLiteral("lblSelField"));
    Label2 = make<QLabel>(fraBuildQuery, QStringLiteral("Label2"));
    lblValue1 = make<QLabel>(fraBuildQuery, QStringLiteral("lblValue1"));
    lblValue2 = make<QLabel>(fraBuildQuery, QStringLiteral("lblValue2"));
    lstSelectedFields = make<QListWidget>(fraBuildQuery, QStringLiteral("lstSelectedFields"));
    lstOperands = make<QListWidget>(fraBuildQuery, QStringLiteral("lstOperands"));
    widenToEntries(lstOperands);
    cmbAvailableValues1 = make<QComboBox>(fraBuildQuery, QStringLiteral("cmbAvailableValues1"));
    cmbAvailableValues2 = make<QComboBox>(fraBuildQuery, QStringLiteral("cmbAvailableValues2"));
    cmbAvailableValues1->setEditable(true);
    cmbAvailableValues2->setEditable(true);
    cmdFieldValues = makeButton(fraBuildQuery, QStringLiteral("cmdFieldValues"));
    cmdCommit = makeButton(fraBuildQuery, QStringLiteral("cmdCommit"));
    optAndOr[0] = make<QRadioButton>(fraBuildQuery, QStringLiteral("optAndOr(0)"));
    optAndOr[1] = make<QRadioButton>(fraBuildQuery, QStringLiteral("optAndOr(1)"));
    entry->addWidget(lblSelField, 0, 0);
    entry->addWidget(Label2, 0, 1);
    entry->addWidget(lblValue1, 0, 2);
    entry->addWidget(lstSelectedFields, 1, 0, 4, 1);
    entry->addWidget(lstOperands, 1, 1, 4, 1);
    auto* value1 = new QHBoxLayout();
    value1->addWidget(cmbAvailableValues1, 1);
    value1->addWidget(cmdFieldValues);
    entry->addLayout(value1, 1, 2);
    entry->addWidget(lblValue2, 2, 2, Qt::AlignBottom);
    entry->addWidget(cmbAvailableValues2, 3, 2, Qt::AlignTop);
    auto* commit = new QHBoxLayout();
    commit->addWidget(optAndOr[0]);
    commit->addWidget(optAndOr[1]);
    commit->addStretch(1);
    commit->addWidget(cmdCommit);
    entry->addLayout(commit, 4, 2);
    entry->setColumnStretch(0, 3);
    entry->setColumnStretch(1, 2);
    entry->setColumnStretch(2, 3);
    rightColumn->addWidget(fraBuildQuery, 1);

    // The SQL pane's caption bar: the query options in the SQL view, the
    // grid view's buttons in their places.
    auto* bar = new QHBoxLayout();
    for (int i = 0; i < 2; ++i) {
        lblSQLLabel[i] = make<QLabel>(page, QStringLiteral("lblSQLLabel(%1)").arg(i));
        bar->addWidget(lblSQLLabel[i]);
    }
    bar->addStretch(1);
    chkDistinct = make<QCheckBox>(page, QStringLiteral("chkDistinct"));
    cmdSQLView = makeButton(page, QStringLiteral("cmdSQLView"));
    lblTopX = make<QLabel>(page, QStringLiteral("lblTopX"));
    txtTopX = make<QLineEdit>(page, QStringLiteral("txtTopX"));
    txtTopX->setFixedWidth(forms::Twips::toPixelsX(this, 700));
    chkPercent = make<QCheckBox>(page, QStringLiteral("chkPercent"));
    cmdSplit = makeButton(page, QStringLiteral("cmdSplit"));
    cmdDeleteSplit = makeButton(page, QStringLiteral("cmdDeleteSplit"));
    for (QWidget* w : std::initializer_list<QWidget*>{chkDistinct, cmdSQLView, lblTopX, txtTopX, chkPercent, cmdSplit,
                                                      cmdDeleteSplit})
        bar->addWidget(w);
    rightColumn->addLayout(bar);

    auto* pane = new QHBoxLayout();
    fraTxt = make<QFrame>(page, QStringLiteral("fraTxt"));
    auto* captions = new QVBoxLayout(fraTxt);
    captions->setContentsMargins(0, 0, 0, 0);
    txtField = makeRowCaption(fraTxt, QStringLiteral("txtField"));
    txtValue = makeRowCaption(fraTxt, QStringLiteral("txtValue"));
    txtOr[0] = makeRowCaption(fraTxt, QStringLiteral("txtOr(0)"));
    captions->addWidget(txtField);
    captions->addWidget(txtValue);
    captions->addWidget(txtOr[0]);
    captions->addStretch(1);
    fraTxt->setFixedWidth(forms::Twips::toPixelsX(this, 700));
    txtSQL = make<forms::RichTextBox>(page, QStringLiteral("txtSQL"));
    dgrSQL = make<forms::DataGrid>(page, QStringLiteral("dgrSQL"));
    dgrSQL->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pane->addWidget(fraTxt);
    pane->addWidget(txtSQL, 1);
    pane->addWidget(dgrSQL, 1);
    rightColumn->addLayout(pane, 1);

    pageLayout->addLayout(leftColumn);
    pageLayout->addLayout(rightColumn, 1);
}

void frmKel::buildQueryResults()
{
    QWidget* page = tabPage[4];
    auto* pageLayout = new QVBoxLayout(page);
    lblQueryResults = make<QLabel>(page, QStringLiteral("lblQueryResults"));
    dgrQueryResults = makeGridPlace(page, QStringLiteral("dgrQueryResults"));
    pageLayout->addWidget(lblQueryResults);
    pageLayout->addWidget(dgrQueryResults, 1);

    auto* bottom = new QHBoxLayout();
    txtSQLErrors = make<forms::RichTextBox>(page, QStringLiteral("txtSQLErrors"));
    txtSQLErrors->setReadOnly(true);
    txtSQLErrors->setFixedHeight(forms::Twips::toPixelsY(this, 1100));
    bottom->addWidget(txtSQLErrors, 1);

    fraQueryResults = make<QGroupBox>(page, QStringLiteral("fraQueryResults"));
    auto* sortSplit = new QGridLayout(fraQueryResults);
    cmdAsc = makeButton(fraQueryResults, QStringLiteral("cmdAsc"));
    cmdDesc = makeButton(fraQueryResults, QStringLiteral("cmdDesc"));
    cmdResAddSplit = makeButton(fraQueryResults, QStringLiteral("cmdResAddSplit"));
    cmdResDeleteSplit = makeButton(fraQueryResults, QStringLiteral("cmdResDeleteSplit"));
    sortSplit->addWidget(cmdAsc, 0, 0);
    sortSplit->addWidget(cmdDesc, 1, 0);
    sortSplit->addWidget(cmdResAddSplit, 0, 1);
    sortSplit->addWidget(cmdResDeleteSplit, 1, 1);
    bottom->addWidget(fraQueryResults);

    fraExcel = make<QGroupBox>(page, QStringLiteral("fraExcel"));
    auto* excel = new QVBoxLayout(fraExcel);
    cmdExcel = makeButton(fraExcel, QStringLiteral("cmdExcel"));
    excel->addWidget(cmdExcel);
    bottom->addWidget(fraExcel);
    pageLayout->addLayout(bottom);
}

void frmKel::bindWindow()
{
    using namespace forms;
    frmKelState& s = state();
    const auto pictures = [this](const QString& name) { return picture(this, name); };

    // The window itself.
    setWindowTitle(s.form.caption());
    s.form.setObserver([this](const StateChange& change) {
        const frmKelState& st = state();
        if (change.kind == StateChange::Caption)
            setWindowTitle(st.form.caption());
        else if (change.kind == StateChange::Picture)
            setWindowIcon(st.form.icon() && !st.form.icon()->isEmpty()
                              ? QIcon(QPixmap::fromImage(st.form.icon()->image()))
                              : QIcon());
        else if (change.kind == StateChange::Value)
            applyWindowState();
    });
    stbOrv->showMessage(s.stbOrv.text());
    s.stbOrv.setObserver([this](const StateChange& change) {
        if (change.kind == StateChange::Text)
            stbOrv->showMessage(state().stbOrv.text());
    });
    bindButton(cmdExit, s.cmdExit, pictures);
    bindTabs(TabKel, s.TabKel);

    // Select Tables
    bindFrame(fraTableText, s.fraTableText);
    bindLabel(lblTableFrom, s.lblTableFrom);
    bindLabel(lblTableTo, s.lblTableTo);
    bindList(lstPymTableSelection, s.lstPymTableSelection);
    bindList(lstPymTableTo, s.lstPymTableTo);
    bindButton(cmdPymTableRight, s.cmdPymTableRight);
    bindButton(cmdPymTableRightAll, s.cmdPymTableRightAll);
    bindButton(cmdPymTableLeft, s.cmdPymTableLeft);
    bindButton(cmdPymTableLeftAll, s.cmdPymTableLeftAll);

    // Build Joins
    bindFrame(fraJoins, s.fraJoins);
    bindLabel(lblJoinTableFrom, s.lblJoinTableFrom);
    bindLabel(lblJoinTableTo, s.lblJoinTableTo);
    bindLabel(lblJoinType, s.lblJoinType);
    bindLabel(lblJoinFieldFrom, s.lblJoinFieldFrom);
    bindLabel(lblJoinFieldTo, s.lblJoinFieldTo);
    bindLabel(lblJoins, s.lblJoins);
    for (int i = 0; i < 2; ++i) {
        bindCombo(cmbJoinTables[i], s.cmbJoinTables[i]);
        bindList(lstJoinFields[i], s.lstJoinFields[i]);
    }
    bindCombo(cmbJoinType, s.cmbJoinType);
    bindButton(cmdlockTables, s.cmdlockTables, pictures);
    bindButton(cmdAddJoin, s.cmdAddJoin, pictures);
    bindButton(cmdResetJoins, s.cmdResetJoins, pictures);
    bindList(lstJoinCompare, s.lstJoinCompare);
    bindControl(imgLock, s.imgLock);
    bindControl(imgUnlock, s.imgUnlock);
    bindJoinGrid(dgrJoins, dgrJoinsGrid, tabPage[1], s.dgrJoins);
    bindPlacedList(lstJoinCompare, s.lstJoinCompare);

    // Select Fields
    bindFrame(fraFields, s.fraFields);
    bindLabel(lblFieldFrom, s.lblFieldFrom);
    bindLabel(lblFieldTo, s.lblFieldTo);
    bindList(lstPymFieldFrom, s.lstPymFieldFrom);
    bindList(lstPymFieldTo, s.lstPymFieldTo);
    bindButton(cmdPymFieldRight, s.cmdPymFieldRight);
    bindButton(cmdPymFieldRightAll, s.cmdPymFieldRightAll);
    bindButton(cmdPymFieldLeft, s.cmdPymFieldLeft);
    bindButton(cmdPymFieldLeftAll, s.cmdPymFieldLeftAll);

    // Build Query
    bindLabel(lblBuildQuery, s.lblBuildQuery);
    bindFrame(fraQueryOptions, s.fraQueryOptions);
    bindOptions({optQuery[0], optQuery[1], optQuery[2]}, s.optQuery);
    bindButton(cmdEditWhere, s.cmdEditWhere, pictures);
    bindButton(cmdEditGroup, s.cmdEditGroup, pictures);
    bindButton(cmdEditOrder, s.cmdEditOrder, pictures);
    bindButton(cmdCalcField, s.cmdCalcField, pictures);
    bindButton(cmdEditCalcField, s.cmdEditCalcField, pictures);
    bindFrame(fraOpenSave, s.fraOpenSave);
    bindButton(cmdSaveQuery, s.cmdSaveQuery);
    bindButton(cmdDeleteQuery, s.cmdDeleteQuery);
    bindButton(cmdResetSQL, s.cmdResetSQL);
    bindFrame(fraExecute, s.fraExecute);
    bindButton(cmdRunQuery, s.cmdRunQuery, pictures);
    bindButton(cmdCreateView, s.cmdCreateView, pictures);
    // The preview: the mode's access key stays, an "&" the user typed shows as typed.
    bindFrame(fraBuildQuery, s.fraBuildQuery, [](const QString& caption) {
        return caption.startsWith(u'&') ? QStringLiteral("&") + QString(caption.mid(1)).replace(u'&', QStringLiteral("&&"))
                                        : QString(caption).replace(u'&', QStringLiteral("&&"));
    });
    bindLabel(lblSelField, s.lblSelField);
    bindLabel(Label2, s.Label2);
    bindLabel(lblValue1, s.lblValue1);
    bindLabel(lblValue2, s.lblValue2);
    bindList(lstSelectedFields, s.lstSelectedFields);
    bindList(lstOperands, s.lstOperands);
    bindCombo(cmbAvailableValues1, s.cmbAvailableValues1);
    bindCombo(cmbAvailableValues2, s.cmbAvailableValues2);
    bindButton(cmdFieldValues, s.cmdFieldValues, pictures);
    bindButton(cmdCommit, s.cmdCommit, pictures);
    bindOptions({optAndOr[0], optAndOr[1]}, s.optAndOr);
    for (int i = 0; i < 2; ++i)
        bindLabel(lblSQLLabel[i], s.lblSQLLabel[i]);
    bindCheckBox(chkDistinct, s.chkDistinct);
    bindLabel(lblTopX, s.lblTopX);
    bindTextBox(txtTopX, s.txtTopX);
    bindCheckBox(chkPercent, s.chkPercent);
    bindButton(cmdSQLView, s.cmdSQLView);
    bindButton(cmdSplit, s.cmdSplit);
    bindButton(cmdDeleteSplit, s.cmdDeleteSplit);
    for (QWidget* w : std::initializer_list<QWidget*>{chkDistinct, cmdSQLView, lblTopX, txtTopX, chkPercent, cmdSplit,
                                                      cmdDeleteSplit, lblSQLLabel[0], lblSQLLabel[1]})
        collapseWhenHidden(w);
    bindControl(fraTxt, s.fraTxt);
    bindTextBox(txtField, s.txtField);
    bindTextBox(txtValue, s.txtValue);
    bindTextBox(txtOr[0], s.txtOr[0]);
    bindCriteriaGrid(dgrSQL, s.dgrSQL);
    for (QWidget* w : std::initializer_list<QWidget*>{fraTxt, dgrSQL})
        collapseWhenHidden(w);

    // The rich text boxes: text, colour runs, bold.
    const auto bindRich = [](forms::RichTextBox* box, RichTextState& st) {
        bindControl(box, st);   // its first look; the observer below takes over
        // A statement of many thousand characters is laid out once for its
        // text and once for all its colours, never once a colour run.
        const auto colour = [box, &st] {
            QList<forms::RichTextBox::ColourRun> runs;
            runs.reserve(st.colouring().spans.size());
            for (const querymodel::ColorSpan& span : st.colouring().spans)
                runs.append({span.start, span.length, span.color});
            box->paintRuns(runs);
            box->setSelStart(st.colouring().selStart);
            box->setSelLength(0);
        };
        const auto embolden = [box, &st] {
            if (box->font().bold() == st.bold())
                return;
            QFont f = box->font();
            f.setBold(st.bold());
            box->setFont(f);
        };
        box->setText(st.text());
        colour();
        embolden();
        QPointer<forms::RichTextBox> guard(box);
        st.setObserver([guard, &st, colour, embolden](const StateChange& change) {
            if (!guard)
                return;
            // A new text starts black, as the model's text is followed by
            // its colours.
            if (change.kind == StateChange::Text) {
                guard->setText(st.text());
            } else if (change.kind == StateChange::Colours) {
                colour();
            } else if (change.kind == StateChange::Font) {
                embolden();
            }
            else if (change.kind == StateChange::Enabled)
                guard->setEnabled(st.enabled());
            else if (change.kind == StateChange::Visible)
                guard->setVisible(st.visible());
            else if (change.kind == StateChange::ToolTip)
                guard->setToolTip(st.toolTip());
        });
    };
    bindRich(txtSQL, s.txtSQL);
    collapseWhenHidden(txtSQL);

    // Query Results
    bindLabel(lblQueryResults, s.lblQueryResults);
    dgrQueryResultsGrid = bindGridSlot(dgrQueryResults, s.dgrQueryResults);
    dgrQueryResultsGrid->setReadOnly(true);
    bindRich(txtSQLErrors, s.txtSQLErrors);
    bindFrame(fraQueryResults, s.fraQueryResults);
    bindButton(cmdAsc, s.cmdAsc, pictures);
    bindButton(cmdDesc, s.cmdDesc, pictures);
    bindButton(cmdResAddSplit, s.cmdResAddSplit);
    bindButton(cmdResDeleteSplit, s.cmdResDeleteSplit);
    bindFrame(fraExcel, s.fraExcel);
    bindButton(cmdExcel, s.cmdExcel, pictures);
}

frmKel::~frmKel()
{
    forms::removeLoadedForm(this);
    if (t_current == this)
        t_current.clear();
    // The widgets go before the state they show.
    const QList<QWidget*> children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
}

bool frmKel::load()
{
    if (m_loaded)
        return true;
    m_loaded = true;
    forms::addLoadedForm(this, kFormName);
    if (m_presenter.Load())
        return true;
    Unload();
    return false;
}

void frmKel::Show(bool modal, QWidget* centreOn)
{
    QPointer<frmKel> self(this);
    if (!load() || !self || !m_loaded)
        return;
    placeCentred(centreOn);
    if (!modal) {
        show();
        return;
    }
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(this, &frmKel::unloaded, &loop, &QEventLoop::quit);
    show();
    if (self && m_loaded)
        loop.exec(QEventLoop::DialogExec);
}

bool frmKel::Unload()
{
    if (!m_loaded || m_unloading)
        return !m_loaded;
    m_unloading = true;
    int cancel = 0;
    forms::guarded([&] { m_presenter.Form_QueryUnload(cancel, 0); });
    if (cancel != 0) {
        m_unloading = false;
        return false;
    }
    hide();
    forms::guarded([&] { m_presenter.Form_Unload(); });
    m_loaded = false;
    m_unloading = false;
    forms::removeLoadedForm(this);
    if (t_current == this)
        t_current.clear();
    emit unloaded();
    // The window object is discarded; a later showing makes a new one.
    deleteLater();
    return true;
}

void frmKel::closeEvent(QCloseEvent* event)
{
    // The close box, the exit button and the system all follow the one
    // closing rule; the unload itself hides the window.
    event->ignore();
    if (m_loaded)
        Unload();
}

void frmKel::resized()
{
    if (m_loaded && !m_unloading)
        forms::guarded([&] { m_presenter.Form_Resize(); });
}

void frmKel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    resized();
}

void frmKel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    resized();
}

void frmKel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A restore from the minimised state counts as a resize.
    if (event->type() == QEvent::WindowStateChange) {
        // The state follows the end user's minimising and restoring.
        state().form.setWindowState(isMinimized() ? 1 : isMaximized() ? 2 : 0);
        if (!(windowState() & Qt::WindowMinimized))
            resized();
    }
}

void frmKel::applyWindowState()
{
    switch (state().form.windowState()) {
    case 1:
        if (!isMinimized())
            showMinimized();
        break;
    case 2:
        if (!isMaximized())
            showMaximized();
        break;
    default:
        if (isMinimized() || isMaximized())
            showNormal();
        break;
    }
}

void frmKel::placeCentred(QWidget* centreOn)
{
    if (m_placed)
        return;
    m_placed = true;
    QRect area;
    if (centreOn && centreOn->window())
        area = centreOn->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

void frmKel::setFocusOn(const QString& controlName)
{
    QWidget* control = findChild<QWidget*>(controlName);
    if (control && control->isEnabled() && control->isVisibleTo(this))
        control->setFocus(Qt::OtherFocusReason);
}

void frmKel::requestClose()
{
    close();
}

void frmKel::dropModuleReference()
{
    if (t_current == this)
        t_current.clear();
}
