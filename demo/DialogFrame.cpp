/*
 * Stacks the options frame above a right-aligned OK button and ties the dialog's size to what its
 * contents ask for.
 */
#include "DialogFrame.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

void layOutOptionsDialog(QDialog* dialog, QGroupBox* options, QPushButton* ok)
{
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(options);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
