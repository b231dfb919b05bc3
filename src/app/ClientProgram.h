#pragma once

#include <functional>

namespace tenmori {

class QVDAppDelegate;

// What a program built on the client adds to it (the demo program): a step
// once the application object exists and before the client starts, and a
// step that sees the running client. The shipped client adds nothing.
struct ClientProgramSteps {
    std::function<void()> prepare;
    std::function<void(QVDAppDelegate&)> started;
};

// The client's program: the application object, the windows and services
// of every screen library, the client's start-up and its event loop.
// Returns the exit status.
int runClientProgram(int argc, char** argv, const ClientProgramSteps& steps = {});

}  // namespace tenmori
