// Times two commands as whole processes, in alternating runs so that both see the same load
// on the machine, and prints one line: the minimum and median seconds of each, the ratio of
// the medians (ours / peer) and the peak resident memory of each in kilobytes. Output of the
// commands goes to /dev/null; a command that fails stops the comparison (status 1), with the
// end of what it wrote to standard error.
// A third command (an older build of ours) joins the alternation when given: its minimum,
// median, ratio of medians to the peer and peak memory follow on the same line. Each FILE of
// --fresh is removed before every run of ours (and the baseline's), outside the timing, so that
// a command that adds to its output file (disklore --index to its database) does the same work
// each time; the files left are those of the round's last run.
//   build/default/bench_compare [--fresh FILE]... RUNS OURS ARGS... -- PEER ARGS...
//                               [-- BASELINE ARGS...]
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

// How the last run ended and what it wrote to standard error, for the message when it failed.
int failed_status = 0;
std::FILE* error_output = nullptr;

bool run_once(const std::vector<char*>& argv, Run& run) {
    const int errors = fileno(error_output);
    if (ftruncate(errors, 0) != 0 || lseek(errors, 0, SEEK_SET) != 0) return false;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(errors, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.max_rss_kb = usage.ru_maxrss;
    failed_status = status;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The end of what the failed run wrote to standard error, on one line.
std::string last_errors() {
    std::string text(400, '\0');
    const int errors = fileno(error_output);
    const off_t size = lseek(errors, 0, SEEK_END);
    const off_t from =
        size > static_cast<off_t>(text.size()) ? size - static_cast<off_t>(text.size()) : 0;
    const ssize_t n = pread(errors, text.data(), text.size(), from);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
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

int usage() {
    std::fprintf(stderr,
                 "usage: bench_compare [--fresh FILE]... RUNS OURS ARGS... -- PEER ARGS... "
                 "[-- BASELINE ARGS...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<const char*> fresh;
    int at = 1;
    while (at + 1 < argc && std::strcmp(argv[at], "--fresh") == 0) {
        fresh.push_back(argv[at + 1]);
        at += 2;
    }
    const int runs = at < argc ? std::atoi(argv[at]) : 0;
    std::vector<Series> series(1);
    for (int i = at + 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            series.emplace_back();
        else
            series.back().argv.push_back(argv[i]);
    }
    if (runs < 1 || series.size() < 2 || series.size() > 3) return usage();
    for (Series& s : series) {
        if (s.argv.empty()) return usage();
        s.argv.push_back(nullptr);
    }
    error_output = std::tmpfile();
    if (!error_output) return 1;
    for (int r = 0; r < runs; ++r) {
        for (Series& s : series) {
            if (&s != &series[1])
                for (const char* file : fresh) std::remove(file);
            Run run;
            if (!run_once(s.argv, run)) {
                if (WIFSIGNALED(failed_status))
                    std::fprintf(stderr, "bench_compare: %s failed (signal %d): %s\n", s.argv[0],
                                 WTERMSIG(failed_status), last_errors().c_str());
                else
                    std::fprintf(stderr, "bench_compare: %s failed (exit status %d): %s\n",
                                 s.argv[0], WEXITSTATUS(failed_status), last_errors().c_str());
                return 1;
            }
            s.seconds.push_back(run.seconds);
            s.max_rss_kb = std::max(s.max_rss_kb, run.max_rss_kb);
        }
    }
    auto minimum = [](const Series& s) {
        return *std::min_element(s.seconds.begin(), s.seconds.end());
    };
    const Series &ours = series[0], &peer = series[1];
    const double peer_median = median(peer.seconds);
    std::printf("%.6f %.6f %.6f %.6f %.3f %ld %ld", minimum(ours), median(ours.seconds),
                minimum(peer), peer_median, median(ours.seconds) / peer_median, ours.max_rss_kb,
                peer.max_rss_kb);
    if (series.size() == 3) {
        const Series& base = series[2];
        std::printf(" %.6f %.6f %.3f %ld", minimum(base), median(base.seconds),
                    median(base.seconds) / peer_median, base.max_rss_kb);
    }
    std::printf("\n");
    return 0;
}
