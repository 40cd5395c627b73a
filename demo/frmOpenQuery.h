#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Asks for the saved query to open: a path typed in, or the builder's own
// Open dialog. Its close box cancels the launch (exec() gives Rejected).
class frmOpenQuery : public QDialog {
    Q_OBJECT

public:
    explicit frmOpenQuery(QWidget* owner);

    QGroupBox* fraOptions;
    QRadioButton* optQueryOpen[2];
    QLineEdit* txtQueryName;
    QPushButton* cmdQueryOK;

private:
    void optQueryOpen_Click(int Index);
    void txtQueryName_Change();
    void cmdQueryOK_Click();
};
