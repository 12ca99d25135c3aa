// Fillvar's entry point: everything happens in the driver; this only catches what it does not.
#include "app/Driver.h"
#include "dates/LocaleSettings.h"
#include "os/OsServices.h"
#include "os/Services.h"
#include "util/Exceptions.h"

#include <new>

int main(int argc, char** argv) {
    Os::PrepareProcess(argc, argv);
    const TDateLocaleSettings dateSettings = ReadDateLocaleSettings(Os::UserLocale());
    const Os::Services services = Os::RealServices();
    try {
        RunFillvar(services, dateSettings);
    } catch (const TClosedPipe&) {
        Os::ExitForClosedPipe();
    } catch (const Exception& failure) {
        EndWithUncaughtException(services.console, failure.ClassName(), failure.what());
    } catch (const std::bad_alloc&) {
        EndWithUncaughtException(services.console, "EOutOfMemory", "Out of memory");
    } catch (const std::exception& failure) {
        EndWithUncaughtException(services.console, "Exception", failure.what());
    } catch (...) {
        EndWithUncaughtException(services.console, "Exception", "Unknown exception");
    }
}
