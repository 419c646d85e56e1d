#pragma once

#include <string>

namespace platform {

// Where Velmora keeps its files. Every function returns a path without a
// trailing slash, or "" when the place cannot be found or made.

// The folder of the profile file and "material.ini": $VELMORA_HOME when set,
// else $XDG_CONFIG_HOME/velmora, else ~/.config/velmora. Not created here.
std::string SettingsFolder();

// Creates SettingsFolder() (mode 0700, with missing parents) when it does
// not exist yet. Returns false when it cannot be made.
bool EnsureSettingsFolder();

// The folder of the job log: $XDG_STATE_HOME/velmora, else
// ~/.local/state/velmora (a relative XDG_STATE_HOME is ignored, as the XDG
// rules say). Not created here.
std::string StateDirectory();
// Creates StateDirectory() (mode 0700, missing parents 0700) when it does not
// exist yet; returns it, or "" with problem set when it cannot be made or is
// not a private folder of ours (a link, another owner, open to others).
std::string EnsureStateDirectory(std::string& problem);

// Full path of the running executable, and its base name without directory
// and extension ("velmora" for /usr/bin/velmora).
std::string ModulePath();
std::string ModuleBaseName();

// The folder of the spool file "ncdata.dat": $VELMORA_SPOOL_DIR when set, else
// the executable's folder, or SettingsFolder() when the executable's folder
// is not writable (an installed program in /usr/bin).
std::string SpoolDirectory();
// The same rule for the executable at the given path, without the variable.
std::string SpoolDirectoryBeside(const std::string& executable);

// A folder private to this user: $XDG_RUNTIME_DIR when it is a real folder of
// ours with mode 0700, else "velmora-<uid>" under $TMPDIR (or /tmp), created
// with mode 0700. A folder that is a link, belongs to someone else or is open
// to others is refused (""), so nothing written there can be read or
// redirected by another user.
std::string PrivateTempDirectory();

// True when path is a real folder (not a link) of ours, closed to everybody else.
bool IsPrivateFolder(const std::string& path);
// Why path is not such a folder, in words naming it ("" when it is).
std::string PrivateFolderProblem(const std::string& path);
// Why PrivateTempDirectory() gives "" ("" when it gives a folder).
std::string PrivateTempDirectoryProblem();

// Why a folder must not be written into, in words naming it, or "" when it
// may: it belongs to another user (root excepted), or every user may write
// to it without the sticky bit, so another user could put a link there that
// sends our write into a file of theirs choosing. A missing folder is "".
std::string FolderWriteProblem(const std::string& folder);

// True for the user id of this process and for root: the owners whose links
// and files Velmora follows and reads in its folders.
bool IsTrustedOwner(unsigned uid);

// Joins a folder and a file name with one slash.
std::string JoinPath(const std::string& folder, const std::string& name);

// The folder that holds path: what stands before its last slash, "/" for a
// path in the root folder, "." for a bare file name.
std::string FolderOf(const std::string& path);

} // namespace platform
