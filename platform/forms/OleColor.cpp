#include "platform/forms/OleColor.h"

namespace forms {

namespace {

QPalette::ColorRole systemRole(quint32 index)
{
    switch (index) {
    case 2:    // active caption
    case 13:   // highlight
        return QPalette::Highlight;
    case 9:    // caption text
    case 14:   // highlight text
        return QPalette::HighlightedText;
    case 5:    // window background
        return QPalette::Base;
    case 8:    // window text
        return QPalette::Text;
    case 17:   // grey text
        return QPalette::PlaceholderText;
    case 18:   // button text
        return QPalette::ButtonText;
    case 20:   // 3-D highlight
        return QPalette::Light;
    case 16:   // button shadow
        return QPalette::Mid;
    case 21:   // 3-D dark shadow
        return QPalette::Dark;
    case 23:   // tooltip text
        return QPalette::ToolTipText;
    case 24:   // tooltip background
        return QPalette::ToolTipBase;
    case 4:    // menu bar
    case 15:   // button face
    default:
        return QPalette::Button;
    }
}

} // namespace

QColor oleColour(quint32 colour, const QPalette& palette)
{
    if (colour & 0x80000000u)
        return palette.color(QPalette::Active, systemRole(colour & 0xFFu));
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

} // namespace forms
