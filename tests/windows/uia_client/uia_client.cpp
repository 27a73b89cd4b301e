// What a screen reader gets from a window through UI Automation, printed for the tests under wine:
//
//   uia_client.exe tree TITLE        the element tree of each visible top-level window titled TITLE
//   uia_client.exe focus TITLE       the same, of the descendants only those with the keyboard focus
//                                    (wine 10's GetFocusedElement gives the desktop)
//   uia_client.exe listen TITLE SECONDS
//                                    the notifications raised by the window titled TITLE, for SECONDS
//
// Each element is one line of tab-separated fields (see kProperties); `listen` first prints
// "handler" and the HRESULT of adding its handler, then one "notification" line for each one heard.
// Output is UTF-8. Every failure prints what failed with its HRESULT and exits with 1 (2: wrong usage).

#include <initguid.h>

#include <windows.h>

#include <ole2.h>
#include <uiautomation.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace {

// A COM interface pointer that releases what it holds.
template <typename Interface>
class Com {
public:
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    Com(Com&& other) noexcept { swap(other); }
    ~Com() { reset(); }

    Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    // For the out parameter of a COM call; releases what was held before.
    Interface** put() {
        reset();
        return &pointer_;
    }
    void swap(Com& other) noexcept { std::swap(pointer_, other.pointer_); }
    void reset() {
        if (pointer_ != nullptr) pointer_->Release();
        pointer_ = nullptr;
    }

private:
    Interface* pointer_ = nullptr;
};

// A failed call, with its HRESULT, which main prints.
struct ComFailure {
    std::string what;
    HRESULT result;
};

void check(HRESULT result, const char* what) {
    if (FAILED(result)) throw ComFailure{what, result};
}

