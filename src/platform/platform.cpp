#include <QString>

#include "assertion.h"
#include "desktop.h"
#include "scheduler.h"

namespace platform {

namespace {
Scheduler* installed_scheduler = nullptr;
Desktop* installed_desktop = nullptr;
} // namespace

Scheduler& TheScheduler()
{
    if (!installed_scheduler) {
        Assert("TheScheduler : Pas d'horloge installée", "Platform");
    }
    return *installed_scheduler;
}

void InstallScheduler(Scheduler* scheduler)
{
    installed_scheduler = scheduler;
}

Desktop& TheDesktop()
{
    if (!installed_desktop) {
        Assert("TheDesktop : Pas de bureau installé", "Platform");
    }
    return *installed_desktop;
}

void InstallDesktop(Desktop* desktop)
{
    installed_desktop = desktop;
}

void Dispatch(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const EAssertion& failure) {
        if (installed_desktop) {
            installed_desktop->ShowErrorReport(QString::fromStdString(failure.Report()));
        }
    }
}

} // namespace platform
