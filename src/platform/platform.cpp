// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QString>
#include <exception>
#include <new>

#include "platform/assertion.h"
#include "platform/desktop.h"
#include "platform/scheduler.h"
#include "platform/services.h"
#include "solver/sudoku.h"

namespace platform {

namespace {
// The process-wide services that the accessors below read. A ServicesScope swaps in a new set and
// puts the earlier one back when destroyed, so nested scopes must end in reverse order.
Services installed;

// The solver keeps no link to this layer: its clock is handed down here.
void Install(Services services)
{
    // Read before the move below, which leaves `services` moved from.
    SetPreciseTimeSource(services.precise_time);
    installed = std::move(services);
}
} // namespace

const Services& TheServices()
{
    return installed;
}

// previous_ takes the current set before the body overwrites it.
ServicesScope::ServicesScope(Services services) : previous_(installed)
{
    Install(std::move(services));
}

ServicesScope::~ServicesScope()
{
    Install(std::move(previous_));
}

Scheduler& TheScheduler()
{
    if (!installed.scheduler) {
        Assert("TheScheduler : Pas d'horloge installée", "Platform");
    }
    return *installed.scheduler;
}

void Scheduler::HandleInput(const std::function<void()>& handler)
{
    Dispatch(handler);
}

Desktop& TheDesktop()
{
    if (!installed.desktop) {
        Assert("TheDesktop : Pas de bureau installé", "Platform");
    }
    return *installed.desktop;
}

std::unique_ptr<QGuiApplication> MakeWidgetApplication(int& argc, char** argv)
{
    return std::make_unique<QApplication>(argc, argv);
}

QString ErrorReport(std::exception_ptr error)
{
    try {
        // Rethrowing lets the clauses below sort the error by type, so `error` must not be null.
        // std::bad_alloc derives from std::exception and has to be caught first.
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

// Nothing the handler throws reaches the caller. The desktop is tested directly, as TheDesktop()
// would assert when none is installed; the error is then dropped.
void Dispatch(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        // Whatever went wrong, the user is told and the program goes on.
        if (installed.desktop) {
            installed.desktop->ShowErrorReport(ErrorReport(std::current_exception()));
        }
    }
}

} // namespace platform
