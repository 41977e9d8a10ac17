// A loopback server in a child process for the network tests: started with its arguments in a
// folder, its standard output and error read back, stopped when the object goes.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace servertest {

// A throwaway certificate and key for "localhost" (cert.pem, key.pem) in the folder; true when made.
inline bool localhost_cert(const std::string& folder) {
    std::string req = "cd '" + folder +
                      "' && /usr/bin/openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem "
                      "-days 1 -subj /CN=localhost -addext subjectAltName=DNS:localhost >/dev/null 2>&1";
    return std::system(req.c_str()) == 0;
}

class Server {
public:
    ~Server() { stop(); }

    // Starts argv in the folder; false when it cannot be started.
    bool start(const std::vector<std::string>& argv, const std::string& folder) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            if (chdir(folder.c_str()) != 0) _exit(126);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(fds[1]);
        out_ = fds[0];
        fcntl(out_, F_SETFL, O_NONBLOCK);
        return true;
    }

    // Reads the output until it holds the text (true) or the time is up (false).
    bool waitFor(const std::string& text, double seconds = 10) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (output_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) return false;
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) {
                char buf[4096];
                ssize_t n = read(out_, buf, sizeof buf);
                if (n > 0) output_.append(buf, size_t(n));
                if (n == 0) return output_.find(text) != std::string::npos;  // it ended
            }
        }
        return true;
    }

    // The number that follows the marker in the output ("port 41235", "ACCEPT 127.0.0.1:41235").
    int numberAfter(const std::string& marker) const {
        size_t at = output_.find(marker);
        if (at == std::string::npos) return -1;
        return std::atoi(output_.c_str() + at + marker.size());
    }

    const std::string& output() const { return output_; }

    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int st;
            waitpid(pid_, &st, 0);
            pid_ = -1;
        }
        if (out_ >= 0) close(out_);
        out_ = -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
};

}  // namespace servertest
