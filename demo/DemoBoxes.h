#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

// The demo's message boxes, all with an OK button only. Tests put a recorder
// in place of the real box.
namespace demo {

struct Box {
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
};

using BoxHandler = std::function<void(const Box&)>;

void showBox(QWidget* owner, const Box& box);
// Installs a handler (an empty one restores the real box); returns the one it replaces.
BoxHandler setBoxHandler(BoxHandler handler);

} // namespace demo
