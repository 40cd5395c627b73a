// A property bag file loaded for a control. Any file either loads or is
// refused with 321 (damaged, foreign, another class); one that loads saves
// and loads again with the same keys in the same order.
#include "FuzzSupport.h"

#include "platform/automation/PropertyBag.h"
#include "platform/core/ErrorInfo.h"

#include <QGuiApplication>

namespace {

const QUuid kClass(QStringLiteral("{6f1b2a7e-3c4d-4e5f-8a9b-0c1d2e3f4a5b}"));

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Fonts and pictures in a bag need the GUI types.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString input = fuzz::scratchFile(QStringLiteral("input.bag"));
    static const QString again = fuzz::scratchFile(QStringLiteral("again.bag"));
    fuzz::writeFile(input, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    automation::PropertyBag bag;
    try {
        bag = automation::PropertyBag::loadFromFile(input, kClass);
    } catch (const core::RuntimeError& e) {
        fuzz::require(e.number() == 321, "a bag that cannot be read is refused with 321", e.description());
        return 0;
    }
    bag.saveToFile(again, kClass);
    const automation::PropertyBag back = automation::PropertyBag::loadFromFile(again, kClass);
    fuzz::require(back.keys() == bag.keys(), "a loaded bag saves and loads with the same keys");
    return 0;
}
