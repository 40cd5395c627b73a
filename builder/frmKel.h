#pragma once

#include "builder/frmKelPresenter.h"
#include "builder/frmKelView.h"

#include <QWidget>

class QPushButton;
class QStatusBar;
class QTabWidget;

// The builder window. At most one exists per user-interface thread: the
// module's reference (current()) names it while it is loaded. While loaded
// it is one of the library's loaded windows under the name "frmKel". Its
// unload discards it; the next showing makes a new one and loads it again.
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

    QTabWidget* TabKel = nullptr;
    QWidget* tabPage[5] = {};   // the five tabs' pages, filled by their tabs' code
    QStatusBar* stbOrv = nullptr;
    QPushButton* cmdExit = nullptr;

    // frmKelView
    QString caption() const override;
    void setCaption(const QString& caption) override;
    void setIcon(const automation::PicturePtr& icon) override;
    void setStatusText(const QString& text) override;
    void captionControlsByTag(int first, int last) override;
    void requestClose() override;
    void dropModuleReference() override;
    int currentTab() const override;
    void setCurrentTab(int tabIndex) override;
    void setTabEnabled(int tabIndex, bool enabled) override;
    void setTabVisible(int tabIndex, bool visible) override;
    void setBusyPointer(bool busy) override;

signals:
    // The unload has run.
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    frmKel();
    bool load();
    void placeCentred(QWidget* centreOn);

    frmKelPresenter m_presenter;
    bool m_loaded = false;
    bool m_unloading = false;
    bool m_placed = false;
    bool m_busy = false;
};

// Sets the text of panel 1 of the current builder window's status bar. It
// has no handling of its own: without a loaded window it raises
// core::RuntimeError 91 to its caller.
void SetStatusText(const QString& text);
