#pragma once

namespace tenmori {

class QVDAppDelegate;

// The demo program's switches (tenmori-demo, DemoMain.cpp; the shipped
// client has none of them).
//
// When TENMORI_DEMO_SHOTS names a folder, the client writes pictures there
// once it has settled, printing each file's path: the scenes of DemoShots.cpp
// in order (the transfers with TENMORI_DEMO_TRANSFERS=1, every open window,
// the menu and, under a window system, the whole screen); with
// TENMORI_DEMO_QUIT=1 it then ends. Nothing without the variable.
//
// With TENMORI_DEMO_LOGIN and TENMORI_DEMO_PASSWORD it types them into the
// login window and logs in; once a login is under way (typed or automatic)
// it waits until the root folders are loaded, pictures the windows on the
// way (the login window, the Folders window) and prints the roots.
void scheduleDemoShots(QVDAppDelegate& delegate);

// For the demo, before the client starts: with TENMORI_DEMO_SCHEDULED_ACCOUNT
// (an account id) that account's first-run backup settings count as done
// (a daily schedule with automatic backup off is written unless the account
// has settings already), so its login goes on to the root folders; with
// TENMORI_DEMO_IPV6_LINE (an IPv6 address) the line check finds that address
// on a computer that has no IPv6 line of its own.
void prepareDemo();

}  // namespace tenmori
