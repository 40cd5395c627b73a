#pragma once

#include <QString>

// The resource string table: numbered user-interface texts (captions, tool
// tips, messages, message titles), 101 to 224 and 230 to 246.

// The text numbered iLanguageBase + number (kel().iLanguageBase, which stays
// 0). RuntimeError 326 for a number without a text, 6 when the sum leaves
// the 16-bit range.
QString resourceText(int number);

// The text stored under exactly this number, without the language base.
QString resourceTextById(int id);
bool hasResourceText(int id);
