// Fillvar's entry point: everything happens in the driver; this only catches what it does not.
#include "app/Driver.h"
#include "dates/LocaleSettings.h"
#include "os/Process.h"
#include "os/Services.h"
#include "util/Exceptions.h"

#include <new>

int main(int argc, char** argv) {
    const Os::ProcessStart start = Os::PrepareProcess(argc, argv);
    const Os::Services services = Os::RealServices();
    const TDateLocaleSettings dateSettings = ReadDateLocaleSettings(services.locale);
    Os::ProcessEnd end; // as far as the run got: a child's ending signal outlives a failure after it
    try {
        RunFillvar(start, services, dateSettings, end);
    } catch (const TClosedPipe&) {
        Os::ExitForClosedPipe();
    } catch (const Exception& failure) {
        EndWithUncaughtException(services.console, failure.ClassName(), failure.what(), end);
    } catch (const std::bad_alloc&) {
        EndWithUncaughtException(services.console, "EOutOfMemory", "Out of memory", end);
    } catch (const std::exception& failure) {
        EndWithUncaughtException(services.console, "Exception", failure.what(), end);
    } catch (...) {
        EndWithUncaughtException(services.console, "Exception", "Unknown exception", end);
    }
    Os::ExitProcess(end);
}
