#pragma once

class QWidget;

// What the builder window's presenter needs of its window beyond the
// controls' state: closing, letting go of the module's reference, and the
// owner of the dialogs it shows. The Qt window implements it; headless tests
// use a plain implementation.
class frmKelView {
public:
    virtual ~frmKelView() = default;

    // Asks the window to close; its closing rule decides.
    virtual void requestClose() = 0;
    // The unload lets go of the module's reference to the window.
    virtual void dropModuleReference() {}
    // The window dialogs are shown over (nullptr headless).
    virtual QWidget* dialogOwner() { return nullptr; }
    // Gives the keyboard focus to the named control ("optQuery(0)"). An
    // option button that takes the focus is not selected by it.
    virtual void setFocusTo(const QString& controlName) { (void)controlName; }
};
