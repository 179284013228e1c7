#include "vcl/win32/Accessibility.h"

#include <oleacc.h>

#include <algorithm>
#include <climits>

namespace {
// oleacc.h's identifiers, defined here: MinGW's libuuid, which holds them, clashes with its
// liboleacc over IID_IAccessible.
const CLSID accPropServicesClass = {
    0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
const IID accPropServicesInterface = {
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
const MSAAPROPID nameProperty = {
    0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};
// UI Automation's LiveSetting property, for Win32 windows set through oleacc as any other.
const GUID liveSettingProperty = {
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG politeLiveSetting = 1; // told once the screen reader is done with what it says

bool started = false;
HRESULT com = E_FAIL; // COM on the UI thread, once started
// Where the system has no annotation service, screen readers get the windows' own texts.
IAccPropServices* services = nullptr;

std::wstring wide(const std::string& text) {
    const auto length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
    const int needed = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    std::wstring converted(static_cast<std::size_t>(needed > 0 ? needed : 0), L'\0');
    if (needed > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), length, converted.data(), needed);
    return converted;
}

// Sets (or, empty, clears) one text property of the window's client object, then says so.
void annotate(HWND window, const MSAAPROPID& property, DWORD changeEvent, const std::string& text) {
    IAccPropServices* service = services;
    if (service == nullptr || window == nullptr)
        return;
    const auto object = static_cast<DWORD>(OBJID_CLIENT);
    HRESULT result = S_OK;
    if (text.empty())
        result = service->ClearHwndProps(window, object, CHILDID_SELF, &property, 1);
    else
        result =
            service->SetHwndPropStr(window, object, CHILDID_SELF, property, wide(text).c_str());
    if (SUCCEEDED(result))
        NotifyWinEvent(changeEvent, window, OBJID_CLIENT, CHILDID_SELF);
}
} // namespace

void StartAnnotations() {
    if (started)
        return;
    started = true;
    com = CoInitialize(nullptr);
    void* made = nullptr;
    if (SUCCEEDED(CoCreateInstance(accPropServicesClass, nullptr, CLSCTX_INPROC_SERVER,
                                   accPropServicesInterface, &made)))
        services = static_cast<IAccPropServices*>(made);
}

void AnnotateName(HWND window, const std::string& name) {
    annotate(window, nameProperty, EVENT_OBJECT_NAMECHANGE, name);
}

void MarkLiveRegion(HWND window) {
    IAccPropServices* service = services;
    if (service == nullptr || window == nullptr)
        return;
    VARIANT setting{};
    setting.vt = VT_I4;
    setting.lVal = politeLiveSetting;
    service->SetHwndProp(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                         liveSettingProperty, setting);
}

void ReleaseAnnotations() {
    if (services != nullptr)
        services->Release();
    services = nullptr;
    if (SUCCEEDED(com))
        CoUninitialize();
    com = E_FAIL;
    started = false;
}
