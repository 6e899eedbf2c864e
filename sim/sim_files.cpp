#include "sim_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <direct.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::string Failure(const std::string &what, const std::string &path)
{
    return "cannot " + what + " " + path + ": " + LastErrorReason();
}

} // namespace

#ifdef _WIN32
std::string LastWindowsErrorReason()
{
    const DWORD code = GetLastError();
    char text[512] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                  sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == '.'))
        text[--length] = '\0';
    return length > 0 ? text : "error " + std::to_string(code);
}
#endif

namespace {

bool WriteMode(const std::string &path, const char *mode, const std::string &content, std::string &error)
{
    std::FILE *file = std::fopen(path.c_str(), mode);
    if (file == nullptr) {
        error = Failure("write", path);
        return false;
    }
    bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    if (!written)
        error = Failure("write", path);
    if (std::fclose(file) != 0 && written) {
        error = Failure("write", path);
        written = false;
    }
    return written;
}

} // namespace

std::string SimPath(const std::string &directory, const std::string &file)
{
    return directory + SIM_SEPARATOR + file;
}

std::string LastErrorReason()
{
    return std::strerror(errno);
}

bool FileExists(const std::string &path)
{
#ifdef _WIN32
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    struct stat entry;
    return stat(path.c_str(), &entry) == 0;
#endif
}

bool ReadWholeFile(const std::string &path, std::string &content, std::string &error)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = Failure("read", path);
        return false;
    }
    content.clear();
    char block[4096];
    size_t count = 0;
    while ((count = std::fread(block, 1, sizeof block, file)) > 0)
        content.append(block, count);
    bool whole = std::ferror(file) == 0;
    if (!whole)
        error = Failure("read", path);
    std::fclose(file);
    return whole;
}

bool WriteWholeFile(const std::string &path, const std::string &content, std::string &error)
{
    return WriteMode(path, "wb", content, error);
}

bool AppendToFile(const std::string &path, const std::string &content, std::string &error)
{
    return WriteMode(path, "ab", content, error);
}

namespace {

unsigned long CurrentProcessId()
{
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

bool MoveFileOver(const std::string &from, const std::string &to, std::string &error)
{
#ifdef _WIN32
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0)
        return true;
    error = "cannot replace " + to + ": " + LastWindowsErrorReason();
    return false;
#else
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    error = Failure("replace", to);
    return false;
#endif
}

} // namespace

bool ReplaceWholeFile(const std::string &path, const std::string &content, std::string &error)
{
    const std::string temporary = path + "." + std::to_string(CurrentProcessId()) + ".tmp";
    if (WriteWholeFile(temporary, content, error) && MoveFileOver(temporary, path, error))
        return true;
    std::remove(temporary.c_str());
    return false;
}

bool MakeDirectory(const std::string &directory, std::string &error)
{
#ifdef _WIN32
    bool made = _mkdir(directory.c_str()) == 0;
#else
    bool made = mkdir(directory.c_str(), 0755) == 0;
#endif
    if (made || errno == EEXIST)
        return true;
    error = Failure("create the directory", directory);
    return false;
}

bool IsSameDirectory(const std::string &first, const std::string &second)
{
#ifdef _WIN32
    char fullFirst[MAX_PATH + 1] = "", fullSecond[MAX_PATH + 1] = "";
    if (GetFullPathNameA(first.c_str(), MAX_PATH, fullFirst, nullptr) == 0 ||
        GetFullPathNameA(second.c_str(), MAX_PATH, fullSecond, nullptr) == 0)
        return false;
    std::string a = fullFirst, b = fullSecond;
    while (a.size() > 3 && a.back() == '\\')
        a.pop_back();
    while (b.size() > 3 && b.back() == '\\')
        b.pop_back();
    return lstrcmpiA(a.c_str(), b.c_str()) == 0;
#else
    struct stat a, b;
    return stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
#endif
}

std::string ProgramDirectory()
{
    char path[4096] = "";
#ifdef _WIN32
    GetModuleFileNameA(nullptr, path, sizeof path - 1);
#else
    if (readlink("/proc/self/exe", path, sizeof path - 1) < 0)
        return ".";
#endif
    std::string text = path;
    size_t separator = text.find_last_of(SIM_SEPARATOR);
    return separator == std::string::npos ? "." : text.substr(0, separator);
}
