/*
 * Reads, writes and replaces files as whole strings through the C library, turning each failure
 * into a message built from errno. Truncating and appending share one writer that differs only in
 * the fopen mode. Replacement builds on it: the content goes to a temporary file first, which is
 * then moved over the target. Nothing here takes a lock; callers that need one hold it around
 * these calls.
 */
#include "sim_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::string Failure(const std::string &what, const std::string &path)
{
    return "cannot " + what + " " + path + ": " + LastErrorReason();
}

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
    // Buffered data may reach the file only at the close, so a failure there counts as a failed
    // write. An earlier error keeps its own message, and the file is closed either way.
    if (std::fclose(file) != 0 && written) {
        error = Failure("write", path);
        written = false;
    }
    return written;
}

} // namespace

std::string SimPath(const std::string &directory, const std::string &file)
{
    return directory + SIM_PATH_SEPARATOR + file;
}

std::string LastErrorReason()
{
    return std::strerror(errno);
}

bool FileExists(const std::string &path)
{
    std::string reason;
    return FindFile(path, reason);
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
    // A count of zero means the end or an error, and ferror tells them apart. The message is made
    // before fclose, which could change errno.
    if (!whole)
        error = Failure("read", path);
    std::fclose(file);
    return whole;
}

bool WriteWholeFile(const std::string &path, const std::string &content, std::string &error)
{
    return WriteMode(path, "wb", content, error);
}

bool RemoveFileIfPresent(const std::string &path, std::string &error)
{
    if (std::remove(path.c_str()) == 0 || errno == ENOENT)
        return true;
    error = Failure("delete", path);
    return false;
}

bool AppendToFile(const std::string &path, const std::string &content, std::string &error)
{
    return WriteMode(path, "ab", content, error);
}

bool ReplaceWholeFile(const std::string &path, const std::string &content, std::string &error)
{
    // Standing beside the target keeps the move within one directory, and the process ID keeps two
    // processes apart: process 42 writes "name.42.tmp".
    const std::string temporary = path + "." + std::to_string(CurrentProcessId()) + ".tmp";
    if (WriteWholeFile(temporary, content, error) && MoveFileOver(temporary, path, error))
        return true;
    std::remove(temporary.c_str());
    return false;
}
