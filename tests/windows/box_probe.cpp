// Test helper run under Wine beside tarnset.exe: waits for the message box with
// the given caption and describes it through the window system, as a user would
// see it: its text, its icon and its buttons. Exit status 1 if none appears.
// With press-ok (press-yes) it then presses the box's OK (Yes) button.
// With window it describes, at once, a dialog window whose caption begins
// with the given one (a setup's, whose caption names its page): its texts,
// its buttons and the last line of its list (a setup's details).
// With text, it waits instead for a shown window whose caption starts with
// the caption given, of any class, with controls whose text holds NEEDLE
// (a setup's status lines), and prints their texts, one a line.
//   box_probe <caption> <seconds to wait> [press-ok|press-yes|window]
//   box_probe <caption start> <seconds to wait> text <needle>
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct BoxContents {
    std::string text;
    std::string icon = "none";
    std::string buttons;
    std::string listLine;
};

constexpr int ICON_SIZE = 32;

// A 32x32 image, drawn by `paint` on a fresh canvas, as raw pixels.
template <typename Paint>
std::string Pixels(Paint paint)
{
    BITMAPINFO format{};
    format.bmiHeader = {sizeof(BITMAPINFOHEADER), ICON_SIZE, -ICON_SIZE, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void *bits = nullptr;
    HDC canvas = CreateCompatibleDC(nullptr);
    HBITMAP image = CreateDIBSection(canvas, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(canvas, image);
    std::string pixels;
    if (bits != nullptr && paint(canvas)) {
        GdiFlush();
        pixels.assign(static_cast<const char *>(bits), ICON_SIZE * ICON_SIZE * 4);
    }
    SelectObject(canvas, previous);
    DeleteObject(image);
    DeleteDC(canvas);
    return pixels;
}

// Icon handles of another process cannot be drawn here, so the icon is read
// off the screen and compared with the system icons drawn on the same ground.
std::string IconName(HWND iconControl)
{
    RECT place;
    GetWindowRect(iconControl, &place);
    HDC screen = GetDC(nullptr);
    const COLORREF ground = GetPixel(screen, place.left, place.top);
    const std::string shown = Pixels([&](HDC canvas) {
        return BitBlt(canvas, 0, 0, ICON_SIZE, ICON_SIZE, screen, place.left, place.top, SRCCOPY) != 0;
    });
    ReleaseDC(nullptr, screen);
    const struct {
        LPCSTR id;
        const char *name;
    } known[] = {
        {IDI_EXCLAMATION, "exclamation"}, {IDI_HAND, "hand"}, {IDI_QUESTION, "question"}, {IDI_ASTERISK, "asterisk"}};
    for (const auto &candidate : known) {
        const std::string drawn = Pixels([&](HDC canvas) {
            RECT all{0, 0, ICON_SIZE, ICON_SIZE};
            HBRUSH brush = CreateSolidBrush(ground);
            FillRect(canvas, &all, brush);
            DeleteObject(brush);
            return DrawIconEx(canvas, 0, 0, LoadIconA(nullptr, candidate.id), ICON_SIZE, ICON_SIZE, 0, nullptr,
                              DI_NORMAL) != 0;
        });
        if (!shown.empty() && shown == drawn)
            return candidate.name;
    }
    return "other";
}

// The last item of another process's list view: its text is written to memory
// of that process, which is where the list view reads the request from.
std::string LastListItem(HWND list)
{
    const LRESULT count = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    DWORD processId = 0;
    GetWindowThreadProcessId(list, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (count <= 0 || process == nullptr)
        return "";
    struct Request {
        LVITEMW item;
        WCHAR text[512];
    } request{};
    auto *remote = static_cast<Request *>(VirtualAllocEx(process, nullptr, sizeof request, MEM_COMMIT, PAGE_READWRITE));
    char text[1024] = "";
    if (remote != nullptr) {
        request.item.mask = LVIF_TEXT;
        request.item.pszText = remote->text;
        request.item.cchTextMax = 512;
        if (WriteProcessMemory(process, remote, &request, sizeof request, nullptr) &&
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(remote)) > 0 &&
            ReadProcessMemory(process, remote, &request, sizeof request, nullptr))
            WideCharToMultiByte(CP_ACP, 0, request.text, -1, text, sizeof text, nullptr, nullptr);
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return text;
}

BOOL CALLBACK DescribeControl(HWND control, LPARAM contentsAddress)
{
    BoxContents &contents = *reinterpret_cast<BoxContents *>(contentsAddress);
    char className[64] = "";
    WCHAR wideText[512] = L"";
    char text[1024] = "";
    GetClassNameA(control, className, sizeof className);
    InternalGetWindowText(control, wideText, 512);
    WideCharToMultiByte(CP_ACP, 0, wideText, -1, text, sizeof text, nullptr, nullptr);
    LONG style = GetWindowLongA(control, GWL_STYLE);
    if (_stricmp(className, "Button") == 0 && (style & WS_VISIBLE)) {
        contents.buttons += contents.buttons.empty() ? "" : ",";
        contents.buttons += text;
    } else if (_stricmp(className, "Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
        contents.icon = IconName(control);
    } else if (_stricmp(className, "Static") == 0) {
        contents.text += text;
    } else if (_stricmp(className, WC_LISTVIEWA) == 0 && (style & WS_VISIBLE)) {
        contents.listLine = LastListItem(control);
    }
    return TRUE;
}

std::string Escaped(const std::string &text)
{
    std::string escaped;
    for (char character : text)
        escaped += character == '\n'   ? std::string("\\n")
                   : character == '\r' ? std::string("\\r")
                                       : std::string(1, character);
    return escaped;
}

struct Search {
    const char *caption;
    bool prefix;
    HWND found;
};

// A modal box disables its owner, which may be a dialog with the same caption
// (a setup program's window): the box is the one that is still enabled.
BOOL CALLBACK MatchBox(HWND window, LPARAM searchAddress)
{
    Search &search = *reinterpret_cast<Search *>(searchAddress);
    char className[64] = "", caption[256] = "";
    GetClassNameA(window, className, sizeof className);
    GetWindowTextA(window, caption, sizeof caption);
    const size_t compared = search.prefix ? std::strlen(search.caption) : sizeof caption;
    if (std::strcmp(className, "#32770") != 0 || std::strncmp(caption, search.caption, compared) != 0 ||
        !IsWindowEnabled(window) || !IsWindowVisible(window))
        return TRUE;
    search.found = window;
    return FALSE;
}

HWND FindBox(const char *caption, bool prefix)
{
    Search search{caption, prefix, nullptr};
    EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct TextSearch {
    const char *captionStart;
    const char *needle;
    std::string found;
};

BOOL CALLBACK MatchText(HWND control, LPARAM searchAddress)
{
    TextSearch &search = *reinterpret_cast<TextSearch *>(searchAddress);
    WCHAR wideText[1024] = L"";
    char text[2048] = "";
    InternalGetWindowText(control, wideText, 1024);
    WideCharToMultiByte(CP_ACP, 0, wideText, -1, text, sizeof text, nullptr, nullptr);
    if (IsWindowVisible(control) && std::strstr(text, search.needle) != nullptr)
        search.found += "text: " + Escaped(text) + "\n";
    return TRUE;
}

BOOL CALLBACK SearchWindowForText(HWND window, LPARAM searchAddress)
{
    TextSearch &search = *reinterpret_cast<TextSearch *>(searchAddress);
    char caption[256] = "";
    GetWindowTextA(window, caption, sizeof caption);
    if (!IsWindowVisible(window) || std::strncmp(caption, search.captionStart, std::strlen(search.captionStart)) != 0)
        return TRUE;
    EnumChildWindows(window, MatchText, searchAddress);
    return search.found.empty();
}

int FindText(const char *captionStart, int seconds, const char *needle)
{
    for (int checksLeft = seconds * 10; checksLeft > 0; --checksLeft) {
        TextSearch search{captionStart, needle, ""};
        EnumWindows(SearchWindowForText, reinterpret_cast<LPARAM>(&search));
        if (!search.found.empty()) {
            std::fputs(search.found.c_str(), stdout);
            return 0;
        }
        Sleep(100);
    }
    std::printf("no text holding %s in a window captioned %s...\n", needle, captionStart);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[3], "text") == 0)
        return FindText(argv[1], std::atoi(argv[2]), argv[4]);
    const bool pressOk = argc == 4 && std::strcmp(argv[3], "press-ok") == 0;
    const bool pressYes = argc == 4 && std::strcmp(argv[3], "press-yes") == 0;
    const bool window = argc == 4 && std::strcmp(argv[3], "window") == 0;
    if (argc != 3 && !pressOk && !pressYes && !window) {
        std::fputs("usage: box_probe <caption> <seconds to wait> [press-ok|press-yes|window]\n"
                   "       box_probe <caption start> <seconds to wait> text <needle>\n",
                   stderr);
        return 2;
    }
    // One budget of checks, 100 ms apart, for the box to appear and to be painted.
    int checksLeft = std::atoi(argv[2]) * 10;
    HWND box = nullptr;
    for (; box == nullptr && checksLeft > 0; --checksLeft) {
        box = FindBox(argv[1], window);
        if (box == nullptr)
            Sleep(100);
    }
    if (box == nullptr) {
        std::printf("no box captioned %s\n", argv[1]);
        return 1;
    }
    // A box just found may not be painted yet, or only in part on a loaded
    // machine: look again, from the same budget, until its icon shows.
    BoxContents contents;
    if (window) {
        EnumChildWindows(box, DescribeControl, reinterpret_cast<LPARAM>(&contents));
        std::printf("text: %s\nbuttons: %s\nlist: %s\n", Escaped(contents.text).c_str(), contents.buttons.c_str(),
                    Escaped(contents.listLine).c_str());
        return 0;
    }
    do {
        contents = BoxContents{};
        EnumChildWindows(box, DescribeControl, reinterpret_cast<LPARAM>(&contents));
        if (IsWindowVisible(box) && contents.icon != "other" && contents.icon != "none")
            break;
        Sleep(100);
    } while (--checksLeft > 0);
    std::printf("text: %s\nicon: %s\nbuttons: %s\n", Escaped(contents.text).c_str(), contents.icon.c_str(),
                contents.buttons.c_str());
    if (pressOk || pressYes)
        SendMessageA(GetDlgItem(box, pressOk ? IDOK : IDYES), BM_CLICK, 0, 0);
    return 0;
}
