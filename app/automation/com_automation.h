// The automation server of Windows: COM objects driven through IDispatch.
#pragma once

#include "automation_server.h"

// Finds or starts COM servers by ProgID and drives them through IDispatch; construction joins the
// calling thread to a single-threaded apartment, and destruction leaves it if that join succeeded.
class TComAutomationServer : public TAutomationServer {
public:
    TComAutomationServer();
    ~TComAutomationServer() override;
    TComAutomationServer(const TComAutomationServer&) = delete;
    TComAutomationServer& operator=(const TComAutomationServer&) = delete;

    TAutoObject AttachToRunning(std::string_view progId) override;
    TAutoObject CreateInstance(std::string_view progId) override;

private:
    bool FOwnsApartment = false;
};
