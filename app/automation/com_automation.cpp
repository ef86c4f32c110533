/*
 * Bridges TAutoDispatch onto COM's IDispatch. A ProgID becomes a CLSID, a running or new instance
 * is queried for IDispatch and wrapped in TComDispatch. Each Invoke looks up the member's DISPID
 * by name, converts the arguments to VARIANTs, calls IDispatch::Invoke and returns any object in
 * the result as a new TComDispatch that owns its own reference. Every failure becomes an Exception
 * that carries the HRESULT in hex and, when the server gave one, its description.
 */
#include "com_automation.h"

#include "exception.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring Widen(std::string_view ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

std::string Utf8(const wchar_t* text) {
    if (!text || !*text) return {};
    // With length -1 the conversion reads up to the null and counts it, so this first call returns
    // the buffer size including the null; a result of 1 means nothing but the null, e.g. L"ab"
    // gives 3 and then a string of 2.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    result.resize(static_cast<size_t>(size - 1));
    return result;
}

std::string HexResult(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

[[noreturn]] void Fail(const std::string& what, HRESULT hr) {
    throw Exception("Automation: " + what + " (" + HexResult(hr) + ")");
}

// Owns one IDispatch reference; the destructor releases it.
class TComDispatch : public TAutoDispatch {
public:
    explicit TComDispatch(IDispatch* dispatch) : FDispatch(dispatch) {}
    ~TComDispatch() override {
        if (FDispatch) FDispatch->Release();
    }

    std::unique_ptr<TAutoDispatch> Invoke(std::string_view member, TInvokeKind kind,
                                          std::span<const TAutoArg> args) override;

    // The pointer is cleared before the release, so the destructor afterwards finds nothing to
    // release a second time.
    void Release() override {
        IDispatch* dispatch = FDispatch;
        FDispatch = nullptr;
        if (dispatch) dispatch->Release();
    }

private:
    IDispatch* FDispatch;
};

// The VARIANTs of one call, cleared on every path.
class TVariantArgs {
public:
    explicit TVariantArgs(std::span<const TAutoArg> args) : FValues(args.size()) {
        // IDispatch takes its arguments last to first.
        for (size_t i = 0; i < args.size(); ++i) {
            // Argument i goes to slot n-1-i: with the arguments (a, b, c) the array holds c, b, a.
            VARIANT& value = FValues[args.size() - 1 - i];
            VariantInit(&value);
            if (const bool* flag = std::get_if<bool>(&args[i])) {
                value.vt = VT_BOOL;
                // VARIANT_TRUE is -1, all bits set, not 1.
                value.boolVal = *flag ? VARIANT_TRUE : VARIANT_FALSE;
            } else if (const int32_t* number = std::get_if<int32_t>(&args[i])) {
                value.vt = VT_I4;
                value.lVal = *number;
            } else {
                const std::u16string& text = std::get<std::u16string>(args[i]);
                // Each char16_t becomes one wchar_t, which is also 16 bits on Windows, so
                // surrogate pairs pass through unchanged.
                const std::wstring wide(text.begin(), text.end());
                value.vt = VT_BSTR;
                value.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
                if (!value.bstrVal)
                    throw Exception("Automation: out of memory for a string argument");
            }
        }
    }
    ~TVariantArgs() {
        for (VARIANT& value : FValues)
            VariantClear(&value);
    }
    TVariantArgs(const TVariantArgs&) = delete;
    TVariantArgs& operator=(const TVariantArgs&) = delete;

    VARIANT* Data() { return FValues.empty() ? nullptr : FValues.data(); }
    UINT Count() const { return static_cast<UINT>(FValues.size()); }

private:
    std::vector<VARIANT> FValues;
};

// Holds the EXCEPINFO that a failing Invoke may fill; it is zeroed first so the destructor's
// SysFreeString calls get null, which they ignore, for any string the server left unset.
class TExceptionInfo {
public:
    TExceptionInfo() { ZeroMemory(&Info, sizeof Info); }
    ~TExceptionInfo() {
        SysFreeString(Info.bstrSource);
        SysFreeString(Info.bstrDescription);
        SysFreeString(Info.bstrHelpFile);
    }
    TExceptionInfo(const TExceptionInfo&) = delete;
    TExceptionInfo& operator=(const TExceptionInfo&) = delete;

    EXCEPINFO Info;
};

// An IDispatch result keeps its reference, and VT_EMPTY stops VariantClear from releasing it; an
// IUnknown is queried for IDispatch, which adds a reference of its own while VariantClear drops
// the original. Any other value, such as a number or a string, is cleared and gives null.
std::unique_ptr<TAutoDispatch> TakeObject(VARIANT& result) {
    IDispatch* dispatch = nullptr;
    if (result.vt == VT_DISPATCH) {
        dispatch = result.pdispVal;
        result.vt = VT_EMPTY; // ownership moves to the new handle
    } else if (result.vt == VT_UNKNOWN && result.punkVal) {
        result.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    }
    VariantClear(&result);
    if (!dispatch) return nullptr;
    return std::make_unique<TComDispatch>(dispatch);
}

std::unique_ptr<TAutoDispatch> TComDispatch::Invoke(std::string_view member, TInvokeKind kind,
                                                    std::span<const TAutoArg> args) {
    if (!FDispatch) throw Exception("Automation: the reference was released");
    std::wstring name = Widen(member);
    LPOLESTR names[] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = FDispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) Fail("unknown member \"" + std::string(member) + "\"", hr);

    TVariantArgs values(args);
    DISPID putId = DISPID_PROPERTYPUT;
    // No named arguments are passed, except for a property put, which needs DISPID_PROPERTYPUT as
    // the one named argument to mark the value assigned.
    DISPPARAMS params{values.Data(), nullptr, values.Count(), 0};
    WORD flags = DISPATCH_METHOD;
    // A get asks for either a method or a property get, so a member reached either way works
    // without arguments.
    if (kind == ikGet) flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    if (kind == ikPut) {
        flags = DISPATCH_PROPERTYPUT;
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }

    VARIANT result;
    VariantInit(&result);
    TExceptionInfo error;
    UINT badArg = 0;
    hr = FDispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                          kind == ikPut ? nullptr : &result, &error.Info, &badArg);
    if (FAILED(hr)) {
        VariantClear(&result);
        std::string what = "\"" + std::string(member) + "\" failed";
        // The server put its own error in EXCEPINFO: a deferred fill-in runs first to get the
        // description, and the server's scode replaces the generic HRESULT when it is a failure
        // itself.
        if (hr == DISP_E_EXCEPTION) {
            if (error.Info.pfnDeferredFillIn) error.Info.pfnDeferredFillIn(&error.Info);
            const std::string description = Utf8(error.Info.bstrDescription);
            if (!description.empty()) what += ": " + description;
            if (FAILED(error.Info.scode)) hr = error.Info.scode;
        }
        Fail(what, hr);
    }
    return TakeObject(result);
}

