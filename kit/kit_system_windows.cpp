// The kit's seam on Windows: wide-character calls, UTF-8 on the kit's side.
#include "kit_system.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

// Measures first, then converts into a string of that size. Passing the text's own size keeps a
// terminator out of the count; empty text measures 0 and gives an empty string.
std::wstring Wide(const std::string &text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// Works in two passes as Wide does. With a code page other than UTF-8, a character that page lacks
// is replaced, so the way back may not give the same text.
std::string Narrow(const std::wstring &wide, UINT codePage = CP_UTF8)
{
    const int length = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                        nullptr);
    return text;
}

std::string Reason(DWORD code)
{
    wchar_t text[512] = L"";
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                  512, nullptr);
    // System messages end in a full stop and a line break, which would split the kit's one-line
    // errors. Code 2 becomes "The system cannot find the file specified (2)" on an English system.
    // Writing the terminator matters, as Narrow below takes the text up to it.
    while (length > 0 && (text[length - 1] == L'\n' || text[length - 1] == L'\r' || text[length - 1] == L'.'))
        text[--length] = L'\0';
    return (length > 0 ? Narrow(text) : "error") + " (" + std::to_string(code) + ")";
}

// The last error holds until another call replaces it, so this has to run before cleanup such as
// CloseHandle.
std::string LastReason()
{
    return Reason(GetLastError());
}

// Draws the line between Found::No and Found::Failed for files and registry keys alike. The second
// code is the one for a missing folder on the way to the name.
bool IsMissing(DWORD code)
{
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

struct Started {
    HANDLE process;
    HANDLE job;
};
// Entries are appended and not removed, so a ticket, which is a position plus one, stays valid for
// the whole run. The job handles stay open too: closing one would kill the programs in its job.
std::vector<Started> started;

// Null for 0, a negative ticket or one past the end. The pointer holds until the next
// StartCommand, which may move the entries.
Started *Of(ProcessTicket ticket)
{
    return ticket > 0 && static_cast<size_t>(ticket) <= started.size() ? &started[static_cast<size_t>(ticket) - 1]
                                                                        : nullptr;
}

// Naming the view outright gives the same answer whether the kit itself is a 32-bit or a 64-bit
// program.
REGSAM ViewFlag(RegistryView view)
{
    return view == RegistryView::Bits64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
}

// The root and the rest of a key written as reg.exe takes it.
bool SplitKey(const std::string &key, HKEY &root, std::wstring &rest, std::string &error)
{
    // Without a backslash, slash is npos and the whole key counts as the root's name.
    // "HKLM\Software\X" splits into "HKLM" and "Software\X".
    const size_t slash = key.find('\\');
    const std::string first = key.substr(0, slash);
    struct Root {
        const char *shortName;
        const char *longName;
        HKEY root;
    };
    const Root roots[] = {{"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                          {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                          {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                          {"HKU", "HKEY_USERS", HKEY_USERS}};
    for (const Root &each : roots) {
        if (lstrcmpiA(first.c_str(), each.shortName) == 0 || lstrcmpiA(first.c_str(), each.longName) == 0) {
            root = each.root;
            rest = slash == std::string::npos ? L"" : Wide(key.substr(slash + 1));
            return true;
        }
    }
    error = "no registry root " + first + " in " + key;
    return false;
}

std::string ValueText(DWORD type, const std::vector<BYTE> &data)
{
    if (type == REG_DWORD && data.size() >= 4)
        return std::to_string(*reinterpret_cast<const DWORD *>(data.data()));
    // Other types are shown by their size alone, so 16 bytes of binary data read as "(16 bytes)".
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return "(" + std::to_string(data.size()) + " bytes)";
    std::wstring text(reinterpret_cast<const wchar_t *>(data.data()), data.size() / sizeof(wchar_t));
    // The stored data may or may not include the terminator, so it is stripped when there. "6.0"
    // stored with it is 8 bytes, so 4 characters, and comes back as 3.
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return Narrow(text);
}

// Appends each folder before what it holds, with `prefix` carrying the path so far: a folder "a"
// with one file gives "a", then "a\b.txt". RemoveWide relies on this order.
Found ListInto(const std::wstring &folder, const std::string &prefix, std::vector<std::string> &entries,
               std::string &error)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        error = "cannot list " + Narrow(folder) + ": " + Reason(code);
        return IsMissing(code) ? Found::No : Found::Failed;
    }
    Found found = Found::Yes;
    do {
        const std::wstring name = data.cFileName;
        // Following these two would recurse without end. In a do-while loop, continue goes to the
        // condition, so the search still moves on.
        if (name == L"." || name == L"..")
            continue;
        entries.push_back(prefix + Narrow(name));
        // A subfolder that vanishes before it is listed returns Found::No and does not stop the
        // walk; Found::Failed does, and passes up through each level.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
            ListInto(folder + L"\\" + name, prefix + Narrow(name) + "\\", entries, error) == Found::Failed)
            found = Found::Failed;
    } while (found == Found::Yes && FindNextFileW(find, &data));
    FindClose(find);
    return found;
}

