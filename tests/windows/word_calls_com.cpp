// The export's Word calls (AddExportDocument) through the COM automation
// layer, run under Wine. "word.Application" is registered in the prefix's
// registry while the program runs (volatile keys, deleted at its end) and
// answered by a class object of this program, so the layer's own way in is
// exercised: CLSIDFromProgID, GetActiveObject, CoCreateInstance, IDispatch by
// name. The test object writes the recording stand-in's log (tests/support/
// recording_automation.h), printed on standard output and compared with
// word_calls_native.cpp's; every other check is reported on standard error
// and sets the exit code.
#include "automation_server.h"
#include "com_automation.h"
#include "exception.h"
#include "print_lines.h"
#include "unicode_text.h"
#include "word_calls_inputs.h"
#include "word_document_calls.h"

#include <windows.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Holds the description of every failed check; main returns 1 when it is not empty, so one failure
// anywhere fails the program.
std::vector<std::string> Failures;

// Reports go to standard error so that standard output carries only the transcript, which is
// compared byte for byte with the other program's.
void Check(bool passed, const std::string& what) {
    std::fprintf(stderr, "%s %s\n", passed ? "ok" : "FAILED", what.c_str());
    if (!passed) Failures.push_back(what);
}

std::string Utf8(std::u16string_view text) {
    return Utf16ToUtf8(text);
}

// Copies wchar_t units one to one into char16_t, which keeps UTF-16 on Windows; the explicit
// length keeps a BSTR whole even if it holds a null.
std::u16string Utf16(const wchar_t* text, size_t length) {
    return std::u16string(text, text + length);
}

// How the n-th call is made to fail.
enum TFailure { fMemberNotFound, fException, fDeferredException };

// The scode given for both EXCEPINFO failure kinds; RunExport expects its hex form, 0x800A11FD, at
// the end of the exception message.
constexpr HRESULT kDocumentLocked = static_cast<HRESULT>(0x800A11FD);
// RunExport expects this description, converted to UTF-8, in the message whether it arrives at
// once or through the deferred fill-in.
const wchar_t kLockedDescription[] = L"文档已被锁定，无法编辑。";

// What the objects of one run share: the log in the recording stand-in's
// words, the references held on them, the calls made.
struct TRun {
    std::vector<std::string> Log;
    // Rises with every construction and AddRef and falls with every Release across all objects of
    // the run; it must be back at 0 when the run ends.
    int References = 0;
    // Counts only Invoke calls whose member was found, so call n here is the n-th member call of
    // the export.
    int Calls = 0;
    int FailAt = 0; // 1-based; 0 for none
    // Set from FailAt % 3 in RunExport: e.g. call 4 gives 1, fException.
    TFailure Failure = fMemberNotFound;
    // The member as the caller spelled it, placed in the expected message.
    std::string FailedMember;
    // Shared by every object of the run, so one name gets one DISPID on all of them; names
    // differing only in case get separate ids because the comparison is exact.
    std::vector<std::u16string> Names; // as spelled by the caller; DISPID = index + 1
};

// The only way TWordClass::CreateInstance reaches the current run; it is set before each run and
// cleared after, and a creation while it is null would dereference null.
TRun* CurrentRun = nullptr;

// The members each kind of object answers (case-insensitive, as Word's) and
// the kind of object they answer with (none for no object).
struct TMember {
    const char* Name;
    const char* Answer;
};

// "Word" and "Application" answer the same members, so the application object behaves alike
// whether created or reached through its Application property; every Answer is itself a key, so
// kMembers.at never throws for an object made here.
const std::map<std::string, std::vector<TMember>> kMembers{
    {"Word",
     {{"Application", "Application"},
      {"Visible", nullptr},
      {"Documents", "Documents"},
      {"Selection", "Selection"}}},
    {"Application",
     {{"Application", "Application"},
      {"Visible", nullptr},
      {"Documents", "Documents"},
      {"Selection", "Selection"}}},
    {"Documents", {{"Add", "Document"}}},
    {"Document", {{"Paragraphs", "Paragraphs"}}},
    {"Paragraphs", {{"Item", "Paragraph"}}},
    {"Paragraph", {{"Range", "Range"}}},
    {"Range", {{"InsertBefore", nullptr}, {"Font", "Font"}}},
    {"Selection", {{"Paste", nullptr}}},
    {"Font", {{"Bold", nullptr}}},
};

