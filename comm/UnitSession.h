#pragma once
#include <string>
#include <vector>

#include "comm/Clock.h"
#include "comm/CommandFailure.h"
#include "comm/CommuProcess.h"
#include "comm/LinkMiddleware.h"

class IDatagramPeer;

// How one unit is reached.
struct UnitRoute {
    std::string device;   // the PLC's device string; empty: the default one
    std::string gateway;  // device string of a gateway PLC the datagrams go through; empty: direct
    unsigned unit = 0;    // unit number of the network unit (0-15)
    int timeoutMs = 0;    // above 0 replaces the device string's "TMO"
    // Every exchange goes to this simulated peer, whatever the device strings name: a simulated
    // session never opens a socket.
    IDatagramPeer* simulated = nullptr;

    // Why no session can be built on this route, before anything is sent; empty when it can: a
    // device string that does not parse, a gateway that names a gateway itself, a unit number
    // outside 0-15.
    std::string Refusal() const;
};

struct UnitSessionOptions {
    // The profile file holding the connection entries; empty: none is read or written.
    std::string profile;
    std::string catalog;  // the device catalog file; empty: none
    CLinkMiddleware::FrameLog frameLog;
    // One of many sessions working side by side: nothing spins while it waits, and (when the
    // caller never stops a command mid-way, carryOnCaller) each command is carried on the
    // caller's thread, with no middleware worker.
    bool sideBySide = false;
    bool carryOnCaller = false;
    // Runs while a reply or the unit's lease is awaited; false stops the wait (a cancel).
    CCommuProcess::PumpHook pump;
    // Asked before each command; true stops the sequence there (a cancel between commands).
    CCommuProcess::StopHook stopBeforeCommand;
    // Whether opening takes the unit's lease until closing (see CCommuProcess::SetLeaseWhileOpen).
    bool leaseWhileOpen = true;
};

// One conversation with one unit: the clock, the middleware, the communication object and (for
// a simulated session) the simulated peer, built from a route. Every front end reaches a unit
// through one: the single-unit commands, each node of a network run, the monitor's readers.
class CUnitSession {
public:
    // record is what the communication object reads into and writes from; prompter is where its
    // messages go (the session keeps the last one to describe a failure).
    CUnitSession(UnitRoute route, CUnitSettings& record, IPrompter& prompter, UnitSessionOptions options = {});
    ~CUnitSession();
    CUnitSession(const CUnitSession&) = delete;
    CUnitSession& operator=(const CUnitSession&) = delete;

    // Refuses a route that cannot be built, then starts the middleware and the project without
    // opening the PLC (for a sequence that opens it itself). Once; later calls repeat the answer.
    bool Start();
    // Start() and then opens the PLC (and takes the unit's lease); true when already open.
    bool Open();
    // Closes the PLC (giving the lease back); the session can open it again.
    void Close();
    bool IsOpen() const { return m_comm.m_plcHandle != 0; }

    // Why the last step failed: the route's refusal, what the communication object reported, or
    // the last message shown (ownText, when given, instead of a message that is not a
    // communication failure). The middleware's reason is added to a PLC that did not open.
    CommandFailure Failure(const std::string& ownText = std::string()) const;
    // The middleware's reason why the PLC could not be opened (empty when it has none).
    std::string OpenError() const { return m_middleware.LastOpenError(); }
    // A refusal (exit 2) that the last message shown through the session's prompter tells, or
    // ownText when none was shown since ForgetShown.
    CommandFailure ShownFailure(const std::string& ownText) const;
    void ForgetShown() { m_shown.id = 0; }

    // The unit check a status read makes first, done once per opening (see UnitOperations).
    bool UnitChecked() const { return m_checkedOpening != 0 && m_checkedOpening == m_openings; }
    void SetUnitChecked() { m_checkedOpening = m_openings; }

    const UnitRoute& Route() const { return m_route; }
    CCommuProcess& Comm() { return m_comm; }
    const CCommuProcess& Comm() const { return m_comm; }
    CLinkMiddleware& Middleware() { return m_middleware; }
    // The prompter the communication object shows its messages through, for the sequences run on
    // it, so that what they show describes their failure too.
    IPrompter& Prompter() { return m_shown; }

private:
    // Passes every message on and keeps the last one.
    class CLastShown : public IPrompter {
    public:
        explicit CLastShown(IPrompter& to) : m_to(to) {}
        PromptAnswer Show(int messageId, const std::vector<std::string>& inserts, PromptButtons buttons,
                          PromptIcon icon) override {
            id = messageId;
            this->inserts = inserts;
            return m_to.Show(messageId, inserts, buttons, icon);
        }
        int id = 0;
        std::vector<std::string> inserts;

    private:
        IPrompter& m_to;
    };

    UnitRoute m_route;
    UnitSessionOptions m_options;
    CLastShown m_shown;
    CSystemClock m_clock;
    CLinkMiddleware m_middleware;
    CCommuProcess m_comm;
    enum class Started { No, Yes, Failed } m_started = Started::No;
    std::string m_refusal;
    unsigned m_openings = 0;
    unsigned m_checkedOpening = 0;
};
