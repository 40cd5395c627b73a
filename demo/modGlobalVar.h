#pragma once

#include <QString>

// What the two dialogs hand to the main window's menus.
namespace modGlobalVar {

extern bool bNewConnection;     // "&New Connection" was chosen in frmNewUseConnection
extern qint16 iQueryOpenOption; // frmOpenQuery: 0 "&Query Name", 1 "&Locate Query"
extern QString sOpenQueryName;  // the path typed in frmOpenQuery

} // namespace modGlobalVar
