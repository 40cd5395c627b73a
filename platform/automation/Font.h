#pragma once

#include <QFont>
#include <QObject>
#include <memory>

namespace automation {

class Font;
using FontPtr = std::shared_ptr<Font>;

// A font object: shared by reference, so that whoever holds it (a control's
// property, a settings copy, the window that uses it) sees the same object
// and its changes. Its properties can be read and set late-bound.
class Font : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(double Size READ size WRITE setSize NOTIFY changed)
    Q_PROPERTY(bool Bold READ bold WRITE setBold NOTIFY changed)
    Q_PROPERTY(bool Italic READ italic WRITE setItalic NOTIFY changed)
    Q_PROPERTY(bool Underline READ underline WRITE setUnderline NOTIFY changed)
    Q_PROPERTY(bool Strikethrough READ strikethrough WRITE setStrikethrough NOTIFY changed)

public:
    static FontPtr create(const QFont& font = QFont());

    QFont font() const { return m_font; }
    void setFont(const QFont& font);

    QString name() const { return m_font.family(); }
    void setName(const QString& name);
    double size() const { return m_font.pointSizeF(); }
    void setSize(double points);
    bool bold() const { return m_font.bold(); }
    void setBold(bool on);
    bool italic() const { return m_font.italic(); }
    void setItalic(bool on);
    bool underline() const { return m_font.underline(); }
    void setUnderline(bool on);
    bool strikethrough() const { return m_font.strikeOut(); }
    void setStrikethrough(bool on);

signals:
    void changed();

private:
    explicit Font(const QFont& font) : m_font(font) {}
    QFont m_font;
};

} // namespace automation

Q_DECLARE_METATYPE(automation::FontPtr)
