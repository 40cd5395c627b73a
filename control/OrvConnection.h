#pragma once

#include "platform/automation/PropertyPage.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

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
// command type and the tables the builder offers. A container creates it by
// its class id and hands it controls; it reads and writes their properties
// late-bound.
class OrvConnection : public automation::PropertyPage {
    Q_OBJECT
    Q_CLASSINFO("ClassID", "{b3803acb-b13b-4bab-931a-bd4da16ac272}")
public:
    explicit OrvConnection(QWidget* parent = nullptr);
    ~OrvConnection() override;

    // automation::PropertyPage
    void setObjects(const QList<QObject*>& objects) override;
    void applyChanges() override;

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
    void setCommandTypeText(const QString& text);
    void lstKelSelTables_Click();
    void lstKelSelectedTables_Click();
    void timeoutChange(QLineEdit* box);
    void FillPickListFromSchema();

    PropertyPageTarget* m_target = nullptr;
    bool m_changed = false;
    std::vector<std::unique_ptr<PropertyPageTarget>> m_objects;   // the containers' controls
};
