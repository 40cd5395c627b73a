#pragma once

#include <QWidget>

#include <functional>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// What the page needs of the control it edits: its properties, by name.
class PropertyPageTarget {
public:
    virtual ~PropertyPageTarget() = default;
    virtual QVariant pageProperty(const QString& name) const = 0;
    virtual void setPageProperty(const QString& name, const QVariant& value) = 0;
};

// The control's design-time property page "Connection": the connection
// string (typed or composed in the connection dialog), the timeouts, the
// command type and the tables the builder offers.
class OrvConnection : public QWidget {
    Q_OBJECT
public:
    explicit OrvConnection(QWidget* parent = nullptr);
    ~OrvConnection() override;

    // The design environment hands the page its selected controls; the page
    // works on the first one.
    void SelectionChanged(const QList<PropertyPageTarget*>& selectedControls);
    void ApplyChanges();

    bool changed() const { return m_changed; }
    void setChanged(bool changed);

    QGroupBox* Frame1 = nullptr;
    QLabel* lblPymDataProvider[3] = {};
    QLineEdit* txtKelDataConnection = nullptr;
    QPushButton* cmdBuildConnection = nullptr;
    QLineEdit* txtConnectionTimeout = nullptr;
    QLineEdit* txtCommandTimeout = nullptr;
    QLabel* lblPymCommandType = nullptr;
    QComboBox* cmbKelCommandType = nullptr;
    QLabel* Label1 = nullptr;
    QListWidget* lstKelSelTables = nullptr;
    QLabel* lblPymTable = nullptr;
    QListWidget* lstKelSelectedTables = nullptr;

    QString sPageTableString;

signals:
    // The page was marked changed: the design environment offers Apply.
    void changedFlagSet();

private:
    void txtKelDataConnection_Change();
    void cmdBuildConnection_Click();
    void cmbKelCommandType_Change();
    void lstKelSelTables_Click();
    void lstKelSelectedTables_Click();
    void timeoutChange(QLineEdit* box);
    void FillPickListFromSchema();

    PropertyPageTarget* m_target = nullptr;
    bool m_changed = false;
};
