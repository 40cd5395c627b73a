#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Opening a web or mail link with the desktop's program for it.
namespace shell {

// Asks the desktop to open the link; false when nothing could open it.
bool openLink(const QUrl& url);

using OpenLinkHandler = std::function<bool(const QUrl&)>;
// Installs a handler in place of the desktop (tests); returns the one it replaces.
OpenLinkHandler setOpenLinkHandler(OpenLinkHandler handler);

} // namespace shell
