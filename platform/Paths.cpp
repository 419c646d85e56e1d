/*
 * Works out from the environment, the password database and the executable's location where
 * settings, state, spool and temporary files go, and tests whether folders may be used. The folder
 * lookups give "" when no place is found, and their callers pass that on or refuse it. State and
 * temporary folders are made first and inspected afterwards, so one that already existed must pass
 * the same test as a new one. Nothing is cached: a changed variable takes effect on the next call.
 */
#include "platform/Paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeDirectory() {
    std::string home = EnvOrEmpty("HOME");
    if (!home.empty())
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

// Keeps a lone "/", since "" would mean that there is no folder. "/a//" gives "/a".
std::string StripTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A missing parent is made first by recursion, with 0755; mode applies to the last folder alone.
// An empty path fails, which is how a missing home folder reaches the caller of
// EnsureSettingsFolder.
bool MakeFolders(const std::string& path, mode_t mode) {
    if (path.empty())
        return false;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    std::string::size_type slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), 0755))
        return false;
    // EEXIST covers another process making the folder between the stat and this call.
    return mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}

} // namespace

bool IsPrivateFolder(const std::string& path) { return PrivateFolderProblem(path).empty(); }

bool IsTrustedOwner(unsigned uid) { return uid == geteuid() || uid == 0; }

std::string FolderWriteProblem(const std::string& folder) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0)
        return {};
    if (!IsTrustedOwner(info.st_uid))
        return "the folder " + folder + " belongs to another user";
    // The sticky bit stops users from removing or renaming each other's files, so a root-owned
    // /tmp with mode 1777 passes while mode 0777 is reported.
    if ((info.st_mode & S_IWOTH) && !(info.st_mode & S_ISVTX))
        return "every user may write to the folder " + folder;
    return {};
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string FolderOf(const std::string& path) {
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string SettingsFolder() {
    std::string home = EnvOrEmpty("VELMORA_HOME");
    if (!home.empty())
        return StripTrailingSlashes(home);
    std::string config = EnvOrEmpty("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative XDG_CONFIG_HOME.
    if (config.empty() || config.front() != '/') {
        std::string user = HomeDirectory();
        if (user.empty())
            return {};
        config = JoinPath(user, ".config");
    }
    return JoinPath(StripTrailingSlashes(config), "velmora");
}

bool EnsureSettingsFolder() { return MakeFolders(SettingsFolder(), 0700); }

std::string StateDirectory() {
    std::string state = EnvOrEmpty("XDG_STATE_HOME");
    if (state.empty() || state.front() != '/') {
        std::string user = HomeDirectory();
        if (user.empty())
            return {};
        state = JoinPath(user, ".local/state");
    }
    return JoinPath(StripTrailingSlashes(state), "velmora");
}

std::string EnsureStateDirectory(std::string& problem) {
    const std::string folder = StateDirectory();
    if (folder.empty()) {
        problem = "there is no home folder for the job log";
        return {};
    }
    // The parents are the user's own (~/.local/state): made private too,
    // as the XDG rules ask of the state folder.
    MakeFolders(FolderOf(folder), 0700);
    // The result of making the parents is not checked above: if one is still missing, this mkdir
    // fails and supplies the reason. An existing folder gets past here and is judged by
    // PrivateFolderProblem below.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        problem = "the folder " + folder + " cannot be made: " + std::strerror(errno);
        return {};
    }
    problem = PrivateFolderProblem(folder);
    return problem.empty() ? folder : std::string();
}

std::string ModulePath() {
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::string ModuleBaseName() {
    std::string path = ModulePath();
    // Without a slash, npos + 1 wraps to 0 and the whole text is the name. Below, the last
    // extension goes but a leading dot stays: "velmora.bin" gives "velmora", while ".velmora" is
    // kept.
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::string::size_type dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

std::string SpoolDirectory() {
    std::string spool = EnvOrEmpty("VELMORA_SPOOL_DIR");
    if (!spool.empty())
        return StripTrailingSlashes(spool);
    return SpoolDirectoryBeside(ModulePath());
}

std::string SpoolDirectoryBeside(const std::string& executable) {
    std::string::size_type slash = executable.find_last_of('/');
    // For "/velmora" the slash itself is kept, giving "/" instead of an empty folder.
    std::string folder = slash == std::string::npos ? std::string(".")
                                                    : executable.substr(0, slash == 0 ? 1 : slash);
    // An installed program lives in a system folder (/usr/bin) that no CAM
    // program of the user can write to; its spool file then waits in the
    // settings folder instead.
    if (access(folder.c_str(), W_OK) != 0)
        return SettingsFolder();
    return folder;
}

namespace {

// The private folder to use, made when missing; problem says why it cannot
// be used when the result is "".
std::string FindPrivateTempDirectory(std::string& problem) {
    problem.clear();
    // The slashes must go before the check: lstat on "link/" follows the link, and
    // PrivateFolderProblem would see its target. An unsuitable runtime folder is no error; the
    // search goes on to the temporary folder.
    std::string runtime = StripTrailingSlashes(EnvOrEmpty("XDG_RUNTIME_DIR"));
    if (!runtime.empty() && runtime.front() == '/' && IsPrivateFolder(runtime))
        return runtime;

    std::string base = StripTrailingSlashes(EnvOrEmpty("TMPDIR"));
    if (base.empty() || base.front() != '/')
        base = "/tmp";
    std::string folder = JoinPath(base, "velmora-" + std::to_string(geteuid()));
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        problem = "the folder " + folder + " cannot be made: " + std::strerror(errno);
        return {};
    }
    problem = PrivateFolderProblem(folder);
    return problem.empty() ? folder : std::string();
}

} // namespace

std::string PrivateFolderProblem(const std::string& path) {
    struct stat info {};
    // lstat describes a link itself, where stat would describe its target.
    if (lstat(path.c_str(), &info) != 0)
        return "the folder " + path + " cannot be used: " + std::strerror(errno);
    if (S_ISLNK(info.st_mode))
        return path + " is a link, not a folder";
    if (!S_ISDIR(info.st_mode))
        return path + " is not a folder";
    // Stricter than IsTrustedOwner: a folder of root is refused too, unless the process runs as
    // root.
    if (info.st_uid != geteuid())
        return "the folder " + path + " belongs to another user";
    // One group or other bit is enough: 0700 passes, while 0750 leaves 050 and is refused.
    if (info.st_mode & 077)
        return "other users may use the folder " + path;
    return {};
}

std::string PrivateTempDirectory() {
    std::string problem;
    return FindPrivateTempDirectory(problem);
}

std::string PrivateTempDirectoryProblem() {
    std::string problem;
    FindPrivateTempDirectory(problem);
    return problem;
}

} // namespace platform
