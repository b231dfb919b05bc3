#pragma once

// Where the per-account files of the core records lie.

#include <string>

#include "core/Common.h"
#include "core/SafeSave.h"

namespace tenmori::detail {

// At most 32 bytes of an account id, never cut inside a character.
std::string cutUserId(const char* userId);

// Builds "<folder>/<user id>/<file name>" in the folder of `location` (1 the
// executable folder, 2 the data folder). With `create` the data folder and the
// account folder are made (0700). 0; 9005 for a null buffer or a user id that
// cannot name one folder ("", ".", "..", or one with a '/'); the code of
// getFileOutputDirpath; 1099 when the account folder cannot be made (logged
// with "filepath"). The buffer is emptied on failure.
int getAccountFilePath(std::string* buffer, const std::string& userId, const char* fileName, int location, bool create,
                       const char* sourcePath, const char* functionName);

// The file of an account to read or write: the executable folder's when a saved
// file (or the ".old" of an interrupted save) is there, else the data
// folder's, whose folders are then made.
int locateAccountFile(std::string* path, const std::string& userId, const char* fileName, const char* sourcePath,
                      const char* functionName);

// Opens the account's file for reading ("rb"): the located file, or its
// ".old" when only that is left. *in stays null when there is neither, and
// *path tells which file was opened. 0; the path codes; 1091 (logged with
// "filepath") when it cannot be opened.
int openAccountFileForLoad(FilePtr* in, std::string* path, const std::string& userId, const char* fileName,
                           const char* sourcePath, const char* functionName);

// Writes the account's file with the atomic safe save.
int saveAccountFile(const std::string& userId, const char* fileName, const SafeSaveWriter& writer,
                    const char* sourcePath, const char* functionName);

}  // namespace tenmori::detail
