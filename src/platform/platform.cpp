#include <QString>
#include <exception>
#include <new>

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

QString ErrorReport(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EAssertion& failure) {
        return QString::fromStdString(failure.Report());
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception& failure) {
        return QString::fromLocal8Bit(failure.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void Dispatch(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        // Whatever went wrong, the user is told and the program goes on.
        if (installed_desktop) {
            installed_desktop->ShowErrorReport(ErrorReport(std::current_exception()));
        }
    }
}

} // namespace platform
