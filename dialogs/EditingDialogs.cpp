/*
 * Opens the four editing dialogs for callers that need no dialog class. Each function builds a
 * temporary that lives until showModal returns, so results leave through shared state.
 */
#include "dialogs/EditingDialogs.h"

#include "dialogs/frmCalcFields.h"
#include "dialogs/frmCriteriaBuilder.h"
#include "dialogs/frmFieldOrder.h"
#include "dialogs/frmTableJoinTypes.h"

namespace dialogs {

void showCriteriaBuilder(QWidget* opener)
{
    frmCriteriaBuilder(opener).showModal();
}

void showCalcFields(QWidget* opener)
{
    frmCalcFields(opener).showModal();
}

void showFieldOrder(QWidget* opener)
{
    frmFieldOrder(opener).showModal();
}

void showTableJoinTypes(QWidget* opener)
{
    frmTableJoinTypes(opener).showModal();
}

} // namespace dialogs
