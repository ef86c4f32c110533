/*
 * Turns Get, Call and Put into one Invoke of the held TAutoDispatch with the matching kind, and
 * wraps the server's answer in a new TAutoObject, which is empty when the answer was no object.
 */
#include "auto_object.h"

#include "exception.h"

#include <utility>

TAutoObject::TAutoObject(std::unique_ptr<TAutoDispatch> dispatch) : FDispatch(std::move(dispatch)) {}

TAutoObject TAutoObject::Get(std::string_view member) {
    return Invoke(member, ikGet, {});
}

TAutoObject TAutoObject::Call(std::string_view member, std::initializer_list<TAutoArg> args) {
    return Invoke(member, ikMethod, std::span<const TAutoArg>(args.begin(), args.size()));
}

void TAutoObject::Put(std::string_view member, TAutoArg value) {
    // The single value is passed as a one-element span over the parameter itself, which lives
    // until Invoke returns.
    Invoke(member, ikPut, std::span<const TAutoArg>(&value, 1));
}

void TAutoObject::Release() {
    // Taken out first so that a throwing release still leaves the handle empty
    // and the reference is not released twice.
    std::unique_ptr<TAutoDispatch> dispatch = std::move(FDispatch);
    if (dispatch) dispatch->Release();
}

TAutoObject TAutoObject::Invoke(std::string_view member, TInvokeKind kind,
                                std::span<const TAutoArg> args) {
    // A handle that was default-made, moved from or released throws here.
    if (!FDispatch)
        throw Exception("Automation: no object to invoke \"" + std::string(member) + "\" on");
    return TAutoObject(FDispatch->Invoke(member, kind, args));
}
