#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace datalink {

// Composes a connection string in the forms the data layer recognises:
// a database file ("MS Access"), a workbook ("MS Excel") or a server
// ("SQL Server"), and can try it before it is returned.
class DataLinkDialog : public QDialog {
    Q_OBJECT
public:
    enum Kind { Access = 0, Excel = 1, SqlServer = 2 };

    explicit DataLinkDialog(QWidget* parent = nullptr);

    QString connectionString() const;

    // For tests and callers that preset the dialog.
    QComboBox* kindBox() const { return m_kind; }
    QLineEdit* fileEdit() const { return m_file; }
    QLineEdit* serverEdit() const { return m_server; }
    QLineEdit* databaseEdit() const { return m_database; }
    QLineEdit* userEdit() const { return m_user; }
    QLineEdit* passwordEdit() const { return m_password; }
    QPushButton* testButton() const { return m_test; }

    // Opens the composed string and says whether it connects.
    bool testConnection();

private:
    void browse();
    void updateButtons();

    QComboBox* m_kind;
    QStackedWidget* m_pages;
    QLineEdit* m_file;
    QPushButton* m_browse;
    QLineEdit* m_server;
    QLineEdit* m_database;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QPushButton* m_test;
    QPushButton* m_ok;
};

} // namespace datalink
