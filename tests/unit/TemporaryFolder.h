// A test's own folder under the system's temporary folder, made empty and new: the unit tests run in
// parallel, one process each, and other builds may run the same test at the same time.
#pragma once

#include <filesystem>
#include <random>
#include <string>

inline std::filesystem::path NewTemporaryFolder(const std::string& stem) {
    std::random_device random;
    for (;;) {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(random()));
        if (std::filesystem::create_directory(folder))
            return folder;
    }
}
