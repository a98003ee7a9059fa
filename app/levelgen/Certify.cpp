#include "app/levelgen/Certify.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace levelgen {

namespace {

std::string Field(const std::string& line, const std::string& key) {
    const std::string k = " " + key + "=";
    std::size_t at = (" " + line).find(k);
    if (at == std::string::npos) return {};
    at += k.size() - 1;
    const std::size_t end = line.find(' ', at);
    return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

double Rate(const std::vector<Play>& plays, const std::string& persona) {
    int n = 0, first = 0;
    for (const Play& p : plays)
        if (p.persona == persona) ++n, first += p.attemptsToWin == 1 ? 1 : 0;
    return n ? static_cast<double>(first) / n : 0.0;
}

void Target(Verdict& v, const std::string& name, double value, bool met) {
    v.targets.push_back({{"target", name}, {"value", value}, {"met", met}});
    v.met = v.met && met;
}

}  // namespace

Play ParsePlay(const std::string& out, int level, const std::string& persona, int seed) {
    Play p;
    p.persona = persona;
    p.seed = seed;
    std::istringstream in(out);
    std::string line;
    const std::string lv = std::to_string(level);
    while (std::getline(in, line)) {
        if (line.rfind("attempt=", 0) != 0 || Field(line, "level") != lv) continue;
        const int attempt = std::atoi(Field(line, "attempt").c_str());
        const std::string result = Field(line, "result");
        const std::string delivered = Field(line, "delivered");
        const auto slash = delivered.find('/');
        if (attempt == 1 && slash != std::string::npos)
            p.robotCompleteFirst = std::atoi(delivered.substr(0, slash).c_str()) >=
                                   std::atoi(delivered.substr(slash + 1).c_str());
        const float arena = static_cast<float>(std::atof(Field(line, "arena_s").c_str()));
        if (arena > 0.0f) p.fights.push_back(arena);
        if (result == "won" && p.attemptsToWin == 0) {
            p.attemptsToWin = attempt;
            p.winFight = arena;
        }
    }
    return p;
}

double MeanAttempts(const std::vector<Play>& plays, const std::string& persona, int attempts) {
    int n = 0;
    double sum = 0.0;
    for (const Play& p : plays)
        if (p.persona == persona) ++n, sum += p.attemptsToWin > 0 ? p.attemptsToWin : attempts + 1;
    return n ? sum / n : 0.0;
}

Verdict Judge(int level, const std::vector<Play>& plays, double previousNovice) {
    Verdict v;
    const double skilledFirst = Rate(plays, "skilled"), idleFirst = Rate(plays, "idle-arena");
    int skilledWorst = 0, noviceWorst = 0;
    bool skilledAll = true, noviceAll = true;
    std::vector<float> fights;
    for (const Play& p : plays) {
        if (p.persona == "skilled") {
            skilledAll = skilledAll && p.attemptsToWin > 0;
            skilledWorst = std::max(skilledWorst, p.attemptsToWin);
            if (p.attemptsToWin > 0) fights.push_back(p.winFight);
        } else if (p.persona == "novice") {
            noviceAll = noviceAll && p.attemptsToWin > 0;
            noviceWorst = std::max(noviceWorst, p.attemptsToWin);
        }
    }
    Target(v, "skilled wins within 3 attempts (worst seed)", skilledAll ? skilledWorst : 0,
           skilledAll && skilledWorst <= 3);
    Target(v, "skilled first-attempt win rate >= 0.6", skilledFirst, skilledFirst >= 0.6);
    if (level >= 3) Target(v, "idle-arena first-attempt win rate <= 0.2", idleFirst, idleFirst <= 0.2 + 1e-9);
    Target(v, "skilled minus idle-arena first-attempt rate >= 0.5", skilledFirst - idleFirst,
           skilledFirst - idleFirst >= 0.5 - 1e-9);
    Target(v, "novice wins within 6 attempts (worst seed)", noviceAll ? noviceWorst : 0,
           noviceAll && noviceWorst <= 6);
    const double novice = MeanAttempts(plays, "novice", 6);
    if (previousNovice > 0.0)
        Target(v, "novice needs at most 2 attempts more than the level before", novice - previousNovice,
               novice - previousNovice <= 2.0 + 1e-9);
    // Fight lengths are the arena's tuning (the same for every template at this place): reported.
    if (!fights.empty()) {
        std::sort(fights.begin(), fights.end());
        const float median = fights[fights.size() / 2];
        v.targets.push_back({{"target", "skilled winning fight, median seconds in 15..45"},
                             {"value", median},
                             {"met", median >= 15.0f && median <= 45.0f},
                             {"reported", true}});
    }
    return v;
}

void RunJobs(std::vector<Job>& jobs, int parallel) {
    struct Running {
        pid_t pid;
        int fd;
        std::size_t job;
    };
    std::vector<Running> running;
    std::size_t next = 0;
    auto start = [&](std::size_t i) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        for (std::string& a : jobs[i].args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        if (rc != 0) {
            close(pipeFds[0]);
            jobs[i].status = 127;
            return;
        }
        running.push_back({pid, pipeFds[0], i});
    };
    while (next < jobs.size() || !running.empty()) {
        while (next < jobs.size() && static_cast<int>(running.size()) < std::max(1, parallel)) start(next++);
        if (running.empty()) continue;
        std::vector<pollfd> fds;
        for (const Running& r : running) fds.push_back({r.fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        for (std::size_t k = 0; k < fds.size(); ++k) {
            if (!(fds[k].revents & (POLLIN | POLLHUP))) continue;
            char buf[8192];
            const ssize_t n = read(running[k].fd, buf, sizeof buf);
            if (n > 0) {
                jobs[running[k].job].output.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            close(running[k].fd);
            int status = 0;
            waitpid(running[k].pid, &status, 0);
            jobs[running[k].job].status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            running[k].fd = -1;
        }
        running.erase(
            std::remove_if(running.begin(), running.end(), [](const Running& r) { return r.fd < 0; }),
            running.end());
    }
}

}  // namespace levelgen
