#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace automation {

// A property page: a widget a container shows at design time to edit the
// properties of the controls it is given. The page edits its own fields and
// writes them to its objects (late-bound, through their setters) only when
// the container asks it to apply. Pages are classes of a component library
// like controls, created by their class identifier.
class PropertyPage : public QWidget {
    Q_OBJECT

public:
    explicit PropertyPage(QWidget* parent = nullptr);
    ~PropertyPage() override;

    // The controls whose properties the page shows; the page reads them here.
    virtual void setObjects(const QList<QObject*>& objects) = 0;
    // Writes the page's fields to its objects.
    virtual void applyChanges() = 0;

    bool isDirty() const { return m_dirty; }

signals:
    void dirtyChanged(bool dirty);

protected:
    void setDirty(bool dirty);

private:
    bool m_dirty = false;
};

} // namespace automation