bool RemoveWide(const std::wstring &path, std::string &error)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A path that is already gone counts as removed. Otherwise the comma expression fills in error
    // and yields false.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return IsMissing(GetLastError()) || (error = "cannot remove " + Narrow(path) + ": " + LastReason(), false);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        std::vector<std::string> entries;
        if (ListInto(path, "", entries, error) == Found::Failed)
            return false;
        // Backwards, children come before their folder: "a\b.txt" goes first, then "a", which is
        // empty by then and can be removed.
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
            if (!RemoveWide(path + L"\\" + Wide(*entry), error))
                return false;
        return RemoveDirectoryW(path.c_str()) || (error = "cannot remove " + Narrow(path) + ": " + LastReason(), false);
    }
    // DeleteFileW refuses a read-only file, so the attributes are reset first.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(path.c_str()) || (error = "cannot remove " + Narrow(path) + ": " + LastReason(), false);
}

} // namespace

bool StartCommand(const std::string &commandLine, const std::string &folder, ProcessTicket &ticket, std::string &error)
{
    // Wine starts the process that owns the desktop from the first program
    // that asks for it: started from a setup, it would be in that setup's
    // job and end with it, and every later window would wait a minute for
    // a desktop. Asked for here, it is the kit's.
    GetDesktopWindow();
    // CreateProcessW may write into the command line it is given, so it gets a buffer of its own.
    std::wstring line = Wide(commandLine);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr) {
        error = "cannot make a job object: " + LastReason();
        return false;
    }
    // Started suspended, so that it cannot start another program before it has been put in the
    // job.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        Wide(folder).c_str(), &startup, &process)) {
        error = LastReason();
        CloseHandle(job);
        return false;
    }
    // Every program it starts is in its job, so a kill ends them all, and
    // so does the kit's end, however it ends.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    // A failure here does not undo the start: the function still returns true, so error can hold
    // text after a success.
    if (!AssignProcessToJobObject(job, process.hProcess))
        error = "not in a job of its own (" + LastReason() + "): only the setup itself can be killed";
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    started.push_back({process.hProcess, job});
    // The list's size after the append: the first program gets ticket 1, which leaves 0 free to
    // mean none.
    ticket = static_cast<ProcessTicket>(started.size());
    return true;
}

Ended WaitForCommand(ProcessTicket ticket, uint32_t milliseconds, uint32_t &status, std::string &error)
{
    Started *process = Of(ticket);
    if (process == nullptr) {
        error = "no such process";
        return Ended::Failed;
    }
    // A timeout leaves the program running, and the caller may wait again with the same ticket.
    // `status` is written on Ended::Yes alone.
    const DWORD waited = WaitForSingleObject(process->process, milliseconds);
    if (waited == WAIT_TIMEOUT)
        return Ended::TimedOut;
    DWORD code = 0;
    if (waited != WAIT_OBJECT_0 || !GetExitCodeProcess(process->process, &code)) {
        error = LastReason();
        return Ended::Failed;
    }
    status = code;
    return Ended::Yes;
}

// Asks the job rather than the process, so programs that outlive the one first started still
// count.
bool CommandTreeRuns(ProcessTicket ticket)
{
    Started *process = Of(ticket);
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (process == nullptr || !QueryInformationJobObject(process->job, JobObjectBasicAccountingInformation,
                                                         &accounting, sizeof accounting, nullptr))
        return true;
    return accounting.ActiveProcesses != 0;
}

