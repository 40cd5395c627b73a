#include "builder/CriteriaGridBinding.h"

#include "platform/forms/ControlBinding.h"
#include "platform/forms/DataGrid.h"

#include <QPointer>

// Both sides must refuse a split at the same count, or the state would count splits that the
// widget does not have.
static_assert(CriteriaGridState::kMaxSplits == forms::DataGrid::maxSplits);

void bindCriteriaGrid(forms::DataGrid* widget, CriteriaGridState& state)
{
    widget->setReadOnly(false);
    widget->setAllowAddNew(true);
    widget->setEnabled(state.enabled());
    widget->setVisible(state.visible());
    widget->setToolTip(state.toolTip());
    widget->bind(state.dataSource());
    while (widget->splitCount() < state.splitCount() && widget->addSplit()) {
    }

    QPointer<forms::DataGrid> grid(widget);
    state.setObserver([grid, &state](const forms::StateChange& c) {
        if (!grid)
            return;
        switch (c.kind) {
        case forms::StateChange::Enabled:
            grid->setEnabled(state.enabled());
            break;
        case forms::StateChange::Visible:
            grid->setVisible(state.visible());
            break;
        case forms::StateChange::ToolTip:
            grid->setToolTip(state.toolTip());
            break;
        case forms::StateChange::Value:
            grid->bind(state.dataSource());
            break;
        default:
            break;
        }
    });
    state.setGridObserver([grid, &state](const CriteriaGridState::Change& c) {
        if (!grid)
            return;
        switch (c.kind) {
        case CriteriaGridState::Change::CellButton:
            grid->setCellButton(c.column, state.hasCellButton(c.column));
            break;
        case CriteriaGridState::Change::Width:
            grid->setColumnWidthTwips(c.column, state.columnWidthSet(c.column));
            break;
        case CriteriaGridState::Change::SplitAdded:
            grid->addSplit();
            break;
        case CriteriaGridState::Change::SplitRemoved:
            grid->removeSplit();
            break;
        }
    });
    state.widthReader = [grid](int column) {
        return grid ? grid->columnWidthTwips(column) : CriteriaGridState::kDefaultColumnWidth;
    };

    const std::weak_ptr<void> life = state.life();
    const auto deliver = [life](auto&& notice) {
        if (!life.expired())
            forms::guarded(notice);
    };
    QObject::connect(widget, &forms::DataGrid::cellEdited, widget,
                     [deliver, &state](int column, const forms::CellBeforeEdit& before) {
        deliver([&] {
            if (state.onCellEdited)
                state.onCellEdited(column, before);
        });
    });
    QObject::connect(widget, &forms::DataGrid::cellButtonClicked, widget, [deliver, &state](int column) {
        deliver([&] {
            if (state.onCellButtonClick)
                state.onCellButtonClick(column);
        });
    });
    QObject::connect(widget, &forms::DataGrid::headerClicked, widget, [deliver, &state](int column, int) {
        deliver([&] {
            if (state.onHeaderClick)
                state.onHeaderClick(column);
        });
    });
    QObject::connect(widget, &forms::DataGrid::editRefused, widget,
                     [deliver, &state](qint64 number, const QString& description) {
        deliver([&] {
            if (state.onEditRefused)
                state.onEditRefused(number, description);
        });
    });
}
