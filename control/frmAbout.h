#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The control's about box: the product, its maker, and links to the maker's
// web site and support address.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    // The addresses are settings, so a build for a customer can carry its own.
    static QString webAddress();
    static QString supportAddress();

    QLabel* lblTitle = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblWeb = nullptr;
    QLabel* lblSupport = nullptr;
    QPushButton* cmdOK = nullptr;

    void lblWeb_Click();
    void lblSupport_Click();
    void cmdOK_Click();

    // Shows the box modally; the window is built anew on every showing.
    static void showModal(QWidget* parent = nullptr);
};