// Folds only ASCII letters, comparing the UTF-16 units of a with the bytes of b after a length
// check: "visible" matches "Visible", while "Visibles" fails on length.
bool SameName(std::u16string_view a, const char* b) {
    const std::string_view name(b);
    if (a.size() != name.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i];
        char16_t y = static_cast<char16_t>(name[i]);
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y) return false;
    }
    return true;
}

// Returns the first entry whose name matches; the pointer stays valid because the table is static.
const TMember* FindMember(const std::string& kind, std::u16string_view name) {
    for (const TMember& member : kMembers.at(kind))
        if (SameName(name, member.Name)) return &member;
    return nullptr;
}

// An argument as the recording stand-in describes it.
std::string Describe(const VARIANT& value) {
    // VARIANT_TRUE is -1, so any other nonzero boolean is shown by number; strings have CR and LF
    // escaped so each call stays on one transcript line, e.g. "a\r\nb" becomes String "a\\r\\nb".
    switch (value.vt) {
    case VT_BOOL:
        return value.boolVal == VARIANT_TRUE    ? "Boolean True"
               : value.boolVal == VARIANT_FALSE ? "Boolean False"
                                                : "Boolean " + std::to_string(value.boolVal);
    case VT_I4:
        return "Integer " + std::to_string(value.lVal);
    case VT_BSTR: {
        const std::string text = Utf8(Utf16(value.bstrVal, SysStringLen(value.bstrVal)));
        std::string shown;
        for (const char c : text)
            shown += c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
        return "String \"" + shown + "\"";
    }
    default:
        return "variant type " + std::to_string(value.vt);
    }
}

// Called by the receiver of the EXCEPINFO when it asks for the details; it fills the same
// description and scode as the immediate path so both failure kinds yield the same message.
HRESULT STDAPICALLTYPE FillInLocked(EXCEPINFO* info) {
    info->bstrDescription = SysAllocString(kLockedDescription);
    info->scode = kDocumentLocked;
    return S_OK;
}

// One object of Word's object model as far as the export uses it.
class TTestObject final : public IDispatch {
public:
    // The object starts with one reference, counted in Run.References, which belongs to whoever
    // called new.
    TTestObject(TRun& run, std::string kind) : Run(run), Kind(std::move(kind)) { ++Run.References; }