CLSID ClassOf(std::string_view progId) {
    const std::wstring name = Widen(progId);
    CLSID id;
    const HRESULT hr = CLSIDFromProgID(name.c_str(), &id);
    if (FAILED(hr)) Fail("\"" + std::string(progId) + "\" is not registered", hr);
    return id;
}

// Consumes the caller's IUnknown reference whether or not the query succeeds; on success the new
// IDispatch reference belongs to the returned TComDispatch.
TAutoObject Wrap(IUnknown* unknown, std::string_view progId) {
    IDispatch* dispatch = nullptr;
    const HRESULT hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    unknown->Release();
    if (FAILED(hr)) Fail("\"" + std::string(progId) + "\" cannot be automated", hr);
    return TAutoObject(std::make_unique<TComDispatch>(dispatch));
}

} // namespace

// A failure, e.g. RPC_E_CHANGED_MODE for a thread already in a multithreaded apartment, leaves
// FOwnsApartment false, so the destructor does not call CoUninitialize.
TComAutomationServer::TComAutomationServer() {
    // S_FALSE means the thread already had its apartment: still ours to balance.
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    FOwnsApartment = SUCCEEDED(hr);
}

TComAutomationServer::~TComAutomationServer() {
    if (FOwnsApartment) CoUninitialize();
}

// Finds only instances entered in the running object table.
TAutoObject TComAutomationServer::AttachToRunning(std::string_view progId) {
    const CLSID id = ClassOf(progId);
    IUnknown* unknown = nullptr;
    const HRESULT hr = GetActiveObject(id, nullptr, &unknown);
    if (FAILED(hr) || !unknown) Fail("no running instance of \"" + std::string(progId) + "\"", hr);
    return Wrap(unknown, progId);
}

TAutoObject TComAutomationServer::CreateInstance(std::string_view progId) {
    const CLSID id = ClassOf(progId);
    IUnknown* unknown = nullptr;
    const HRESULT hr = CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                        IID_IUnknown, reinterpret_cast<void**>(&unknown));
    if (FAILED(hr) || !unknown) Fail("\"" + std::string(progId) + "\" cannot be started", hr);
    return Wrap(unknown, progId);
}
