// Times two commands as whole processes, in alternating runs so that both see the same load
// on the machine, and prints one line: the minimum and median seconds of each, the ratio of
// the medians (ours / peer) and the peak resident memory of each in kilobytes. Output of the
// commands goes to /dev/null; a command that fails stops the comparison (status 1). With
// --fresh FILE, FILE is removed before each of our runs, outside the timing, so that a command
// that would add to its database starts from none every time.
//   build/default/bench_compare RUNS [--fresh FILE] OUR-COMMAND ARGS... -- PEER-COMMAND ARGS...
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Run {
    double seconds = 0;
    long max_rss_kb = 0;
};

bool run_once(const std::vector<char*>& argv, Run& run) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.max_rss_kb = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Series {
    std::vector<char*> argv;
    std::vector<double> seconds;
    long max_rss_kb = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
    int first = 2;
    const char* fresh = nullptr;
    if (argc > 3 && std::strcmp(argv[2], "--fresh") == 0) {
        fresh = argv[3];
        first = 4;
    }
    int split = first;
    while (split < argc && std::strcmp(argv[split], "--") != 0) ++split;
    if (runs < 1 || split == first || split + 1 >= argc) {
        std::fprintf(stderr,
                     "usage: bench_compare RUNS [--fresh FILE] OURS ARGS... -- PEER ARGS...\n");
        return 2;
    }
    Series ours, peer;
    ours.argv.assign(argv + first, argv + split);
    peer.argv.assign(argv + split + 1, argv + argc);
    ours.argv.push_back(nullptr);
    peer.argv.push_back(nullptr);
    for (int r = 0; r < runs; ++r) {
        for (Series* s : {&ours, &peer}) {
            if (s == &ours && fresh) unlink(fresh);
            Run run;
            if (!run_once(s->argv, run)) {
                std::fprintf(stderr, "bench_compare: %s failed\n", s->argv[0]);
                return 1;
            }
            s->seconds.push_back(run.seconds);
            s->max_rss_kb = std::max(s->max_rss_kb, run.max_rss_kb);
        }
    }
    const double our_median = median(ours.seconds), peer_median = median(peer.seconds);
    std::printf("%.6f %.6f %.6f %.6f %.3f %ld %ld\n",
                *std::min_element(ours.seconds.begin(), ours.seconds.end()), our_median,
                *std::min_element(peer.seconds.begin(), peer.seconds.end()), peer_median,
                our_median / peer_median, ours.max_rss_kb, peer.max_rss_kb);
    return 0;
}
