#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <memory>

namespace automation {

class Picture;
using PicturePtr = std::shared_ptr<Picture>;

// A picture object, shared by reference like Font. An empty picture has no
// image: it is what loading from an empty file name gives.
class Picture : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Width READ width)
    Q_PROPERTY(int Height READ height)

public:
    static PicturePtr create(const QImage& image = QImage());
    // "" gives an empty picture; a file that is no image fails with
    // RuntimeError 481 (invalid picture).
    static PicturePtr load(const QString& path);

    const QImage& image() const { return m_image; }
    bool isEmpty() const { return m_image.isNull(); }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }

private:
    explicit Picture(const QImage& image) : m_image(image) {}
    QImage m_image;
};

} // namespace automation

Q_DECLARE_METATYPE(automation::PicturePtr)
