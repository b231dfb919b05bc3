#pragma once

namespace tenmori {

class QVDAppDelegate;

// For the demo: when TENMORI_DEMO_SHOTS names a folder, the client writes
// pictures of its open windows and of its menu there once it has settled
// (and of the whole screen under a window system), printing each file's
// path; with TENMORI_DEMO_QUIT=1 it then ends. Nothing without the variable.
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
