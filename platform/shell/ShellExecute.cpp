/*
 * Opens links through a handler that can be replaced per thread, or through the desktop when none
 * is set.
 */
#include "platform/shell/ShellExecute.h"

#include <QDesktopServices>

namespace shell {

namespace {
thread_local OpenLinkHandler t_handler;
}

bool openLink(const QUrl& url)
{
    if (t_handler)
        return t_handler(url);
    return QDesktopServices::openUrl(url);
}

OpenLinkHandler setOpenLinkHandler(OpenLinkHandler handler)
{
    // Returned so the caller can restore it.
    OpenLinkHandler previous = std::move(t_handler);
    t_handler = std::move(handler);
    return previous;
}

} // namespace shell