    // Only IUnknown and IDispatch are answered; a successful query adds a reference for the
    // caller.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        ++Run.References;
        return ++Count;
    }
    // The last Release logs "release <kind>" before deleting, so the transcript shows the order in
    // which objects go away; Run must outlive every object.
    ULONG STDMETHODCALLTYPE Release() override {
        --Run.References;
        const ULONG left = --Count;
        if (left == 0) {
            Run.Log.push_back("release " + Kind);
            delete this;
        }
        return left;
    }

    // No type information is offered, so callers must resolve members by name through
    // GetIDsOfNames.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

    // Only the first name is resolved. A name this kind lacks gets DISP_E_UNKNOWNNAME
    // (0x80020006); a known one gets its index in Run.Names plus one, so ids start at 1 and never
    // equal DISPID_VALUE (0) or DISPID_UNKNOWN (-1).
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        if (count != 1)
            Check(false, "GetIDsOfNames asked for one name, got " + std::to_string(count));
        const std::u16string name = Utf16(names[0], wcslen(names[0]));
        if (!FindMember(Kind, name)) {
            ids[0] = DISPID_UNKNOWN;
            return DISP_E_UNKNOWNNAME;
        }
        size_t index = 0;
        while (index < Run.Names.size() && Run.Names[index] != name)
            ++index;
        if (index == Run.Names.size()) Run.Names.push_back(name);
        ids[0] = static_cast<DISPID>(index + 1);
        return S_OK;
    }

    // The id is resolved again against this object's kind because Run.Names is shared: an id
    // obtained on one kind may name a member this kind lacks.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* error, UINT*) override {
        if (id < 1 || static_cast<size_t>(id) > Run.Names.size()) return DISP_E_MEMBERNOTFOUND;
        const std::u16string& spelled = Run.Names[static_cast<size_t>(id) - 1];
        const TMember* member = FindMember(Kind, spelled);
        if (!member) return DISP_E_MEMBERNOTFOUND;

        // The invocation kinds of the layer, each exactly as COM defines it.
        const bool put = flags == DISPATCH_PROPERTYPUT && params->cNamedArgs == 1 &&
                         params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT && params->cArgs == 1 &&
                         !result;
        // A property get passes METHOD and PROPERTYGET together with no arguments; a method call
        // may carry any number of positional arguments.
        const bool get = flags == (DISPATCH_METHOD | DISPATCH_PROPERTYGET) &&
                         params->cNamedArgs == 0 && params->cArgs == 0 && result;
        const bool method = flags == DISPATCH_METHOD && params->cNamedArgs == 0 && result;
        // For example Range.InsertBefore method(String "…"); any other flag combination is printed
        // as a number so an unexpected call shape shows in the transcript.
        std::string line = Kind + "." + Utf8(spelled) + " " +
                           (put      ? "put"
                            : get    ? "get"
                            : method ? "method"
                                     : "flags " + std::to_string(flags));
        if (params->cArgs > 0) {
            line += "(";
            for (UINT i = 0; i < params->cArgs; ++i) // IDispatch passes them last to first
                line += (i ? ", " : "") + Describe(params->rgvarg[params->cArgs - 1 - i]);
            line += ")";
        }
        // The failing call is logged with ": fails" and returns no object, so nothing further is
        // created on that path.
        if (++Run.Calls == Run.FailAt) {
            Run.Log.push_back(line + ": fails");
            Run.FailedMember = Utf8(spelled);
            // This kind leaves EXCEPINFO untouched; the expected message ends in 0x80020003.
            if (Run.Failure == fMemberNotFound) return DISP_E_MEMBERNOTFOUND;
            if (!error) return E_POINTER;
            // Zeroing leaves every field not set below null, including the deferred fill-in for
            // the immediate case.
            ZeroMemory(error, sizeof *error);
            error->bstrSource = SysAllocString(L"Trelvanic test Word");
            if (Run.Failure == fException) {
                error->bstrDescription = SysAllocString(kLockedDescription);
                error->scode = kDocumentLocked;
            } else {
                // Description and scode stay empty here, so the message appears only if the
                // fill-in function is called.
                error->pfnDeferredFillIn = FillInLocked;
            }
            return DISP_E_EXCEPTION;
        }
        Run.Log.push_back(line);
        // Members with an answer return a new object whose single reference passes to the caller;
        // the others return VT_EMPTY.
        if (result) {
            VariantInit(result);
            if (member->Answer) {
                result->vt = VT_DISPATCH;
                result->pdispVal = new TTestObject(Run, member->Answer);
            }
        }
        return S_OK;
    }

private:
    // A private destructor leaves Release as the only way to destroy an object, so it cannot live
    // on the stack.
    ~TTestObject() = default;

    TRun& Run;
    std::string Kind;
    ULONG Count = 1;
};

// Makes Word's application object for every CoCreateInstance.
class TWordClass final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Count does not govern lifetime, because the object is static; main checks that it is back at
    // 0 after CoRevokeClassObject, meaning every reference COM took was returned.
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++Count); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--Count); }

    // The new object holds one reference; QueryInterface adds one for the caller and Release drops
    // the first, so on success the caller holds the only reference, and on failure the object is
    // deleted and logs "release Word".
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        TTestObject* word = new TTestObject(*CurrentRun, "Word");
        const HRESULT hr = word->QueryInterface(iid, object);
        word->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

    int Count = 0;
};

