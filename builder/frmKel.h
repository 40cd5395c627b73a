#pragma once

#include "builder/frmKelPresenter.h"
#include "builder/frmKelView.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;

namespace forms {
class DataGrid;
class RichTextBox;
}

// The builder window. At most one exists per user-interface thread: the
// module's reference (current()) names it while it is loaded. While loaded
// it is one of the library's loaded windows under the name "frmKel". Its
// unload discards it; the next showing makes a new one and loads it again.
//
// Every named control is a widget member of the same name, laid out in the
// fixed size and bound to its state in the presenter (frmKelState); the
// widgets only show that state and pass the user's changes to it. The three
// grids are containers here: the grid widgets go inside them.
class frmKel : public QWidget, public frmKelView {
    Q_OBJECT

public:
    static constexpr int kWidthTwips = 10275;
    static constexpr int kHeightTwips = 7170;

    // The current window, or nullptr.
    static frmKel* current();
    // The current window, made (not yet loaded) when there is none.
    static frmKel* instance();
    // Unloads the current window, if one is loaded; returns false when its
    // closing question kept it open.
    static bool unloadCurrent();

    ~frmKel() override;

    // Loads the window when it is not loaded yet and shows it. Modal: returns
    // once the window has closed, every window event inside the call.
    // Modeless: returns once it is loaded and shown. The window opens
    // centred on centreOn (the screen when there is none); it has no owner.
    void Show(bool modal, QWidget* centreOn = nullptr);
    // Runs the closing rule and, unless it keeps the window open, the unload.
    bool Unload();

    bool isLoaded() const { return m_loaded; }
    frmKelPresenter& presenter() { return m_presenter; }
    frmKelState& state() { return m_presenter.state(); }

    QTabWidget* TabKel = nullptr;
    std::array<QWidget*, 5> tabPage = {};
    QStatusBar* stbOrv = nullptr;
    QPushButton* cmdExit = nullptr;

    // Select Tables
    QGroupBox* fraTableText = nullptr;
    QLabel *lblTableFrom = nullptr, *lblTableTo = nullptr;
    QListWidget *lstPymTableSelection = nullptr, *lstPymTableTo = nullptr;
    QPushButton *cmdPymTableRight = nullptr, *cmdPymTableRightAll = nullptr, *cmdPymTableLeft = nullptr,
                *cmdPymTableLeftAll = nullptr;

    // Build Joins
    QGroupBox* fraJoins = nullptr;
    QLabel *lblJoinTableFrom = nullptr, *lblJoinTableTo = nullptr, *lblJoinType = nullptr,
           *lblJoinFieldFrom = nullptr, *lblJoinFieldTo = nullptr, *lblJoins = nullptr;
    std::array<QComboBox*, 2> cmbJoinTables = {};
    QComboBox* cmbJoinType = nullptr;
    QPushButton *cmdlockTables = nullptr, *cmdAddJoin = nullptr, *cmdResetJoins = nullptr;
    std::array<QListWidget*, 2> lstJoinFields = {};
    QListWidget* lstJoinCompare = nullptr;
    QLabel *imgLock = nullptr, *imgUnlock = nullptr;
    QFrame* dgrJoins = nullptr;
    forms::DataGrid* dgrJoinsGrid = nullptr;   // inside dgrJoins

    // Select Fields
    QGroupBox* fraFields = nullptr;
    QLabel *lblFieldFrom = nullptr, *lblFieldTo = nullptr;
    QListWidget *lstPymFieldFrom = nullptr, *lstPymFieldTo = nullptr;
    QPushButton *cmdPymFieldRight = nullptr, *cmdPymFieldRightAll = nullptr, *cmdPymFieldLeft = nullptr,
                *cmdPymFieldLeftAll = nullptr;

    // Build Query
    QLabel* lblBuildQuery = nullptr;
    QGroupBox* fraQueryOptions = nullptr;
    std::array<QRadioButton*, 3> optQuery = {};
    QPushButton *cmdEditWhere = nullptr, *cmdEditGroup = nullptr, *cmdEditOrder = nullptr, *cmdCalcField = nullptr,
                *cmdEditCalcField = nullptr;
    QGroupBox* fraOpenSave = nullptr;
    QPushButton *cmdSaveQuery = nullptr, *cmdDeleteQuery = nullptr, *cmdResetSQL = nullptr;
    QGroupBox* fraExecute = nullptr;
    QPushButton *cmdRunQuery = nullptr, *cmdCreateView = nullptr;
    QGroupBox* fraBuildQuery = nullptr;
    QLabel *lblSelField = nullptr, *Label2 = nullptr, *lblValue1 = nullptr, *lblValue2 = nullptr;
    QListWidget *lstSelectedFields = nullptr, *lstOperands = nullptr;
    QComboBox *cmbAvailableValues1 = nullptr, *cmbAvailableValues2 = nullptr;
    QPushButton *cmdFieldValues = nullptr, *cmdCommit = nullptr;
    std::array<QRadioButton*, 2> optAndOr = {};
    std::array<QLabel*, 2> lblSQLLabel = {};
    QCheckBox *chkDistinct = nullptr, *chkPercent = nullptr;
    QLabel* lblTopX = nullptr;
    QLineEdit* txtTopX = nullptr;
    QPushButton *cmdSQLView = nullptr, *cmdSplit = nullptr, *cmdDeleteSplit = nullptr;
    forms::RichTextBox* txtSQL = nullptr;
    forms::DataGrid* dgrSQL = nullptr;
    QFrame* fraTxt = nullptr;
    QLineEdit *txtField = nullptr, *txtValue = nullptr;
    std::array<QLineEdit*, 1> txtOr = {};

    // Query Results
    QLabel* lblQueryResults = nullptr;
    QFrame* dgrQueryResults = nullptr;
    forms::DataGrid* dgrQueryResultsGrid = nullptr;   // inside dgrQueryResults
    forms::RichTextBox* txtSQLErrors = nullptr;
    QGroupBox* fraQueryResults = nullptr;
    QPushButton *cmdAsc = nullptr, *cmdDesc = nullptr, *cmdResAddSplit = nullptr, *cmdResDeleteSplit = nullptr;
    QGroupBox* fraExcel = nullptr;
    QPushButton* cmdExcel = nullptr;

    // frmKelView
    void requestClose() override;
    void dropModuleReference() override;
    QWidget* dialogOwner() override { return this; }
    void setFocusOn(const QString& controlName) override;

signals:
    // The unload has run.
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    frmKel();
    bool load();
    void placeCentred(QWidget* centreOn);
    void buildSelectTables();
    void buildBuildJoins();
    void buildSelectFields();
    void buildBuildQuery();
    void buildQueryResults();
    void bindWindow();
    void resized();
    void applyWindowState();

    frmKelPresenter m_presenter;
    bool m_loaded = false;
    bool m_unloading = false;
    bool m_placed = false;
};

// Sets the text of panel 1 of the current builder window's status bar. It
// has no handling of its own: without a loaded window it raises
// core::RuntimeError 91 to its caller.
void SetStatusText(const QString& text);
