#pragma once

#include "platform/automation/Picture.h"
#include "querymodel/KeywordColouring.h"

#include <QString>

// What the builder window's presenter needs of its widgets. The Qt window
// implements it; headless tests use a plain implementation. Controls of the
// tabs answer as empty controls until their tab is laid out, so a tab that
// has none yet reads as one with nothing selected and nothing listed.
class frmKelView {
public:
    virtual ~frmKelView() = default;

    // The window.
    virtual QString caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual void setIcon(const automation::PicturePtr& icon) = 0;
    // Panel 1 of the status bar stbOrv.
    virtual void setStatusText(const QString& text) = 0;
    // Gives every control whose Tag holds a number first..last the caption
    // of that resource string.
    virtual void captionControlsByTag(int first, int last) = 0;
    // Asks the window to close; its closing rule decides.
    virtual void requestClose() = 0;
    // The unload lets go of the module's reference to the window.
    virtual void dropModuleReference() {}

    // The tab control TabKel.
    virtual int currentTab() const = 0;
    virtual void setCurrentTab(int tabIndex) = 0;
    virtual void setTabEnabled(int tabIndex, bool enabled) = 0;
    virtual void setTabVisible(int tabIndex, bool visible) = 0;

    // Select Tables and Select Fields tabs.
    virtual int lstPymTableToCount() const { return 0; }
    virtual int lstPymFieldToCount() const { return 0; }
    virtual int lstPymFieldFromCount() const { return 0; }

    // Build Query tab.
    virtual int lstSelectedFieldsIndex() const { return -1; }
    virtual QString lstSelectedFieldsText() const { return {}; }
    virtual void lstSelectedFieldsClear() {}
    virtual void lstSelectedFieldsAddItem(const QString&) {}
    virtual QString lstOperandsText() const { return {}; }
    virtual void setLstOperandsEnabled(bool) {}
    virtual QString cmbAvailableValues1Text() const { return {}; }
    virtual QString cmbAvailableValues2Text() const { return {}; }
    virtual void setCmbAvailableValues1Enabled(bool) {}
    virtual void setCmbAvailableValues2Enabled(bool) {}
    virtual int optQueryIndex() const { return 0; }
    virtual void setOptQueryIndex(int) {}
    virtual int optAndOrIndex() const { return 0; }
    virtual bool chkDistinctTicked() const { return false; }
    virtual bool chkPercentTicked() const { return false; }
    virtual QString txtTopXText() const { return {}; }
    virtual void setFraQueryOptionsEnabled(bool) {}
    virtual void setCmdRunQueryEnabled(bool) {}
    virtual void setCmdFieldValuesEnabled(bool) {}
    virtual QString txtSQLText() const { return {}; }
    virtual void setTxtSQLText(const QString&) {}
    virtual void setTxtSQLVisible(bool) {}
    virtual void colorTxtSQL(const querymodel::KeywordColouring&) {}

    // The busy pointer; false restores the default pointer.
    virtual void setBusyPointer(bool) {}
};
