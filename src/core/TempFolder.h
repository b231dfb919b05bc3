#pragma once

#include <string>

namespace tenmori {

// The client's private temporary folder, shared by everything that stages
// files for a while (installer downloads, download runs, backup markers).
// It belongs to the user alone (mode 0700):
//   "$XDG_RUNTIME_DIR/TenmoriTemp" when the runtime folder is set (an
//   absolute path), else "$TMPDIR/TenmoriTemp-<uid>" (TMPDIR absolute,
//   otherwise "/tmp").
// With `create` a missing folder is made 0700. A folder found in its place
// must be a real folder (not a link) owned by the user; its mode is narrowed
// to 0700. Anything else is refused: a shared temporary folder lets others
// put a folder or a link there first.
//
// 0 with the path in *folder; 9005 for a null destination; 1099 (logged with
// "filepath" and "errno") when the folder cannot be made or is not the
// user's. Without `create` the path is given whether it exists or not.
int getTemporaryFolder(std::string* folder, bool create);

}  // namespace tenmori
