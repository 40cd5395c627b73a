#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;

// Asks whether the builder opens on the sample database or on a connection
// the user composes. Its close box cancels the launch (exec() gives Rejected).
class frmNewUseConnection : public QDialog {
    Q_OBJECT

public:
    explicit frmNewUseConnection(QWidget* owner);

    QGroupBox* fraOptions;
    QRadioButton* optConnection[2];
    QPushButton* cmdQueryOK;

private:
    void optConnection_Click(int Index);
    void cmdQueryOK_Click();
};
