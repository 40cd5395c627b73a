#pragma once

#include <Qt>

class QDialog;
class QGroupBox;
class QPushButton;

// The demo's two small dialogs share one window style and one arrangement:
// a fixed border with a close box only, the options frame, and OK beneath it
// on the right.
inline constexpr Qt::WindowFlags kFixedDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

void layOutOptionsDialog(QDialog* dialog, QGroupBox* options, QPushButton* ok);
