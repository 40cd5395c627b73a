#pragma once

#include <QWidget>
#include <functional>

// Captions a window's controls from the resource string table: walks the
// numbers first..last in ascending order and gives every control whose Tag
// (the dynamic property "Tag", a number or a numeric text) holds that number
// the text of that number as its caption, with its access-key marks shown
// as Qt mnemonics. handles picks the kinds of control the window captions;
// by default labels, buttons, check boxes, option buttons and frames.
void captionControlsByTag(QWidget* window, int first, int last,
                          const std::function<bool(QWidget*)>& handles = {});
