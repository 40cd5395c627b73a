#include "builder/JoinGridBinding.h"

#include "builder/frmKelState.h"
#include "platform/forms/ControlBinding.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Twips.h"

#include <QListWidget>
#include <QPointer>

using forms::StateChange;
using forms::Twips;

void bindJoinGrid(QWidget* place, forms::DataGrid* grid, QWidget* listParent, JoinGridState& state)
{
    grid->setReadOnly(true);
    const auto applyAll = [place, grid, &state] {
        place->setEnabled(state.enabled());
        place->setVisible(state.visible());
        place->setToolTip(state.toolTip());
        if (state.dataSource())
            grid->bind(state.dataSource());
        else
            grid->unbind();
        for (int c = 0; state.dataSource() && c < state.dataSource()->fields().count(); ++c) {
            if (state.columnWidth(c) > 0)
                grid->setColumnWidthTwips(c, state.columnWidth(c));
            grid->setCellButton(c, state.hasCellButton(c));
        }
    };
    applyAll();
    QPointer<QWidget> alive(place);
    QPointer<forms::DataGrid> g(grid);
    state.setObserver([alive, g, place, &state, applyAll](const StateChange& change) {
        if (!alive || !g)
            return;
        switch (change.kind) {
        case StateChange::Width:
            g->setColumnWidthTwips(change.index, state.columnWidth(change.index));
            break;
        case StateChange::Picture:
            g->setCellButton(change.index, state.hasCellButton(change.index));
            break;
        case StateChange::Enabled:
            place->setEnabled(state.enabled());
            break;
        case StateChange::Visible:
            place->setVisible(state.visible());
            break;
        case StateChange::ToolTip:
            place->setToolTip(state.toolTip());
            break;
        default:
            applyAll();
            break;
        }
    });
    state.measureCurrentCell = [g, listParent](int column) {
        GridCellPlace cell;
        if (!g)
            return cell;
        const QPoint origin = g->mapTo(listParent, QPoint(0, 0));
        const QRect rect = g->cellRect(g->currentRow(), column);
        cell.gridLeft = Twips::fromPixelsX(g, origin.x());
        cell.gridTop = Twips::fromPixelsY(g, origin.y());
        cell.columnLeft = Twips::fromPixelsX(g, rect.left());
        cell.columnWidth = Twips::fromPixelsX(g, rect.width());
        cell.rowTop = Twips::fromPixelsY(g, rect.top());
        cell.rowHeight = Twips::fromPixelsY(g, g->rowHeight());
        return cell;
    };
    QObject::connect(grid, &forms::DataGrid::cellButtonClicked, grid, [&state](int column) {
        forms::guarded([&] {
            if (state.onButtonClick)
                state.onButtonClick(column);
        });
    });
    const auto moved = [&state] {
        forms::guarded([&] {
            if (state.onMoved)
                state.onMoved();
        });
    };
    QObject::connect(grid, &forms::DataGrid::scrolled, grid, moved);
    QObject::connect(grid, &forms::DataGrid::currentCellChanged, grid, moved);
}

void bindPlacedList(QListWidget* widget, PlacedListBoxState& state)
{
    QPointer<QListWidget> w(widget);
    state.onPlaced = [w, &state] {
        if (!w)
            return;
        w->move(Twips::toPixelsX(w, state.left()), Twips::toPixelsY(w, state.top()));
        w->resize(Twips::toPixelsX(w, state.width()), w->height());
        w->raise();
    };
}
