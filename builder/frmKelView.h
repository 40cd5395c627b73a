#pragma once

class QString;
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
    // Puts the keyboard focus on the named control (a disabled or hidden
    // one takes none).
    virtual void setFocusOn(const QString& controlName) {}
};
