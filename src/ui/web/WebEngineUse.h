#pragma once

namespace tenmori {

// The client's web engine (the editor windows, the terms page) is started
// only when a web view is made. Before the application object exists,
// prepareWebEngine gives the engine the switch it needs to run as root (its
// sandbox refuses to run there and would end the whole process); a setting
// made by the environment stays.
void prepareWebEngine();

// A web view of the client is about to be made: from now on the engine runs.
void noteWebEngineInUse();
bool webEngineInUse();

// What logout clears of the web engine: its cookies. The engine keeps them
// in memory only, so there is something to clear only when it ran in this
// process; otherwise nothing is done and the engine is not started for it.
void clearWebData();

}  // namespace tenmori