bool KillCommand(ProcessTicket ticket, std::string &error)
{
    Started *process = Of(ticket);
    if (process == nullptr) {
        error = "no such process";
        return false;
    }
    // Ended this way, a program has exit status 1, the same as if it had returned 1 itself.
    if (TerminateJobObject(process->job, 1) || TerminateProcess(process->process, 1))
        return true;
    error = LastReason();
    return false;
}

void KillEveryCommand()
{
    for (Started &each : started)
        TerminateJobObject(each.job, 1);
}

Found ReadRegistryValue(RegistryView view, const std::string &key, const std::string &name, std::string &value,
                        std::string &error)
{
    HKEY root = nullptr, opened = nullptr;
    std::wstring rest;
    if (!SplitKey(key, root, rest, error))
        return Found::Failed;
    LONG result = RegOpenKeyExW(root, rest.c_str(), 0, KEY_QUERY_VALUE | ViewFlag(view), &opened);
    if (result != ERROR_SUCCESS) {
        // Registry calls return their error code instead of setting the last error, hence Reason
        // and not LastReason.
        error = "cannot open " + key + ": " + Reason(static_cast<DWORD>(result));
        return IsMissing(static_cast<DWORD>(result)) ? Found::No : Found::Failed;
    }
    if (name.empty()) {
        RegCloseKey(opened);
        return Found::Yes;
    }
    DWORD type = 0, size = 0;
    const std::wstring wideName = Wide(name);
    // The first call asks for the size, the second for the data. A value that grows in between
    // makes the second call fail, which is reported as a failed reading.
    result = RegQueryValueExW(opened, wideName.c_str(), nullptr, &type, nullptr, &size);
    std::vector<BYTE> data(size);
    if (result == ERROR_SUCCESS)
        result = RegQueryValueExW(opened, wideName.c_str(), nullptr, &type, data.data(), &size);
    RegCloseKey(opened);
    if (result != ERROR_SUCCESS) {
        error = "cannot read " + key + " " + name + ": " + Reason(static_cast<DWORD>(result));
        return IsMissing(static_cast<DWORD>(result)) ? Found::No : Found::Failed;
    }
    // The second call sets size to what it wrote, so a value that shrank in between leaves no
    // stale bytes at the end.
    data.resize(size);
    value = ValueText(type, data);
    return Found::Yes;
}

bool DeleteRegistryTree(RegistryView view, const std::string &key, std::string &error)
{
    HKEY root = nullptr, opened = nullptr;
    std::wstring rest;
    if (!SplitKey(key, root, rest, error))
        return false;
    LONG result = RegOpenKeyExW(root, rest.c_str(), 0, KEY_ALL_ACCESS | ViewFlag(view), &opened);
    if (result == ERROR_SUCCESS) {
        // This empties the key but leaves the key itself, which RegDeleteKeyExW then removes. That
        // call needs the view flag again, since it starts from the root and not from the opened
        // key.
        result = RegDeleteTreeW(opened, nullptr);
        RegCloseKey(opened);
        if (result == ERROR_SUCCESS)
            result = RegDeleteKeyExW(root, rest.c_str(), ViewFlag(view), 0);
    }
    if (result == ERROR_SUCCESS || IsMissing(static_cast<DWORD>(result)))
        return true;
    error = "cannot delete " + key + ": " + Reason(static_cast<DWORD>(result));
    return false;
}

Found ReadTextFile(const std::string &path, std::string &content, std::string &error)
{
    // Sharing reading, writing and deletion lets the kit read a file, such as a log, that another
    // program still holds open. Reading ends when a read succeeds with 0 bytes.
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        error = "cannot open " + path + ": " + Reason(code);
        return IsMissing(code) ? Found::No : Found::Failed;
    }
    content.clear();
    char buffer[65536];
    DWORD read = 0;
    BOOL ok = TRUE;
    while ((ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr)) && read > 0)
        content.append(buffer, read);
    if (!ok)
        error = "cannot read " + path + ": " + LastReason();
    CloseHandle(file);
    return ok ? Found::Yes : Found::Failed;
}

