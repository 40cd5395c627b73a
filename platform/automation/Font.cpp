/*
 * Wraps a QFont in a shared object whose setters change the stored font and then emit changed(),
 * without comparing the old value with the new.
 */
#include "Font.h"

namespace automation {

FontPtr Font::create(const QFont& font)
{
    // The constructor is private, which std::make_shared could not reach.
    return FontPtr(new Font(font));
}

void Font::setFont(const QFont& font)
{
    m_font = font;
    emit changed();
}

void Font::setName(const QString& name)
{
    m_font.setFamily(name);
    emit changed();
}

void Font::setSize(double points)
{
    // QFont accepts only sizes above zero, so another value leaves the size as it was.
    if (points > 0)
        m_font.setPointSizeF(points);
    emit changed();
}

void Font::setBold(bool on)
{
    m_font.setBold(on);
    emit changed();
}

void Font::setItalic(bool on)
{
    m_font.setItalic(on);
    emit changed();
}

void Font::setUnderline(bool on)
{
    m_font.setUnderline(on);
    emit changed();
}

void Font::setStrikethrough(bool on)
{
    m_font.setStrikeOut(on);
    emit changed();
}

} // namespace automation