// Written as bytes, so that no console code page changes the UTF-8.
void write(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

// A field of a line: tabs, line breaks and backslashes escaped, so each element stays one line.
std::string field(const std::wstring& text) {
    std::string escaped;
    for (const char c : utf8(text)) {
        switch (c) {
            case '\\': escaped += "\\\\"; break;
            case '\t': escaped += "\\t"; break;
            case '\n': escaped += "\\n"; break;
            case '\r': escaped += "\\r"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

Com<IUIAutomation> newAutomation() {
    Com<IUIAutomation> automation;
    // The newer class gives the newer interfaces (IUIAutomation5's notification handler); Windows 7
    // and some wine versions have only the first.
    if (FAILED(CoCreateInstance(CLSID_CUIAutomation8, nullptr, CLSCTX_INPROC_SERVER, IID_IUIAutomation,
                                reinterpret_cast<void**>(automation.put())))) {
        check(CoCreateInstance(CLSID_CUIAutomation, nullptr, CLSCTX_INPROC_SERVER, IID_IUIAutomation,
                               reinterpret_cast<void**>(automation.put())),
              "CoCreateInstance(CUIAutomation)");
    }
    return automation;
}

constexpr const char* kNotImplemented = "(E_NOTIMPL)";

// A property's value as a field: text, a number, 0 or 1, a rectangle's left,top,width,height, or
// - where the provider gives none, kNotImplemented where UI Automation does not pass it on.
std::string propertyField(IUIAutomationElement* element, PROPERTYID property, const char* what) {
    VARIANT value;
    VariantInit(&value);
    // Ex with FALSE is the same as GetCurrentPropertyValue, which wine 10 leaves unimplemented. A
    // property wine does not pass on (its E_NOTIMPL) is for the caller to judge.
    const HRESULT result = element->GetCurrentPropertyValueEx(property, FALSE, &value);
    if (result == E_NOTIMPL) return kNotImplemented;
    check(result, (std::string("IUIAutomationElement::GetCurrentPropertyValueEx(") + what + ")").c_str());
    std::string text = "-";
    if (value.vt == VT_BSTR) {
        text = field(std::wstring(value.bstrVal, SysStringLen(value.bstrVal)));
    } else if (value.vt == VT_BOOL) {
        text = value.boolVal != VARIANT_FALSE ? "1" : "0";
    } else if (value.vt == VT_I4) {
        text = std::to_string(value.lVal);
    } else if (value.vt == (VT_ARRAY | VT_R8) && SafeArrayGetDim(value.parray) == 1) {
        double* numbers = nullptr;
        LONG last = -1;
        SafeArrayGetUBound(value.parray, 1, &last);
        if (last == 3 && SUCCEEDED(SafeArrayAccessData(value.parray, reinterpret_cast<void**>(&numbers)))) {
            text.clear();
            for (int i = 0; i < 4; ++i) text += (i ? "," : "") + std::to_string(static_cast<long>(numbers[i]));
            SafeArrayUnaccessData(value.parray);
        }
    }
    VariantClear(&value);
    return text;
}

// What each element's line holds after its depth, in this order. Read as properties, since wine 10
// leaves most of the get_Current... shortcuts and GetCurrentPatternAs unimplemented.
struct Property {
    PROPERTYID id;
    const char* name;
};
constexpr Property kProperties[] = {
    {UIA_ControlTypePropertyId, "ControlType"},
    {UIA_NamePropertyId, "Name"},
    {UIA_AutomationIdPropertyId, "AutomationId"},
    {UIA_IsControlElementPropertyId, "IsControlElement"},
    {UIA_IsEnabledPropertyId, "IsEnabled"},
    {UIA_IsOffscreenPropertyId, "IsOffscreen"},
    {UIA_HasKeyboardFocusPropertyId, "HasKeyboardFocus"},
    {UIA_IsKeyboardFocusablePropertyId, "IsKeyboardFocusable"},
    {UIA_IsDialogPropertyId, "IsDialog"},
    {UIA_ValueIsReadOnlyPropertyId, "ValueIsReadOnly"},
    {UIA_ValueValuePropertyId, "ValueValue"},
    {UIA_BoundingRectanglePropertyId, "BoundingRectangle"},
};

void printElement(IUIAutomationElement* element, int depth) {
    std::string line = std::to_string(depth);
    for (const Property& property : kProperties) line += '\t' + propertyField(element, property.id, property.name);
    write(line + '\n');
}

bool hasKeyboardFocus(IUIAutomationElement* element) {
    VARIANT focused;
    VariantInit(&focused);
    check(element->GetCurrentPropertyValueEx(UIA_HasKeyboardFocusPropertyId, FALSE, &focused),
          "IUIAutomationElement::GetCurrentPropertyValueEx(HasKeyboardFocus)");
    const bool result = focused.vt == VT_BOOL && focused.boolVal != VARIANT_FALSE;
    VariantClear(&focused);
    return result;
}

// The element, then its children, depth first; with focusedOnly, of the descendants only those with
// the keyboard focus, which takes a fraction of the calls.
void printTree(IUIAutomationTreeWalker* walker, IUIAutomationElement* element, int depth, bool focusedOnly) {
    if (depth == 0 || !focusedOnly || hasKeyboardFocus(element)) printElement(element, depth);
    Com<IUIAutomationElement> child;
    check(walker->GetFirstChildElement(element, child.put()), "IUIAutomationTreeWalker::GetFirstChildElement");
    while (child) {
        printTree(walker, child.get(), depth + 1, focusedOnly);
        Com<IUIAutomationElement> next;
        check(walker->GetNextSiblingElement(child.get(), next.put()), "IUIAutomationTreeWalker::GetNextSiblingElement");
        child.swap(next);
    }
}

std::vector<HWND> windowsTitled(const std::wstring& title) {
    struct Search {
        const std::wstring& title;
        std::vector<HWND> found;
    } search{title, {}};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto& search = *reinterpret_cast<Search*>(context);
            wchar_t text[256] = {};
            GetWindowTextW(window, text, 256);
            if (IsWindowVisible(window) && search.title == text) search.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found.empty()) {
        throw ComFailure{"finding a visible top-level window titled \"" + utf8(title) + "\"",
                         HRESULT_FROM_WIN32(ERROR_NOT_FOUND)};
    }
    return search.found;
}

void printWindows(IUIAutomation* automation, const std::wstring& title, bool focusedOnly) {
    // The raw view, from the true condition, which is all wine 10 walks: each line says whether the
    // element is also one of the control view Narrator walks.
    Com<IUIAutomationCondition> everything;
    check(automation->CreateTrueCondition(everything.put()), "IUIAutomation::CreateTrueCondition");
    Com<IUIAutomationTreeWalker> walker;
    check(automation->CreateTreeWalker(everything.get(), walker.put()), "IUIAutomation::CreateTreeWalker");
    for (HWND window : windowsTitled(title)) {
        Com<IUIAutomationElement> element;
        check(automation->ElementFromHandle(window, element.put()), "IUIAutomation::ElementFromHandle");
        write("window\n");
        printTree(walker.get(), element.get(), 0, focusedOnly);
    }
}

// Prints each notification as it comes, on the thread UI Automation calls it on.
class NotificationPrinter final : public IUIAutomationNotificationEventHandler {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (id == IID_IUnknown || id == IID_IUIAutomationNotificationEventHandler) {
            *object = static_cast<IUIAutomationNotificationEventHandler*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on main's stack for the whole run.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE HandleNotificationEvent(IUIAutomationElement*, NotificationKind kind,
                                                      NotificationProcessing processing, BSTR text,
                                                      BSTR activityId) override {
        write("notification\t" + std::to_string(kind) + '\t' + std::to_string(processing) + '\t' +
              field(text == nullptr ? L"" : std::wstring(text, SysStringLen(text))) + '\t' +
              field(activityId == nullptr ? L"" : std::wstring(activityId, SysStringLen(activityId))) + '\n');
        return S_OK;
    }
};

std::string hex(HRESULT result) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(result));
    return text;
}

// A wine without the handler (E_NOTIMPL) is no failure: the caller then looks for the call instead.
void listen(IUIAutomation* automation, const std::wstring& title, double seconds) {
    const std::vector<HWND> windows = windowsTitled(title);
    Com<IUIAutomationElement> element;
    check(automation->ElementFromHandle(windows.front(), element.put()), "IUIAutomation::ElementFromHandle");
    Com<IUIAutomation5> automation5;
    HRESULT added = automation->QueryInterface(IID_IUIAutomation5, reinterpret_cast<void**>(automation5.put()));
    NotificationPrinter printer;
    if (SUCCEEDED(added)) {
        added = automation5->AddNotificationEventHandler(element.get(), TreeScope_Subtree, nullptr, &printer);
    }
    write("handler\t" + hex(added) + '\n');
    if (FAILED(added)) return;
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    while (GetTickCount64() < end) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(10);
    }
    check(automation5->RemoveNotificationEventHandler(element.get(), &printer),
          "IUIAutomation5::RemoveNotificationEventHandler");
}

int usage() {
    std::fputs("usage: uia_client.exe tree TITLE | focus TITLE | listen TITLE SECONDS\n", stderr);
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::vector<std::wstring> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    const std::wstring& command = args[0];
    const bool known = (command == L"tree" && args.size() == 2) || (command == L"focus" && args.size() == 2) ||
                       (command == L"listen" && args.size() == 3);
    if (!known) return usage();
    try {
        check(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), "CoInitializeEx");
        {
            Com<IUIAutomation> automation = newAutomation();
            if (command == L"tree" || command == L"focus") {
                printWindows(automation.get(), args[1], command == L"focus");
            }
            if (command == L"listen") listen(automation.get(), args[1], std::wcstod(args[2].c_str(), nullptr));
        }
        CoUninitialize();
        return 0;
    } catch (const ComFailure& failure) {
        std::fprintf(stderr, "uia_client.exe: %s failed: HRESULT %s\n", failure.what.c_str(),
                     hex(failure.result).c_str());
        return 1;
    }
}
