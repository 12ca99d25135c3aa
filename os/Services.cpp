/*
 * Provides the portable fallback for committing several outputs in order, and bundles the
 * platform's service objects into one value of references.
 */
#include "os/Services.h"

namespace Os {

OutputFailure CommitEachOutputFile(const FileService& service, const std::vector<OutputFile*>& files,
                                   std::size_t& placed, std::size_t& failedAt) {
    for (placed = 0; placed < files.size(); ++placed) {
        const OutputFailure failure = service.CommitOutputFile(*files[placed]);
        if (failure.code != 0) {
            failedAt = placed;
            // Failing at index 2 gives `placed` 2, or 3 if that file is nevertheless in place;
            // `failedAt` is 2 either way.
            placed += failure.placed ? 1 : 0;
            return failure;
        }
        service.DiscardOutputFile(*files[placed]); // what it held open goes before the next is put in place
    }
    return {};
}

Services RealServices() {
    return Services{RealFiles(),     RealEnvironment(), RealConsole(),
                    RealProcesses(), RealClock(),       RealLocale()};
}

} // namespace Os
