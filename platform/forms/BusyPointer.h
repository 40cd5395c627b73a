#pragma once

namespace forms {

// The busy (hourglass) pointer for the life of a guard. Guards nest: each
// one pushes Qt's override cursor and pops it again, so the default pointer
// comes back only when the outermost guard ends. Without a GUI application
// only the count is kept.
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

    // Guards alive on this thread.
    static int depth();
};

} // namespace forms