// {6B0E3D2C-8F1A-4C55-9A37-2E41D7C0B915}: this test's class, never Word's.
const CLSID kTestWordClass = {
    0x6b0e3d2c, 0x8f1a, 0x4c55, {0x9a, 0x37, 0x2e, 0x41, 0xd7, 0xc0, 0xb9, 0x15}};
const wchar_t kProgIdKey[] = L"word.Application";

// "word.Application" → the test's class, in keys that vanish with the
// prefix's wineserver should the program not remove them. HKEY_CLASSES_ROOT:
// Wine's CLSIDFromProgID does not look in the user's classes.
bool RegisterProgId() {
    // 64 units hold the 38-character braced form and its terminator.
    wchar_t clsid[64];
    StringFromGUID2(kTestWordClass, clsid, 64);
    HKEY progId = nullptr;
    HKEY clsidKey = nullptr;
    // Each step runs only if the previous succeeded; the class ID goes into the default value of
    // the CLSID subkey, its size in bytes including the terminating null.
    bool done =
        RegCreateKeyExW(HKEY_CLASSES_ROOT, kProgIdKey, 0, nullptr, REG_OPTION_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &progId, nullptr) == ERROR_SUCCESS &&
        RegCreateKeyExW(progId, L"CLSID", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &clsidKey, nullptr) == ERROR_SUCCESS &&
        RegSetValueExW(clsidKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid),
                       static_cast<DWORD>((wcslen(clsid) + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    // Whatever was opened is closed even when a later step failed.
    if (clsidKey) RegCloseKey(clsidKey);
    if (progId) RegCloseKey(progId);
    return done;
}

// The failure of `action` as an Exception's message, or "(none)".
std::string MessageOf(const std::function<void()>& action) {
    // Only Exception is caught; any other exception ends the program.
    try {
        action();
    } catch (const Exception& error) {
        return error.what();
    }
    return "(none)";
}

void ExpectMessage(const std::string& what, const std::string& message,
                   const std::string& expected) {
    Check(message == expected, what + ": \"" + message + "\"" +
                                   (message == expected ? "" : ", expected \"" + expected + "\""));
}

// One run of the export's calls on a new instance; its transcript block.
std::string RunExport(TComAutomationServer& server, int failAt) {
    TRun run;
    run.FailAt = failAt;
    // Rotates the kinds over the failing calls: 1 → fException, 2 → fDeferredException, 3 →
    // fMemberNotFound, 4 → fException again.
    run.Failure = static_cast<TFailure>(failAt % 3);
    CurrentRun = &run;
    TWordApplication application;
    // The callback logs when it is asked for, so the transcript shows at which point in the
    // sequence the information text is fetched.
    const std::string message = MessageOf([&] {
        AddExportDocument(server.CreateInstance(kWordProgId), application, kTestUsageNote, [&] {
            run.Log.push_back("information text");
            return std::u16string(kTestInformation);
        });
    });
    const std::string heading = failAt ? "failing call " + std::to_string(failAt) : "export";
    // Logged after the call, as the native program logs "exception" in its catch.
    if (message != "(none)") run.Log.push_back("exception");
    if (failAt == 0) {
        ExpectMessage(heading, message, "(none)");
    } else if (run.Failure == fMemberNotFound) {
        ExpectMessage(heading + ", DISP_E_MEMBERNOTFOUND", message,
                      "Automation: \"" + run.FailedMember + "\" failed (0x80020003)");
    } else {
        ExpectMessage(
            heading + (run.Failure == fException ? ", EXCEPINFO" : ", deferred EXCEPINFO"), message,
            "Automation: \"" + run.FailedMember + "\" failed: " +
                Utf8(Utf16(kLockedDescription, wcslen(kLockedDescription))) + " (0x800A11FD)");
    }
    Check(run.References == 0, heading + ": references left " + std::to_string(run.References));
    // Cleared before run goes out of scope so no later creation reaches a dead run.
    CurrentRun = nullptr;
    return TranscriptBlock(heading, run.Log, run.References);
}

} // namespace

int main() {
    std::string transcript;
    {
        TComAutomationServer server;
        // Removes keys left by an earlier run so that the two "not registered" checks hold.
        RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgIdKey); // left by an earlier run, if any
        ExpectMessage("attach before registration",
                      MessageOf([&] { server.AttachToRunning(kWordProgId); }),
                      "Automation: \"word.Application\" is not registered (0x800401F3)");
        ExpectMessage("create before registration",
                      MessageOf([&] { server.CreateInstance(kWordProgId); }),
                      "Automation: \"word.Application\" is not registered (0x800401F3)");

        Check(RegisterProgId(), "word.Application registered for the test's class");
        // Static so that it stays valid while COM holds it and so Count can be read after
        // revocation.
        static TWordClass wordClass;
        DWORD classCookie = 0;
        // With REGCLS_MULTIPLEUSE this one class object serves every CoCreateInstance for the
        // class in this program.
        Check(SUCCEEDED(CoRegisterClassObject(kTestWordClass, &wordClass, CLSCTX_LOCAL_SERVER,
                                              REGCLS_MULTIPLEUSE, &classCookie)),
              "class object registered");
        // The class is now known, yet nothing is in the running object table, so attaching fails
        // with 0x800401E3.
        ExpectMessage("attach with none running",
                      MessageOf([&] { server.AttachToRunning(kWordProgId); }),
                      "Automation: no running instance of \"word.Application\" (0x800401E3)");

        // (a) the whole sequence, then (b) each call failing in turn, with
        // (c) every reference released.
        transcript += RunExport(server, 0);
        // kWordCallCount must match the number of Invoke calls in the export so that each one is
        // made to fail exactly once.
        for (int failing = 1; failing <= kWordCallCount; ++failing)
            transcript += RunExport(server, failing);

        // A member that the object does not have: refused by GetIDsOfNames.
        {
            TRun run;
            CurrentRun = &run;
            // GetIDsOfNames refuses the name, so Invoke is never reached and the log holds only
            // the release of the created object.
            ExpectMessage("unknown member", MessageOf([&] {
                              TAutoObject word = server.CreateInstance(kWordProgId);
                              word.Get("Bold");
                          }),
                          "Automation: unknown member \"Bold\" (0x80020006)");
            Check(run.References == 0 && run.Log == std::vector<std::string>{"release Word"},
                  "unknown member: every reference released");
            CurrentRun = nullptr;
        }

        // A running instance, as Word registers itself: attached to.
        {
            TRun run;
            CurrentRun = &run;
            IUnknown* running = new TTestObject(run, "Word");
            DWORD activeCookie = 0;
            // ACTIVEOBJECT_STRONG makes the table keep its own reference, so the Release below
            // leaves the object alive.
            Check(SUCCEEDED(RegisterActiveObject(running, kTestWordClass, ACTIVEOBJECT_STRONG,
                                                 &activeCookie)),
                  "running instance registered");
            running->Release();
            ExpectMessage("attach to the running instance", MessageOf([&] {
                              TAutoObject word = server.AttachToRunning(kWordProgId);
                              word.Get("Application");
                              // Only the layer's reference goes here; "release Word" is logged
                              // when RevokeActiveObject drops the table's reference, after
                              // "release Application".
                              word.Release();
                          }),
                          "(none)");
            RevokeActiveObject(activeCookie, nullptr);
            const std::vector<std::string> expected{"Word.Application get", "release Application",
                                                    "release Word"};
            Check(run.References == 0 && run.Log == expected,
                  "running instance: the calls made and every reference released (" +
                      std::to_string(run.References) + " left)");
            CurrentRun = nullptr;
        }

        CoRevokeClassObject(classCookie);
        Check(wordClass.Count == 0,
              "class object released by COM: " + std::to_string(wordClass.Count));
        // The tree must delete cleanly, which also shows the registration was still in place.
        Check(RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgIdKey) == ERROR_SUCCESS,
              "word.Application unregistered");
    }
    // Printed only after every check, so standard output holds nothing but the transcript; the
    // exit code is 1 if any check failed or printing failed.
    const int printed = PrintLines(transcript);
    std::fprintf(stderr, "%zu check(s) failed\n", Failures.size());
    return Failures.empty() && printed == 0 ? 0 : 1;
}
