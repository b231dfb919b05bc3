// tenmori-demo: the client as scripts/demo runs it against the service
// stand-in. Besides the client it reads the demo's switches from its
// environment (app/DemoShots.h): first-run settings of the sample account,
// the line check's address, the typed login, the transfers and pictures.
// The shipped client `tenmori` has none of them.
#include "app/ClientProgram.h"
#include "app/DemoShots.h"

int main(int argc, char** argv) {
    tenmori::ClientProgramSteps steps;
    steps.prepare = [] { tenmori::prepareDemo(); };
    steps.started = [](tenmori::QVDAppDelegate& delegate) { tenmori::scheduleDemoShots(delegate); };
    return tenmori::runClientProgram(argc, argv, steps);
}
