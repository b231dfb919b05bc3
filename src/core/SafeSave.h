#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "core/Common.h"
#include "core/ResultCodes.h"

namespace tenmori {

// How the previous content is kept while a file is replaced: the settings
// files copy it to the ".old" name, the history files keep it under that name
// without copying (a hard link; a copy where links are not possible).
enum class SafeSaveForm {
    Copying,
    Moving,
};

// The steps of a save, in order. Tests name them to inject a failure.
enum class SafeSaveStep {
    RemoveStaleOld,  // an ".old" left by an earlier save is removed
    MakeOld,         // the current file is kept under the ".old" name
    RemoveStaleTmp,  // a ".tmp" left by an earlier save is removed
    OpenTmp,         // the ".tmp" file is created
    AnonymousTmp,    // saveIntoFolder: an unnamed temporary file is made (refused: a named one)
    WriteTmp,        // the content is written into it
    SyncTmp,         // it is flushed to the disk and closed
    Rename,          // it is renamed over the file
    RemoveOld,       // the ".old" file is removed
    Restore,         // after a failure: the ".old" file is put back
    CleanUp,         // a remaining ".old" or ".tmp" file is removed
};

struct SafeSaveOptions {
    SafeSaveForm form = SafeSaveForm::Copying;
    // The code of a failed rename: 1108, or 1095 for the connection settings.
    int renameFailureCode = kErrRename;
    // Source and function written into the log lines of failures.
    const char* sourcePath = "Utils/Common";
    const char* functionName = "save";
};

// Streams the whole content into the open temporary file. Gives 0, or a
// result code that ends the save (the file keeps its previous content). A
// write error on the stream is found by the save itself (1093).
using SafeSaveWriter = std::function<int(FILE* out)>;

// The name of a companion file: the path with its last three characters
// (the "dat" of the extension) replaced by `suffix` ("old" or "tmp").
std::string getCompanionPath(std::string_view path, std::string_view suffix);

// Replaces the file at `path` with what `writer` writes, atomically: the
// content goes into "<name>.tmp" (0600), is flushed to the disk and renamed
// over the file, so that the file is never missing and never half written.
// While the save runs, the previous content is also kept as "<name>.old",
// which is removed at the end; when that removal fails the previous content
// is put back and 1094 is returned. Leftover ".old"/".tmp" files of an
// interrupted save are removed first. Every failure is logged and leaves the
// previous content in place.
//
// Results: 0; 9005 for an empty path or no writer; 1094 for a removal that
// fails (a leftover ".old" that cannot be removed ends the save before
// anything is changed); 1091/1093 when the ".old" copy fails (copying form);
// 1091 when the ".tmp" file cannot be created; 1093 when writing, flushing or
// closing it fails; the writer's code; the rename code of the options.
int safeSave(const std::string& path, const SafeSaveWriter& writer, const SafeSaveOptions& options = {});

// Saves a file the user asked for into a folder they chose (a CSV or ZIP
// output): `name` is placed under `folder` through joinUnderFolder (an
// absolute name, "..", an empty component or NUL is refused) and reached
// from the folder without passing through a link. The content streams into
// an unnamed temporary file in that folder (0600), is flushed to the disk
// and only then linked into place, or renamed over an earlier file (a link at
// the name is replaced, never written through): a save cut short, even by a
// kill, leaves nothing. Where the file system has no unnamed files, a named
// private one (".<name>.tmp-XXXXXX", the name shortened where the whole
// would be too long) stands in, and what saves of that name left behind is
// removed first. Every step is checked; after a failure the temporary file is
// removed and the target keeps what it held. The failure hook is asked
// before OpenTmp, AnonymousTmp, WriteTmp (after the writer), SyncTmp and
// Rename. *savedPath (optional) receives the target's path.
//
// Results: 0; 9005 for a refused name or no writer; 1091 when the folder
// cannot be reached or the temporary file cannot be created; 1093 when
// writing or flushing fails; the writer's code; 1108 when the file cannot be
// put in place.
int saveIntoFolder(const std::string& folder, const std::string& name, const SafeSaveWriter& writer,
                   std::string* savedPath = nullptr);

// Whether a saved file is present for `path`: the file itself, or its ".old"
// companion left by an interrupted save.
bool savedFileExists(const std::string& path);

// The file to load for `path`: the path when the file exists, else its ".old"
// companion when that exists, else "".
std::string getLoadablePath(const std::string& path);

// For tests: a hook asked before each step; when it answers true the step
// fails as if the system had refused it (EIO). Null removes the hook.
void setSafeSaveFailureHook(std::function<bool(SafeSaveStep)> hook);

// Keeps a damaged file under "<path>.damaged-<YYYYMMDDhhmmss>" before a save
// replaces it (a second name of the same file where possible, else a copy).
// 0, or 1094 when it could not be kept (the file is then left alone).
int keepDamagedFile(const std::string& path, const char* sourcePath, const char* functionName);

}  // namespace tenmori
