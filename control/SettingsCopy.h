#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

namespace automation {
class Font;
class Picture;
} // namespace automation

// The copy of the control's settings that the builder window reads: one
// member per property, named after it. Filled by the control when its
// properties are read and again when the builder is shown.
struct SettingsCopy {
    bool bAllowTableSelection = false;
    bool bAllowValueSearch = false;
    bool bAllowSaveDeleteQuery = false;
    QString sDateFormat;
    QString sRunTimeControlCaption;

    bool bAllowCreateView = false;
    quint32 lLabelBackColor = 0;          // OLE colours
    quint32 lLabelForeColor = 0;
    bool bAllowSQLReset = false;
    bool bAllowJoinCreation = false;
    bool bAllowFieldSelection = false;
    bool bShowQueryResults = false;
    bool bCreateQueryRecordset = false;
    bool bAllowSQLEdit = false;           // no property: every copy clears it
    bool bAllowGroupByOption = false;
    bool bAllowOrderByOption = false;
    bool bAllowCalcFieldOption = false;
    bool bAllowExcelExport = false;
    bool bDisableDefaultExportToExcel = false;
    // The control's own objects, shared rather than duplicated: a change made
    // through the property reaches whoever holds the copy.
    std::shared_ptr<automation::Picture> oRunTimeControlIcon;
    std::shared_ptr<automation::Font> oLabelFont;
};
