/*
 * Shows a message box, or passes it to an installed handler instead, in which case no window opens
 * and the caller does not wait.
 */
#include "DemoBoxes.h"

namespace demo {

namespace {
BoxHandler& handler()
{
    static BoxHandler h;
    return h;
}
}

void showBox(QWidget* owner, const Box& box)
{
    if (handler()) {
        handler()(box);
        return;
    }
    QMessageBox message(box.icon, box.title, box.text, QMessageBox::Ok, owner);
    message.exec();
}

BoxHandler setBoxHandler(BoxHandler h)
{
    return std::exchange(handler(), std::move(h));
}

} // namespace demo
