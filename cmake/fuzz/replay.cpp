// Runs a fuzz target's entry point over kept inputs without libFuzzer, so
// that the test build compiles every fuzz target and replays its corpus:
//
//   <target>_replay PATH...
//
// Each PATH is a file or a folder (its regular files, not its subfolders,
// in name order). Every input is handed to LLVMFuzzerTestOneInput once, after
// LLVMFuzzerInitialize when the target has one, as libFuzzer would. The
// input's name is printed before it runs, so a crash names it. Exit 0 when
// every input ran; 1 when a path is missing or holds no input at all (a
// replay of nothing proves nothing). A fault in the target ends the program
// the way it would end the fuzzer (an abort or a sanitizer report).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH... (input files or folders of them)\n", argv[0]);
        return 2;
    }
    // Taken as absolute names first: a target may change its working folder
    // when it starts.
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        const fs::path p = fs::absolute(argv[i], ec);
        if (ec || !fs::exists(p, ec)) {
            std::fprintf(stderr, "replay: %s does not exist\n", argv[i]);
            return 1;
        }
        if (fs::is_directory(p, ec)) {
            std::vector<fs::path> files;
            for (const fs::directory_entry& e : fs::directory_iterator(p))
                if (e.is_regular_file()) files.push_back(e.path());
            std::sort(files.begin(), files.end());
            if (files.empty()) {
                std::fprintf(stderr, "replay: the folder %s holds no input\n", argv[i]);
                return 1;
            }
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else {
            inputs.push_back(p);
        }
    }
    static int targetArgc = 1;  // a target may keep it (QCoreApplication does)
    char** targetArgv = argv;
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&targetArgc, &targetArgv);
    for (const fs::path& p : inputs) {
        std::ifstream in(p, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "replay: cannot read %s\n", p.c_str());
            return 1;
        }
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", p.c_str(), bytes.size());
        std::fflush(stderr);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::fprintf(stderr, "replay: %zu inputs ran\n", inputs.size());
    return 0;
}
