#pragma once

#include <QString>

// The copy of the control's settings that the builder window reads: one
// member per property, named after it. Filled by the control when its
// properties are read and again when the builder is shown.
struct SettingsCopy {
    bool bAllowTableSelection = true;
    bool bAllowFieldSelection = true;
    bool bAllowValueSearch = true;
    bool bAllowSaveDeleteQuery = true;
    QString sDateFormat;
    QString sRunTimeControlCaption;
};
