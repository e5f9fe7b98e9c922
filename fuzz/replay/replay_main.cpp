// Replays saved inputs through a fuzz target without libFuzzer, so that the seeds and every
// case fuzzing found run in the ordinary test builds:
//   replay_TARGET PATH...     (files, or directories of files)
// Each case runs in a child process of its own, in a block exactly as large as its file, so
// that a crash, a hang or a sanitizer report names its case and the cases after it still
// run. Exits 1 when a case failed or there was nothing to replay.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// A case that runs longer than this is a hang (libFuzzer's own limit is 10 s, without the
// sanitizers' slowdown of a debug build); REPLAY_CASE_SECONDS may say otherwise.
unsigned case_seconds() {
    const char* text = std::getenv("REPLAY_CASE_SECONDS");
    const long seconds = text ? std::strtol(text, nullptr, 10) : 0;
    return seconds > 0 ? static_cast<unsigned>(seconds) : 60;
}

bool read_case(const std::string& path, std::vector<char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The case's bytes in a block of exactly their size, so that a read one past the end is one
// past the allocation.
int run_case(const std::vector<char>& bytes) {
    std::unique_ptr<uint8_t[]> data(new uint8_t[std::max<std::size_t>(bytes.size(), 1)]);
    std::memcpy(data.get(), bytes.data(), bytes.size());
    return LLVMFuzzerTestOneInput(bytes.empty() ? nullptr : data.get(), bytes.size());
}

// "passed", or what went wrong.
std::string replay(const std::string& path) {
    std::vector<char> bytes;
    if (!read_case(path, bytes)) return "unreadable";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        alarm(case_seconds());
        // exit, not _exit: a target's own clean-up at exit (its scratch files) runs too.
        std::exit(run_case(bytes) == 0 ? 0 : 3);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return "lost its process";
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        return "timed out after " + std::to_string(case_seconds()) + " s";
    if (WIFSIGNALED(status)) return std::string("crashed: ") + strsignal(WTERMSIG(status));
    if (WEXITSTATUS(status) == 3) return "rejected by the target";
    if (WEXITSTATUS(status) != 0) return "failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    return "passed";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> cases;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        if (fs::is_directory(argv[i], error)) {
            for (const auto& entry : fs::directory_iterator(argv[i]))
                if (entry.is_regular_file()) cases.push_back(entry.path().string());
        } else if (fs::is_regular_file(argv[i], error)) {
            cases.push_back(argv[i]);
        } else {
            std::fprintf(stderr, "%s: no such file or directory\n", argv[i]);
            return 1;
        }
    }
    std::sort(cases.begin(), cases.end());
    if (cases.empty()) {
        std::fprintf(stderr, "nothing to replay\n");
        return 1;
    }
    int failed = 0;
    for (const std::string& path : cases) {
        const std::string outcome = replay(path);
        std::printf("%s: %s\n", path.c_str(), outcome.c_str());
        if (outcome != "passed") ++failed;
    }
    if (failed) {
        std::printf("FAILED: %d of %zu cases\n", failed, cases.size());
        return 1;
    }
    std::printf("passed: %zu cases\n", cases.size());
    return 0;
}
