/*
 * Checks that a control's terminate() runs exactly once, however the control comes to its end. A
 * control that counts its terminate() calls is put on a window, ended in one of four ways, and
 * then whatever remains is torn down while the count must stay at 1.
 */
#include "platform/automation/Control.h"
#include "platform/automation/PropertyBag.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

class CountingControl : public automation::Control {
public:
    explicit CountingControl(int* ends, QWidget* parent = nullptr)
        : Control(parent)
        , m_ends(ends)
    {
    }
    // end() is called here because a virtual call from the base destructor would no longer reach
    // this class's terminate().
    ~CountingControl() override { end(); }
    QUuid classId() const override { return {}; }
    void initProperties() override {}
    void readProperties(const automation::PropertyBag&) override {}
    void writeProperties(automation::PropertyBag&) override {}
    void terminate() override { ++*m_ends; }

private:
    // The counter belongs to the test, so it can still be read after the control is gone.
    int* m_ends;
};

TEST(ControlEnd, TerminateRunsOnceWhicheverWayTheControlGoes)
{
    struct Way {
        const char* name;
        // Ends the control on the window; gives back what is left to delete.
        std::function<void(std::unique_ptr<QWidget>& window, CountingControl* control)> go;
    };
    const Way ways[] = {
        {"the host window is deleted", [](auto& window, auto*) { window.reset(); }},
        {"the control is deleted", [](auto&, auto* control) { delete control; }},
        {"the application leaves its event loop",
         [](auto&, auto*) {
             // The zero timer fires once exec() is running, so the loop starts and then leaves at
             // once.
             QTimer::singleShot(0, qApp, &QCoreApplication::quit);
             QCoreApplication::exec();
         }},
        {"end() before any of them", [](auto&, auto* control) { control->end(); }},
    };
    for (const Way& way : ways) {
        int ends = 0;
        auto window = std::make_unique<QWidget>();
        // The window is the parent and owns the control: deleting the window deletes it, and
        // deleting the control first takes it off the window.
        auto* control = new CountingControl(&ends, window.get());
        way.go(window, control);
        EXPECT_EQ(ends, 1) << way.name;
        // Whatever of the host is left goes as well, without a second end.
        QCoreApplication::sendPostedEvents();
        window.reset();
        EXPECT_EQ(ends, 1) << way.name;
    }
}

} // namespace
