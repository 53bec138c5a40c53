// A fuzz target run once on each input named (a file, or every file in a
// folder) and on the empty input, as libFuzzer starts, without fuzzing: the
// test suite replays the seeds this way, so that a target whose promises the
// code no longer keeps fails a test, not only a later fuzzing run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Only the targets that set something up once define it.
extern "C" [[gnu::weak]] int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::set<std::filesystem::path> inputs; // in order, for a replay that reads the same each time
    for (int i = 1; i < argc; ++i) {
        if (std::filesystem::is_directory(argv[i])) {
            for (const auto& entry : std::filesystem::directory_iterator(argv[i]))
                inputs.insert(entry.path());
        } else {
            inputs.insert(argv[i]);
        }
    }
    LLVMFuzzerTestOneInput(nullptr, 0);
    for (const std::filesystem::path& path : inputs) {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "cannot read %s; check the seed's path.\n", path.c_str());
            return 2;
        }
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("%zu seeds and the empty input replayed\n", inputs.size());
    return 0;
}
