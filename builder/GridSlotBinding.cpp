/*
 * Creates a grid inside a placeholder widget and makes it follow a slot's state. The present
 * values are applied first, then an observer passes later changes on: source and splits go to the
 * grid, while enabled, visible and tool tip go to the placeholder around it. Header clicks take
 * the way back to the slot.
 */
#include "builder/GridSlotBinding.h"

#include "builder/frmKelState.h"
#include "platform/forms/ControlBinding.h"
#include "platform/forms/DataGrid.h"

#include <QLayout>
#include <QPointer>

forms::DataGrid* bindGridSlot(QWidget* place, GridSlotState& state)
{
    using forms::StateChange;
    auto* grid = new forms::DataGrid(place);
    grid->setObjectName(place->objectName() + QStringLiteral("Grid"));
    if (place->layout())
        place->layout()->addWidget(grid);
    // Set before the splits are matched below, so that the slot knows how many the grid can take.
    state.splitLimit = forms::DataGrid::maxSplits;

    forms::bindControl(place, state);   // its first look; the observer below takes over
    const auto bindSource = [grid, &state] {
        if (state.dataSource())
            grid->bind(state.dataSource());
        else
            grid->unbind();
    };
    bindSource();
    while (grid->splitCount() < state.splitCount() && grid->addSplit()) {
    }

    // Both widgets are watched, since the state may outlive them. The check also protects
    // bindSource, which captures the grid as a plain pointer.
    QPointer<QWidget> guardPlace(place);
    QPointer<forms::DataGrid> guardGrid(grid);
    state.setObserver([guardPlace, guardGrid, &state, bindSource](const StateChange& change) {
        if (!guardPlace || !guardGrid)
            return;
        switch (change.kind) {
        case StateChange::Value:
            bindSource();
            break;
        // For a slot, Inserted and Removed stand for one split more or fewer.
        case StateChange::Inserted:
            guardGrid->addSplit();
            break;
        case StateChange::Removed:
            guardGrid->removeSplit();
            break;
        case StateChange::Enabled:
            guardPlace->setEnabled(state.enabled());
            break;
        case StateChange::Visible:
            guardPlace->setVisible(state.visible());
            break;
        case StateChange::ToolTip:
            guardPlace->setToolTip(state.toolTip());
            break;
        default:
            break;
        }
    });
    // Covers the opposite case, a grid that outlives its state: the click is dropped once the
    // token has expired.
    const std::weak_ptr<void> life = state.life();
    QObject::connect(grid, &forms::DataGrid::headerClicked, grid, [life, &state](int column, int) {
        if (life.expired())
            return;
        forms::guarded([&] { state.userHeaderClick(column); });
    });
    return grid;
}
