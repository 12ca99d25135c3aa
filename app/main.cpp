// Fillvar's entry point: everything happens in the driver; this only catches what it does not.
#include "app/Driver.h"
#include "dates/LocaleSettings.h"
#include "os/OsServices.h"
#include "util/Exceptions.h"

#include <new>

int main(int argc, char** argv) {
    Os::StartProcess(argc, argv);
    LoadDateLocaleSettings();
    try {
        RunFillvar();
    } catch (const Exception& failure) {
        EndWithUncaughtException(failure.ClassName(), failure.what());
    } catch (const std::bad_alloc&) {
        EndWithUncaughtException("EOutOfMemory", "Out of memory");
    } catch (const std::exception& failure) {
        EndWithUncaughtException("Exception", failure.what());
    } catch (...) {
        EndWithUncaughtException("Exception", "Unknown exception");
    }
}
