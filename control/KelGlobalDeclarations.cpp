/*
 * Builds each thread's shared module and its connection on first use. resetKel() destroys the old
 * module, so references from kel() end there.
 */
#include "control/KelGlobalDeclarations.h"

namespace {
thread_local std::unique_ptr<KelGlobalDeclarations> t_kel;
}

ado::Connection& KelGlobalDeclarations::activeConnection()
{
    if (!oActiveConnection)
        oActiveConnection = ado::Connection::create();
    return *oActiveConnection;
}

KelGlobalDeclarations& kel()
{
    if (!t_kel)
        t_kel = std::make_unique<KelGlobalDeclarations>();
    return *t_kel;
}

void resetKel()
{
    t_kel = std::make_unique<KelGlobalDeclarations>();
}
