#pragma once
// A real window for the display suites: on $DISPLAY when that works, else on a private Xvfb that
// lives as long as the window. A suite about focus asks for the private server outright: on a
// shared display every other suite's new window takes the focus from it, and those real focus
// events land among the ones the case pushes. A suite opens one in SetUpTestSuite and skips every case when
// window() is null; skipReason() says why.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/sdl/sdl_window.h"
#include "support/game_test.h"

extern char** environ;

namespace fl::testing {

class TestDisplay {
public:
    enum class Server { AnyDisplay, Private };
    explicit TestDisplay(const WindowOptions& options, Server server = Server::AnyDisplay) {
        QuietLog quiet;
        std::string error;
        if (server == Server::AnyDisplay && std::getenv("DISPLAY")) window_ = SdlWindow::Open(options, error);
        if (window_) return;
        if (!StartXvfb()) {
            skipReason_ = "no X display and Xvfb cannot be started (" + error + ")";
            return;
        }
        window_ = SdlWindow::Open(options, error);
        if (!window_) skipReason_ = "no window with an OpenGL 3.3 core context: " + error;
    }
    // The window goes first: it needs the server until it is closed.
    ~TestDisplay() {
        window_.reset();
        StopXvfb();
    }
    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;

    SdlWindow* window() const { return window_.get(); }
    const std::string& skipReason() const { return skipReason_; }

private:
    // Xvfb picks a free display number itself and reports it on a pipe (-displayfd), so suites
    // running side by side never race for the same number.
    bool StartXvfb() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x1280x24", "-nolisten", "tcp",
                              nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        pid_t pid = 0;
        int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            return false;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            return false;
        }
        xvfb_ = pid;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }

    void StopXvfb() {
        if (xvfb_ <= 0) return;
        kill(xvfb_, SIGTERM);
        waitpid(xvfb_, nullptr, 0);
        xvfb_ = 0;
    }

    pid_t xvfb_ = 0;
    std::unique_ptr<SdlWindow> window_;
    std::string skipReason_;
};

}  // namespace fl::testing