// Empties an existing file and then fills it, so a reader can catch it half written. Where that
// matters, write another file and put it in place with MoveOver.
bool WriteTextFile(const std::string &path, const std::string &content, std::string &error)
{
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool ok = file != INVALID_HANDLE_VALUE &&
                    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
                    written == content.size();
    if (!ok)
        error = "cannot write " + path + ": " + LastReason();
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return ok;
}

bool MoveOver(const std::string &from, const std::string &to, std::string &error)
{
    // Copying is not allowed by these flags, so a move to another volume fails instead of turning
    // into a slow, visible copy.
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    error = "cannot move " + from + " to " + to + ": " + LastReason();
    return false;
}

Found PathExists(const std::string &path, std::string &error)
{
    // Works for files and folders alike. On Found::No, error is filled in as well, so test the
    // result and not the text.
    if (GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES)
        return Found::Yes;
    const DWORD code = GetLastError();
    error = "cannot look at " + path + ": " + Reason(code);
    return IsMissing(code) ? Found::No : Found::Failed;
}

Found ListTree(const std::string &folder, std::vector<std::string> &entries, std::string &error)
{
    // ListInto appends, so entries of an earlier call have to go first.
    entries.clear();
    return ListInto(Wide(folder), "", entries, error);
}

bool RemoveTree(const std::string &path, std::string &error)
{
    return RemoveWide(Wide(path), error);
}

bool MakeFolders(const std::string &folder, std::string &error)
{
    // Starting at 3 skips the root "C:\". For "C:\a\b" the first backslash found is at 4, which
    // makes "C:\a"; the next search finds none, so the whole path is made and the loop ends.
    // Levels that exist already are passed over.
    for (size_t at = folder.find('\\', 3); ; at = folder.find('\\', at + 1)) {
        const std::wstring part = Wide(folder.substr(0, at));
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            error = "cannot make " + Narrow(part) + ": " + LastReason();
            return false;
        }
        if (at == std::string::npos)
            return true;
    }
}

bool ExpandEnvironment(const std::string &text, std::string &expanded, std::string &error)
{
    expanded.clear();
    for (size_t at = 0; at < text.size();) {
        const size_t open = text.find('%', at);
        const size_t close = open == std::string::npos ? open : text.find('%', open + 1);
        // No closing percent sign is left, so the rest is copied as it stands, a lone percent sign
        // included.
        if (close == std::string::npos) {
            expanded += text.substr(at);
            break;
        }
        const std::string name = text.substr(open + 1, close - open - 1);
        wchar_t value[32768];
        const DWORD length = GetEnvironmentVariableW(Wide(name).c_str(), value, 32768);
        // A length of 0 also covers a variable set to nothing and the empty name in "%%"; both are
        // refused like an unset one.
        if (length == 0 || length >= 32768) {
            error = "%" + name + "% in " + text + " is not set";
            return false;
        }
        // With TEMP as C:\T, "%TEMP%\setup-check" has its signs at 0 and 5; C:\T is added and the
        // scan goes on at 6. Values are not scanned again, so a percent sign inside one stays.
        expanded += text.substr(at, open - at) + Narrow(std::wstring(value, length));
        at = close + 1;
    }
    return true;
}

// Changes the kit's own environment, which programs started afterwards inherit; those already
// running do not see it.
bool SetEnvironment(const std::string &name, const std::string &value, std::string &error)
{
    if (SetEnvironmentVariableW(Wide(name).c_str(), Wide(value).c_str()))
        return true;
    error = "cannot set " + name + ": " + LastReason();
    return false;
}

std::string InCodePage(const std::string &text)
{
    return Narrow(Wide(text), CP_ACP);
}

std::string FullPath(const std::string &path)
{
    wchar_t full[32768];
    const DWORD length = GetFullPathNameW(Wide(path).c_str(), 32768, full, nullptr);
    // Falls back on the path as given when it cannot be resolved, so the result is not certain to
    // be absolute.
    return length == 0 || length >= 32768 ? path : Narrow(std::wstring(full, length));
}

std::string KitFolder()
{
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(nullptr, path, 32768);
    std::string text = Narrow(std::wstring(path, length));
    return text.substr(0, text.find_last_of('\\'));
}

void Pause(uint32_t milliseconds)
{
    Sleep(milliseconds);
}

void Print(const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushed at once, so that progress shows while a case runs even when the output goes to a
    // pipe or a file.
    std::fflush(stdout);
}
